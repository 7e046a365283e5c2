// Query text test support (QueryTestSupport.h).

#include "queries/QueryTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CFieldDefinition.h"
#include "CLayout.h"
#include "IStringListTable.h"
#include "CLocaleDescriptor.h"
#include "CUtils.h"
#include "CVelmora.h"
#include "FourCharCode.h"
#include "OrvanGUID.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "ofiFiles.h"
#include "support/ProcessApplicationFolder.h"

namespace {

// Prepares a real catalog for the query text tests and turns queries back into strings that can be
// compared. The QueryLibrary constructor starts the library, then QueryCatalog adds the fields
// listed below and fills the Status list. parseQuery sends text through quFromString and hands the
// result to describeQuery, which recurses through complex queries down to simple ones, whose
// conditions are read one by one by kind. A category condition can hold a query of its own and so
// leads back into describeQuery. Parse errors become part of the returned text.
struct tAddedField {
  const char* english;
  const char* german;
  u32 type;
  unsigned indexing;
};

// Indexing is a set of bits: 1 for the sort index, 2 for the content index and 4 for the word
// index, so the 3 of Title asks for sort and content together and the 0 of Hidden for none.
const tAddedField kAddedFields[] = {
    {"Title", "Titel", 0, 3},     {"Words", "Wörter", 0, 4},  {"Count", "Anzahl", 2, 1},
    {"Weight", "Gewicht", 3, 1},  {"Shot", "Aufnahme", 4, 1}, {"Approved", "Geprüft", 1, 1},
    {"Big", "Groß", 9, 1},        {"Hidden", "Versteckt", 0, 0},
};

// Indexed directly by the number of a tQueryFindOperation, so the order here must follow that
// enumeration and a new operation needs its symbol at the matching position.
const char* const kFindOperations[] = {"^", "?", "!?", "<", "<=", "==", "!=", ">=", ">", "~", "!~", "!*", "*"};

// The chain ends at the first step that fails. The short ID then replaces the name, as in #12, and
// the pending error is taken so that a later check for leftover errors does not see it.
std::string fieldName(CCatalog* catalog, const CXString& table, unsigned shortID) {
  CInterfacePtr<CLayout> layout;
  _GUID uid = {};
  CInterfacePtr<CFieldDefinition> definition;
  CXString name;
  if (!catalog->getLayout(table, &layout) || !layout->findFieldUID(shortID, &uid) ||
      !layout->getFieldDefinition(uid, &definition) || !definition->getName(&name)) {
    takeError();
    return "#" + std::to_string(shortID);
  }
  return utf8Of(name);
}

// Bytes of another length than the type give zero instead of a partial value: four bytes read as a
// 64-bit integer come out as 0.
template <class T>
T valueAs(const std::vector<unsigned char>& bytes) {
  T value{};
  if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::string valueText(u32 type, const std::vector<unsigned char>& bytes) {
  if (type == "UChr"_4cc) {
    // One unit more than the bytes fill stays zero and ends the string: six bytes of text give
    // four units.
    std::vector<unsigned short> units(bytes.size() / 2 + 1);
    if (!bytes.empty()) std::memcpy(units.data(), bytes.data(), bytes.size());
    return "UChr:" + utf8Of(CXString(units.data()));
  }
  // A typed condition without a value (has a value, has none).
  if (bytes.empty() && type != "text"_4cc) return utf8Of(CUtils::keyToString(type)) + ":-";
  if (type == "Long"_4cc) return "Long:" + std::to_string(valueAs<int>(bytes));
  if (type == "Lo64"_4cc) return "Lo64:" + std::to_string(valueAs<long long>(bytes));
  if (type == "Dble"_4cc) return "Dble:" + std::to_string(valueAs<double>(bytes));
  if (type == "Bool"_4cc) return "Bool:" + std::to_string(int(valueAs<unsigned char>(bytes)));
  if (type == "gUid"_4cc) return "gUid:" + utf8Of(CXString(valueAs<_GUID>(bytes)));
  // Left for the type text without bytes, which gives -, and for bytes of a type with no case
  // above, which give ?.
  return bytes.empty() ? "-" : "?";
}

std::string fieldCondition(CCatalog* catalog, IQuery* query, unsigned index) {
  tQueryBoolOperation op = kQueryAnd;
  unsigned field = 0;
  CXString table;
  tQueryFindOperation find = kQueryFindEqual;
  unsigned type = 0;
  unsigned length = 0;
  unsigned options = 0;
  // Asks for the length first, with no buffer; the second call then fills a buffer of just that
  // size.
  EXPECT_EQ(kcomSuccess, query->getCondition(index, &op, &field, &table, &find, &type, nullptr, &length, &options));
  std::vector<unsigned char> bytes(length);
  unsigned capacity = length;
  EXPECT_EQ(kcomSuccess, query->getCondition(index, nullptr, nullptr, nullptr, nullptr, nullptr, bytes.data(),
                                             &capacity, nullptr));
  std::string text = std::string(op == kQueryAnd ? "and " : "or ") + fieldName(catalog, table, field) + " " +
                     kFindOperations[find] + " " + valueText(type, bytes);
  if (options) text += " options " + std::to_string(options);
  return text;
}

std::string categoryCondition(CCatalog* catalog, IQuery* query, unsigned index) {
  tQueryBoolOperation op = kQueryAnd;
  tQueryFindOperation find = kQueryFindEqual;
  CInterfacePtr<IQuery> sub;
  CStdSet<int> ids;
  CXString text;
  unsigned flags = 0;
  EXPECT_EQ(kcomSuccess, query->getCategoryCondition(index, &op, nullptr, nullptr, nullptr, &find, &sub, &ids, &text,
                                                     &flags));
  std::string out = std::string(op == kQueryAnd ? "and " : "or ") + "categories " + kFindOperations[find];
  // A subquery stands in for the ID list and the text, so neither of them is printed with it.
  if (sub) return out + " (" + describeQuery(catalog, sub) + ") flags " + std::to_string(flags);
  out += " {";
  CStdSet<int>::CIterator it;
  ids.iterator(&it);
  int id = 0;
  for (bool first = true; it.next(&id); first = false) out += (first ? "" : ",") + std::to_string(id);
  return out + "} '" + utf8Of(text) + "' flags " + std::to_string(flags);
}

std::string thumbnailCondition(IQuery* query, unsigned index) {
  tQueryBoolOperation op = kQueryAnd;
  tQueryFindOperation find = kQueryFindEqual;
  int mean = 0, deviation = 0, meanRange = 0, deviationRange = 0;
  EXPECT_EQ(kcomSuccess, query->getThumbnailCondition(index, &op, nullptr, nullptr, nullptr, &find, &mean, &deviation,
                                                      &meanRange, &deviationRange, nullptr));
  return std::string(op == kQueryAnd ? "and " : "or ") + "thumbnail " + kFindOperations[find] + " " +
         std::to_string(mean) + ":" + std::to_string(deviation) + " ranges " + std::to_string(meanRange) + ":" +
         std::to_string(deviationRange);
}

std::string describeSimple(CCatalog* catalog, IQuery* query) {
  tQueryType kind = kQueryOrdinary;
  EXPECT_EQ(kcomSuccess, query->getSpecial(&kind));
  if (kind == kQueryFindNone) return "nothing";
  if (kind == kQueryFindAll) return "all";
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, query->countConditions(&count));
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    tQueryConditionType type = kQueryConditionField;
    EXPECT_EQ(kcomSuccess, query->getConditionType(i, &type));
    // The first condition prints its own operator too, though nothing precedes it, so a test also
    // sees what is stored there.
    if (i) text += "; ";
    text += type == kQueryConditionCategory    ? categoryCondition(catalog, query, i)
            : type == kQueryConditionThumbnail ? thumbnailCondition(query, i)
                                               : fieldCondition(catalog, query, i);
  }
  return text;
}

}  // namespace

// QueryLibrary is the first base of QueryCatalog, so this runs before the LocalCatalogScope base
// is constructed. The checks are EXPECT because ASSERT returns from its function, which a
// constructor does not allow.
QueryLibrary::QueryLibrary() {
  ofiInit(testProgramPath());
  EXPECT_EQ(1, VelmoraClasses_init());
  EXPECT_EQ(1, xStringInit());
  EXPECT_EQ(1, CLocaleDescriptor::initializeFromDisk());
}

// The field must exist before its properties are set, and the later calls address it by the short
// ID from the table, not by uid.
void addSearchField(ITable* table, const _GUID& uid, const char* english, const char* german, u32 type,
                    unsigned indexing, IPack* options, const char* qualifier) {
  unsigned id = 0;
  CInterfacePtr<IFieldProperties> properties;
  EXPECT_EQ(kcomSuccess, table->makeNewFieldID(&id)) << takeError();
  EXPECT_EQ(kcomSuccess, table->createField(id, CXString(english), tFieldType{type, CXString(qualifier)}))
      << takeError();
  EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  if (!properties) {
    ADD_FAILURE() << "no field properties";
    return;
  }
  EXPECT_EQ(kcomSuccess, properties->setGlobalID(id, uid)) << takeError();
  EXPECT_EQ(kcomSuccess, properties->setExternalName(id, CXString(english), kEnglish)) << takeError();
  EXPECT_EQ(kcomSuccess, properties->setExternalName(id, CXString(german), kGerman)) << takeError();
  // Before the indexing: the engine fits the index kind of an enumeration
  // to its value interpretation.
  if (options) {
    EXPECT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, options)) << takeError();
  }
  EXPECT_EQ(kcomSuccess, table->setIndexing(id, indexing)) << takeError();
}

QueryCatalog::QueryCatalog() {
  // Without a catalog no fields are added and records is not set here, so a test has to check
  // catalog before it uses the scope.
  if (!catalog) return;
  records = engineTable(client);
  for (const tAddedField& field : kAddedFields) {
    unsigned next = 0;
    EXPECT_EQ(kcomSuccess, records->makeNewFieldID(&next)) << takeError();
    // The number serves only to make the GUID differ from field to field: a next of 0x20 gives
    // 5EA4C420 as the first part. addSearchField asks the table for an ID again when it creates
    // the field.
    const _GUID uid = {0x5EA4C400 + next, 0x1234, 0x4567, {}};
    addSearchField(records, uid, field.english, field.german, field.type, field.indexing);
  }
  fillStatusList();
}

void QueryCatalog::fillStatusList() {
  CInterfacePtr<IStringListTable> status;
  ASSERT_EQ(1, catalog->getStringListTable(CXString("Status"), &status)) << takeError();
  // Entry 12 has a number as its name that is not its ID, so a lookup of 255 by name and one by ID
  // give different answers.
  const struct {
    int id;
    const char* english;
    const char* german;
  } entries[] = {{7, "Draft", "Entwurf"}, {9, "Final", "Fertig"}, {12, "255", "255"}};
  for (const auto& entry : entries) {
    const CXString english(entry.english);
    const CXString german(entry.german);
    EXPECT_EQ(kcomSuccess, status->appendEntryGivenID(kEnglish, &english, entry.id)) << takeError();
    EXPECT_EQ(kcomSuccess, status->updateEntry(entry.id, kGerman, &german)) << takeError();
  }
}

unsigned QueryCatalog::shortIDOf(const _GUID& field, const char* table) {
  CInterfacePtr<CLayout> layout;
  CInterfacePtr<CFieldDefinition> definition;
  u32 id = 0;
  EXPECT_TRUE(catalog->getLayout(CXString(table), &layout) && layout->getFieldDefinition(field, &definition) &&
              definition->getShortID(&id))
      << takeError();
  return id;
}

std::string describeQuery(CCatalog* catalog, IQuery* query) {
  CInterfacePtr<IComplexQuery> complex;
  if (query->QueryInterface(IID_IComplexQuery, reinterpret_cast<void**>(&complex)) != kcomSuccess) {
    return describeSimple(catalog, query);
  }
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, complex->countQueries(&count));
  std::string text = "[";
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IQuery> part;
    EXPECT_EQ(kcomSuccess, complex->getIndQuery(i, &part));
    text += (i ? " | " : "") + describeQuery(catalog, part);
  }
  return text + "]";
}

// The text's UTF-16 units as they stand: a CXString made from bytes
// would turn line feeds into carriage returns.
CXString exactText(const char* utf8) {
  std::u16string units;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
    // The lead byte tells how many bytes follow, at most two, which covers characters up to
    // U+FFFF. For the bytes C3 B6 one follows: C3 & 1F is 3, and 3 shifted left by 6, joined with
    // the hex 36 from B6, gives F6, the letter ö.
    const int extra = *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
    char16_t unit = extra == 2 ? (*p & 0x0F) : extra == 1 ? (*p & 0x1F) : *p;
    ++p;
    for (int i = 0; i < extra && *p; ++i, ++p) unit = char16_t(unit << 6 | (*p & 0x3F));
    units.push_back(unit);
  }
  return textOf(units);
}

std::string parseQuery(CCatalog* catalog, const char* text, unsigned options, const char* table,
                       const char* locale) {
  CInterfacePtr<IQuery> query;
  if (!quFromString(exactText(text), CXString(locale), catalog, CXString(table), options, &query)) {
    // Fetched first, while the error is still pending.
    const std::string param = pendingErrorParam();
    return "error " + std::to_string(takeError()) + " " + param;
  }
  return describeQuery(catalog, query);
}

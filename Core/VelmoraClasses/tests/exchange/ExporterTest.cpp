// The record and keyword writers (CExporter7.h) on real local catalogs: the
// header bytes and the escaping, the column order and choice, the text of
// each field type, string lists in both versions, category paths of record
// lines, the identifiers of keyword lines and exports across two catalogs.
// Each case that opens catalogs runs in a child process.

#include "CExporter7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CGUIDUtils.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStringEnumFieldValue.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FormatTestSupport.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IRecord.h"
#include "IStringListTable.h"
#include "ITable.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "comsComponentsFactory.h"
#include "ummBytes.h"

namespace {

constexpr char kCR = '\r';
constexpr unsigned kEnglish = 1;

CInterfacePtr<IDataStream> memoryStream() {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  return stream;
}

std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  if (size) {
    EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
  }
  return bytes;
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// An export file cut into lines of tokens; every line must end with CR.
struct tExportFile {
  explicit tExportFile(const std::string& bytes) {
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(kCR, bytes.back());
    for (const std::string& line : split(bytes.substr(0, bytes.size() - 1), kCR)) lines.push_back(split(line, '\t'));
  }

  // The line with the directive "%FieldUIDs" comes before the identifiers.
  size_t uidsLine() const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i][0] == "%FieldUIDs") return i + 1;
    ADD_FAILURE() << "no %FieldUIDs";
    return 0;
  }
  const std::vector<std::string>& uids() const { return lines[uidsLine()]; }
  const std::vector<std::string>& names() const { return lines[uidsLine() - 2]; }
  // The data lines.
  std::vector<std::vector<std::string>> data() const { return {lines.begin() + long(uidsLine()) + 2, lines.end()}; }
  // The column of `field`; fails the test when there is none.
  size_t column(const _GUID& field) const {
    const std::string text = CXString(field).getUTF8String();
    const auto found = std::find(uids().begin(), uids().end(), text);
    EXPECT_NE(uids().end(), found) << text;
    return size_t(found - uids().begin());
  }

  std::vector<std::vector<std::string>> lines;
};

// The stored record `id` of the catalog's records.
CInterfacePtr<CItem> recordItem(CCatalog* catalog, int id) {
  CInterfacePtr<CItemCollection> records;
  CInterfacePtr<CItem> item;
  EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  if (records) {
    EXPECT_EQ(1, records->getItemByID(id, &item)) << takeError();
  }
  return item;
}

std::string exportRecords(CCatalog* catalog, const std::vector<CItem*>& items) {
  CInterfacePtr<CItemCollection> records;
  EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  const CInterfacePtr<IDataStream> stream = memoryStream();
  CRecordExporter7 writer;
  EXPECT_EQ(1, writer.initialize(stream, records, 0, 0)) << takeError();
  for (CItem* item : items) EXPECT_EQ(1, writer.exportItem(item)) << takeError();
  return bytesOf(stream);
}

// A string-list field `field` of the records over the list "Colours" with
// the entries 1 "Red", 2 "Green", 3 "Blue", holding several values.
void addColoursField(IDatabaseClient* client, const _GUID& field) {
  CInterfacePtr<IStringListTable> list;
  ASSERT_EQ(kcomSuccess, engineDatabase(client)->createStringListTable(CXString("Colours"), &list)) << takeError();
  int id = 1;
  for (const char* name : {"Red", "Green", "Blue"}) {
    const CXString english(name);
    ASSERT_EQ(kcomSuccess, list->appendEntryGivenID(kEnglish, &english, id++)) << takeError();
  }
  CInterfacePtr<ITable> table = engineTable(client);
  const unsigned shortID = addEngineField(table, field, tFieldType{kFieldTypeStringEnum, CXString("Colours")});
  CInterfacePtr<IPack> options;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&options));
  options->putLong("fVlI"_4cc, int(kValueInterpretationMultipleValues));
  setEngineFieldOptions(table, shortID, options);
}

// The 'FVal' names of the list pack that a version-3 token holds.
std::vector<std::string> packedNames(const std::string& token) {
  EXPECT_EQ(0u, token.size() % 2);
  EXPECT_EQ(std::string::npos, token.find_first_not_of("0123456789ABCDEF")) << token;
  std::vector<unsigned char> bytes(token.size() / 2);
  EXPECT_EQ(1, ummHex2Bin(token.c_str(), bytes.data(), u32(bytes.size())));
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  EXPECT_EQ(kcomSuccess, list->readFromBuffer(bytes.data(), unsigned(bytes.size())));
  EXPECT_EQ(kcomSuccess, list->swap(0));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  std::vector<std::string> names;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> entry;
    CXString name;
    EXPECT_EQ(kcomSuccess, list->getIndPack(i, &entry));
    EXPECT_EQ(kcomSuccess, entry->getString("FVal"_4cc, &name));
    names.push_back(name.getUTF8String());
  }
  return names;
}

// Sorts first in column order: its first byte in memory is 0xFF.
constexpr _GUID kFirstField = {0x123456FF, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr _GUID kColoursField = {0x0C010E55, 0x2222, 0x4333, {0x94, 0x44, 0x55, 0x55, 0x66, 0x66, 0x77, 0x77}};

}  // namespace

// Without collections only the fixed lines remain: the banner of the kind,
// "%UTF-8" with the option, and empty name and identifier lines. Texts go
// out with TAB, CR and LF replaced, the stand-in bytes unchanged (a text
// itself never holds LF: its line ends are normalised to CR).
TEST(Exporter, HeaderBytesAndEscapes) {
  struct tCase {
    int keywordMode;
    int utf8;
    const char* header;
  };
  const tCase cases[] = {
      {0, 0, "v5.0 Orvan(r) Velmora(r) Record Export\r%Fieldnames\r\r%FieldUIDs\r\r%Data\r"},
      {0, 1, "v5.0 Orvan(r) Velmora(r) Record Export\r%UTF-8\r%Fieldnames\r\r%FieldUIDs\r\r%Data\r"},
      {1, 0, "v6.0 Orvan(r) Velmora(r) Keyword Export\r%Fieldnames\r\r%FieldUIDs\r\r%Data\r"},
      {1, 1, "v6.0 Orvan(r) Velmora(r) Keyword Export\r%UTF-8\r%Fieldnames\r\r%FieldUIDs\r\r%Data\r"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.header);
    const CInterfacePtr<IDataStream> stream = memoryStream();
    CExporter7 writer;
    const CStdPtrSet<CItemCollection*> none;
    ASSERT_EQ(1, writer.initialize(stream, none, c.keywordMode, c.utf8, 0)) << takeError();
    EXPECT_EQ(c.header, bytesOf(stream));

    ASSERT_EQ(kcomSuccess, stream->setSize(0));
    CXString text;
    text.setChars("a\tb\rc\x1D\x1E-\xC3\xA9");
    EXPECT_EQ(1, writer.write(text));
    EXPECT_EQ(1, writer.write(CXString()));
    EXPECT_EQ(1, writer.writeTAB());
    EXPECT_EQ(1, writer.writeReplaceControls("x\r\ny"));
    EXPECT_EQ(1, writer.writeLn());
    EXPECT_EQ(
        "a\x1D"
        "b\x1E"
        "c\x1D\x1E-\xC3\xA9\tx\x1E\x1Fy\r",
        bytesOf(stream));
  }
}

// The columns are the layout's fields without the categories field, in
// descending order of their bytes in memory; each value reads as its
// type's text, then come the paths of the categories the catalog holds.
TEST(Exporter, RecordLineHoldsEachTypeAndTheCategoryPaths) {
  inChildProcess([] {
    UTCTimeZoneScope utc;
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    const int xy = scope.engine.add(a, "x:y");
    const int record = scope.addAssetRecord({xy, 999, a});
    CInterfacePtr<CItem> item = recordItem(scope.catalog, record);
    ASSERT_TRUE(item);
    CXString notes;
    notes.setChars("one\ttwo\rthree");
    const unsigned char bytes[] = {1, 2, 0, 0xAB};
    CInterfacePtr<CStringEnumFieldValue> mode;
    ASSERT_EQ(1, item->setStringValue(g_fidNotes, notes));
    ASSERT_EQ(1, item->setBooleanValue(g_fidCannotBeDeleted, 0));
    ASSERT_EQ(1, item->setInt32Value(g_fidPixelX, -640));
    ASSERT_EQ(1, item->setRealValue(g_fidWidth, 2.5));
    ASSERT_EQ(1, item->setRealValue(g_fidHeight, 3));
    ASSERT_EQ(1, item->setRealValue(g_fidHorizontalResolution, -0.123456));
    ASSERT_EQ(1, item->setDateValue(g_fidAssetCreationDate, 3000000000u));
    ASSERT_EQ(1, item->setInt64Value(g_fidAssetDataSize64Bit, -5000000000LL));
    ASSERT_EQ(1, item->setBinaryValue(g_fidContainedAssets, const_cast<unsigned char*>(bytes), sizeof bytes));
    ASSERT_EQ(1, item->getStringEnumValue(g_fidColorMode, &mode));
    ASSERT_EQ(1, mode->setFromDisplayString(CXString("Grayscale")));
    ASSERT_EQ(1, item->setStringEnumValue(g_fidColorMode, mode));

    const std::string bytesOut = exportRecords(scope.catalog, {item});
    EXPECT_EQ(0u, bytesOut.find("v5.0 Orvan(r) Velmora(r) Record Export\r%Fieldnames\r")) << bytesOut;
    const tExportFile file(bytesOut);
    ASSERT_EQ(7u, file.lines.size());
    EXPECT_EQ("%Data", file.lines[5][0]);
    const std::vector<std::string>& uids = file.uids();
    ASSERT_EQ(file.names().size(), uids.size());
    EXPECT_EQ(uids.end(), std::find(uids.begin(), uids.end(), CXString(g_fidCategories).getUTF8String()));
    std::vector<_GUID> order;
    for (const std::string& text : uids) {
      ASSERT_EQ(38u, text.size());
      EXPECT_EQ(std::string::npos, text.find_first_of("ABCDEF")) << text;
      _GUID guid{};
      ASSERT_EQ(1, CGUIDUtils::convertStringToGUID(CXString(text.c_str()), &guid)) << text;
      order.push_back(guid);
    }
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(),
                               [](const _GUID& x, const _GUID& y) { return std::memcmp(&x, &y, sizeof x) > 0; }));

    const auto lines = file.data();
    const std::vector<std::string>& line = lines[0];
    ASSERT_EQ(uids.size() + 2, line.size());
    struct tColumn {
      const _GUID* field;
      const char* text;
    };
    const tColumn columns[] = {
        {&g_fidNotes, "one\x1Dtwo\x1Ethree"},
        {&g_fidCannotBeDeleted, "0"},
        {&g_fidPixelX, "-640"},
        {&g_fidWidth, "2.5"},
        {&g_fidHeight, "3"},
        {&g_fidHorizontalResolution, "-0.1235"},
        {&g_fidAssetCreationDate, "2065-01-24 05:20:00"},
        {&g_fidAssetDataSize64Bit, "-5000000000"},
        {&g_fidContainedAssets, "010200AB"},
        {&g_fidColorMode, "Grayscale"},
        {&g_fidCaption, ""},
    };
    for (const tColumn& c : columns)
      EXPECT_EQ(c.text, line[file.column(*c.field)]) << CXString(*c.field).getUTF8String();
    // Ascending category IDs; the one the catalog lacks is left out.
    EXPECT_EQ("a", line[uids.size()]);
    EXPECT_EQ("a:x::y", line[uids.size() + 1]);
  });
}

// A string list of several values switches the banner and writes every
// string list, the single-value ones too, as a list pack of names in
// ascending ID order.
TEST(Exporter, SeveralValuesListWritesPacksOfNames) {
  inChildProcess([] {
    CategoriesScope scope;
    addColoursField(scope.client, kColoursField);
    const int record = scope.addAssetRecord({});
    CInterfacePtr<CItem> item = recordItem(scope.catalog, record);
    ASSERT_TRUE(item);
    CInterfacePtr<CStringEnumFieldValue> colours, mode;
    CStdSet<int> ids;
    ids.add(3);
    ids.add(1);
    ASSERT_EQ(1, item->getStringEnumValue(kColoursField, &colours)) << takeError();
    ASSERT_EQ(1, colours->setIDs(ids));
    ASSERT_EQ(1, item->setStringEnumValue(kColoursField, colours)) << takeError();
    ASSERT_EQ(1, item->getStringEnumValue(g_fidColorMode, &mode));
    ASSERT_EQ(1, mode->setFromDisplayString(CXString("Grayscale")));
    ASSERT_EQ(1, item->setStringEnumValue(g_fidColorMode, mode));

    const tExportFile file(exportRecords(scope.catalog, {item}));
    ASSERT_EQ(7u, file.lines.size());
    EXPECT_EQ("v7.5.3 Orvan(r) Velmora(r) Record Export", file.lines[0][0]);
    const auto lines = file.data();
    const std::vector<std::string>& line = lines[0];
    EXPECT_EQ((std::vector<std::string>{"Red", "Blue"}), packedNames(line[file.column(kColoursField)]));
    EXPECT_EQ((std::vector<std::string>{"Grayscale"}), packedNames(line[file.column(g_fidColorMode)]));
  });
}

// Keyword lines end with the category's ID and its parent's (0 at the top),
// a related category's with its original's too; the root has no line.
TEST(Exporter, KeywordLinesPlaceEachCategory) {
  inChildProcess([] {
    CategoriesScope scope;
    const int a = scope.engine.add(0, "a");
    const int b = scope.engine.add(a, "b");
    const int d = scope.engine.add(0, "d");
    int r = 0;
    ASSERT_EQ(kcomSuccess, scope.engine.categories->addRelatedCategory(d, a, CXString("r"), &r)) << takeError();
    CInterfacePtr<CCategoryItem> root;
    ASSERT_EQ(1, scope.categories->getCategoryItemByID(0, &root)) << takeError();

    const CInterfacePtr<IDataStream> stream = memoryStream();
    CCategoryExporter7 writer;
    ASSERT_EQ(1, writer.initialize(stream, scope.categories, 1, 0)) << takeError();
    for (const CInterfacePtr<CCategoryItem>& category : {root, scope.item(a), scope.item(b), scope.item(r)}) {
      EXPECT_EQ(1, writer.exportCategoryItem(category)) << takeError();
    }
    const std::string bytes = bytesOf(stream);
    EXPECT_EQ(0u, bytes.find("v6.0 Orvan(r) Velmora(r) Keyword Export\r%UTF-8\r%Fieldnames\r")) << bytes;
    const tExportFile file(bytes);
    const auto lines = file.data();
    ASSERT_EQ(3u, lines.size());
    const size_t fields = file.uids().size();
    const size_t name = file.column(g_fidCategoryName), type = file.column(g_fidCategoryType);
    struct tLine {
      const char* name;
      const char* type;
      std::vector<int> place;
    };
    const tLine expected[] = {{"a", "0", {a, 0}}, {"b", "0", {b, a}}, {"r", "4", {r, d, a}}};
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      ASSERT_EQ(fields + expected[i].place.size(), lines[i].size());
      EXPECT_EQ(expected[i].name, lines[i][name]);
      EXPECT_EQ(expected[i].type, lines[i][type]);
      for (size_t k = 0; k < expected[i].place.size(); ++k)
        EXPECT_EQ(std::to_string(expected[i].place[k]), lines[i][fields + k]);
    }
  });
}

// Two catalogs give the union of their fields; a record's line has an
// empty column for a field its own catalog lacks, the first one included.
TEST(Exporter, TwoCatalogsShareTheColumns) {
  inChildProcess([] {
    CategoriesScope scope;
    CInterfacePtr<IDatabaseClient> secondClient = scope.catalogs.create("Second.vkf");
    CInterfacePtr<CCatalog> second = localCatalog(secondClient);
    ASSERT_TRUE(second);
    addEngineField(engineTable(secondClient), kFirstField);
    const int first = scope.addAssetRecord({});
    CInterfacePtr<IRecord> record;
    int other = -1;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    ASSERT_EQ(kcomSuccess, engineTable(secondClient)->addRecord(record, &other, nullptr)) << takeError();

    CInterfacePtr<CItem> mine = recordItem(scope.catalog, first), theirs = recordItem(second, other);
    ASSERT_TRUE(mine && theirs);
    ASSERT_EQ(1, mine->setStringValue(g_fidNotes, CXString("mine")));
    ASSERT_EQ(1, theirs->setStringValue(kFirstField, CXString("theirs")));
    CInterfacePtr<CItemCollection> mineAll, theirsAll;
    ASSERT_EQ(1, mine->getParent(&mineAll));
    ASSERT_EQ(1, theirs->getParent(&theirsAll));
    CStdPtrSet<CItemCollection*> both;
    ASSERT_EQ(1, both.add(mineAll));
    ASSERT_EQ(1, both.add(theirsAll));

    const CInterfacePtr<IDataStream> stream = memoryStream();
    CRecordExporter7 writer;
    ASSERT_EQ(1, writer.initialize(stream, both, 0, 0, 0)) << takeError();
    ASSERT_EQ(1, writer.exportItem(mine)) << takeError();
    ASSERT_EQ(1, writer.exportItem(theirs)) << takeError();
    const tExportFile file(bytesOf(stream));
    EXPECT_EQ(0u, file.column(kFirstField));
    EXPECT_EQ(0u, file.names()[0].find("Caption"));
    const auto lines = file.data();
    ASSERT_EQ(2u, lines.size());
    for (const auto& line : lines) EXPECT_EQ(file.uids().size(), line.size());
    EXPECT_EQ("", lines[0][0]);
    EXPECT_EQ("mine", lines[0][file.column(g_fidNotes)]);
    EXPECT_EQ("theirs", lines[1][0]);
    EXPECT_EQ("", lines[1][file.column(g_fidNotes)]);
  });
}

// Field lists and field display definitions: lookups by GUID and by text,
// names by language, value readers that answer only for their field types,
// date expressions, integer arrays, category values in XML form, fonts and
// image sizes (also from the user's preferences of the application, read
// through a session).

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "session/AppEnvDoubles.h"
#include "CPrefsFieldDef.h"
#include "CPrefsFieldList.h"
#include "CUtils.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "support/PackObjects.h"
#include "preferences/SetStoreTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "ommMemory.h"

namespace {

constexpr unsigned kDateUnreadable = 45253;
constexpr char kFirstField[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr char kFourthField[] = "{11111111-2222-3333-4444-555555555555}";
constexpr _GUID kFourthFieldID = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

CInterfacePtr<IPack> fieldPack(const char* id, int type = -1) {
  CInterfacePtr<IPack> pack = newRec();
  if (id) pack->putString("GUID"_4cc, CXString(id));
  if (type >= 0) pack->putLong("FTyp"_4cc, type);
  return pack;
}

CInterfacePtr<CPrefsFieldDef> definition(IPack* pack) {
  CInterfacePtr<CPrefsFieldDef> made;
  EXPECT_EQ(1, CPrefsFieldDef::createFieldDef(nullptr, 0, pack, &made));
  return made;
}

std::string idOf(CPrefsFieldDef* field) {
  CXString id;
  field->getFieldID(&id);
  return utf8Of(id);
}

TEST(PrefsFieldList, FieldsAreFoundByGUIDAndByTextPassingOverElementsWithoutOne) {
  CInterfacePtr<IPack> list = newList();
  list->appendPack(fieldPack(kFirstField));
  list->appendPack(fieldPack("{22222222-2222-2222-2222-222222222222}"));
  list->appendPack(fieldPack(nullptr));
  list->appendPack(fieldPack(kFourthField));
  CInterfacePtr<CPrefsFieldList> fields;
  ASSERT_EQ(1, CPrefsFieldList::createFieldList(nullptr, 0, list, &fields));
  unsigned count = 0;
  ASSERT_EQ(1, fields->countFields(&count));
  EXPECT_EQ(4u, count);

  CInterfacePtr<CPrefsFieldDef> found;
  ASSERT_EQ(1, fields->getPrefsFieldDefinition(kFourthFieldID, &found));
  EXPECT_EQ(kFourthField, idOf(found)) << "the element after the one without 'GUID'";
  CInterfacePtr<CPrefsFieldDef> byText;
  ASSERT_EQ(1, fields->getPrefsFieldDefinition(CXString("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"), &byText));
  EXPECT_EQ(kFirstField, idOf(byText));
  CInterfacePtr<CPrefsFieldDef> none;
  EXPECT_EQ(0, fields->getPrefsFieldDefinition(CXString("{99999999-2222-2222-2222-222222222222}"), &none));
  EXPECT_EQ(0, fields->getPrefsFieldDefinition(CXString(""), &none));

  CInterfacePtr<CPrefsFieldDef> second;
  ASSERT_EQ(1, fields->getPrefsIndFieldDefinition(1, &second));
  EXPECT_EQ("{22222222-2222-2222-2222-222222222222}", idOf(second));
  EXPECT_EQ(0, fields->getPrefsIndFieldDefinition(2, &none)) << "no 'GUID', no definition";
  EXPECT_EQ(0, fields->getPrefsIndFieldDefinition(4, &none));
  EXPECT_EQ(0, CPrefsFieldDef::createFieldDef(nullptr, 0, fieldPack(nullptr), &none));
  EXPECT_FALSE(none);
  EXPECT_EQ(0u, takeError());

  _GUID parsed = {};
  ASSERT_EQ(1, found->getFieldID(&parsed));
  EXPECT_TRUE(parsed == kFourthFieldID);
  EXPECT_EQ(0, definition(fieldPack("not a GUID"))->getFieldID(&parsed));
}

TEST(PrefsFieldDef, NamesAreTakenByLanguageWithTheNameAsFallback) {
  CInterfacePtr<IPack> pack = fieldPack(kFirstField);
  pack->putString("FNam"_4cc, CXString("Keywords"));
  CInterfacePtr<IPack> names = newRec();
  names->putString(3, CXString("Schlagwörter"));
  names->putString(0, CXString("never"));
  pack->putPack("FiNa"_4cc, names);
  CInterfacePtr<CPrefsFieldDef> field = definition(pack);
  for (const auto& [language, expected] : std::vector<std::pair<unsigned, std::string>>{
           {3, "Schlagwörter"}, {5, "Keywords"}, {0, "Keywords"}}) {
    CXString name;
    ASSERT_EQ(1, field->getFieldName(language, &name)) << language;
    EXPECT_EQ(expected, utf8Of(name)) << language;
  }
  CXString name;
  ASSERT_EQ(1, field->getFieldName(&name));
  EXPECT_EQ("Keywords", utf8Of(name));
  EXPECT_EQ(0, definition(fieldPack(kFirstField))->getFieldName(7, &name)) << "no 'FNam'";
}

// Each value reader against each field type: the value it reads, or "-"
// where it fails.
TEST(PrefsFieldDef, EachValueReaderAnswersOnlyForItsFieldTypes) {
  struct tReader {
    const char* name;
    std::function<void(IPack*)> store;
    std::function<std::string(CPrefsFieldDef*)> read;
    std::set<int> types;
    std::string expected;
  };
  const std::vector<tReader> readers = {
      {"string", [](IPack* p) { p->putString("Valu"_4cc, CXString("text")); },
       [](CPrefsFieldDef* f) {
         CXString value;
         return f->getStringValue(&value, nullptr) ? utf8Of(value) : "-";
       },
       {0}, "text"},
      {"long", [](IPack* p) { p->putLong("Valu"_4cc, 42); },
       [](CPrefsFieldDef* f) {
         int value = 0;
         return f->getLongValue(&value) ? std::to_string(value) : "-";
       },
       {1, 2, 4, 7}, "42"},
      {"long64", [](IPack* p) { p->putUInt64("Valu"_4cc, 1ULL << 40); },
       [](CPrefsFieldDef* f) {
         long long value = 0;
         return f->getLong64Value(&value) ? std::to_string(value) : "-";
       },
       {9}, std::to_string(1LL << 40)},
      {"real", [](IPack* p) { p->putDouble("Valu"_4cc, 2.5); },
       [](CPrefsFieldDef* f) {
         double value = 0;
         return f->getRealValue(&value) ? std::to_string(value) : "-";
       },
       {3}, std::to_string(2.5)},
  };
  for (const tReader& reader : readers) {
    for (int type = -1; type <= 10; ++type) {
      SCOPED_TRACE(std::string(reader.name) + " on type " + std::to_string(type));
      CInterfacePtr<IPack> pack = fieldPack(kFirstField, type);
      reader.store(pack);
      EXPECT_EQ(reader.types.count(type) ? reader.expected : "-", reader.read(definition(pack)));
    }
  }
  EXPECT_EQ(0u, takeError());
}

TEST(PrefsFieldDef, MissingValuesAndFillSettings) {
  CInterfacePtr<IPack> text = fieldPack(kFirstField, 0);
  text->putLong("FilM"_4cc, 2);
  CXString value("kept");
  tFillMode mode = kFillReplace;
  ASSERT_EQ(1, definition(text)->getStringValue(&value, &mode));
  EXPECT_EQ("kept", utf8Of(value)) << "a missing value leaves the text";
  EXPECT_EQ(kFillPrepend, mode);
  int number = 0;
  EXPECT_EQ(0, definition(fieldPack(kFirstField, 2))->getLongValue(&number)) << "a missing value fails";

  struct tFlag {
    int stored;  // -1: missing
    int fill;
    int separator;
  };
  for (const tFlag& c : std::vector<tFlag>{{-1, 1, 0}, {1, 1, 1}, {0, 0, 0}, {2, 0, 1}}) {
    CInterfacePtr<IPack> pack = fieldPack(kFirstField);
    if (c.stored >= 0) {
      pack->putLong("Fill"_4cc, c.stored);
      pack->putLong("ISep"_4cc, c.stored);
    }
    CInterfacePtr<CPrefsFieldDef> field = definition(pack);
    int fill = -1;
    int separator = -1;
    ASSERT_EQ(1, field->getFill(&fill));
    ASSERT_EQ(1, field->isSeparator(&separator));
    EXPECT_EQ(c.fill, fill) << c.stored;
    EXPECT_EQ(c.separator, separator) << c.stored;
  }
  CInterfacePtr<CPrefsFieldDef> bare = definition(fieldPack(kFirstField));
  unsigned lines = 0;
  int present = -1;
  ASSERT_EQ(1, bare->getTextNumberOfLines(&lines, &present));
  EXPECT_EQ("1 0", std::to_string(lines) + " " + std::to_string(present));
  CInterfacePtr<IPack> withLines = fieldPack(kFirstField);
  withLines->putLong("TNOL"_4cc, 4);
  ASSERT_EQ(1, definition(withLines)->getTextNumberOfLines(&lines, &present));
  EXPECT_EQ("4 1", std::to_string(lines) + " " + std::to_string(present));
  ASSERT_EQ(1, bare->getFillMode(&mode));
  EXPECT_EQ(kFillReplace, mode);
  EXPECT_EQ(0, bare->getAlignment(&number));
  EXPECT_EQ(0, bare->getFieldType(&number));
}

TEST(PrefsFieldDef, ADateFieldWithAnExpressionReadsItInsteadOfTheValue) {
  struct tCase {
    int type;
    const char* formula;
    std::string expected;
  };
  const std::vector<tCase> cases = {
      {4, "1705276800", "1705276800"},
      {4, "$now", "now"},
      {4, "not a date", "error " + std::to_string(kDateUnreadable)},
      {4, nullptr, "5"},
      {2, "1705276800", "5"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.formula ? c.formula : "(no formula)");
    CInterfacePtr<IPack> pack = fieldPack(kFirstField, c.type);
    pack->putLong("Valu"_4cc, 5);
    if (c.formula) pack->putString("Frmu"_4cc, CXString(c.formula));
    int value = 0;
    const unsigned before = unsigned(time(nullptr));
    const int ok = definition(pack)->getLongValue(&value);
    std::string result = ok ? std::to_string(value) : "error " + std::to_string(takeError());
    if (c.expected == "now" && unsigned(value) >= before && unsigned(value) <= before + 5) result = "now";
    EXPECT_EQ(c.expected, result);
  }
}

TEST(PrefsFieldDef, LongArraysAreNeverWrittenPastTheCallersCount) {
  CInterfacePtr<IPack> pack = fieldPack(kFirstField, 7);
  int stored[] = {1, 2, 3, 4, 5};
  pack->putLongArray("Valu"_4cc, stored, 5);
  CInterfacePtr<CPrefsFieldDef> field = definition(pack);
  int values[6] = {0, 0, 0, -9, -9, -9};
  unsigned count = 3;
  ASSERT_EQ(1, field->getLongArray(values, &count));
  EXPECT_EQ(3u, count);
  EXPECT_EQ((std::vector<int>{1, 2, 3, -9, -9, -9}), std::vector<int>(values, values + 6));
  count = 6;
  ASSERT_EQ(1, field->getLongArray(values, &count));
  EXPECT_EQ(5u, count);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, -9}), std::vector<int>(values, values + 6));

  CStdSet<int> set;
  set.add(99);
  ASSERT_EQ(1, field->getLongArray(&set));
  EXPECT_EQ(5u, set.size());
  EXPECT_FALSE(set.contains(99));

  CInterfacePtr<CPrefsFieldDef> empty = definition(fieldPack(kFirstField, 7));
  count = 6;
  ASSERT_EQ(1, empty->getLongArray(values, &count));
  EXPECT_EQ(0u, count);
  ASSERT_EQ(1, empty->getLongArray(&set));
  EXPECT_EQ(0u, set.size());
}

// A list pack in XML form holding the names, an empty string and a number.
CXString categoriesXML(const std::vector<const char*>& names) {
  CInterfacePtr<IPack> list = newList();
  for (const char* name : names) list->appendString(CXString(name));
  list->appendString(CXString(""));
  int number = 3;
  list->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(&number), sizeof number);
  CXString xml;
  EXPECT_EQ(kcomSuccess, list->getAsXMLString(&xml));
  return xml;
}

TEST(PrefsFieldDef, CategoryValuesAreTheNonEmptyStringsOfAListInXMLForm) {
  const CXString xml = categoriesXML({"People/Anna", "Places"});
  unsigned char** utf8 = nullptr;
  ASSERT_EQ(1, xml.getAsUTF8(&utf8));
  std::string bytes(reinterpret_cast<const char*>(*utf8));
  ommDisposeHdl(utf8);
  struct tCase {
    const char* name;
    std::function<void(IPack*)> store;
    int result;
    std::set<std::string> names;
  };
  const std::vector<tCase> cases = {
      {"UTF-16 text", [&xml](IPack* p) { p->putString("Valu"_4cc, xml); }, 1, {"People/Anna", "Places"}},
      {"UTF-8 text",
       [&bytes](IPack* p) {
         p->putItemPtr("Valu"_4cc, "text"_4cc, reinterpret_cast<const unsigned char*>(bytes.data()),
                       unsigned(bytes.size()));
       },
       1,
       {"People/Anna", "Places"}},
      {"missing", [](IPack*) {}, 1, {}},
      {"an integer", [](IPack* p) { p->putLong("Valu"_4cc, 5); }, 0, {}},
      {"no XML", [](IPack* p) { p->putString("Valu"_4cc, CXString("<list")); }, 0, {}},
      {"a record in XML",
       [](IPack* p) {
         CInterfacePtr<IPack> record = newRec();
         record->putString("Name"_4cc, CXString("Anna"));
         CXString xml;
         record->getAsXMLString(&xml);
         p->putString("Valu"_4cc, xml);
       },
       0,
       {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPack> pack = fieldPack(kFirstField, 5);
    c.store(pack);
    CStdSet<CXString> names;
    names.add(CXString("stale"));
    EXPECT_EQ(c.result, definition(pack)->getCategoriesValue(&names));
    EXPECT_EQ(c.names, utf8Set(names));
  }
  takeError();
}

TEST(PrefsFieldDef, FontsNeedAllFourKeysForTheWholeDescription) {
  CInterfacePtr<IPack> font = newRec();
  font->putString("FNam"_4cc, CXString("Mono"));
  font->putLong("FSiz"_4cc, 9);
  font->putLong("FSty"_4cc, 1);
  CInterfacePtr<IPack> pack = fieldPack(kFirstField);
  pack->putPack("UNXF"_4cc, font);
  CInterfacePtr<CPrefsFieldDef> field = definition(pack);
  tPrefsFontSpec described;
  EXPECT_EQ(0, field->getFontSpec(&described)) << "no colour";
  unsigned size = 0;
  ASSERT_EQ(1, field->getFontSize(&size));
  EXPECT_EQ(9u, size);
  unsigned color = 0;
  EXPECT_EQ(0, field->getFontColor(&color));
  font->putLong("FCol"_4cc, 0xFF);
  pack->putPack("UNXF"_4cc, font);
  ASSERT_EQ(1, definition(pack)->getFontSpec(&described));
  EXPECT_EQ("Mono 9 1 255", utf8Of(described.name) + " " + std::to_string(described.size) + " " + std::to_string(described.style) +
                                " " + std::to_string(described.color));
  CInterfacePtr<IPack> fontPack;
  EXPECT_EQ(0, getFontPackFromPack(fieldPack(kFirstField), &fontPack));
  EXPECT_EQ(0, definition(fieldPack(kFirstField))->getFontName(&described.name));
}

// The image size of each stored 'IMGS', without a session (the starting
// sizes) and through a session whose user set the application's sizes.
TEST(PrefsFieldDef, ImageSizesComeFromTheUsersApplicationPreferences) {
  struct tCase {
    int stored;  // -1: missing
    int result;
    unsigned unbound;
    unsigned bound;
  };
  const std::vector<tCase> cases = {{0, 1, 64, 10},  {1, 1, 128, 20}, {2, 1, 256, 30}, {3, 1, 0, 0},
                                    {129, 1, 128, 128}, {7, 1, 256, 256}, {-1, 0, 77, 77}};
  inChildProcess([&cases] {
    CInterfacePtr<IPack> display = newRec();
    display->putLong("THSS"_4cc, 10);
    display->putLong("THSM"_4cc, 20);
    display->putLong("THSL"_4cc, 30);
    CInterfacePtr<IPack> application = newRec();
    application->putString("UID "_4cc, CXString(kApplicationIdentifier));
    application->putPack("SDis"_4cc, display);
    SetStore store(true, true, {{"MoPr"_4cc, listOf({application})}}, {});
    ServedAssetStoreMgr managers;
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.stored);
      CInterfacePtr<IPack> pack = fieldPack(kFirstField);
      if (c.stored >= 0) pack->putLong("IMGS"_4cc, c.stored);
      unsigned pixels = 77;
      EXPECT_EQ(c.result, definition(pack)->getImageSize(&pixels));
      EXPECT_EQ(c.unbound, pixels);
      CInterfacePtr<CPrefsFieldDef> bound;
      ASSERT_EQ(1, CPrefsFieldDef::createFieldDef(session, 0, pack, &bound));
      pixels = 77;
      EXPECT_EQ(c.result, bound->getImageSize(&pixels));
      EXPECT_EQ(c.bound, pixels);
    }
    EXPECT_EQ(0u, takeError());
    session->clearAllAppEnvs();
  });
}

TEST(PrefsFieldDef, StringListCallbacksAddTheirItems) {
  CInterfacePtr<IPack> list = newList();
  list->appendString(CXString("one"));
  list->appendString(CXString(""));
  int number = 0x00320031;  // the UTF-16 units of "12"
  list->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(&number), sizeof number);
  CStdSet<CXString> every;
  ASSERT_EQ(kcomSuccess, list->enumerateList(handleStringListItemProc, &every));
  EXPECT_EQ((std::set<std::string>{"one", "", "12"}), utf8Set(every)) << "every item, read as text";
}

}  // namespace

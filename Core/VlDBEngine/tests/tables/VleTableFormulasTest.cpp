// The formula fields of a record table (VleTable.h) on a real catalog:
// what each field type stores, the failure settings and the log entry, the
// field functions (own fields, the extras, host records of an ancestor
// table) and the recomputation on request.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "schema/CategoryRecordTestSupport.h"
#include "FieldIdentifiers.h"
#include "tables/QueryTestSupport.h"
#include "tables/RecordTableTestSupport.h"
#include "schema/StringListTable.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "intf_ITableItemsListener.h"
#include "oiuTime.h"
#include "oslSystemLog.h"
#include "uiuDateTime.h"

namespace {

// Checks computed fields by letting a real table evaluate them and reading back what the record
// then holds. A test describes a field as a tFormula, and define() turns it into a catalog field
// plus a property pack. After reloadTable() the test adds or updates a record, which makes the
// table evaluate the formulas, and valueText() turns the stored entry into text for comparison.
// The tests create their fields before the reload, but setProperties() may swap a formula on the
// loaded table, and several tests use that to change the result between an add and a later
// recomputation.
constexpr unsigned kTitle = 1;
constexpr unsigned kCount = 2;
constexpr unsigned kFormulaMode = "FVMd"_4cc;
constexpr unsigned kFormula = "DFFm"_4cc;
constexpr unsigned kOnFailure = "DEFB"_4cc;
constexpr unsigned kFallback = "FalV"_4cc;
constexpr unsigned kInterpretation = "fVlI"_4cc;

// The stored value of a field as text ("-" when the record has none).
std::string valueText(IRecord* record, unsigned field, unsigned type) {
  // The presence check comes first because the getters' output starts at 0 here: without it a
  // missing number would read as "0" and a missing text as "", and the tests could not tell
  // "stores nothing" from "stores zero".
  int has = 0;
  record->hasFieldEntry(field, &has);
  if (!has) return "-";
  int number = 0;
  switch (type) {
    case 0: {
      CXString text;
      record->getString(field, &text);
      return utf8Of(text);
    }
    case 1:
      record->getBool(field, &number);
      return std::to_string(number);
    case 3: {
      double real = 0;
      record->getReal(field, &real);
      return std::to_string(real);
    }
    case 9: {
      unsigned long long wide = 0;
      record->getLongInteger(field, &wide);
      return std::to_string(wide);
    }
    default:
      // Types without a getter of their own end here, among them 2, 5 and the string enumeration
      // type 7, whose stored value is the number of a list entry.
      record->getInteger(field, &number);
      return std::to_string(number);
  }
}

// Records update notifications only. The reference counts are constant, so holding a reference
// does not keep the object alive; its owner has to outlast the table it is registered with.
class ItemLog : public ITableItemsListener {
 public:
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode tableItemAdded(long long, int32, int32) override { return kcomSuccess; }
  tResultCode tableItemUpdated(long long, int32, int32 id, const CStdSet<_GUID>& fields) override {
    // Both vectors grow together, so the entries at one index describe the same notification.
    updates.push_back(id);
    fieldCounts.push_back(int(fields.size()));
    return kcomSuccess;
  }
  tResultCode tableItemDeleted(long long, int32, int32) override { return kcomSuccess; }

  std::vector<int> updates;
  std::vector<int> fieldCounts;
};

// Lets a unique_ptr give up a string list through its reference count instead of deleting it,
// since interface pointers to the same object may exist beside it.
struct ListRelease {
  void operator()(CStringListTable* list) const { list->ExternalRelease(); }
};

// The defaults mean "property absent", not "property set to 0": setProperties() writes an
// interpretation or failure setting only when it is not 0. For the fallback, null and "" differ,
// because "" is written as an empty text.
struct tFormula {
  unsigned field;
  unsigned type;
  const char* formula;  // null: no formula text
  int interpretation = 0;
  int onFailure = 0;
  const char* fallback = nullptr;
};

class VleTableFormulasTest : public RecordTableTest {
 protected:
  void SetUp() override {
    RecordTableTest::SetUp();
    ASSERT_EQ(1, master->createField("Photos", kTitle, "Title", tFieldType{0, ""}));
    ASSERT_EQ(1, master->createField("Photos", kCount, "Count", tFieldType{2, ""}));
  }
  // Creates the field in the catalog under two names, such as "F10" and the external name "Field
  // F10"; the log entries are expected to show the external one. A failed ASSERT in here leaves
  // only this helper, so the calling test goes on.
  void define(const char* table, const tFormula& f) {
    const std::string name = "F" + std::to_string(f.field);
    ASSERT_EQ(1, master->createField(table, f.field, name.c_str(), tFieldType{f.type, ""}));
    ASSERT_EQ(1, master->setExternalName(table, f.field, CXString(("Field " + name).c_str()), 0));
    setProperties(table, f);
  }
  void setProperties(const char* table, const tFormula& f) {
    CInterfacePtr<IPack> properties;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&properties));
    // The mode is set even when there is no formula text, which gives the tests a formula field
    // with nothing to evaluate.
    properties->putLong(kFormulaMode, 1);
    if (f.formula) properties->putString(kFormula, CXString(f.formula));
    if (f.interpretation) properties->putLong(kInterpretation, f.interpretation);
    if (f.onFailure) properties->putLong(kOnFailure, f.onFailure);
    if (f.fallback) properties->putString(kFallback, CXString(f.fallback));
    ASSERT_EQ(1, master->setFieldAdditionalProperties(table, f.field, properties)) << takeError();
  }
  // Uses EXPECT throughout because ASSERT needs a function that returns void. The table evaluates
  // the formulas during addRecord, so the returned ID already names a record with computed values.
  int add(const char* title, int count) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(kTitle, CXString(title));
    record->putInteger(kCount, count);
    int id = 0;
    EXPECT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  // Holds the title and nothing else. As an update it triggers a recomputation without supplying a
  // count or a value for a formula field, so what those fields hold afterwards comes from the
  // table.
  static CInterfacePtr<IRecord> recordWithTitle(const char* title) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(kTitle, CXString(title));
    return record;
  }
  CInterfacePtr<IRecord> stored(int id) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(1, table->getRecord(id, nullptr, &record)) << takeError();
    return record;
  }

  // The lines that the system log receives while `run` runs.
  std::vector<std::string> loggedWhile(const std::function<void()>& run) {
    const std::string logFile = folder.path("events.log");
    // Truncating the file means that a second call in the same test would not see the lines of the
    // first.
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(1, oslLogToFileDes(unsigned(fd)));
    // An ASSERT that fails inside the lambda returns from the lambda only, so the log is still
    // redirected back below.
    run();
    oslLogToFileDes(0xFFFF);  // back to the system log
    std::istringstream text(fileBytes(logFile));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // Registered by a test; it outlives the table's channels.
  ItemLog log;
};

TEST_F(VleTableFormulasTest, EachFieldTypeStoresTheConvertedValueOrNothing) {
  unsigned packedDay = 0;
  // The expected date is built with the library's own packing, so the test does not depend on how
  // a day is laid out in the integer.
  ASSERT_EQ(1, uiuMakeDateOnly(2024, 3, 5, &packedDay));
  struct tCase {
    tFormula formula;
    std::string expected;
  };
  // Count is 7 in the record below, so field 10 gives 7 * 2 as the text "14", and field 11 gives 7
  // > 5 as 1. Field 17 gives 7000000000000, which does not fit in 32 bits and so needs the wide
  // getter. Field 19 reads another formula field and appends to its result, "14" + "!". Nothing is
  // stored for interpretation 3 of a plain 7 in field 15, for type 5 in field 18, or without a
  // formula in field 20.
  const std::vector<tCase> cases = {
      {{10, 0, "fieldvalue(2) * 2"}, "14"},
      {{11, 1, "fieldvalue(\"Count\") > 5"}, "1"},
      {{12, 2, "fieldvalue(2) * 3"}, "21"},
      {{13, 2, "fieldvalue(2) * 3", 4}, "21"},
      {{14, 2, "\"2024-03-05\"", 5}, std::to_string(packedDay)},
      {{15, 2, "fieldvalue(2)", 3}, "-"},
      {{16, 3, "fieldvalue(2) + 0.5"}, std::to_string(7.5)},
      {{17, 9, "fieldvalue(2) * 1000000000000"}, "7000000000000"},
      {{18, 5, "fieldvalue(2)"}, "-"},
      {{19, 0, "fieldvalue(10) + \"!\""}, "14!"},
      {{20, 0, nullptr}, "-"},
  };
  // All fields are created before the reload, so that the table loads with the complete set and
  // one add computes them together.
  for (const tCase& c : cases) define("Photos", c.formula);
  reloadTable();
  CInterfacePtr<IRecord> record = stored(add("t", 7));
  for (const tCase& c : cases) {
    EXPECT_EQ(c.expected, valueText(record, c.formula.field, c.formula.type)) << "field " << c.formula.field;
  }
}

TEST_F(VleTableFormulasTest, AFailingFormulaFollowsItsFailureSettingAndIsLoggedWithoutOne) {
  struct tCase {
    tFormula formula;
    std::string expected;
  };
  // The settings differ in what happens to the old value 5. Settings 0 and 3 keep it, 1 removes
  // the entry, and 2 stores the fallback: "42" is converted to the field's integer type, while an
  // empty fallback leaves the field without an entry.
  const std::vector<tCase> cases = {
      {{10, 2, "fieldvalue(\"Nope\")", 0, 0}, "5"},
      {{11, 2, "fieldvalue(\"Nope\")", 0, 1}, "-"},
      {{12, 2, "fieldvalue(\"Nope\")", 0, 2, "42"}, "42"},
      {{13, 2, "fieldvalue(\"Nope\")", 0, 2, ""}, "-"},
      {{14, 2, "fieldvalue(\"Nope\")", 0, 3}, "5"},
  };
  for (const tCase& c : cases) define("Photos", c.formula);
  reloadTable();
  // Each field first holds 5 from a formula that works.
  for (const tCase& c : cases) setProperties("Photos", {c.formula.field, 2, "5"});
  const int id = add("t", 7);
  // Puts the failing formulas back only after the record exists; the update below is then their
  // first evaluation on a record that holds 5.
  for (const tCase& c : cases) setProperties("Photos", c.formula);
  // Only the update is captured, so nothing logged while the record was set up can disturb the
  // count.
  const std::vector<std::string> logged = loggedWhile(
      [&] { ASSERT_EQ(1, table->updateRecord(id, recordWithTitle("u"), nullptr)) << takeError(); });
  CInterfacePtr<IRecord> record = stored(id);
  for (const tCase& c : cases) {
    EXPECT_EQ(c.expected, valueText(record, c.formula.field, 2)) << "field " << c.formula.field;
  }
  // Five formulas fail but two lines appear: fields 10 and 14 keep their value and are logged,
  // whereas removing the value or using a fallback is silent.
  ASSERT_EQ(2u, logged.size());
  EXPECT_NE(std::string::npos, logged[0].find("Formula Field 'Field F10': field not found")) << logged[0];
  EXPECT_NE(std::string::npos, logged[1].find("Formula Field 'Field F14': field not found")) << logged[1];
}

TEST_F(VleTableFormulasTest, FieldFunctionsReadTheRecordAndItsExtras) {
  struct tCase {
    tFormula formula;
    std::string expected;
  };
  // The huge numbers are pseudo fields, which give the record's ID and the catalog's name. Field
  // 12 passes 1 as second argument to get the count as text, so "t" + "7" is "t7". Field 13
  // computes 1 * 10 + 0, as field 3 exists but is empty; field 15 shows that such a field reads as
  // empty text. An unknown field or table is a failure even for fieldhasvalue, hence "none" and
  // not 0.
  const std::vector<tCase> cases = {
      {{10, 2, "fieldvalue(4294967294)"}, "recordID"},
      {{11, 0, "fieldvalue(4294967291)"}, "catalog"},
      {{12, 0, "fieldvalue(\"Title\") + fieldvalue(2, 1)"}, "t7"},
      {{13, 2, "fieldhasvalue(\"Title\") * 10 + fieldhasvalue(3)"}, "10"},
      {{17, 0, "fieldhasvalue(99)", 0, 2, "none"}, "none"},
      {{14, 0, "fieldvalue(\"Missing:Title\")", 0, 2, "none"}, "none"},
      {{15, 0, "fieldvalue(3) + \"x\""}, "x"},
      {{16, 2, "fieldhasvalue(4294967294) + fieldhasvalue(4294967291)"}, "2"},
  };
  // This field is left out of the added record on purpose: it is the one that is known to the
  // table but has no value.
  ASSERT_EQ(1, master->createField("Photos", 3, "Empty", tFieldType{0, ""}));
  for (const tCase& c : cases) define("Photos", c.formula);
  reloadTable();
  const int id = add("t", 7);
  CInterfacePtr<IRecord> record = stored(id);
  CXString catalogName;
  ASSERT_EQ(kcomSuccess, database.getName(&catalogName));
  for (const tCase& c : cases) {
    std::string expected = c.expected;
    // The ID and the catalog name are known only at run time, so the case table holds marker words
    // that are exchanged here. That field 10 matches shows that the new record's ID is already
    // available while its formulas run.
    if (expected == "recordID") expected = std::to_string(id);
    if (expected == "catalog") expected = utf8Of(catalogName);
    EXPECT_EQ(expected, valueText(record, c.formula.field, c.formula.type)) << "field " << c.formula.field;
  }
}

TEST_F(VleTableFormulasTest, AnAncestorReferenceReadsTheHostRecordAndAnyOtherTableIsNotFound) {
  ASSERT_EQ(1, master->createTableEntry("Photos/Versions", 1));
  ASSERT_EQ(1, master->createTableEntry("Albums", 1));
  ASSERT_EQ(1, master->createField("Albums", kTitle, "Title", tFieldType{0, ""}));
  const char* child = "Photos/Versions";
  ASSERT_EQ(1, master->createField(child, 3, "Host", tFieldType{2, ""}));
  // The field's global ID, not its name "Host", marks it as the link to the parent record; its
  // value is the ID of a record in "Photos".
  ASSERT_EQ(1, master->setGlobalID(child, 3, g_fidHostItemID));
  define(child, {10, 0, "fieldvalue(\"Photos:Title\")"});
  // "Albums" exists and has a "Title" field, so this lookup can fail only because the table is not
  // an ancestor of "Photos/Versions".
  define(child, {11, 0, "fieldvalue(\"Albums:Title\")"});
  define(child, {12, 2, "fieldhasvalue(\"Photos:Count\")"});
  reloadTable();
  const int host = add("the photo", 7);
  CInterfacePtr<ITable> photos;
  ASSERT_EQ(kcomSuccess, table->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&photos)));
  // Makes the parent table reachable through the database, from which the child table can get the
  // host record while it evaluates its formulas.
  database.tables["Photos"] = photos;

  CInterfacePtr<ITempFile> temp;
  ASSERT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
  // A second table on the same catalog and temporary file, set up by hand because the fixture's
  // own table is "Photos". The name is set before load(), which needs to know what to load.
  std::unique_ptr<CVleTable, TableRelease> versions(new CVleTable(&database, &database, manager(), temp));
  ASSERT_EQ(1, versions->setName(child));
  int flag = 0;
  ASSERT_EQ(1, versions->load(&flag)) << takeError();
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  record->putInteger(3, host);
  int id = 0;
  const std::vector<std::string> logged =
      loggedWhile([&] { ASSERT_EQ(1, versions->addRecord(record, &id, nullptr)) << takeError(); });
  // One line for three formulas: the two references to "Photos" succeed, and only the one to
  // "Albums" is reported.
  ASSERT_EQ(1u, logged.size());
  EXPECT_NE(std::string::npos, logged[0].find("Formula Field 'Field F11': field not found")) << logged[0];
  CInterfacePtr<IRecord> read;
  ASSERT_EQ(1, versions->getRecord(id, nullptr, &read)) << takeError();
  EXPECT_EQ("the photo", valueText(read, 10, 0));
  EXPECT_EQ("-", valueText(read, 11, 0));
  EXPECT_EQ("1", valueText(read, 12, 2));
  // The database's entry for the parent is taken out again before the child table closes, so it
  // does not stay behind for the teardown.
  database.tables.erase("Photos");
  ASSERT_EQ(1, versions->close()) << takeError();
}

TEST_F(VleTableFormulasTest, CategoriesAsTextArePathsOfTheCategoriesThatStillExist) {
  FakeCategories tree;
  // Each entry maps an ID to its parent and name, with 0 for the top level. Category 17 lies below
  // 9 and has a colon in its name, to test the escaping; 40 is known to the tree but gets no
  // record below.
  tree.categories = {{5, {0, "Animals"}}, {9, {0, "Top"}}, {17, {9, "Sub:Part"}}, {40, {0, "Gone"}}};
  database.categories = &tree;
  ASSERT_EQ(1, master->createTableEntry("Categories", 1));
  define("Photos", {10, 0, "fieldvalue(4294967295, 1)"});
  define("Photos", {11, 0, "fieldvalue(4294967295) + \"|\""});
  define("Photos", {12, 2, "fieldhasvalue(4294967295)"});
  reloadTable();
  CInterfacePtr<ITempFile> temp;
  ASSERT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
  std::unique_ptr<CVleTable, TableRelease> categories(new CVleTable(&database, &database, manager(), temp));
  ASSERT_EQ(1, categories->setName("Categories"));
  int flag = 0;
  ASSERT_EQ(1, categories->load(&flag)) << takeError();
  // Adds the records under fixed IDs so that they match the tree. Leaving out 40 makes it a
  // category that no longer exists.
  for (const int id : {5, 9, 17}) ASSERT_EQ(1, categories->addRecord(recordWithTitle("c"), id, 0)) << takeError();
  CInterfacePtr<ITable> part;
  ASSERT_EQ(kcomSuccess, categories->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&part)));
  database.tables["Categories"] = part;

  struct tCase {
    std::vector<int> assigned;
    const char* text;
    const char* has;
  };
  // In the text a colon separates levels, a colon within a name is doubled, and each path ends
  // with "\r": 17 becomes "Top:Sub::Part" and 5 becomes "Animals". The result does not follow the
  // assigned order 17, 40, 5. With 40 alone the text is empty and fieldhasvalue gives 0, although
  // the record does carry an assignment.
  const tCase cases[] = {
      {{17, 40, 5}, "Animals\rTop:Sub::Part\r", "1"},
      {{40}, "", "0"},
  };
  for (const tCase& c : cases) {
    CInterfacePtr<IRecord> record = recordWithCategories(c.assigned);
    int id = 0;
    ASSERT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    CInterfacePtr<IRecord> read = stored(id);
    EXPECT_EQ(c.text, valueText(read, 10, 0));
    EXPECT_EQ("|", valueText(read, 11, 0)) << "the empty text without the second argument";
    EXPECT_EQ(c.has, valueText(read, 12, 2));
  }
  database.tables.erase("Categories");
  part = nullptr;
  ASSERT_EQ(1, categories->close()) << takeError();
  // The tree is a local variable while the database belongs to the fixture, so the pointer must
  // not outlast this function.
  database.categories = nullptr;
}

TEST_F(VleTableFormulasTest, StringEnumerationsStoreKnownEntriesOnlyAndReadAsTheirTexts) {
  ASSERT_EQ(1, master->createTableEntry("Ratings", 2));
  std::unique_ptr<CStringListTable, ListRelease> ratings(
      new CStringListTable(&database, static_cast<IMasterTable*>(&database)));
  ASSERT_EQ(1, ratings->setName("Ratings"));
  ASSERT_EQ(1, ratings->load(nullptr)) << takeError();
  int good = 0, bad = 0;
  const CXString goodText = "Good", badText = "Bad";
  ASSERT_EQ(1, ratings->appendEntry(0, &goodText, &good)) << takeError();
  ASSERT_EQ(1, ratings->appendEntry(0, &badText, &bad)) << takeError();
  CInterfacePtr<IStringListTable> part;
  ASSERT_EQ(kcomSuccess, ratings->ExternalQueryInterface(IID_IStringListTable, reinterpret_cast<void**>(&part)));
  database.stringLists["Ratings"] = part;
  // Calls createField directly because define() passes an empty type parameter, and an enumeration
  // field needs the name of its list there.
  for (const unsigned field : {10u, 11u, 12u, 13u}) {
    ASSERT_EQ(1, master->createField("Photos", field, ("F" + std::to_string(field)).c_str(), tFieldType{7, "Ratings"}));
  }
  setProperties("Photos", {10, 7, "\"Bad\""});
  setProperties("Photos", {11, 7, "fieldvalue(2)"});
  // Fields 12 and 13 start with a valid entry, so that the later formulas have something to leave
  // unchanged.
  setProperties("Photos", {12, 7, "\"Good\""});
  setProperties("Photos", {13, 7, "\"Good\""});
  define("Photos", {14, 0, "fieldvalue(10, 1) + \"/\" + fieldvalue(10)"});
  reloadTable();
  // The count is the ID of "Good", which makes fieldvalue(2) in field 11 produce a number that the
  // list contains.
  const int id = add("t", good);
  setProperties("Photos", {12, 7, "\"Nope\""});
  // The list has two entries, "Good" and "Bad"; the text "Nope" and the number 99 are meant to
  // match neither.
  setProperties("Photos", {13, 7, "99"});
  ASSERT_EQ(1, table->updateRecord(id, recordWithTitle("u"), nullptr)) << takeError();
  CInterfacePtr<IRecord> record = stored(id);
  EXPECT_EQ(std::to_string(bad), valueText(record, 10, 7));
  EXPECT_EQ(std::to_string(good), valueText(record, 11, 7)) << "a value ID the list knows";
  EXPECT_EQ(std::to_string(good), valueText(record, 12, 7)) << "a text outside the list changes nothing";
  EXPECT_EQ(std::to_string(good), valueText(record, 13, 7)) << "an unknown value ID changes nothing";
  // With 1 as second argument the field reads as the entry's text, without it as the entry's ID,
  // so the result is "Bad/" followed by that number.
  EXPECT_EQ("Bad/" + std::to_string(bad), valueText(record, 14, 0));
  database.stringLists.erase("Ratings");
  part = nullptr;
}

TEST_F(VleTableFormulasTest, RecomputingOnRequestStoresTouchesAndNotifies) {
  ASSERT_EQ(1, master->createField("Photos", 3, "Modified", tFieldType{4, ""}));
  ASSERT_EQ(1, master->setGlobalID("Photos", 3, g_fidRecordModificationDate));
  define("Photos", {10, 2, "fieldvalue(2) + 1"});
  // The listener receives changed fields as a set of _GUID, so field 10 needs one to be counted.
  // Field 11 has none and is not recomputed.
  ASSERT_EQ(1, master->setGlobalID("Photos", 10, {0x464F524D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}));
  define("Photos", {11, 2, "fieldvalue(2) + 2"});
  reloadTable();
  const int id = add("t", 7);
  ASSERT_EQ(1, table->registerUpdateInterface(IID_ITableItemsListener, static_cast<ITableItemsListener*>(&log)));
  // The record already holds 7 + 1 = 8 and 7 + 2 = 9. Changing the formulas does not touch it, so
  // the new results can only come from the explicit request below.
  setProperties("Photos", {10, 2, "fieldvalue(2) + 100"});
  setProperties("Photos", {11, 2, "fieldvalue(2) + 200"});
  CStdSet<unsigned> only;
  only.add(10);
  const unsigned before = oiuCurrentTime();
  ASSERT_EQ(1, table->updateFormulaFields(id, &only, 1)) << takeError();
  CInterfacePtr<IRecord> record = stored(id);
  EXPECT_EQ("107", valueText(record, 10, 2));
  EXPECT_EQ("9", valueText(record, 11, 2)) << "a field outside the set keeps its value";
  unsigned modified = 0;
  ASSERT_EQ(kcomSuccess, record->getDate(3, &modified));
  // Not a strict comparison, since the date may fall on the same clock value as the reading taken
  // before the call.
  EXPECT_GE(modified, before);
  EXPECT_EQ(std::vector<int>{id}, log.updates);
  EXPECT_EQ(std::vector<int>{2}, log.fieldCounts) << "the date and the changed formula field";
  // The formula gives 107 again and the last argument is now 0, so neither value nor date changes.
  // The listener is still called, with an empty set.
  ASSERT_EQ(1, table->updateFormulaFields(id, &only, 0)) << takeError();
  EXPECT_EQ((std::vector<int>{2, 0}), log.fieldCounts) << "nothing changed";
}

}  // namespace

// The field definitions of a record table (CommonTable.h, VleTable.h) over a
// real catalog and master table: the changing wrappers with their layout
// notices and index-file upkeep, the reserved field ID, the cached
// definitions, the state checks during a rebuild, cloning another table's
// definitions and the values of string-enumeration fields.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FourCharCode.h"
#include "ommMemory.h"
#include "schema/StringListTable.h"
#include "schema/VleIDPairTable.h"
#include "tables/VleTableTestSupport.h"
#include "intf_ITableLayoutListener.h"

namespace {

// A field ID that the field operations refuse with 8010. The IDs just above it are different:
// setIndexing accepts 0xFFFFFFFE, and 0xFFFFFFFF is the categories field, which can be created and
// cloned.
constexpr unsigned kReserved = 0xFFFFFFF0;
constexpr unsigned kCategoriesField = 0xFFFFFFFF;
// The test's own global ID for the title field. The fixture does not assign it, so a lookup by it
// finds nothing until a test has set it.
constexpr _GUID kTitleGUID = {0x7469746C, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// The closure runs later, inside expectEachFails, so locals it captures by reference must outlive
// that call. The name serves the failure message alone.
struct tNamedCall {
  const char* name;
  std::function<int()> call;
};

// Each call fails with `error` (and the parameter text `parameter`, when
// given).
void expectEachFails(const std::vector<tNamedCall>& calls, unsigned error, const char* parameter = nullptr) {
  // Each call must leave exactly its own error. The parameter text is read while the error is
  // still pending, so it comes before takeError, and taking the error keeps it from being mistaken
  // for that of the next call.
  for (const tNamedCall& c : calls) {
    EXPECT_EQ(0, c.call()) << c.name;
    if (parameter) {
      EXPECT_EQ(parameter, pendingErrorParam()) << c.name;
    }
    EXPECT_EQ(error, takeError()) << c.name;
  }
}

// Logs every layout notice as "<event> <table> <catalog> <field> <GUID>",
// the GUID as "title", "host" or "other".
class LayoutLog : public ITableLayoutListener {
 public:
  // The log offers no further interfaces. The out pointer is cleared first, so a caller never
  // keeps an undefined pointer next to the failure code.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // The fixture holds the log as a plain member, so references are not counted and no Release can
  // delete it.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode fieldAdded(long long, int32 catalog, const CXString& table, const _GUID& guid, unsigned field) override {
    return logged("added", catalog, table, guid, field);
  }
  tResultCode fieldUpdated(long long, int32 catalog, const CXString& table, const _GUID& guid,
                           unsigned field) override {
    return logged("updated", catalog, table, guid, field);
  }
  tResultCode fieldDeleted(long long, int32 catalog, const CXString& table, const _GUID& guid,
                           unsigned field) override {
    return logged("deleted", catalog, table, guid, field);
  }

  std::vector<std::string> events;

 private:
  // The path shared by the three notices. Field 1 of table Photos in catalog 17, updated under
  // kTitleGUID, becomes "updated Photos 17 1 title". A GUID that is neither the title's nor the
  // host's shows up as "other" instead of being dropped, so an unexpected notice fails the
  // comparison.
  tResultCode logged(const char* event, int32 catalog, const CXString& table, const _GUID& guid, unsigned field) {
    const char* name = guid == kTitleGUID ? "title" : guid == g_fidHostItemID ? "host" : "other";
    events.push_back(std::string(event) + " " + table.getCharBuf() + " " + std::to_string(catalog) + " " +
                     std::to_string(field) + " " + name);
    return kcomSuccess;
  }
};

class VleTableFieldsTest : public VleTableTest {
 protected:
  // The log is registered after the table is loaded, so a test starts with an empty log. Changes
  // that a test makes directly on `master` do not go through the table's wrappers and are expected
  // to leave no entry.
  void SetUp() override {
    VleTableTest::SetUp();
    loadTable();
    listen(IID_ITableLayoutListener, &layout);
  }

  std::string externalName(const char* table, unsigned field, unsigned language = 0) {
    CXString name;
    int found = 0;
    EXPECT_EQ(1, master->getExternalName(table, field, language, &name, &found)) << takeError();
    return found ? name.getCharBuf() : "<none>";
  }
  int fieldCount(CVleTable* of) {
    int count = -1;
    EXPECT_EQ(1, of->countFields(&count)) << takeError();
    return count;
  }
  // The logical file number of the field's sort index, or -1 when the master table has no entry
  // for one. Files of other index kinds are not looked at.
  int indexOf(const char* table, unsigned field) {
    int lf = -1, found = 0;
    EXPECT_EQ(1, master->getSimpleIndexFile(table, field, kSortIndex, &lf, &found)) << takeError();
    return found ? lf : -1;
  }
  // The definition pack of `field` in `definitions`.
  static CInterfacePtr<IPack> definitionOf(IPack* definitions, unsigned field) {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, definitions->getPack(field, &pack)) << field;
    return pack;
  }
  static std::string text(IPack* pack, unsigned key) {
    CXString value;
    EXPECT_EQ(kcomSuccess, pack->getString(key, &value)) << key;
    return value.getCharBuf();
  }
  static int number(IPack* pack, unsigned key) {
    int value = -1;
    EXPECT_EQ(kcomSuccess, pack->getLong(key, &value)) << key;
    return value;
  }
  // Goes through the table, so a call may fill the definition cache or be answered from it. Tests
  // of the cache depend on which call comes first.
  CInterfacePtr<IPack> definitions(unsigned language = 0) {
    CInterfacePtr<IPack> all;
    EXPECT_EQ(1, table->getAllFieldDefinitions(language, &all)) << takeError();
    return all;
  }

  LayoutLog layout;
};

// ---- Changing wrappers

TEST_F(VleTableFieldsTest, EachChangeOfAFieldWithAGlobalIDIsToldOnceItIsMade) {
  // Set on the master table so that every later change of the title has a global ID to be told
  // with. The first case sets the same ID again through the table and still expects both an added
  // and an updated notice.
  ASSERT_EQ(1, master->setGlobalID("Photos", kTitle, kTitleGUID));
  CInterfacePtr<IPack> properties = newRecordPack();
  ASSERT_EQ(kcomSuccess, properties->putLong("fVlI"_4cc, 8));
  // The cases run in this order on one table and build on each other: setFieldProperties replaces
  // the external name "Titel" with "Kopf", and the host field is deleted last. The checks after
  // the loop read the resulting state.
  const struct {
    const char* name;
    std::function<int()> change;
    std::vector<std::string> told;
  } cases[] = {
      {"setGlobalID",
       [&] { return table->setGlobalID(kTitle, kTitleGUID); },
       {"added Photos 17 1 title", "updated Photos 17 1 title"}},
      {"setIndexing", [&] { return table->setIndexing(kTitle, 0); }, {"updated Photos 17 1 title"}},
      {"setExternalName", [&] { return table->setExternalName(kTitle, "Titel", 0); }, {"updated Photos 17 1 title"}},
      {"setFieldAdditionalProperties",
       [&] { return table->setFieldAdditionalProperties(kTitle, properties); },
       {"updated Photos 17 1 title"}},
      {"setFieldProperties",
       [&] { return table->setFieldProperties(kTitle, kSortIndex, "Heading", 0, "Kopf", nullptr, nullptr); },
       {"updated Photos 17 1 title"}},
      // A new field is told when it gets its global ID.
      {"createField", [&] { return table->createField(9, "Size", tFieldType{2, ""}); }, {}},
      {"setGlobalAdditionalProperties", [&] { return table->setGlobalAdditionalProperties(properties); }, {}},
      {"deleteField", [&] { return table->deleteField(kHost); }, {"deleted Photos 17 3 host"}},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that `told` is compared with the notices of this one change and
    // not with a growing list.
    layout.events.clear();
    ASSERT_EQ(1, c.change()) << c.name << ": " << takeError();
    EXPECT_EQ(c.told, layout.events) << c.name;
  }
  EXPECT_EQ("Kopf", externalName("Photos", kTitle));
  CXString name;
  tFieldType type;
  ASSERT_EQ(1, master->getField("Photos", kTitle, &name, &type));
  EXPECT_STREQ("Heading", name.getCharBuf());
  // Starts at the value that would fail, so the check passes only if hasField really writes its
  // answer.
  int has = 1;
  ASSERT_EQ(1, master->hasField("Photos", kHost, &has));
  EXPECT_EQ(0, has);
}

TEST_F(VleTableFieldsTest, AChangeOfAFieldWithoutAGlobalIDIsMadeAndSucceedsUntold) {
  // This read also fills the cache. Without it the last check of the test would pass even if the
  // change did not drop the cached definitions. Key 42 holds the external name.
  ASSERT_NE("Anzahl", text(definitionOf(definitions(), kCount), 42));
  ASSERT_EQ(1, table->setExternalName(kCount, "Anzahl", 0)) << takeError();
  EXPECT_EQ("Anzahl", externalName("Photos", kCount));
  EXPECT_TRUE(layout.events.empty());
  // The cached definitions went with the change.
  EXPECT_EQ("Anzahl", text(definitionOf(definitions(), kCount), 42));
}

TEST_F(VleTableFieldsTest, TheReservedFieldIDIsRefusedByEveryFieldOperation) {
  // Compared again at the end: a refused createField must not leave a field behind, nor a refused
  // deleteField take one away.
  const int before = fieldCount(table.get());
  unsigned flags = 0;
  CXString name;
  int found = 0;
  _GUID guid;
  CInterfacePtr<IPack> pack;
  expectEachFails({
      {"createField", [&] { return table->createField(kReserved, "X", tFieldType{0, ""}); }},
      {"deleteField", [&] { return table->deleteField(kReserved); }},
      {"setIndexing", [&] { return table->setIndexing(kReserved, 1); }},
      {"getIndexing", [&] { return table->getIndexing(kReserved, &flags); }},
      {"setExternalName", [&] { return table->setExternalName(kReserved, "X", 0); }},
      {"getExternalName", [&] { return table->getExternalName(kReserved, 0, &name, &found); }},
      {"setGlobalID", [&] { return table->setGlobalID(kReserved, kTitleGUID); }},
      {"getGlobalID", [&] { return table->getGlobalID(kReserved, &guid, &found); }},
      {"getFieldAdditionalProperties", [&] { return table->getFieldAdditionalProperties(kReserved, &pack); }},
      {"setFieldAdditionalProperties", [&] { return table->setFieldAdditionalProperties(kReserved, nullptr); }},
      {"setFieldProperties",
       [&] { return table->setFieldProperties(kReserved, 0, "X", 0, "", nullptr, nullptr); }},
      {"rebuildFieldIndex", [&] { return table->rebuildFieldIndex(kReserved, 1, nullptr, 0); }},
                  },
                  8010);
  EXPECT_EQ(before, fieldCount(table.get()));
  EXPECT_TRUE(layout.events.empty());
}

TEST_F(VleTableFieldsTest, IndexFilesFollowTheIndexingOfTheFields) {
  // Dropping an index kind removes its file with its entry.
  const int countIndex = indexOf("Photos", kCount);
  ASSERT_GE(countIndex, 0);
  ASSERT_EQ(1, table->setIndexing(kCount, 0)) << takeError();
  EXPECT_EQ(-1, indexOf("Photos", kCount));
  // The count has no global ID: the change is made, and told to nobody.
  EXPECT_TRUE(layout.events.empty());
  int isFree = 0;
  ASSERT_EQ(kcomSuccess, manager()->isLFileFree(countIndex, &isFree));
  EXPECT_EQ(1, isFree);

  // A new indexed field gets its file when its index is built.
  ASSERT_EQ(1, table->createField(9, "Size", tFieldType{2, ""})) << takeError();
  // This stores the flags, which getIndexing gives back. The file is looked for after
  // rebuildFieldIndex, the call that builds the index.
  ASSERT_EQ(1, table->setIndexing(9, kSortIndex)) << takeError();
  unsigned flags = 0;
  ASSERT_EQ(1, table->getIndexing(9, &flags)) << takeError();
  EXPECT_EQ(kSortIndex, flags);
  ASSERT_EQ(1, table->rebuildFieldIndex(9, 1, nullptr, 0)) << takeError();
  EXPECT_GE(indexOf("Photos", 9), 0);

  // Deleting an indexed field takes its files first: the definition they
  // hang on is still there when they go.
  const int titleIndex = indexOf("Photos", kTitle);
  // A valid number is required here, since the check after deleteField would prove nothing for a
  // field that had no index file.
  ASSERT_GE(titleIndex, 0);
  ASSERT_EQ(1, table->deleteField(kTitle)) << takeError();
  ASSERT_EQ(kcomSuccess, manager()->isLFileFree(titleIndex, &isFree));
  EXPECT_EQ(1, isFree);
  int has = 1;
  ASSERT_EQ(1, table->hasField(kTitle, &has));
  EXPECT_EQ(0, has);


  // The sort languages are the master table's.
  std::vector<unsigned> german = {0x0407};
  ASSERT_EQ(1, table->setSortLanguages(9, german.data(), 1)) << takeError();
  unsigned** languages = nullptr;
  // The answer is a handle that the caller owns and must dispose of. Its byte size tells the
  // number of languages: one language set gives sizeof(unsigned).
  ASSERT_EQ(1, table->getSortLanguages(9, &languages)) << takeError();
  ASSERT_NE(nullptr, languages);
  EXPECT_EQ(sizeof(unsigned), ommGetHdlSize(reinterpret_cast<unsigned char**>(languages)));
  EXPECT_EQ(0x0407u, **languages);
  ommDisposeHdl(reinterpret_cast<unsigned char**>(languages));
}

// An index kind that the field type cannot have (a content or word index
// of an integer, the categories' content index) is refused where it is
// asked for, before anything is stored or told: with it the table would
// not load again. Indexing that the master table does not store passes.
TEST_F(VleTableFieldsTest, IndexKindsTheFieldTypeCannotHaveAreRefusedBeforeAnythingIsStored) {
  // The master table stores no indexing for this field, so flags that are accepted for it leave
  // the stored map as it was.
  constexpr unsigned kRecordID = 0xFFFFFFFE;
  // One kind that does not fit refuses the whole request: 1 | 2 | 8 on the host stores nothing,
  // not even the bit 1 that the count accepts. The title takes all four bits, 15 together.
  const struct {
    const char* through;
    unsigned field;
    unsigned flags;
    unsigned error;  // 0: made
  } cases[] = {
      {"setIndexing", kCount, 2, 8010},
      {"setIndexing", kHost, 1 | 2 | 8, 8010},
      {"setIndexing", kCount, 4, 8010},
      {"setIndexing", kCategoriesField, 1 | 2, 8010},
      {"setFieldProperties", kHost, 1 | 2, 8010},
      {"setIndexing", kTitle, 1 | 2 | 4 | 8, 0},
      {"setFieldProperties", kCount, 1, 0},
      {"setIndexing", kRecordID, 2, 0},
  };
  for (const auto& c : cases) {
    // std::hex stays in force for the rest of the message, so the flags are printed in hexadecimal
    // as well as the field.
    SCOPED_TRACE(testing::Message() << c.through << " " << std::hex << c.field << " " << c.flags);
    // Taken anew for each case, because the successful cases change the stored flags that the
    // following ones start from.
    const std::map<unsigned, unsigned> before = storedIndexing("Photos");
    layout.events.clear();
    // setFieldProperties writes the name along with the flags, so a name fitting the field is
    // passed with it.
    const int made = std::string(c.through) == "setIndexing"
                         ? table->setIndexing(c.field, c.flags)
                         : table->setFieldProperties(c.field, c.flags, c.field == kHost ? "Host" : "Count", 0,
                                                     "", nullptr, nullptr);
    EXPECT_EQ(c.error ? 0 : 1, made);
    EXPECT_EQ(c.error, takeError());
    std::map<unsigned, unsigned> expected = before;
    // A successful case may change its own entry and no other: after the title's case the map
    // differs from `before` just in expected[kTitle] = 15. The record ID's case succeeds with the
    // map unchanged.
    if (!c.error && c.field != kRecordID) expected[c.field] = c.flags;
    EXPECT_EQ(expected, storedIndexing("Photos"));
    if (c.error) {
      EXPECT_TRUE(layout.events.empty());
    }
  }
  // The table loads again with what was made.
  ASSERT_EQ(1, table->close());
  loadTable();
  unsigned flags = 0;
  ASSERT_EQ(1, table->getIndexing(kTitle, &flags)) << takeError();
  EXPECT_EQ(1u | 2 | 4 | 8, flags);
}

// A table whose stored definitions already ask for such a kind (a catalog
// written before the refusal) does not load: the load reports 8010 and
// changes neither the definitions nor the records; without the kind, as
// the catalog repair leaves it, the table loads with every record.
TEST_F(VleTableFieldsTest, ATableWhoseDefinitionsAskForSuchAKindIsRefusedWithNothingLost) {
  // Collects one "count:id" line for each record, using the IDs that addRecord gave, for
  // comparison with the table's content after the refused loads.
  std::string content;
  for (const int count : {10, 20, 30}) {
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putInteger(kCount, count);
    int id = 0;
    ASSERT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    content += std::to_string(count) + ":" + std::to_string(id) + "\n";
  }
  ASSERT_EQ(1, table->close());
  table.reset();
  // Written through the master table, since the table's own setIndexing would refuse these flags.
  // The table is closed and released first, so the next object starts from the stored definitions.
  ASSERT_EQ(1, master->setSimpleIndexing("Photos", kCount, 1 | 2));
  const std::map<unsigned, unsigned> stored = storedIndexing("Photos");
  tVleTable refused = newTable();
  int flag = 0;
  EXPECT_EQ(0, refused->load(&flag));
  EXPECT_EQ(8010u, takeError());
  EXPECT_EQ(0, refused->load(&flag)) << "a second load of the same object loads its indexes again";
  EXPECT_EQ(8010u, takeError());
  // Closing after a failed load may succeed or fail, and the test accepts both. A failure's error
  // is taken so that it does not linger into the later checks.
  if (!refused->close()) takeError();
  refused.reset();
  EXPECT_EQ(stored, storedIndexing("Photos"));

  // Only the flags are put back. The records are not written again, so the count of 3 and the
  // equal content show that the refused loads left them alone.
  ASSERT_EQ(1, master->setSimpleIndexing("Photos", kCount, 1));
  loadTable();
  unsigned records = 0;
  ASSERT_EQ(1, table->countRecords(-2, &records)) << takeError();
  EXPECT_EQ(3u, records);
  EXPECT_EQ(content, tableContent(kCount));
}

TEST_F(VleTableFieldsTest, ChangesOfAnUnknownFieldFailUntold) {
  const int before = fieldCount(table.get());
  // The table has no field 77. Some error must be reported, but the test does not fix which one.
  EXPECT_EQ(0, table->setIndexing(77, kSortIndex));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(0, table->deleteField(77));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(before, fieldCount(table.get()));
  EXPECT_TRUE(layout.events.empty());
}

TEST_F(VleTableFieldsTest, AClosedTableRefusesEveryFieldOperation) {
  // The closed state is reported whatever the operation: each call, reading or changing, gives
  // 8026 with the table's name as the error parameter.
  ASSERT_EQ(1, table->close());
  int count = 0, found = 0;
  unsigned field = 0, flags = 0;
  CXString name;
  CInterfacePtr<IPack> pack;
  expectEachFails({
      {"countFields", [&] { return table->countFields(&count); }},
      {"getIndField", [&] { return table->getIndField(0, &field, &name, nullptr); }},
      {"makeNewFieldID", [&] { return table->makeNewFieldID(&field); }},
      {"hasField", [&] { return table->hasField(kTitle, &found); }},
      {"getIndexing", [&] { return table->getIndexing(kTitle, &flags); }},
      {"setIndexing", [&] { return table->setIndexing(kTitle, 0); }},
      {"createField", [&] { return table->createField(9, "Size", tFieldType{2, ""}); }},
      {"deleteField", [&] { return table->deleteField(kTitle); }},
      {"getExternalName", [&] { return table->getExternalName(kTitle, 0, &name, &found); }},
      {"setGlobalID", [&] { return table->setGlobalID(kTitle, kTitleGUID); }},
      {"getByGlobalID", [&] { return table->getByGlobalID(kTitleGUID, &field, nullptr, nullptr, nullptr, &found); }},
      {"setGlobalAdditionalProperties", [&] { return table->setGlobalAdditionalProperties(nullptr); }},
      {"getAllFieldDefinitions", [&] { return table->getAllFieldDefinitions(0, &pack); }},
      {"getFieldsProperties", [&] { return table->getFieldsProperties(&pack); }},
      {"setSortLanguages", [&] { return table->setSortLanguages(kTitle, &flags, 0); }},
                  },
                  8026, "Photos");
  EXPECT_TRUE(layout.events.empty());
}

TEST_F(VleTableFieldsTest, AClosedTableRefusesFieldDefinitionsItHadCached) {
  // Fills the cache while the table is open. After the close the state check has to come before
  // the cache lookup, or the old pack would be handed out; the empty `pack` at the end confirms
  // that it was not.
  ASSERT_TRUE(definitions());
  ASSERT_EQ(1, table->close());
  CInterfacePtr<IPack> pack;
  expectEachFails({{"getAllFieldDefinitions", [&] { return table->getAllFieldDefinitions(0, &pack); }}}, 8026, "Photos");
  EXPECT_FALSE(pack);
}

// ---- Reading

TEST_F(VleTableFieldsTest, AllDefinitionsComeInFieldOrderAndFromTheCacheUntilAChange) {
  // Both changes go directly to the master table and must precede the first definitions() call,
  // because a cache already filled would not show them.
  ASSERT_EQ(1, master->setGlobalID("Photos", kTitle, kTitleGUID));
  ASSERT_EQ(1, master->setExternalName("Photos", kTitle, "Titel", 0));
  CInterfacePtr<IPack> first = definitions();
  std::vector<unsigned> order;
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, first->countItems(&count));
  for (unsigned i = 0; i < count; ++i) {
    unsigned key = 0;
    ASSERT_EQ(kcomSuccess, first->getIndKey(i, &key));
    order.push_back(key);
  }
  std::vector<unsigned> masterOrder;
  for (int i = 0; i < fieldCount(table.get()); ++i) {
    unsigned field = 0;
    ASSERT_EQ(1, master->getIndField("Photos", i, &field, nullptr, nullptr));
    masterOrder.push_back(field);
  }
  EXPECT_EQ(masterOrder, order);
  EXPECT_EQ(4u, order.size());

  // The pack's keys, as compared below: 33 holds the index flags, 34 the field ID, 35 the name, 42
  // the external name and 44 the global ID.
  CInterfacePtr<IPack> title = definitionOf(first, kTitle);
  _GUID guid = NULL_GUID;
  ASSERT_EQ(kcomSuccess, title->getGUID(44, &guid));
  EXPECT_TRUE(guid == kTitleGUID);
  EXPECT_EQ(int(kTitle), number(title, 34));
  EXPECT_EQ("Titel", text(title, 42));
  EXPECT_EQ(0, number(title, 36));
  EXPECT_EQ("", text(title, 37));
  EXPECT_EQ(int(kSortIndex), number(title, 33));
  EXPECT_EQ("Title", text(title, 35));
  // A field without a global ID still has the key, with NULL_GUID as its value. `guid` holds the
  // title's ID at this point, so the read must really overwrite it.
  ASSERT_EQ(kcomSuccess, definitionOf(first, kCount)->getGUID(44, &guid));
  EXPECT_TRUE(guid == NULL_GUID);

  // A change behind the table's back is not seen: the second answer is the
  // cached one.
  ASSERT_EQ(1, master->setExternalName("Photos", kTitle, "Behind", 0));
  EXPECT_EQ("Titel", text(definitionOf(definitions(), kTitle), 42));
  // A change through the table empties the cache.
  ASSERT_EQ(1, table->setExternalName(kTitle, "Neu", 0)) << takeError();
  EXPECT_EQ("Neu", text(definitionOf(definitions(), kTitle), 42));
}

TEST_F(VleTableFieldsTest, AFieldIsFoundByItsGlobalIDWithWhatTheCallerAsks) {
  unsigned field = 0, flags = 0;
  CXString name;
  tFieldType type;
  int found = 0;
  ASSERT_EQ(1, table->getByGlobalID(g_fidHostItemID, &field, &name, &type, &flags, &found)) << takeError();
  EXPECT_EQ(1, found);
  EXPECT_EQ(kHost, field);
  EXPECT_STREQ("Host", name.getCharBuf());
  EXPECT_EQ(2u, type.type);
  EXPECT_EQ(kSortIndex, flags);
  // Outputs the caller does not want may be null. An unknown global ID is no error: the call
  // returns 1 and reports the miss through `found`.
  ASSERT_EQ(1, table->getByGlobalID(kTitleGUID, &field, nullptr, nullptr, nullptr, &found)) << takeError();
  EXPECT_EQ(0, found);
}

TEST_F(VleTableFieldsTest, FieldsCanBeReadButNotMadeDuringAFullRebuild) {
  ASSERT_EQ(1, table->close());
  // One record is written before the load so that the rebuild has something to report; the
  // callback below runs once for it.
  writeRecords({1});
  loadTable();
  RecordingListener& listener = *newListener("l");
  // Runs inside the rebuild, where counting and listing fields still work while makeNewFieldID and
  // getIndexing fail with 8055. The log compared at the end contains "l: record 1", which shows
  // that this callback was reached and its checks were not skipped.
  listener.onReIndexed = [&](int) {
    int count = 0;
    unsigned field = 0, flags = 0;
    EXPECT_EQ(1, table->countFields(&count)) << takeError();
    EXPECT_EQ(4, count);
    EXPECT_EQ(1, table->getIndField(0, &field, nullptr, nullptr)) << takeError();
    EXPECT_EQ(0, table->makeNewFieldID(&field));
    EXPECT_EQ(8055u, takeError());
    EXPECT_EQ(0, table->getIndexing(kTitle, &flags));
    EXPECT_EQ(8055u, takeError());
  };
  listen(IID_INotifyTableRecordsInternal2, static_cast<INotifyTableRecordsInternal2*>(&listener));
  int canceled = 0;
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  EXPECT_EQ((std::vector<std::string>{"l: started", "l: record 1", "l: finished"}), log);
}

// ---- Cloning

TEST_F(VleTableFieldsTest, ACloneCopiesTheDefinitionsAndMakesEmptyIndexes) {
  ASSERT_EQ(1, master->setExternalName("Photos", kTitle, "Titel", 0));
  ASSERT_EQ(1, master->setGlobalID("Photos", kTitle, kTitleGUID));
  CInterfacePtr<IPack> properties = newRecordPack();
  ASSERT_EQ(kcomSuccess, properties->putLong("fVlI"_4cc, 9));
  ASSERT_EQ(1, master->setFieldAdditionalProperties("Photos", kCount, properties));
  // Gives the clone a field without an index next to indexed ones, so that both outcomes of the
  // index file check below occur.
  ASSERT_EQ(1, master->setSimpleIndexing("Photos", kHost, 0));
  CInterfacePtr<IPack> global = newRecordPack();
  ASSERT_EQ(kcomSuccess, global->putLong("GPro"_4cc, 3));
  ASSERT_EQ(1, master->setGlobalAdditionalProperties("Photos", global));
  ASSERT_EQ(1, master->createTableEntry("Copy", 1));
  tVleTable copy = loadedTable("Copy");

  ASSERT_EQ(1, copy->cloneFrom_alreadyLocked(part<ITablePrivate>(IID_ITablePrivate))) << takeError();
  EXPECT_EQ(fieldCount(table.get()), fieldCount(copy.get()));
  for (const unsigned field : {kTitle, kCount, kHost}) {
    CXString name, copiedName;
    tFieldType type, copiedType;
    ASSERT_EQ(1, master->getField("Photos", field, &name, &type));
    ASSERT_EQ(1, master->getField("Copy", field, &copiedName, &copiedType)) << field;
    EXPECT_STREQ(name.getCharBuf(), copiedName.getCharBuf());
    EXPECT_EQ(type.type, copiedType.type);
    unsigned flags = 9, copiedFlags = 9;
    ASSERT_EQ(1, master->getSimpleIndexing("Photos", field, &flags));
    ASSERT_EQ(1, master->getSimpleIndexing("Copy", field, &copiedFlags));
    EXPECT_EQ(flags, copiedFlags) << field;
    // An index file must exist exactly when the flags are not 0. The host has flags 0 and must
    // have none, while a field with a sort index must have one even though the copy holds no
    // records.
    EXPECT_EQ(flags != 0, indexOf("Copy", field) >= 0) << field;
  }
  _GUID guid = NULL_GUID;
  int has = 0;
  ASSERT_EQ(1, master->getGlobalID("Copy", kTitle, &guid, &has));
  EXPECT_TRUE(has && guid == kTitleGUID);
  ASSERT_EQ(1, master->getGlobalID("Copy", kHost, &guid, &has));
  EXPECT_TRUE(has && guid == g_fidHostItemID);
  EXPECT_EQ("Titel", externalName("Copy", kTitle));
  CInterfacePtr<IPack> copied;
  int value = 0;
  ASSERT_EQ(1, master->getFieldAdditionalProperties("Copy", kCount, &copied));
  ASSERT_EQ(kcomSuccess, copied->getLong("fVlI"_4cc, &value));
  EXPECT_EQ(9, value);
  // Released before the pointer serves as an output again, so the pack checked next can only be
  // the one from the second call.
  copied = nullptr;
  ASSERT_EQ(1, master->getGlobalAdditionalProperties("Copy", &copied));
  ASSERT_EQ(kcomSuccess, copied->getLong("GPro"_4cc, &value));
  EXPECT_EQ(3, value);
  // The cloned indexes are there, empty.
  unsigned records = 99;
  ASSERT_EQ(1, copy->countRecords_alreadyLocked(-2, &records)) << takeError();
  EXPECT_EQ(0u, records);
  // The title and the host have global IDs in the copy too, yet cloning tells the layout listeners
  // nothing.
  EXPECT_TRUE(layout.events.empty());
  ASSERT_EQ(1, copy->close());
}

TEST_F(VleTableFieldsTest, ACloneKeepsTheCategoriesFieldThatTheTableShowsOnlyOnce) {
  ASSERT_EQ(1, master->createField("Photos", kCategoriesField, "Categories", tFieldType{5, ""}));
  ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
  tVleTable assets = loadedTable("AssetRecords");
  // Counted before cloning, as the table already shows the categories field at this point. Copying
  // the source's categories field as a further one would make the count shown + 4.
  const int shown = fieldCount(assets.get());
  ASSERT_EQ(1, assets->cloneFrom_alreadyLocked(part<ITablePrivate>(IID_ITablePrivate))) << takeError();
  // Title, count and host are new; the categories field was there already.
  EXPECT_EQ(shown + 3, fieldCount(assets.get()));
  ASSERT_EQ(1, assets->close());
}

TEST_F(VleTableFieldsTest, ACloneSourceWithoutTableInterfacesIsRefused) {
  ASSERT_EQ(1, master->createTableEntry("Links", 3));
  // A relation table answers to ITablePrivate, so it can be passed as a source, but it lacks the
  // interfaces that cloning needs. `source` takes its own reference before ExternalRelease gives
  // up the creator's, which keeps the object alive for the call.
  CVleIDPairTable* relation = new CVleIDPairTable(&database, facade(), manager(), tempInterface());
  ASSERT_EQ(1, relation->setName("Links"));
  CInterfacePtr<ITablePrivate> source;
  ASSERT_EQ(kcomSuccess, relation->ExternalQueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&source)));
  relation->ExternalRelease();
  ASSERT_EQ(1, master->createTableEntry("Copy", 1));
  tVleTable copy = loadedTable("Copy");
  const int before = fieldCount(copy.get());
  EXPECT_EQ(0, copy->cloneFrom_alreadyLocked(source));
  EXPECT_EQ(8016u, takeError());
  EXPECT_EQ(before, fieldCount(copy.get()));
  ASSERT_EQ(1, copy->close());
}

// ---- String-enumeration values

struct StringListRelease {
  // The list is reference counted and is also held by interface pointers, so the owner gives up
  // its reference instead of deleting the object.
  void operator()(CStringListTable* list) const { list->ExternalRelease(); }
};

TEST_F(VleTableFieldsTest, StringEnumerationValuesAreThoseOfTheFieldsLists) {
  ASSERT_EQ(1, master->createTableEntry("Colours", 2));
  std::unique_ptr<CStringListTable, StringListRelease> colours(new CStringListTable(&database, facade()));
  ASSERT_EQ(1, colours->setName("Colours"));
  ASSERT_EQ(1, colours->load(nullptr)) << takeError();
  int red = -1, green = -1;
  const CXString redText = "Red", greenText = "Green";
  ASSERT_EQ(1, colours->appendEntry(0, &redText, &red)) << takeError();
  ASSERT_EQ(1, colours->appendEntry(0, &greenText, &green)) << takeError();
  CInterfacePtr<IStringListTable> list;
  ASSERT_EQ(kcomSuccess, colours->ExternalQueryInterface(IID_IStringListTable, reinterpret_cast<void**>(&list)));
  // The table finds the list by this name, which is the one in the field's type below.
  database.stringLists["Colours"] = list;
  ASSERT_EQ(1, table->createField(7, "Colour", tFieldType{7, "Colours"})) << takeError();

  tStringEnumValues valid;
  ASSERT_EQ(1, table->getValidStringEnumValues(&valid)) << takeError();
  EXPECT_EQ(1u, valid.fields.size());
  EXPECT_EQ(1, valid.fields.contains(7));
  EXPECT_EQ(2u, valid.keys.size());
  // A key carries the field ID in its upper 32 bits and the string's ID in the lower: field 7 with
  // ID 2 would give 0x700000002. The cast to unsigned keeps a negative ID from spreading its sign
  // into the field's half.
  EXPECT_EQ(1, valid.keys.contains((7ull << 32) | unsigned(green)));

  int found = -1;
  ASSERT_EQ(1, table->findStringEnumValue("Colours", "Green", &found)) << takeError();
  EXPECT_EQ(green, found);
  EXPECT_EQ(0, table->findStringEnumValue("Colours", "Blue", &found));
  // The list object still exists through `colours` and `list`; what fails now with 8024 is finding
  // it by its name.
  database.stringLists.clear();
  EXPECT_EQ(0, table->getValidStringEnumValues(&valid));
  EXPECT_EQ(8024u, takeError());
}

}  // namespace

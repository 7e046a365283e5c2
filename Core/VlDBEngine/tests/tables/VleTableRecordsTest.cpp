// Adding, updating, deleting and reading the records of a record table
// (VleTable.h, CommonTable.h) on a real catalog: index and view-permission
// upkeep against a rebuild, the requested fields of a read, the damage
// case inside the record-file transaction, the permission on
// "AssetRecords", the dates of older clients and catalogs, the mirror's
// filtered copy and the notices after the change.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "schema/CategoryRecordTestSupport.h"
#include "support/IndexContentTestSupport.h"
#include "tables/RecordTableTestSupport.h"
#include "FourCharCode.h"
#include "TestStrings.h"
#include "common/UncheckedChangeScope.h"
#include "comsComponentsFactory.h"
#include "intf_INotifyTableRecordsInternal.h"
#include "intf_ITableItemsListener.h"
#include "oiuTime.h"

namespace {

// These IDs match the fields that defineFields() creates: the tests put a string into kTitle, an
// integer into kCount and a date into kWhen. kSortIndex is the index ID under which the first two
// are indexed, and snapshot() reads the indices back by it.
constexpr unsigned kTitle = 1;
constexpr unsigned kCount = 2;
constexpr unsigned kWhen = 3;
constexpr unsigned kSortIndex = 1;
// IDs at the top of the unsigned range go to IIDList::addID as negative ints: 0xFFFFFFFE becomes
// -2, 0xFFFFFFFB -5 and 0xFFFFFFF3 -13. A read that lists the first two answers with the record's
// ID and the catalog's name, which newRecord() never stores.
constexpr unsigned kRecordID = 0xFFFFFFFE;
constexpr unsigned kCatalogName = 0xFFFFFFFB;
constexpr unsigned kWithoutCategories = 0xFFFFFFF3;
// The two lists are parallel: a permission is given to a holder as in kHolders, and snapshot()
// finds its view entry under the key at the same place in kHolderKeys, where the last two parts
// are swapped (U:a:b is found as U:b:a). A holder added to one list alone would escape the
// comparison with a rebuild.
const std::vector<const char*> kHolders = {"U:a:b", "U:c:d", "R:r:s"};
const std::vector<const char*> kHolderKeys = {"U:b:a", "U:d:c", "R:s:r"};

// Logs the notices of the table-items and record channels.
class NoticeLog : public ITableItemsListener, public INotifyTableRecordsInternal {
 public:
  // No interface is handed out here, so the tests register the log through static_cast to each
  // listener type. The constant reference counts below match that the fixture owns the log as a
  // plain member: no Release may delete it.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode tableItemAdded(long long, int32 catalog, int32 id) override { return logged("item added", catalog, id); }
  tResultCode tableItemUpdated(long long, int32 catalog, int32 id, const CStdSet<_GUID>&) override {
    return logged("item updated", catalog, id);
  }
  tResultCode tableItemDeleted(long long, int32 catalog, int32 id) override {
    return logged("item deleted", catalog, id);
  }
  // The title of the last announced record is kept, so that a test can check what text the
  // listeners were given. The event's name tells whether the positions pack holds an entry for the
  // title; a null pack counts as none. This channel passes no catalog ID, so 0 is logged.
  tResultCode recordAdded(int id, IRecord* record, IPack* positions) override {
    record->getString(kTitle, &title);
    int has = 0;
    if (positions) positions->hasKey(kTitle, &has);
    return logged(has ? "record added with positions" : "record added", 0, id);
  }
  tResultCode recordUpdated(int id, IRecord*, IRecord*, IPack*, const CStdSet<_GUID>&) override {
    return logged("record updated", 0, id);
  }
  tResultCode recordDeleted(int id, IRecord*, IPack*) override { return logged("record deleted", 0, id); }

  std::vector<std::string> events;
  CXString title;

 private:
  // Both channels write into one list through this method, which is what lets a test check the
  // order between them. An entry reads event, catalog, record, such as "item added 17 5" for
  // record 5 of catalog 17.
  tResultCode logged(const std::string& event, int32 catalog, int32 id) {
    events.push_back(event + " " + std::to_string(catalog) + " " + std::to_string(id));
    return kcomSuccess;
  }
};

class VleTableRecordsTest : public RecordTableTest {
 protected:
  // The fields and indices are defined on the master table first and the table is reloaded after
  // that, so the tests start with a table that was loaded with them in place.
  void SetUp() override {
    RecordTableTest::SetUp();
    defineFields("Photos");
    reloadTable();
  }
  // The date field gets no index, hence snapshot() compares the indices of title and count alone.
  // An ASSERT that fails here leaves this helper, not the calling test, which then runs on with
  // the fields defined so far.
  void defineFields(const char* name) {
    ASSERT_EQ(1, master->createField(name, kTitle, "Title", tFieldType{0, ""}));
    ASSERT_EQ(1, master->createField(name, kCount, "Count", tFieldType{2, ""}));
    ASSERT_EQ(1, master->createField(name, kWhen, "When", tFieldType{4, ""}));
    ASSERT_EQ(1, master->setSimpleIndexing(name, kTitle, kSortIndex));
    ASSERT_EQ(1, master->setSimpleIndexing(name, kCount, kSortIndex));
  }
  // Leaves the date field out; the date test puts it in itself. EXPECT is used in these helpers
  // because ASSERT needs a function that returns void.
  CInterfacePtr<IRecord> newRecord(const CXString& title, int count) {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    record->putString(kTitle, title);
    record->putInteger(kCount, count);
    return record;
  }
  // The ID starts at -1, so an add that fails without setting it is not taken for a record.
  // takeError() after << is evaluated only when the expectation fails, so a successful add leaves
  // the error state untouched.
  int add(IRecord* record) {
    int id = -1;
    EXPECT_EQ(1, table->addRecord(record, &id, nullptr)) << takeError();
    return id;
  }
  CInterfacePtr<IRecord> read(int id, const std::vector<unsigned>& fields) {
    CInterfacePtr<IIDList> list;
    EXPECT_EQ(kcomSuccess, createMemIDListInstance(&list));
    for (const unsigned field : fields) list->addID(int(field), nullptr, nullptr);
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(1, table->getRecord(id, list, &record)) << takeError();
    return record;
  }
  // The index contents of "Photos" and its view-permission entries of the
  // known holders, as the files hold them now.
  std::string snapshot() {
    // A file set of its own reads the files rather than asking the table under test. The text is
    // the title index, "|", the count index, "|", then " key=id" for each view entry. Index
    // entries have the form "key:id" and a line break, so the tests can look for ':' and '=' to
    // tell whether entries exist; a title that contains one of these signs or '|' would mislead
    // them.
    CTableIndexFiles set(&database, "Photos", manager());
    EXPECT_EQ(1, set.load(nullptr));
    EXPECT_EQ(1, set.openAllFiles(1)) << takeError();
    std::string text = contentOf(&set, kTitle, kSortIndex) + "|" + contentOf(&set, kCount, kSortIndex) + "|";
    for (const auto& [key, id] : viewEntriesOf(&database, manager(), kHolderKeys)) {
      text += " " + key + "=" + std::to_string(id);
    }
    return text;
  }
  // Replaces "Photos" by "AssetRecords" with a "Categories" table that
  // holds the categories 5 and 9.
  void useAssetRecords() {
    // The order matters: the categories table is loaded, filled and entered in database.tables
    // before AssetRecords is loaded, so it can be found from the start. From here on `table` is
    // AssetRecords, while snapshot() and pendingTransaction() still look at "Photos".
    ASSERT_EQ(1, master->createTableEntry("AssetRecords", 1));
    ASSERT_EQ(1, master->createTableEntry("Categories", 1));
    ASSERT_EQ(1, table->close());
    table.reset();
    categories = loaded("Categories");
    // This overload of addRecord takes the record's ID from the caller, so the categories get
    // exactly the IDs 5 and 9 on which the category tests rely.
    for (const int id : {5, 9}) ASSERT_EQ(1, categories->addRecord(newRecord("c", id), id, 0)) << takeError();
    ASSERT_EQ(kcomSuccess, categories->ExternalQueryInterface(IID_ITable, reinterpret_cast<void**>(&categoriesPart)));
    database.tables["Categories"] = categoriesPart;
    table = loaded("AssetRecords");
  }
  // The name must be set before load(), which takes no name of its own. The table comes back open
  // and owned by the caller, who has to close it before letting it go, as TearDown() does for the
  // categories.
  std::unique_ptr<CVleTable, TableRelease> loaded(const char* name) {
    CInterfacePtr<ITempFile> temp;
    EXPECT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
    std::unique_ptr<CVleTable, TableRelease> made(new CVleTable(&database, &database, manager(), temp));
    EXPECT_EQ(1, made->setName(name));
    int flag = 0;
    EXPECT_EQ(1, made->load(&flag)) << takeError();
    return made;
  }
  // Undoes useAssetRecords() from the outside in: first the entry in database.tables, then the
  // interface pointer, then the table itself, and last the base fixture with its catalog. A test
  // that never called useAssetRecords() has a null `categories`, so nothing is closed.
  void TearDown() override {
    database.tables.erase("Categories");
    categoriesPart = nullptr;
    if (categories && !categories->close()) takeError();
    categories.reset();
    RecordTableTest::TearDown();
  }

  // Registered by a test; it outlives the table's channels.
  NoticeLog log;
  // Both members stay null unless useAssetRecords() ran. categoriesPart is the ITable interface of
  // the same object, so it has to be dropped before the table is closed and released.
  std::unique_ptr<CVleTable, TableRelease> categories;
  CInterfacePtr<ITable> categoriesPart;

  // Whether the record file's header carries the pending mark: opening it
  // then reports the damage (and clears the mark of that object).
  int pendingTransaction() {
    // The report counter runs on through the test, so the result is the difference around this one
    // opening: 1 for a pending mark, 0 for none. The mark is looked for in the files of "Photos"
    // whatever table is loaded.
    const int reports = database.reports;
    CTableRecordFiles files(&database, "Photos", manager());
    EXPECT_EQ(1, files.openAllFiles(1, nullptr));
    return database.reports - reports;
  }
};

// Index upkeep during single changes is compared with an independent result: after 150 random
// steps the files must hold exactly what a rebuild from the stored records writes.
TEST_F(VleTableRecordsTest, RandomChangesLeaveWhatAFullRebuildMakes) {
  // The seed is fixed, so a failing run can be repeated with the same build.
  std::mt19937 random(63);
  std::vector<int> ids;
  auto pick = [&](size_t n) { return size_t(random() % n); };
  for (int step = 0; step < 150; ++step) {
    // Adds twice as often as deletes, updates as often as both.
    const size_t action = ids.empty() ? 0 : pick(6);
    if (action < 2) {
      // Seven titles and fifty counts for up to 150 records make equal keys certain to occur in
      // practice, so removing an entry must pick the right record among several under one key.
      // About half of the records carry a view permission.
      CInterfacePtr<IRecord> record = newRecord(CXString(("T" + std::to_string(pick(7))).c_str()), int(pick(50)));
      if (pick(2)) CVleTable::putPermissionsPackToRecord(record, permissionsPack({{kHolders[pick(3)], "$ViewItem"}}));
      ids.push_back(add(record));
      continue;
    }
    const size_t which = pick(ids.size());
    if (action == 2) {
      ASSERT_EQ(1, table->deleteRecord(ids[which])) << takeError();
      ids.erase(ids.begin() + long(which));
      continue;
    }
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    // The four updates cover a changed index key, a key that disappears, permissions that
    // disappear, and permissions that are replaced. In the last case both picks may name the same
    // holder, so a doubled permission is tried as well.
    switch (pick(4)) {
      case 0:
        changes->putInteger(kCount, int(pick(50)));
        break;
      case 1:
        changes->putUndefined(kTitle);
        break;
      case 2:
        changes->putUndefined(CVleTable::kPermissionsField);
        break;
      default:
        CVleTable::putPermissionsPackToRecord(
            changes, permissionsPack({{kHolders[pick(3)], "$ViewItem"}, {kHolders[pick(3)], "$ViewItem"}}));
    }
    ASSERT_EQ(1, table->updateRecord(ids[which], changes, nullptr)) << takeError();
  }
  // The text must be taken before the rebuild overwrites the files. The check for "=" makes sure
  // that some view entry is left at the end; otherwise the comparison would say nothing about view
  // permissions.
  const std::string incremental = snapshot();
  EXPECT_NE(std::string::npos, incremental.find("=")) << incremental;
  int canceled = 0;
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  EXPECT_EQ(incremental, snapshot());
}

TEST_F(VleTableRecordsTest, IntegersOfEveryShapeAreIndexedAndRemovedAsARebuildDoes) {
  // How a record holds its count: the sort index takes the first value.
  const struct {
    const char* why;
    unsigned type;
    std::vector<unsigned char> bytes;
    const char* entry;  // the key of the count index's entry; none when null
  } cases[] = {
      {"one integer", "Long"_4cc, {7, 0, 0, 0}, "7"},
      {"an array", "Long"_4cc, {5, 0, 0, 0, 3, 0, 0, 0}, "5"},
      {"a negative integer", "Long"_4cc, {0xFE, 0xFF, 0xFF, 0xFF}, "4294967294"},
      {"true", "Bool"_4cc, {1}, "1"},
      {"an empty array", "Long"_4cc, {}, nullptr},
      {"two shorts", "Shrt"_4cc, {9, 0, 2, 0}, "9"},
      {"three bytes", "Byte"_4cc, {4, 5, 6}, "4"},
  };
  std::vector<int> ids;
  for (const auto& c : cases) {
    CInterfacePtr<IRecord> record = newRecord(c.why, 0);
    CInterfacePtr<IPack> data;
    ASSERT_EQ(kcomSuccess, record->getDataPack(&data));
    // The raw item replaces the count of 0 that newRecord() put in, which is how a record gets a
    // type or length that putInteger would not produce. An empty array is an item that is present
    // but has no first value to index.
    ASSERT_EQ(kcomSuccess, data->putItemPtr(kCount, c.type, c.bytes.data(), unsigned(c.bytes.size()))) << c.why;
    ids.push_back(add(record));
  }
  const std::string incremental = snapshot();
  int canceled = 0;
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  EXPECT_EQ(incremental, snapshot());
  // The count index's entries, in its (signed) order of keys.
  std::string expected;
  // As signed keys the entries are -2, 1, 4, 5, 7 and 9, which are the cases 2, 3, 6, 1, 0 and 5.
  // Case 4 must stay out of this list: it has no index entry, and its null `entry` cannot be made
  // into a string.
  for (const size_t i : {2, 3, 6, 1, 0, 5}) expected += std::string(cases[i].entry) + ":" + std::to_string(ids[i]) + "\n";
  // Cuts out the count index, the part of the snapshot between the first and the second '|'.
  const size_t start = incremental.find('|') + 1;
  EXPECT_EQ(expected, incremental.substr(start, incremental.find('|', start) - start));
  for (const int id : ids) ASSERT_EQ(1, table->deleteRecord(id)) << takeError();
  EXPECT_EQ(std::string::npos, snapshot().find(':')) << "every entry went with its record";
}

TEST_F(VleTableRecordsTest, ReadGivesTheRequestedFieldsWithUndefinedEntriesAndExtras) {
  const int id = add(newRecord("Sunset", 4));
  // Field 99 is defined nowhere, so it stands for a field that was asked for but has no value;
  // kCount is stored but left out of the request. The two must be told apart: the first has an
  // undefined entry, the second no entry.
  CInterfacePtr<IRecord> record = read(id, {kTitle, 99, kRecordID, kCatalogName, kWithoutCategories});
  CXString text;
  // `has` and `undefined` start at the opposite of the value expected, so a call that leaves its
  // output untouched fails the test.
  int value = 0, has = 1, undefined = 0;
  ASSERT_EQ(kcomSuccess, record->getString(kTitle, &text));
  EXPECT_STREQ("Sunset", text.getCharBuf());
  record->hasFieldEntry(kCount, &has);
  EXPECT_EQ(0, has) << "not requested";
  record->isEntryUndefined(99, &undefined);
  EXPECT_EQ(1, undefined) << "requested, not stored";
  ASSERT_EQ(kcomSuccess, record->getInteger(kRecordID, &value));
  EXPECT_EQ(id, value);
  ASSERT_EQ(kcomSuccess, record->getString(kCatalogName, &text));
  EXPECT_STREQ("Test Catalog", text.getCharBuf());
  int readID = 0;
  record->getID(&readID);
  EXPECT_EQ(id, readID);

  // A null list asks for the whole record, so the count that was left out above is there.
  CInterfacePtr<IRecord> all;
  ASSERT_EQ(1, table->getRecord(id, nullptr, &all));
  ASSERT_EQ(kcomSuccess, all->getInteger(kCount, &value));
  EXPECT_EQ(4, value);
}

TEST_F(VleTableRecordsTest, MissingRecordsDeleteQuietlyAndFailToUpdate) {
  ASSERT_EQ(1, table->registerUpdateInterface(IID_ITableItemsListener, static_cast<ITableItemsListener*>(&log)));
  int existed = 1;
  // Deleting an ID that was never given out is a success, with `existed` set to 0 as the sign that
  // nothing was there. It starts at 1 to show that the call sets it.
  ASSERT_EQ(1, table->deleteRecord_func_alreadyLocked(77, nullptr, &existed, nullptr, 0, 0)) << takeError();
  EXPECT_EQ(0, existed);
  ASSERT_EQ(1, table->deleteRecord(77));
  EXPECT_TRUE(log.events.empty());
  CInterfacePtr<IRecord> changes = newRecord("x", 1);
  // Unlike a delete, an update has to have a record to work on: it returns 0 and leaves an error,
  // and the update by query returns 0 too.
  EXPECT_EQ(0, table->updateRecord(77, changes, nullptr));
  EXPECT_NE(0u, takeError());
  EXPECT_EQ(0, table->updateRecordByQuery(77, changes));
}

TEST_F(VleTableRecordsTest, NoticesFollowTheChangeInOrder) {
  ASSERT_EQ(1, table->registerUpdateInterface(IID_ITableItemsListener, static_cast<ITableItemsListener*>(&log)));
  // The same log is registered on both channels, so its one list shows how their notices
  // interleave: for each change the table-items listener is called before the record listener. The
  // 17 is the catalog ID passed on the first channel; the 0 is written by the log itself.
  ASSERT_EQ(1, table->registerUpdateInterface(IID_INotifyTableRecordsInternal,
                                              static_cast<INotifyTableRecordsInternal*>(&log)));
  const int id = add(newRecord("a", 1));
  CInterfacePtr<IRecord> changes = newRecord("b", 2);
  ASSERT_EQ(1, table->updateRecord(id, changes, nullptr)) << takeError();
  ASSERT_EQ(1, table->deleteRecord(id)) << takeError();
  const std::string i = std::to_string(id);
  EXPECT_EQ((std::vector<std::string>{"item added 17 " + i, "record added with positions 0 " + i,
                                      "item updated 17 " + i, "record updated 0 " + i, "item deleted 17 " + i,
                                      "record deleted 0 " + i}),
            log.events);
  // The add announces the record's (empty) category set; the delete only
  // a set that is not empty.
  EXPECT_EQ(1u, database.categoryNotices.size());
}

TEST_F(VleTableRecordsTest, AnAddNobodyListensToIsStoredAndTheNextListenerHearsOnlyLaterAdds) {
  const int unheard = add(newRecord("unheard", 1));
  ASSERT_EQ(1, table->registerUpdateInterface(IID_ITableItemsListener, static_cast<ITableItemsListener*>(&log)));
  const int heard = add(newRecord("heard", 2));
  // The second channel is registered between two adds, so "heard" reaches the item listener alone
  // and "both" reaches the two of them. Registering does not replay earlier adds.
  ASSERT_EQ(1, table->registerUpdateInterface(IID_INotifyTableRecordsInternal,
                                              static_cast<INotifyTableRecordsInternal*>(&log)));
  const int both = add(newRecord("both", 3));
  EXPECT_EQ((std::vector<std::string>{"item added 17 " + std::to_string(heard), "item added 17 " + std::to_string(both),
                                      "record added with positions 0 " + std::to_string(both)}),
            log.events);
  // The record listener was called once, for the third add, so its title must be that of "both".
  EXPECT_STREQ("both", log.title.getCharBuf());
  // The catalog hears of every add's categories, listened to or not.
  EXPECT_EQ(3u, database.categoryNotices.size());
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(1, table->getRecord(unheard, nullptr, &stored)) << takeError();
  CXString title;
  ASSERT_EQ(kcomSuccess, stored->getString(kTitle, &title));
  EXPECT_STREQ("unheard", title.getCharBuf());
}

// An add, an update and a delete ask the catalog for its trigger list once each, which makes 3
// questions; a slave that mirrors another catalog asks 0 times. The counter is reset in each round
// so that the rounds do not add up.
TEST_F(VleTableRecordsTest, EachChangeFiresItsTriggersExceptInAMirroringSlave) {
  for (const int slave : {0, 1}) {
    database.mirroringSlave = slave;
    database.triggerListQuestions = 0;
    const int id = add(newRecord("t", 1));
    ASSERT_EQ(1, table->updateRecord(id, newRecord("u", 2), nullptr)) << takeError();
    ASSERT_EQ(1, table->deleteRecord(id)) << takeError();
    EXPECT_EQ(slave ? 0 : 3, database.triggerListQuestions) << slave;
  }
}

TEST_F(VleTableRecordsTest, AFailureInsideTheTransactionIsDamageAndLeavesItPending) {
  // With `mirrored` set, the add is passed to the mirror handler, whose answer 0 makes that step
  // fail. This brings about a failure in the middle of the record-file transaction without harming
  // a file.
  CFakeMirrorHandler mirror;
  mirror.answer = 0;
  database.mirrored = 1;
  const int reports = database.reports;
  int id = 0;
  EXPECT_EQ(0, table->addRecord(newRecord("lost", 1), &id, nullptr));
  EXPECT_EQ(unsigned(kdbeErrDamaged), takeError());
  EXPECT_EQ(reports + 1, database.reports);
  EXPECT_EQ(0, id) << "no ID for a failed add";
  // The transaction that failed was never completed, so opening the files again must still find
  // its mark and report it.
  EXPECT_EQ(1, pendingTransaction());
}

TEST_F(VleTableRecordsTest, RecordsOfEveryShapeReadBackAfterReopenAndCompaction) {
  // Titles of UTF-16 units: empty, short, the packs on either side of the
  // size that one write of a block takes (4,096 bytes with the block's
  // entry), and one longer than a page.
  std::vector<size_t> lengths = {0, 1, 7, 500, 20000};
  for (size_t n = 2010; n <= 2050; ++n) lengths.push_back(n);
  std::map<int, std::string> expected;
  std::map<int, size_t> lengthOf;
  std::vector<int> ids;
  bool below = false, above = false;
  for (const size_t length : lengths) {
    // The letter changes with the length, and the count field holds the length as well. So a
    // record that came back with a neighbour's content shows in more than its size.
    CInterfacePtr<IRecord> record = newRecord(CXString(std::string(length, char('a' + length % 26)).c_str()),
                                              int(length));
    const int id = add(record);
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, record->getDataPack(&pack));
    expected[id] = bytesOf(pack);
    lengthOf[id] = length;
    ids.push_back(id);
    // The bound lies between packs of 4,076 and 4,080 bytes. Should the layout of a pack change so
    // that neither size comes up, the ASSERT below stops the test, which would otherwise pass
    // without having tried the bound.
    below = below || expected[id].size() == 4076;
    above = above || expected[id].size() == 4080;
  }
  ASSERT_TRUE(below && above) << "the shapes miss the one-write bound";
  const int reports = database.reports;
  // Each record's stored pack, read from the standard record file through
  // a file set of its own.
  auto readBack = [&](const char* when) {
    CTableRecordFiles set(&database, "Photos", manager());
    CInterfacePtr<IRecordFile> records;
    ASSERT_EQ(1, set.openAllFiles(1, nullptr)) << takeError();
    ASSERT_EQ(1, set.getStandardRecFile(&records)) << takeError();
    int stored = 0;
    ASSERT_EQ(kcomSuccess, records->countRecords(&stored));
    // The number of records is compared as well, since reading the expected IDs one by one would
    // not notice a deleted record that is still there.
    EXPECT_EQ(int(ids.size()), stored) << when;
    for (const int id : ids) {
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(kcomSuccess, records->getRecord(id, &pack)) << when << ": " << takeError();
      ASSERT_EQ(expected[id], bytesOf(pack)) << when << ": record " << id;
      // The pack's own reader finds the fields in the stored bytes.
      CXString title;
      int count = -1;
      ASSERT_EQ(kcomSuccess, pack->getString(kTitle, &title)) << when;
      ASSERT_EQ(kcomSuccess, pack->getLong(kCount, &count)) << when;
      EXPECT_EQ(lengthOf[id], size_t(title.length())) << when << ": record " << id;
      EXPECT_EQ(int(lengthOf[id]), count) << when;
    }
    EXPECT_EQ(reports, database.reports) << when << ": damage reported";
  };
  readBack("as added");
  // Closing and releasing the table before the catalog is loaded again makes the next reading
  // depend on what reached the file, not on what the first table object held.
  ASSERT_EQ(1, table->close()) << takeError();
  table.reset();
  reload();
  loadTable();
  readBack("after reopen");

  // Every third record deleted, the rest moved together by compaction.
  std::vector<int> kept;
  for (size_t i = 0; i < ids.size(); ++i) {
    // Takes the places 1, 4, 7 and so on up to 43: 15 of the 46 records go and 31 stay. The gaps
    // lie between records of many sizes, so compaction has to move what follows them.
    if (i % 3 == 1) {
      ASSERT_EQ(1, table->deleteRecord(ids[i])) << takeError();
    } else {
      kept.push_back(ids[i]);
    }
  }
  ids = kept;
  int canceled = 0;
  ASSERT_EQ(1, table->compress_alreadyLocked(nullptr, &canceled)) << takeError();
  readBack("after compaction");
  ASSERT_EQ(1, table->close()) << takeError();
  table.reset();
  reload();
  loadTable();
  readBack("after compaction and reopen");
  EXPECT_EQ(0, pendingTransaction());
  // The IDs issued reached the file with the records that took them.
  EXPECT_GT(add(newRecord("next", 1)), lengthOf.rbegin()->first);
}

TEST_F(VleTableRecordsTest, AFailedAddLosesNoRecordStoredBeforeItToTheRepair) {
  std::vector<int> ids;
  for (const int count : {1, 2, 3}) ids.push_back(add(newRecord("kept", count)));
  {
    CFakeMirrorHandler mirror;
    mirror.answer = 0;
    database.mirrored = 1;
    int id = 0;
    EXPECT_EQ(0, table->addRecord(newRecord("lost", 4), &id, nullptr));
    EXPECT_EQ(unsigned(kdbeErrDamaged), takeError());
    database.mirrored = 0;
  }
  ASSERT_EQ(1, table->close()) << takeError();
  table.reset();
  reload();
  CTableRecordFiles set(&database, "Photos", manager());
  CInterfacePtr<IRecordFile> records;
  // Taken after the catalog was loaded again, so that the difference counts the reports of this
  // one opening.
  const int reports = database.reports;
  ASSERT_EQ(1, set.openAllFiles(1, nullptr)) << takeError();
  EXPECT_EQ(reports + 1, database.reports) << "the pending add is reported once";
  ASSERT_EQ(1, set.getStandardRecFile(&records)) << takeError();
  // The repair has to bring the file back to the three records stored before the failed add:
  // neither may one of them be lost nor may the fourth turn up half written. Their counts are 1, 2
  // and 3 in the order of the IDs, hence i + 1 below.
  ASSERT_EQ(kcomSuccess, records->repair(nullptr)) << takeError();
  int count = 0;
  ASSERT_EQ(kcomSuccess, records->countRecords(&count));
  EXPECT_EQ(3, count);
  for (size_t i = 0; i < ids.size(); ++i) {
    CInterfacePtr<IPack> pack;
    int stored = 0;
    ASSERT_EQ(kcomSuccess, records->getRecord(ids[i], &pack)) << takeError();
    ASSERT_EQ(kcomSuccess, pack->getLong(kCount, &stored));
    EXPECT_EQ(int(i) + 1, stored);
  }
}

TEST_F(VleTableRecordsTest, TheMirrorGetsFilteredTextWhileCallerAndListenersKeepTheirs) {
  CFakeMirrorHandler mirror;
  database.mirrored = 1;
  ASSERT_EQ(1, table->registerUpdateInterface(IID_INotifyTableRecordsInternal,
                                              static_cast<INotifyTableRecordsInternal*>(&log)));
  // The values lie around the edges of the filter: 0x07FF and 0xF900 pass, while 0x0800, both
  // halves of the surrogate pair and 0xE000 become '?'. Replacement goes unit by unit, so the pair
  // gives two marks and the text keeps its length of 8. The final 0 ends the string.
  const unsigned short units[] = {'a', 0x07FF, 0x0800, 0xD83D, 0xDE00, 0xE000, 0xF900, 'z', 0};
  CInterfacePtr<IRecord> record = newRecord(CXString(units), 1);
  const int id = add(record);
  const std::vector<tMirrorCall> calls = mirror.calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ("add", calls[0].operation);
  EXPECT_EQ(2, calls[0].kind);
  EXPECT_EQ(id, calls[0].recordID);
  CXString mirrored;
  ASSERT_EQ(kcomSuccess, calls[0].data->getString(kTitle, &mirrored));
  const unsigned short expected[] = {'a', 0x07FF, '?', '?', '?', '?', 0xF900, 'z', 0};
  EXPECT_TRUE(mirrored == CXString(expected));
  CXString kept;
  record->getString(kTitle, &kept);
  // The filter must work on a copy. If it changed the record it was given, the caller and the
  // listeners would get the question marks too.
  EXPECT_TRUE(kept == CXString(units)) << "the caller's record";
  EXPECT_TRUE(log.title == CXString(units)) << "the listeners' record";
}

// Asset records and the records of any other table alike, by the add and
// by the server's add under a given ID.
TEST_F(VleTableRecordsTest, EveryTableRefusesAnAddWithoutCreateItemAndChangesNothing) {
  for (const bool assetRecords : {false, true}) {
    if (assetRecords) useAssetRecords();
    const char* const name = assetRecords ? "AssetRecords" : "Photos";
    // The user's operations run with the lock released, and it is taken again at the end of the
    // round. The flush comes before the bytes are read, so that what was still in memory is not
    // later mistaken for a change made by the refused add.
    unlock();
    ASSERT_EQ(kcomSuccess, physicalFile()->flush());
    const std::string before = fileBytes(catalog);
    {
      SessionScope current(&user);
      int id = 0;
      EXPECT_EQ(0, table->addRecord(newRecord("a", 1), &id, nullptr)) << name;
      // The parameter names the missing permission and is looked at while the error is still
      // pending, that is, before takeError() takes it.
      EXPECT_EQ("$CreateItem", pendingErrorParam()) << name;
      EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError()) << name;
      // The overload with a given ID, here 40, must refuse in the same way; otherwise it would be
      // a way round the check of the first.
      EXPECT_EQ(0, table->addRecord(newRecord("b", 2), 40, 1)) << name;
      EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError()) << name;
    }
    unsigned count = 1;
    ASSERT_EQ(1, table->countRecords(-2, &count));
    EXPECT_EQ(0u, count) << name;
    EXPECT_EQ(before, fileBytes(catalog)) << name;
    // The same user with just this permission succeeds, which shows that the refusals above came
    // from its absence. It is cleared afterwards so that the second round starts without rights
    // again.
    context.tablePermissions = {std::string(name) + "/$CreateItem"};
    {
      SessionScope current(&user);
      EXPECT_EQ(1, table->addRecord(newRecord("c", 3), nullptr, nullptr)) << name << " " << takeError();
    }
    context.tablePermissions.clear();
    lock();
  }
}

TEST_F(VleTableRecordsTest, AssetRecordsTakeAnAddInTheUsersCatalogOrAsTheEnginesOwnChange) {
  useAssetRecords();
  struct tCase {
    const char* name;
    int usersCatalog;
    bool enginesOwn;
  };
  for (const tCase& c : {tCase{"users catalog", 1, false}, tCase{"the engine's own change", 0, true}}) {
    database.usersDatabase = c.usersCatalog;
    SessionScope current(&user);
    std::optional<CUncheckedChangeScope> unchecked;
    // The optional lets the scope exist in one case alone and yet last until the end of the round,
    // so that it covers the add. The user has no permission in either case: being in his own
    // catalog or inside this scope is what lets the add through.
    if (c.enginesOwn) unchecked.emplace();
    int id = 0;
    EXPECT_EQ(1, table->addRecord(newRecord("a", 1), &id, nullptr)) << c.name << takeError();
    EXPECT_NE(0, id) << c.name;
  }
  unsigned count = 0;
  ASSERT_EQ(1, table->countRecords(-2, &count));
  EXPECT_EQ(2u, count);
}

TEST_F(VleTableRecordsTest, AssetRecordsReadTheirCategoriesBackAndAnnounceThem) {
  useAssetRecords();
  CInterfacePtr<IRecord> record = recordWithCategories({9, 5, 7});
  ASSERT_EQ(kcomSuccess, record->putString(kTitle, CXString("a")));
  const int id = add(record);
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(1, table->getRecord(id, nullptr, &stored)) << takeError();
  // The record keeps its categories in a form that reads back sorted and without 7, for which the
  // "Categories" table has no record.
  EXPECT_EQ((std::vector<int>{5, 9}), categoriesOf(stored)) << "7 is no category";
  // Asked for by ID among other fields, the categories are a value, not a
  // field left undefined, which would wipe them from a record merged with
  // this one.
  CInterfacePtr<IIDList> fields;
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&fields));
  // The ID -1 is 0xFFFFFFFF, the field of the categories, as the isEntryUndefined call below
  // spells it.
  ASSERT_EQ(kcomSuccess, fields->addID(-1, nullptr, nullptr));
  ASSERT_EQ(kcomSuccess, fields->addID(int(kTitle), nullptr, nullptr));
  CInterfacePtr<IRecord> some;
  ASSERT_EQ(1, table->getRecord(id, fields, &some)) << takeError();
  EXPECT_EQ((std::vector<int>{5, 9}), categoriesOf(some));
  int undefined = -1;
  ASSERT_EQ(kcomSuccess, some->isEntryUndefined(0xFFFFFFFFu, &undefined));
  EXPECT_EQ(0, undefined);
  ASSERT_EQ(1, table->updateRecord(id, recordWithCategories({5}), nullptr)) << takeError();
  ASSERT_EQ(1, table->deleteRecord(id)) << takeError();
  // The add announces the categories as the caller gave them, 7 included. The update from 5 and 9
  // to 5 announces the one that changed, 9, and the delete announces the 5 that was left.
  const std::vector<std::set<int>> expected = {{5, 7, 9}, {9}, {5}};
  EXPECT_EQ(expected, database.categoryNotices);
}

// ---- Rights that no record operation side-steps

constexpr const char* kAnn = "U:{7}:ann";
constexpr const char* kBob = "U:{8}:bob";

// A trigger list with one trigger of each owner, under the IDs given.
CInterfacePtr<IPack> triggerList(const std::vector<std::pair<unsigned, const char*>>& triggers) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&list));
  for (const auto& [id, owner] : triggers) {
    CInterfacePtr<IPack> trigger, info;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&trigger));
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&info));
    EXPECT_EQ(kcomSuccess, info->putString("Ownr"_4cc, CXString(owner)));
    EXPECT_EQ(kcomSuccess, trigger->putPack("Info"_4cc, info));
    EXPECT_EQ(kcomSuccess, list->putPack(id, trigger));
  }
  return list;
}

// "ID owner" of each trigger of the list.
std::string ownersOf(IPack* list) {
  // A null list gives an empty text, so a record without triggers needs no special case. A trigger
  // without "Info" is still listed, with its ID and no name after it.
  std::string text;
  unsigned count = 0;
  if (!list) return text;
  EXPECT_EQ(kcomSuccess, list->countItems(&count));
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0;
    CInterfacePtr<IPack> trigger, info;
    CXString owner;
    EXPECT_EQ(kcomSuccess, list->getIndKey(index, &key));
    EXPECT_EQ(kcomSuccess, list->getPack(key, &trigger));
    trigger->getPack("Info"_4cc, &info);
    if (info) info->getString("Ownr"_4cc, &owner);
    text += (text.empty() ? "" : ",") + std::to_string(key) + " " + utf8Of(owner);
  }
  return text;
}

class VleTableRecordRightsTest : public VleTableRecordsTest {
 protected:
  // A record that only bob may view, with a trigger of bob's (1) and one of
  // ann's (2), added by the engine.
  int addBobsRecord() {
    // To be called before a SessionScope for ann is opened: in her session the add would need
    // "$CreateItem", while without a session the engine adds the record unchecked.
    CInterfacePtr<IRecord> record = newRecord("bob's", 1);
    EXPECT_EQ(1, CVleTable::putPermissionsPackToRecord(record, permissionsPack({{kBob, "$ViewItem"}})));
    EXPECT_EQ(1, putPackToRecord(record, CVleTable::kTriggersField, triggerList({{1, kBob}, {2, kAnn}})));
    return add(record);
  }
  // The user ann with the rights given on "Photos" ("$TriggerAdmin" on
  // the catalog).
  void grant(const std::vector<std::string>& rights) {
    // The call replaces the earlier rights and does not add to them. It also works while a session
    // is open, as the trigger test does, because the session looks at the same context.
    context.tablePermissions.clear();
    context.catalogPermissions.clear();
    for (const std::string& right : rights) {
      if (right == "$TriggerAdmin") {
        context.catalogPermissions.push_back(right);
      } else {
        context.tablePermissions.push_back("Photos/" + right);
      }
    }
  }
  std::string catalogBytes() {
    // The flush brings changes still held in memory into the file; without it a forbidden write
    // could go unnoticed when the bytes are compared.
    EXPECT_EQ(kcomSuccess, physicalFile()->flush());
    return fileBytes(catalog);
  }
  // The stored record as the engine reads it: title, holders of the view
  // permission and the triggers.
  std::string stored(int id) {
    // Reads past the user's view, so the triggers of others show even when it is called in ann's
    // session. The text is title, mark and triggers: "changed | | 1 U:{8}:bob" has no mark,
    // "changed | may modify | ..." has a holder of "$ModifyItem". A record that is gone gives
    // "error" and its number.
    CInterfacePtr<IPack> pack, permissions, triggers;
    if (!table->getRecordPermissions_alreadyLocked(id, &pack, nullptr)) return "error " + std::to_string(takeError());
    CXString title;
    pack->getString(kTitle, &title);
    CStdSet<CXString> holders;
    CPermissions set;
    std::string text = utf8Of(title) + " |";
    if (getPermissionsPackFromRecordPack(pack, &permissions) && set.initialize(CXString(), permissions) &&
        set.getPermissionUsersAndRoles(CXString("$ModifyItem"), &holders) && !holders.isEmpty()) {
      text += " may modify";
    }
    EXPECT_EQ(1, getPackFromRecordPack(pack, CVleTable::kTriggersField, &triggers));
    return text + " | " + ownersOf(triggers);
  }
  // Holds the title alone. An update merges, so permissions and triggers not mentioned here stay
  // as they are stored.
  CInterfacePtr<IRecord> changesWithTitle(const char* title) {
    CInterfacePtr<IRecord> changes;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&changes));
    EXPECT_EQ(kcomSuccess, changes->putString(kTitle, CXString(title)));
    return changes;
  }
};

// Each case runs as ann with the rights `without` (refused: the result and
// error of `refused`, the catalog file unchanged) and then with one right
// more (done as before these checks, `expected` the stored record).
TEST_F(VleTableRecordRightsTest, EveryRecordOperationNeedsItsRightAndRevealsNothingWithoutIt) {
  // `record` makes a fresh record for the case and `operation` runs twice on it, first with the
  // rights `without` and then with `right` added. So the one right that is added is shown to be
  // what the operation lacked.
  struct tCase {
    const char* name;
    std::function<int()> record;
    std::vector<std::string> without;
    std::string right;
    int refusedResult;
    unsigned refusedError;
    std::function<int(int)> operation;
    std::string expected;
  };
  // Wraps a change into an operation that takes a record's ID. `change` is captured by value
  // because the operation is called from the table of cases, long after update() has returned. The
  // title is changed along with it, so a refusal that still let the title through would show.
  auto update = [this](std::function<void(IRecord*)> change) {
    return [this, change](int id) {
      CInterfacePtr<IRecord> changes = changesWithTitle("changed");
      change(changes);
      return table->updateRecord(id, changes, nullptr);
    };
  };
  auto bobs = [this] { return addBobsRecord(); };
  auto read = [this](int id) {
    CInterfacePtr<IRecord> record;
    return table->getRecord(id, nullptr, &record);
  };
  auto remove = [this](int id) { return table->deleteRecord(id); };
  const std::vector<tCase> cases = {
      {"permissions through an update", bobs, {"$ModifyItem", "$ViewItem"}, "$ModifyItemPermissions", 0,
       kdbeErrPermissionDenied,
       update([](IRecord* changes) {
         // The new permissions replace the old ones, so bob loses his view permission and ann may
         // modify, which is the mark in the expected text.
         CVleTable::putPermissionsPackToRecord(changes, permissionsPack({{kAnn, "$ModifyItem"}, {kAnn, "$ViewItem"}}));
       }),
       "changed | may modify | 1 U:{8}:bob,2 U:{7}:ann"},
      {"permissions removed through an update", bobs, {"$ModifyItem", "$ViewItem"}, "$ModifyItemPermissions", 0,
       kdbeErrPermissionDenied,
       update([](IRecord* changes) { changes->setEntryUndefined(CVleTable::kPermissionsField); }),
       "changed | | 1 U:{8}:bob,2 U:{7}:ann"},
      {"triggers through an update", bobs, {"$ModifyItem", "$ViewItem"}, "$ModifyItemTriggers", 0,
       kdbeErrPermissionDenied,
       update([](IRecord* changes) {
         // Ann hands in 2 and a new 3 and says nothing of bob's 1, which she cannot see. The
         // result must have 1, 2 and 3: her silence is not a wish to delete it.
         putPackToRecord(changes, CVleTable::kTriggersField, triggerList({{2, kAnn}, {3, kAnn}}));
       }),
       "changed | | 1 U:{8}:bob,2 U:{7}:ann,3 U:{7}:ann"},
      {"read of a record the user may not view", bobs, {}, "$ViewItem", 0, kdbeErrNotFound, read,
       "bob's | | 1 U:{8}:bob,2 U:{7}:ann"},
      {"update of a record the user may not view", bobs, {"$ModifyItem"}, "$ViewItem", 0, kdbeErrNotFound,
       update([](IRecord*) {}), "changed | | 1 U:{8}:bob,2 U:{7}:ann"},
      {"delete of a record the user may not view", bobs, {"$DeleteItem"}, "$ViewItem", 0, kdbeErrNotFound, remove,
       "error 8008"},
  };
  for (const tCase& c : cases) {
    const int id = c.record();
    // The record is added under the lock, and the lock is given up before ann's operations. It is
    // taken again before stored(), which expects to be called with the lock held.
    unlock();
    const std::string bytes = catalogBytes();
    const int reports = database.reports;
    {
      grant(c.without);
      SessionScope current(&user);
      // Clears an error left from before, so that takeError() below gives the error of this
      // operation.
      uerResetError();
      EXPECT_EQ(c.refusedResult, c.operation(id)) << c.name;
      EXPECT_EQ(c.refusedError, takeError()) << c.name;
    }
    // A refusal must come before the first write and must not count as damage: the file is the
    // same byte for byte and the report counter has not moved.
    EXPECT_EQ(bytes, catalogBytes()) << c.name;
    EXPECT_EQ(reports, database.reports) << c.name;
    {
      std::vector<std::string> with = c.without;
      with.push_back(c.right);
      grant(with);
      SessionScope current(&user);
      EXPECT_EQ(1, c.operation(id)) << c.name << " " << takeError();
    }
    lock();
    EXPECT_EQ(c.expected, stored(id)) << c.name;
  }
}

TEST_F(VleTableRecordRightsTest, ARecordTheUserMayNotViewAnswersAsOneThatDoesNotExist) {
  const int id = addBobsRecord();
  // Ann has "$ModifyItem" but no "$ViewItem", so read, update and delete are all expected to fail
  // with the error of an ID that does not exist. A different error would tell her that the record
  // is there.
  grant({"$ModifyItem"});
  SessionScope current(&user);
  CInterfacePtr<IRecord> read;
  EXPECT_EQ(0, table->getRecord(id + 100, nullptr, &read));
  const unsigned missing = takeError();
  EXPECT_EQ(0, table->getRecord(id, nullptr, &read));
  EXPECT_EQ(missing, takeError());
  EXPECT_EQ(0, table->updateRecord(id + 100, changesWithTitle("x"), nullptr));
  EXPECT_EQ(missing, takeError());
  EXPECT_EQ(0, table->updateRecord(id, changesWithTitle("x"), nullptr));
  EXPECT_EQ(missing, takeError());
  EXPECT_EQ(0, table->deleteRecord(id));
  EXPECT_EQ(missing, takeError());
  // A view permission in the record names the user: he sees it. The
  // record is the engine's: the user may not add one.
  context.roles = {"R:{2}:staff"};
  // A right may also come from the record itself: the update below gives the view permission to a
  // role that ann now has. The unchecked scope is needed because her session is still open and she
  // may neither add the record nor change its permissions.
  int shared = 0;
  {
    const CUncheckedChangeScope enginesOwn;
    shared = add(newRecord("shared", 2));
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(changes, permissionsPack({{"R:{2}:staff", "$ViewItem"}})));
    ASSERT_EQ(1, table->updateRecord(shared, changes, nullptr)) << takeError();
  }
  EXPECT_EQ(1, table->getRecord(shared, nullptr, &read)) << takeError();
  // A read of some fields judges the view permission by the stored record
  // all the same, however few fields it asks for.
  CInterfacePtr<IIDList> title;
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&title));
  ASSERT_EQ(kcomSuccess, title->addID(int(kTitle), nullptr, nullptr));
  // The permissions are not among the requested fields, so a check that looked at the filtered
  // copy would find none. It must be made on the stored record, with the same refusal as for a
  // full read.
  EXPECT_EQ(0, table->getRecord(id, title, &read));
  EXPECT_EQ(missing, takeError());
  ASSERT_EQ(1, table->getRecord(shared, title, &read)) << takeError();
  CXString text;
  int has = 1;
  ASSERT_EQ(kcomSuccess, read->getString(kTitle, &text));
  EXPECT_STREQ("shared", text.getCharBuf());
  read->hasFieldEntry(kCount, &has);
  EXPECT_EQ(0, has);
}

// What a read of one record gave: its ID and stored bytes, "gone" for a
// read that failed as for a missing record.
std::string readText(IRecord* record) {
  // Makes the results of the two ways of reading comparable as text. The bytes of the whole pack
  // are included, so a difference in one field or trigger is enough to fail.
  if (!record) return "gone";
  CInterfacePtr<IPack> data;
  int id = 0;
  record->getID(&id);
  EXPECT_EQ(kcomSuccess, record->getDataPack(&data));
  return std::to_string(id) + ":" + bytesOf(data);
}

// Many records read at once, in the caller's order with repeats, deleted,
// missing and other users' records among them, give what reading each
// alone gives: a record the user may not view or that is gone is null,
// triggers of others hidden, and the requested fields alike.
TEST_F(VleTableRecordRightsTest, ManyReadsEqualTheOneByOneReads) {
  std::vector<int> ids;
  // Ann may view the even ones alone.
  for (int i = 0; i < 20; ++i) {
    CInterfacePtr<IRecord> record = newRecord(CXString(("photo " + std::to_string(i)).c_str()), i);
    // Ann will have no "$ViewItem" on the table, so the even records, which name her, can be read
    // and the odd ones cannot.
    if (i % 2 == 0) {
      ASSERT_EQ(1, CVleTable::putPermissionsPackToRecord(record, permissionsPack({{kAnn, "$ViewItem"}})));
    }
    ids.push_back(add(record));
  }
  const int bobs = addBobsRecord();
  ASSERT_EQ(1, table->deleteRecord(ids[3])) << takeError();
  grant({"$ModifyItem"});
  SessionScope current(&user);
  // The places 2, 6 and 7 can be read, with ids[0] asked for twice. The others are odd records,
  // bob's, the deleted ids[3], an ID beyond those in use and a negative one. The order is not that
  // of the IDs, so results sorted by ID would land in the wrong places.
  const std::vector<int> asked = {ids[19], bobs, ids[0], ids[3], bobs + 1000, ids[7], ids[0], ids[12], -5};
  for (const std::vector<unsigned>& fields :
       std::vector<std::vector<unsigned>>{{}, {kTitle, 99, kRecordID, kCatalogName, kWithoutCategories}}) {
    CInterfacePtr<IIDList> list;
    if (!fields.empty()) {
      ASSERT_EQ(kcomSuccess, createMemIDListInstance(&list));
      for (const unsigned field : fields) list->addID(int(field), nullptr, nullptr);
    }
    std::vector<std::string> expected, got;
    for (const int id : asked) {
      CInterfacePtr<IRecord> record;
      // A failed read leaves `record` null, which readText() turns into "gone", the same as a null
      // place in the result of getRecords().
      if (!table->getRecord(id, list, &record)) {
        EXPECT_EQ(unsigned(kdbeErrNotFound), takeError()) << id;
      }
      expected.push_back(readText(record));
    }
    std::vector<IRecord*> records(asked.size(), nullptr);
    // Records that cannot be read do not make the whole call fail: it returns 1 and leaves their
    // places null. Each record that is returned carries a reference that the caller has to
    // release.
    ASSERT_EQ(1, table->getRecords(asked.data(), int(asked.size()), list, records.data())) << takeError();
    for (IRecord* record : records) {
      got.push_back(readText(record));
      if (record) record->Release();
    }
    for (size_t index = 0; index < asked.size(); ++index) {
      EXPECT_EQ(expected[index], got[index]) << "record " << asked[index] << ", " << fields.size() << " fields";
    }
    // Fixed expectations beside the comparison: if both ways of reading showed bob's record, or
    // both showed nothing, they would still agree with each other.
    EXPECT_EQ("gone", got[1]) << "bob's record";
    EXPECT_EQ("gone", got[5]) << "an odd one";
    EXPECT_NE("gone", got[2]) << "an even one";
  }
  // None asked: nothing read, success.
  EXPECT_EQ(1, table->getRecords(nullptr, 0, nullptr, nullptr));
}

TEST_F(VleTableRecordRightsTest, AReadShowsTheTriggersGetTriggersShowsAndAnUpdateKeepsForeignOnes) {
  const int id = addBobsRecord();
  grant({"$ViewItem", "$ModifyItem", "$ModifyItemTriggers"});
  SessionScope current(&user);
  CInterfacePtr<IRecord> read;
  CInterfacePtr<IPack> triggers, own;
  ASSERT_EQ(1, table->getRecord(id, nullptr, &read)) << takeError();
  ASSERT_EQ(1, getPackFromRecord(read, CVleTable::kTriggersField, &triggers));
  ASSERT_EQ(1, table->getTriggers(id, &own)) << takeError();
  EXPECT_EQ(ownersOf(own), ownersOf(triggers));
  EXPECT_EQ("2 U:{7}:ann", ownersOf(triggers));

  // Written back as read, nothing changes, even without the right on
  // triggers; what ann leaves out of her own goes, bob's stays.
  grant({"$ViewItem", "$ModifyItem"});
  read->putString(kTitle, CXString("again"));
  ASSERT_EQ(1, table->updateRecord(id, read, nullptr)) << takeError();
  EXPECT_EQ("again | | 1 U:{8}:bob,2 U:{7}:ann", stored(id));
  grant({"$ViewItem", "$ModifyItem", "$ModifyItemTriggers"});
  CInterfacePtr<IRecord> changes = changesWithTitle("none of ann's");
  // Removing the whole field removes what ann can see, that is, her trigger 2. Bob's 1 stays,
  // though the field as a whole was set undefined.
  ASSERT_EQ(kcomSuccess, changes->setEntryUndefined(CVleTable::kTriggersField));
  ASSERT_EQ(1, table->updateRecord(id, changes, nullptr)) << takeError();
  EXPECT_EQ("none of ann's | | 1 U:{8}:bob", stored(id));
  // Replacing bob's trigger is ignored as saveTrigger ignores it.
  changes = changesWithTitle("bob's replaced?");
  // The ID 1 is in use by bob's trigger, so ann's trigger under the same ID is dropped, while the
  // rest of the update, here the title, is still done.
  ASSERT_EQ(1, putPackToRecord(changes, CVleTable::kTriggersField, triggerList({{1, kAnn}})));
  ASSERT_EQ(1, table->updateRecord(id, changes, nullptr)) << takeError();
  EXPECT_EQ("bob's replaced? | | 1 U:{8}:bob", stored(id));

  // A trigger administrator reads and writes every trigger.
  grant({"$ViewItem", "$ModifyItem", "$TriggerAdmin"});
  ASSERT_EQ(1, table->getRecord(id, nullptr, &read)) << takeError();
  ASSERT_EQ(1, getPackFromRecord(read, CVleTable::kTriggersField, &triggers));
  EXPECT_EQ("1 U:{8}:bob", ownersOf(triggers));
  ASSERT_EQ(kcomSuccess, changes->setEntryUndefined(CVleTable::kTriggersField));
  ASSERT_EQ(1, table->updateRecord(id, changes, nullptr)) << takeError();
  EXPECT_EQ("bob's replaced? | | ", stored(id));
}

TEST_F(VleTableRecordRightsTest, PermissionBytesThatMakeNoPackAreRefusedBeforeAnythingIsWritten) {
  const int id = add(newRecord("kept", 1));
  const std::string before = snapshot();
  // Ann has each right the update needs, so the refusal can only be due to the bytes. The add
  // further down runs without a session, which shows that the engine's own changes are checked in
  // the same way.
  grant({"$ViewItem", "$ModifyItem", "$ModifyItemPermissions"});
  unsigned char junk[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  unlock();
  const std::string bytes = catalogBytes();
  const int reports = database.reports;
  {
    SessionScope current(&user);
    CInterfacePtr<IRecord> changes = changesWithTitle("junk");
    ASSERT_EQ(kcomSuccess, changes->putBinary(CVleTable::kPermissionsField, junk, sizeof junk));
    EXPECT_EQ(0, table->updateRecord(id, changes, nullptr));
    EXPECT_EQ(unsigned(kdbeErrBadArgument), takeError());
  }
  CInterfacePtr<IRecord> added = newRecord("junk", 2);
  ASSERT_EQ(kcomSuccess, added->putBinary(CVleTable::kPermissionsField, junk, sizeof junk));
  int newID = 0;
  EXPECT_EQ(0, table->addRecord(added, &newID, nullptr));
  EXPECT_EQ(unsigned(kdbeErrBadArgument), takeError());
  // The bytes have to be checked before the transaction begins. Found inside it, they would be
  // reported as damage and leave the pending mark, as in the mirror test.
  EXPECT_EQ(reports, database.reports) << "no damage";
  EXPECT_EQ(bytes, catalogBytes());
  lock();
  EXPECT_EQ(0, pendingTransaction());
  EXPECT_EQ(before, snapshot());
  EXPECT_EQ("kept | | ", stored(id));
}

// `client` is the version that the user's session reports; it has no effect in the two engine
// cases, where withUser is 0 and no session is opened.
struct tDateCase {
  const char* name;
  unsigned catalogVersion;
  int withUser;
  unsigned client;
  int storedAsUTC;  // 1: the stored value is the caller's shifted to UTC; -1: to local time; 0: unchanged
};

class VleTableDatesTest : public VleTableRecordsTest, public testing::WithParamInterface<tDateCase> {};

TEST_P(VleTableDatesTest, DatesRoundTripAndAreStoredInTheCatalogsTimeBase) {
  const tDateCase& c = GetParam();
  // The version has to be chosen before the tables exist, so the open table is closed first and
  // "Photos" is then created and defined anew. The listed cases are for versions 11 and 12, so
  // each of them goes this way.
  if (c.catalogVersion != 14) {
    ASSERT_EQ(1, table->close());
    table.reset();
    useVersion(c.catalogVersion);
    ASSERT_EQ(1, master->createTableEntry("Photos", 1));
    defineFields("Photos");
    loadTable();
  }
  const unsigned date = 1500000000;
  user.version = c.client;
  // The cases with a user need these two rights for the add and the read; in the engine cases they
  // are not consulted.
  context.tablePermissions = {"Photos/$ViewItem", "Photos/$CreateItem"};
  std::unique_ptr<SessionScope> current;
  // The session covers the add and both reads, so the date is converted for the same client on its
  // way in and on its way out.
  if (c.withUser) current = std::make_unique<SessionScope>(&user);
  CInterfacePtr<IRecord> record = newRecord("d", 1);
  record->putDate(kWhen, date);
  const int id = add(record);
  CInterfacePtr<IRecord> stored, back;
  // This call gives the date as it is stored, while getRecord() gives it as the client should see
  // it. Both are needed: a conversion missing in both directions would still return the caller's
  // date.
  ASSERT_EQ(1, table->getRecord_alreadyLocked(id, nullptr, &stored, 1));
  ASSERT_EQ(1, table->getRecord(id, nullptr, &back));
  unsigned storedDate = 0, backDate = 0;
  stored->getDate(kWhen, &storedDate);
  back->getDate(kWhen, &backDate);
  EXPECT_EQ(date, backDate) << c.name;
  int expected = int(date);
  if (c.storedAsUTC > 0) oiuConvertDateToUTC(date, &expected);
  if (c.storedAsUTC < 0) oiuConvertDateToLocal(date, &expected);
  EXPECT_EQ(unsigned(expected), storedDate) << c.name;
}

// 0x6FFFF is the last version below 0x70000. Clients up to it count dates in local time, later
// ones and the engine in UTC. A conversion is made where client and catalog differ: version 12
// stores UTC, so the old client's date is shifted to UTC, and version 11 stores local time, so the
// dates of the others are shifted to local.
INSTANTIATE_TEST_SUITE_P(Clients, VleTableDatesTest,
                         testing::Values(tDateCase{"old client, UTC catalog", 12, 1, 0x6FFFF, 1},
                                         tDateCase{"7.0 client, UTC catalog", 12, 1, 0x70000, 0},
                                         tDateCase{"engine, UTC catalog", 12, 0, 0, 0},
                                         tDateCase{"old client, local catalog", 11, 1, 0x6FFFF, 0},
                                         tDateCase{"7.0 client, local catalog", 11, 1, 0x70000, -1},
                                         tDateCase{"engine, local catalog", 11, 0, 0, -1}));

TEST_F(VleTableRecordsTest, AClosedTableRefusesRecordOperations) {
  // The record is there when the table is closed, so the refusals below come from the closed table
  // and not from a missing record. Each error is taken before the next call, so that one
  // operation's error cannot stand in for another's.
  const int id = add(newRecord("a", 1));
  ASSERT_EQ(1, table->close());
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(0, table->addRecord(newRecord("b", 2), nullptr, nullptr));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  EXPECT_EQ(0, table->updateRecord(id, newRecord("c", 3), nullptr));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  EXPECT_EQ(0, table->deleteRecord(id));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  EXPECT_EQ(0, table->getRecord(id, nullptr, &record));
  EXPECT_EQ(unsigned(kdbeErrTableClosed), takeError());
  table.reset();
}

}  // namespace

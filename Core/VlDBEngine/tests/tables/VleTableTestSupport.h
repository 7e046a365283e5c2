// The record-table tests' fixture (VleTableTest.cpp and the tests of the
// table's field definitions and category assignments): a record table
// "Photos" of a new catalog with a master table and the engine's temporary
// file, records written straight into its record file, the index contents
// it keeps, and listeners that record what the table's channels tell.

#ifndef VLDBENGINE_TESTS_VLE_TABLE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_VLE_TABLE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "schema/CategoryRecordTestSupport.h"
#include "database/DatabaseTestSupport.h"
#include "FieldIdentifiers.h"
#include "support/IndexContentTestSupport.h"
#include "TestErrors.h"
#include "storage/TempFileTestSupport.h"
#include "TestProgress.h"
#include "tables/VleTable.h"
#include "comsComponentsFactory.h"
#include "intf_IClosingListener.h"
#include "intf_INotifyTableRecordsInternal2.h"


inline constexpr unsigned kStandardRecords = "StdR"_4cc;
inline constexpr unsigned kViewPermissions = "VPrm"_4cc;
inline constexpr unsigned kTitle = 1;
inline constexpr unsigned kCount = 2;
inline constexpr unsigned kHost = 3;
inline constexpr unsigned kSortIndex = 1;
inline constexpr unsigned kNotImplemented = unsigned(kcomNotImplemented);

// Records what the table tells it through the idle, closing and
// re-indexing channels, into a log shared by several listeners; `fails`
// makes each event fail after it is logged. `onReIndexed` runs inside the
// table's rebuild.
class RecordingListener : public INotifyIdle, public IClosingListener, public INotifyTableRecordsInternal2 {
 public:
  RecordingListener(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode doIdle(int*) override { return logged("idle"); }
  tResultCode hasClosed(long long source, int32 catalog) override {
    return logged("closed " + std::to_string(source) + " " + std::to_string(catalog));
  }
  tResultCode reIndexingStarted() override { return logged("started"); }
  tResultCode reIndexingFinished() override { return logged("finished"); }
  tResultCode recordReIndexed(int id, IRecord*) override {
    if (onReIndexed) onReIndexed(id);
    return logged("record " + std::to_string(id));
  }

  int fails = 0;
  std::function<void(int)> onReIndexed;

 private:
  tResultCode logged(const std::string& event) {
    m_log->push_back(m_name + ": " + event);
    return fails ? kcomFailure : kcomSuccess;
  }

  std::vector<std::string>* m_log;
  std::string m_name;
};

// A progress object that runs `onReport` when the operation reports (a
// caption or a step), from inside the operation.
class HookedProgress : public TestProgress {
 public:
  tResultCode setString(const CXString& text) override {
    TestProgress::setString(text);
    return hooked();
  }
  tResultCode addValue(unsigned long long amount) override {
    TestProgress::addValue(amount);
    return hooked();
  }

  std::function<void()> onReport;

 private:
  tResultCode hooked() {
    if (onReport) {
      auto run = std::move(onReport);
      run();
    }
    return kcomSuccess;
  }
};

struct VleTableRelease {
  void operator()(CVleTable* table) const { table->ExternalRelease(); }
};
typedef std::unique_ptr<CVleTable, VleTableRelease> tVleTable;

class VleTableTest : public MasterTableTest {
 protected:
  void SetUp() override {
    MasterTableTest::SetUp();
    uerResetError();
    makeTempFile();
    ASSERT_EQ(1, master->createTableEntry("Photos", 1));
    defineFields("Photos");
  }
  void TearDown() override {
    // The database holds the table's idle part until the table closes, as
    // the catalog closes its tables before it goes.
    if (table && !table->close()) takeError();
    table.reset();
    tempFile.reset();
    MasterTableTest::TearDown();
  }

  void makeTempFile() { tempFile = newTestTempFile(); }
  // A text field and two integer fields (the second the host item ID),
  // each with a sort index.
  void defineFields(const char* name) {
    ASSERT_EQ(1, master->createField(name, kTitle, "Title", tFieldType{0, ""}));
    ASSERT_EQ(1, master->createField(name, kCount, "Count", tFieldType{2, ""}));
    ASSERT_EQ(1, master->createField(name, kHost, "Host", tFieldType{2, ""}));
    ASSERT_EQ(1, master->setGlobalID(name, kHost, g_fidHostItemID));
    for (const unsigned field : {kTitle, kCount, kHost}) {
      ASSERT_EQ(1, master->setSimpleIndexing(name, field, kSortIndex));
    }
  }
  ITempFile* tempInterface() {
    CInterfacePtr<ITempFile> temp;
    EXPECT_EQ(kcomSuccess, tempFile->ExternalQueryInterface(IID_ITempFile, reinterpret_cast<void**>(&temp)));
    return temp;  // the temporary file holds its own reference
  }
  tVleTable newTable(const char* name = "Photos") {
    tVleTable made(new CVleTable(&database, facade(), manager(), tempInterface()));
    EXPECT_EQ(1, made->setName(name));
    return made;
  }
  void loadTable(const char* name = "Photos") { table = loadedTable(name); }
  tVleTable loadedTable(const char* name) {
    tVleTable made = newTable(name);
    int flag = 0;
    EXPECT_EQ(1, made->load(&flag)) << takeError();
    return made;
  }
  IMasterTable* facade() { return &database; }
  // Loads "Photos" while its count has no index, then asks for the
  // count's sort index: the table's index files lack it.
  void loadWithoutCountIndex() {
    ASSERT_EQ(1, master->setSimpleIndexing("Photos", kCount, 0));
    loadTable();
    ASSERT_EQ(1, master->setSimpleIndexing("Photos", kCount, kSortIndex));
    ASSERT_EQ(0, indexRecorded(kCount));
  }

  // Writes records with IDs `ids` straight into a new standard record file
  // of "Photos", before the table is loaded: title "T<id % 3>",
  // count 100 - id, host id % 2.
  void writeRecords(const std::vector<int>& ids) {
    int lf = 0;
    CInterfacePtr<IRecordFile> records = recordFile(&lf);
    ASSERT_EQ(1, master->setLogicalFile("Photos", kStandardRecords, lf));
    for (const int id : ids) {
      CInterfacePtr<IPack> pack = newRecordPack();
      pack->putString(kTitle, CXString(("T" + std::to_string(id % 3)).c_str()));
      pack->putLong(kCount, 100 - id);
      pack->putLong(kHost, id % 2);
      ASSERT_EQ(kcomSuccess, records->addRecord(id, pack)) << takeError();
    }
  }
  // The index contents of "Rebuilt" (the fields of "Photos") after
  // its records went in through the index upkeep one by one.
  std::string upkeepContent(const std::vector<int>& ids, unsigned field) {
    EXPECT_EQ(1, master->createTableEntry("Rebuilt", 1));
    defineFields("Rebuilt");
    CTableIndexFiles set(facade(), "Rebuilt", manager());
    EXPECT_EQ(1, set.load(nullptr));
    EXPECT_EQ(1, set.openAllFiles(0)) << takeError();
    CInterfacePtr<IRecordFile> records;
    EXPECT_EQ(1, storedRecords(&records));
    for (const int id : ids) {
      CInterfacePtr<IPack> pack;
      CInterfacePtr<IRecord> record;
      EXPECT_EQ(kcomSuccess, records->getRecord(id, &pack));
      EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
      record->putDataPack(pack);
      record->setID(id);
      EXPECT_EQ(1, set.addRecord(record, static_cast<IPack**>(nullptr))) << takeError();
    }
    return contentOf(&set, field, kSortIndex);
  }
  // The index contents of "Photos" as its files hold them now.
  std::string tableContent(unsigned field) {
    CTableIndexFiles set(facade(), "Photos", manager());
    EXPECT_EQ(1, set.load(nullptr));
    EXPECT_EQ(1, set.openAllFiles(1)) << takeError();
    return contentOf(&set, field, kSortIndex);
  }
  int storedRecords(IRecordFile** records) {
    int lf = 0, found = 0;
    EXPECT_EQ(1, master->getLogicalFile("Photos", kStandardRecords, &lf, &found));
    if (!found) return 0;
    CInterfacePtr<IRecordFile> opened = recordFile(&lf);
    *records = opened.detach();
    return 1;
  }
  int recorded(const char* name, unsigned kind) {
    int lf = -1, found = 0;
    EXPECT_EQ(1, master->getLogicalFile(name, kind, &lf, &found));
    return found;
  }
  int indexRecorded(unsigned field) {
    int lf = -1, found = 0;
    EXPECT_EQ(1, master->getSimpleIndexFile("Photos", field, kSortIndex, &lf, &found));
    return found;
  }
  int logicalFiles() {
    int count = 0;
    EXPECT_EQ(kcomSuccess, manager()->countLogicalFiles(&count));
    return count;
  }
  template <class Interface>
  CInterfacePtr<Interface> part(const _GUID& iid) {
    CInterfacePtr<Interface> out;
    EXPECT_EQ(kcomSuccess, table->ExternalQueryInterface(iid, reinterpret_cast<void**>(&out)));
    return out;
  }
  // Registers `listener` for `iid` through the table's IUpdateSource.
  void listen(const _GUID& iid, IUnknown* listener) {
    ASSERT_EQ(kcomSuccess, part<IUpdateSource>(IID_IUpdateSource)->registerUpdateInterface(iid, listener));
  }

  // A listener that outlives the table, logging into `log`.
  RecordingListener* newListener(const std::string& name) {
    listeners.push_back(std::make_unique<RecordingListener>(&log, name));
    return listeners.back().get();
  }

  tTestTempFile tempFile;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<RecordingListener>> listeners;
  tVleTable table;
};

#endif  // VLDBENGINE_TESTS_VLE_TABLE_TEST_SUPPORT_H

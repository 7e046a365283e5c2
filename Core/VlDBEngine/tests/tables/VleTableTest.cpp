// The record table of a catalog file (VleTable.h) over a real catalog, its
// master table and the engine's temporary file: load, the interface map,
// the channels, close, the state checks, counting, the ID-list view,
// enumeration, compression and repair, both index rebuilds (also canceled),
// the free-space and file-size guards and the triggers.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "storage/CTempFile.h"
#include "database/DatabaseTestSupport.h"
#include "common/EngineStrings.h"
#include "FieldIdentifiers.h"
#include "support/IndexContentTestSupport.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "tables/VleTable.h"
#include "tables/VleTableTestSupport.h"
#include "comsComponentsFactory.h"
#include "intf_IClosingListener.h"
#include "intf_INotifyTableRecordsInternal2.h"
#include "uerErrors.h"

namespace {

// ---- Load

TEST_F(VleTableTest, LoadOnAWritableCatalogCreatesAndRecordsTheRecordAndIndexFiles) {
  // Nothing is recorded before the load, so the entries found after it were made by the load and
  // not by the fixture.
  EXPECT_EQ(0, recorded("Photos", kStandardRecords));
  loadTable();
  EXPECT_EQ(1, recorded("Photos", kStandardRecords));
  EXPECT_EQ(1, recorded("Photos", kViewPermissions));
  for (const unsigned field : {kTitle, kCount, kHost}) EXPECT_EQ(1, indexRecorded(field)) << field;
  // The load also registers the table for the database's idle calls; close has to take this
  // registration back.
  EXPECT_EQ(1, database.idleListeners.countUpdateInterfaces());

  // A second table object over the same entry finds what the first made.
  const int files = logicalFiles();
  // The second object works on the same entry while the first is still open. An unchanged number
  // of logical files shows that it took over the recorded files and made none of its own.
  tVleTable again = newTable();
  int flag = 0;
  ASSERT_EQ(1, again->load(&flag)) << takeError();
  EXPECT_EQ(files, logicalFiles());
  EXPECT_EQ(1, again->close());
}

TEST_F(VleTableTest, LoadOnAReadOnlyCatalogCreatesNothing) {
  reopenReadOnly();
  const int files = logicalFiles();
  // The load itself still has to succeed: a read-only catalog without the table's files is no
  // error, they are just not created.
  loadTable();
  EXPECT_EQ(0, recorded("Photos", kStandardRecords));
  EXPECT_EQ(0, recorded("Photos", kViewPermissions));
  EXPECT_EQ(0, indexRecorded(kCount));
  EXPECT_EQ(files, logicalFiles());
}

TEST_F(VleTableTest, ATableOfABackupFileNeverOpensItsIndexFiles) {
  // A backup-kind file with a master table of its own.
  database.masterTable = nullptr;
  master.reset();
  unlock();
  ASSERT_EQ(1, catalogFile->close(0)) << takeError();
  catalogFile = newFile(kEngineFileBackup);
  ASSERT_EQ(1, catalogFile->createAsBackupFile(fileRefFor(folder.path("Photos.vlbk")), kByteOrderHost, 0))
      << takeError();
  // The new file gets its link to the database and its lock before the master table is created in
  // it, and the database learns of the master table only once create has succeeded.
  catalogFile->setIDBMisc(&database);
  lock();
  master = std::make_unique<CDBMasterTable>(&database, physicalFile());
  ASSERT_EQ(1, master->create()) << takeError();
  database.masterTable = master.get();
  ASSERT_EQ(1, master->createTableEntry("Photos", 1));
  defineFields("Photos");

  loadTable();
  EXPECT_EQ(1, recorded("Photos", kStandardRecords));
  // The fields are defined with their index flags as in a normal catalog, and the record file is
  // recorded as usual, so the missing index files come from the kind of the file alone.
  for (const unsigned field : {kTitle, kCount, kHost}) EXPECT_EQ(0, indexRecorded(field)) << field;
}

TEST_F(VleTableTest, LoadWithoutTheDatabasesUpdateSourceFails) {
  // The fake database refuses one interface that the load needs. The load must then return 0 with
  // error 8016 and not go on without an update source.
  database.offersUpdateSource = 0;
  table = newTable();
  int flag = 0;
  EXPECT_EQ(0, table->load(&flag));
  EXPECT_EQ(8016u, takeError());
}

// ---- Interfaces

TEST_F(VleTableTest, FieldPropertiesAreRefusedUntilARecordTableIsLoaded) {
  // These interfaces have to be available on a table that was not loaded yet. IID_IFieldProperties
  // is missing from the list because it depends on the load, which the test checks separately.
  const _GUID* const always[] = {&IID_ITable,
                                 &IID_ITableServer,
                                 &IID_IFieldPropertiesPrivate,
                                 &IID_ITableBrowsing,
                                 &IID_ITableBrowsingPrivate,
                                 &IID_IIDList,
                                 &IID_IIDListPrivate,
                                 &IID_ITablePrivate,
                                 &IID_IUpdateSource,
                                 &IID_ITableMisc,
                                 &IID_INotifyIdle,
                                 &IID_IFieldProperties2,
                                 &IID_IFieldProperties3,
                                 &IID_IFieldProperties4,
                                 &IID_IRecordTriggers,
                                 &IID_IFieldProperties5,
                                 &IID_IObjectPermissions,
                                 &IID_IDBMirroring};
  table = newTable();
  auto ask = [&](const _GUID& iid) {
    CInterfacePtr<IUnknown> got;
    CInterfacePtr<ITable> first = part<ITable>(IID_ITable);
    const tResultCode result = first->QueryInterface(iid, reinterpret_cast<void**>(&got));
    // The result and the pointer must agree: success comes with an object and a refusal leaves the
    // pointer null. `got` releases the reference again when the lambda returns.
    EXPECT_EQ(result == kcomSuccess, got != nullptr);
    return result;
  };
  for (const _GUID* iid : always) EXPECT_EQ(kcomSuccess, ask(*iid));
  // The same question is put to the same object before and after the load, so the answer cannot be
  // kept from the first time it was asked.
  EXPECT_EQ(kNotImplemented, unsigned(ask(IID_IFieldProperties)));

  int flag = 0;
  ASSERT_EQ(1, table->load(&flag)) << takeError();
  EXPECT_EQ(kcomSuccess, ask(IID_IFieldProperties));
  // IUnknown is the first part of the map.
  CInterfacePtr<IUnknown> unknown = part<IUnknown>(IID_IUnknown);
  // In COM, asking any interface of an object for IUnknown has to give the same pointer, because
  // clients compare it to tell whether two interfaces belong to one object.
  EXPECT_EQ(static_cast<IUnknown*>(part<ITable>(IID_ITable)), static_cast<IUnknown*>(unknown));
}

TEST_F(VleTableTest, ATableOfAnotherTypeHasNoFieldProperties) {
  // Type 2 in place of the 1 used for record tables. The load succeeds, yet the interface is still
  // refused, so being loaded is not enough.
  ASSERT_EQ(1, master->createTableEntry("Labels", 2));
  loadTable("Labels");
  CInterfacePtr<IFieldProperties> properties;
  EXPECT_EQ(
      kNotImplemented,
      unsigned(part<ITable>(IID_ITable)->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties))));
}

// ---- Channels and close

TEST_F(VleTableTest, ChannelsCallTheirListenersInOrderAndStopAtTheFirstFailure) {
  loadTable();
  // Both listeners write to the shared `log` under their names, so the order of the entries is the
  // order of the calls.
  RecordingListener& first = *newListener("first");
  RecordingListener& second = *newListener("second");
  listen(IID_INotifyIdle, static_cast<INotifyIdle*>(&first));
  listen(IID_INotifyIdle, static_cast<INotifyIdle*>(&second));
  // No channel serves this IID: registered nowhere, never called.
  listen(IID_ITable, static_cast<INotifyIdle*>(newListener("stranger")));

  int flag = 0;
  CInterfacePtr<INotifyIdle> idle = part<INotifyIdle>(IID_INotifyIdle);
  EXPECT_EQ(kcomSuccess, idle->doIdle(&flag));
  EXPECT_EQ((std::vector<std::string>{"first: idle", "second: idle"}), log);

  log.clear();
  first.fails = 1;
  // The failure ends the round, so the second listener is not called, but it is not passed on: the
  // idle call itself still reports success.
  EXPECT_EQ(kcomSuccess, idle->doIdle(&flag));
  EXPECT_EQ(std::vector<std::string>{"first: idle"}, log);

  // The database's idle calls reach the table's listeners through its idle
  // part, which load registered.
  log.clear();
  first.fails = 0;
  // Goes through the database and not through the table's own interface, and must reach the same
  // two listeners in the same order.
  database.idleListeners.notifyDoIdle(&flag);
  EXPECT_EQ((std::vector<std::string>{"first: idle", "second: idle"}), log);
}

TEST_F(VleTableTest, AfterCloseTheListenersWereToldOnceAndEveryOperationReportsClosed) {
  loadTable();
  listen(IID_IClosingListener, static_cast<IClosingListener*>(newListener("listener")));
  CInterfacePtr<ITablePrivate> forms = part<ITablePrivate>(IID_ITablePrivate);
  // The interface's close is used here, while the list of calls below starts with the class's own.
  // Both act on the same state, so the second one finds the table closed.
  EXPECT_EQ(kcomSuccess, forms->close());
  const std::string identity = std::to_string(reinterpret_cast<long long>(table.get()));
  EXPECT_EQ(std::vector<std::string>{"listener: closed " + identity + " 17"}, log);
  // The load's idle registration is gone, so the database's idle calls no longer reach the closed
  // table.
  EXPECT_EQ(0, database.idleListeners.countUpdateInterfaces());

  TestProgress progress;
  unsigned count = 0;
  int ids[4], got = 0, present = 0, canceled = 0;
  u64 bytes = 0;
  unsigned cursor = 0;
  CInterfacePtr<IRecord> record;
  // Each operation must check for the closed state before it does anything else. The progress and
  // output arguments are real ones, so a refusal cannot come from a missing argument.
  const std::vector<std::function<int()>> calls = {
      [&] { return table->close(); },
      [&] { return table->remove(); },
      [&] { return table->load(&canceled); },
      [&] { return table->countRecords(-2, &count); },
      [&] { return table->countIDs(&got); },
      [&] { return table->getIDs(0, 4, ids, &got); },
      [&] { return table->hasID(1, &present, nullptr); },
      [&] { return table->getFirstRecord(&cursor, &record); },
      [&] { return table->compress_alreadyLocked(&progress, &canceled); },
      [&] { return table->repair_alreadyLocked(&progress, &canceled); },
      [&] { return table->rebuildIndices_alreadyLocked(&progress, &canceled); },
      [&] { return table->rebuildFieldIndex(kCount, 0, &progress, 0); },
      [&] { return table->compressionWouldReclaim_alreadyLocked(&bytes); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(0, calls[i]()) << i;
    // The parameter is read before takeError takes the error away. It names the table, so the
    // message can say which one was closed.
    EXPECT_EQ("Photos", pendingErrorParam()) << i;
    EXPECT_EQ(8026u, takeError()) << i;
  }
  // The repeated close and the failed remove did not tell the listener a second time.
  EXPECT_EQ(1u, log.size());
}

TEST_F(VleTableTest, RemovalDeletesTheFilesAndTheEntryAndCloses) {
  loadTable();
  const int before = logicalFiles();
  ASSERT_EQ(1, table->remove()) << takeError();
  // The record file and the index files go with the table, so the catalog has fewer logical files
  // than before.
  EXPECT_LT(logicalFiles(), before);
  unsigned char type = 0;
  EXPECT_EQ(kcomFailure, database.getTableType("Photos", &type));
  EXPECT_EQ(8024u, takeError());
  unsigned count = 0;
  // Removal ends in the closed state: later calls report 8026 as after a close, and not that the
  // table is unknown.
  EXPECT_EQ(0, table->countRecords(-2, &count));
  EXPECT_EQ(8026u, takeError());
}

// ---- Counting, the ID list, enumeration

TEST_F(VleTableTest, AStrippedCatalogHasNoRecords) {
  // A catalog with fewer than 8 logical files keeps no tables' files.
  ASSERT_LT(logicalFiles(), 8);
  // The table is created but not loaded, because a load would add its files and could lift the
  // catalog over the limit of 8. Counting must work in this state and give 0, not the error of a
  // missing record file.
  table = newTable();
  unsigned count = 99;
  ASSERT_EQ(1, table->countRecords_alreadyLocked(-2, &count)) << takeError();
  EXPECT_EQ(0u, count);
  int stripped = 0;
  ASSERT_EQ(1, table->databaseIsStripped(&stripped));
  EXPECT_EQ(1, stripped);
}

TEST_F(VleTableTest, CountingGivesAllRecordsOrThoseOfOneHostItem) {
  const std::vector<int> ids = {3, 4, 8, 10, 11};
  writeRecords(ids);
  loadTable();
  unsigned count = 0;
  // -2 asks for all records. It is not a host item, unlike -1 in the cases below, which is looked
  // up like any other and finds none.
  ASSERT_EQ(1, table->countRecords(-2, &count)) << takeError();
  EXPECT_EQ(5u, count);
  // Host items count through the host field's index, so the records go
  // into the indexes first.
  int canceled = 0;
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  const struct {
    int host;
    unsigned expected;
  } cases[] = {{0, 3}, {1, 2}, {2, 0}, {-1, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(1, table->countRecords(c.host, &count)) << takeError();
    EXPECT_EQ(c.expected, count) << c.host;
  }
}

TEST_F(VleTableTest, TheTableIsAReadOnlyListOfItsRecordIDs) {
  // Written out of order on purpose: the list has to come back sorted by ID, as 2, 7, 9.
  writeRecords({7, 2, 9});
  loadTable();
  CInterfacePtr<IIDList> list = part<IIDList>(IID_IIDList);
  int count = 0, ids[8] = {}, got = 0, present = 0, position = -1;
  ASSERT_EQ(kcomSuccess, list->countIDs(&count));
  EXPECT_EQ(3, count);
  // Starts at position 1 and asks for more than there is. The call returns the two IDs that are
  // left and gives their number in `got`.
  ASSERT_EQ(kcomSuccess, list->getIDs(1, 8, ids, &got));
  EXPECT_EQ(2, got);
  EXPECT_EQ((std::vector<int>{7, 9}), std::vector<int>(ids, ids + got));
  ASSERT_EQ(kcomSuccess, list->hasID(8, &present, &position));
  EXPECT_EQ(0, present);
  // For an ID that is missing the position tells where it would stand: 8 belongs between 7 and 9,
  // which is position 2.
  EXPECT_EQ(2, position);

  CInterfacePtr<IIDList> other;
  ASSERT_EQ(kcomSuccess, tempInterface()->createIDListFile(&other));
  CInterfacePtr<IIDListPrivate> locked = part<IIDListPrivate>(IID_IIDListPrivate);
  // These are the calls that would change a list. On a table they must all be refused with error
  // 8000, because records are not added or deleted through the ID list.
  const std::vector<std::function<tResultCode()>> changes = {
      [&] { return list->addID(5, nullptr, nullptr); },
      [&] { return list->removeID(7, nullptr, nullptr); },
      [&] { return locked->removeID_alreadyLocked(7, nullptr, nullptr); },
      [&] { return list->intersect(other); },
      [&] { return list->subtract(other); },
      [&] { return list->merge(other); },
      [&] { return list->removeAllIDs(); },
      [&] { return list->copyFrom(other); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(kcomFailure, changes[i]()) << i;
    EXPECT_EQ(8000u, takeError()) << i;
  }
  // Counting again proves that none of the refused calls changed anything before it failed.
  ASSERT_EQ(kcomSuccess, locked->countIDs_alreadyLocked(&count));
  EXPECT_EQ(3, count);
}

TEST_F(VleTableTest, EnumerationHandsOutEveryStoredRecordWithItsID) {
  writeRecords({5, 6});
  loadTable();
  CInterfacePtr<ITableBrowsing> browsing = part<ITableBrowsing>(IID_ITableBrowsing);
  unsigned cursor = 0;
  std::vector<int> seen;
  CInterfacePtr<IRecord> record;
  // The first call and the following ones share the cursor. The loop ends at the first result that
  // is not success, which is also how the end of the records is reported.
  for (tResultCode result = browsing->getFirstRecord(&cursor, &record); result == kcomSuccess;
       result = browsing->getNextRecord(&cursor, &record)) {
    int id = 0, value = 0;
    record->getID(&id);
    EXPECT_EQ(kcomSuccess, record->getInteger(kCount, &value));
    // The test records hold 100 minus their ID in the count field, so 95 for record 5. This ties
    // each ID to the content of its own record.
    EXPECT_EQ(100 - id, value);
    seen.push_back(id);
  }
  // Clears what the last, unsuccessful call may have left behind, so that it does not show up in a
  // later check.
  takeError();
  EXPECT_EQ(nullptr, static_cast<IRecord*>(record));
  EXPECT_EQ((std::vector<int>{5, 6}), seen);
}

// ---- Rebuild of every index

TEST_F(VleTableTest, AFullRebuildFillsTheIndexesAsTheUpkeepDoesAndTellsEveryStep) {
  const std::vector<int> ids = {1, 2, 3, 5, 8, 13};
  writeRecords(ids);
  loadTable();
  // The test records were written past the indexes, so the count index exists but is empty. What
  // it holds later comes from the rebuild.
  EXPECT_EQ("", tableContent(kCount));
  listen(IID_INotifyTableRecordsInternal2, static_cast<INotifyTableRecordsInternal2*>(newListener("l")));

  TestProgress progress;
  int canceled = -1;
  CInterfacePtr<ITableBrowsing> browsing = part<ITableBrowsing>(IID_ITableBrowsing);
  ASSERT_EQ(kcomSuccess, browsing->rebuildIndices_alreadyLocked(&progress, &canceled)) << takeError();
  EXPECT_EQ(0, canceled);
  // The position ends at the number of records, and so does not depend on how many fields each
  // record is indexed for.
  EXPECT_EQ(ids.size(), progress.position);
  std::vector<std::string> expected = {"l: started"};
  for (const int id : ids) expected.push_back("l: record " + std::to_string(id));
  expected.push_back("l: finished");
  EXPECT_EQ(expected, log);

  for (const unsigned field : {kTitle, kCount, kHost}) {
    const std::string rebuilt = tableContent(field);
    EXPECT_NE("", rebuilt);
    // upkeepContent gives what an index holds when the same records go through the normal upkeep,
    // so both ways must lead to identical content.
    EXPECT_EQ(upkeepContent(ids, field), rebuilt) << field;
    // Takes the entry of the comparison table away, so that the next field's pass starts without
    // it.
    master->removeTableEntry("Rebuilt");
  }
}

// Relation repair and the conditions' complements read every record while
// the indexes are rebuilt; a search has to wait for them.
TEST_F(VleTableTest, DuringARebuildAllRecordsAreFoundButSearchesAreRefused) {
  writeRecords({1, 2, 3});
  loadTable();
  RecordingListener* listener = newListener("l");
  listen(IID_INotifyTableRecordsInternal2, static_cast<INotifyTableRecordsInternal2*>(listener));
  CInterfacePtr<IIDList> all, found;
  ASSERT_EQ(kcomSuccess, tempInterface()->createIDListFile(&all));
  ASSERT_EQ(kcomSuccess, tempInterface()->createIDListFile(&found));
  CInterfacePtr<IQuery> query;
  ASSERT_EQ(kcomSuccess, createQueryInstance(&query));
  ASSERT_EQ(kcomSuccess, query->setTable("Photos"));
  int allFound = -1, searched = -1;
  unsigned searchError = 0;
  listener->onReIndexed = [&](int) {
    // The listener is called for each of the three records, but one try is enough. -1 marks that
    // it was not made yet; without the guard later calls would overwrite the first results.
    if (allFound != -1) return;
    allFound = table->findAll_alreadyLocked(all);
    searched = table->search_alreadyLocked(query, found);
    // The error has to be taken inside the callback, right after the search, so that it does not
    // stay pending while the rebuild goes on. The values are checked after the rebuild has
    // returned.
    searchError = takeError();
  };
  int canceled = -1;
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  EXPECT_EQ(1, allFound);
  int count = 0;
  ASSERT_EQ(kcomSuccess, all->countIDs(&count));
  // All three records are found although the call was made when the first had just been indexed,
  // so the search for all records reads the record file and not the indexes.
  EXPECT_EQ(3, count);
  EXPECT_EQ(0, searched);
  EXPECT_EQ(unsigned(kdbeErrTableBusy), searchError);
}

TEST_F(VleTableTest, AFullRebuildOfAnEmptyTableTellsStartAndFinish) {
  loadTable();
  listen(IID_INotifyTableRecordsInternal2, static_cast<INotifyTableRecordsInternal2*>(newListener("l")));
  int canceled = -1;
  // Without a progress object the rebuild must work as well. Listeners still get both the start
  // and the finish, so one that prepares itself at the start can rely on being released.
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();
  EXPECT_EQ((std::vector<std::string>{"l: started", "l: finished"}), log);
  unsigned count = 9;
  ASSERT_EQ(1, table->countRecords(-2, &count));
  EXPECT_EQ(0u, count);
}

TEST_F(VleTableTest, ACanceledFullRebuildIsReportedAsSuchAndEndsItsTransaction) {
  writeRecords({1, 2, 3, 4});
  loadTable();
  listen(IID_INotifyTableRecordsInternal2, static_cast<INotifyTableRecordsInternal2*>(newListener("l")));
  TestProgress progress;
  // Set before the rebuild starts, so the cancel is seen at the earliest point where it is read.
  progress.canceled = 1;
  int canceled = 0;
  // Canceling is reported in three ways: the return value 0, error 1 and the flag. A caller can
  // tell it from a real failure by the flag or by the error number.
  EXPECT_EQ(0, table->rebuildIndices_alreadyLocked(&progress, &canceled));
  EXPECT_EQ(1u, takeError());
  EXPECT_EQ(1, canceled);
  // The first report reads the cancel: one record was indexed.
  EXPECT_EQ((std::vector<std::string>{"l: started", "l: record 1", "l: finished"}), log);
  // The count is the key and the ID follows it: record 1 holds 100 - 1 = 99. The record that was
  // done stays in the index, since a canceled full rebuild is not undone.
  EXPECT_EQ("99:1\n", tableContent(kCount));
  CInterfacePtr<IRecordFile> records;
  ASSERT_EQ(1, storedRecords(&records));
  int pending = -1;
  ASSERT_EQ(kcomSuccess, records->isTransactionPending(&pending));
  // A transaction left open would block later work on the record file, so it has to be ended on
  // the canceled path too.
  EXPECT_EQ(0, pending);
  // The table is usable afterwards: the rebuilding state was left.
  unsigned count = 0;
  EXPECT_EQ(1, table->countRecords(-2, &count)) << takeError();
}

// ---- Rebuild of one field's indexes

// A field rebuild builds the indexes that the field's flags ask for and the
// table's index files lack: here the count's sort index, asked for after
// the load.
TEST_F(VleTableTest, AFieldRebuildCommitsWhatTheUpkeepMakes) {
  const std::vector<int> ids = {4, 6, 9, 12};
  writeRecords(ids);
  loadWithoutCountIndex();
  TestProgress progress;
  CInterfacePtr<ITableServer> server = part<ITableServer>(IID_ITableServer);
  // The last argument makes the progress cancelable. The second is 0 because the field already has
  // values in the records, which therefore have to be read.
  ASSERT_EQ(kcomSuccess, server->rebuildFieldIndex(kCount, 0, &progress, 1)) << takeError();
  CXString message;
  message.loadRsrc(getModuleRsrcFile(), kdbeStrIndexingRecords, 0);
  EXPECT_EQ(utf8Of(message), progress.caption);
  EXPECT_EQ(1, progress.cancelable);
  EXPECT_EQ(ids.size(), progress.maximum);
  EXPECT_EQ(ids.size(), progress.position);
  EXPECT_EQ(1, indexRecorded(kCount));
  EXPECT_EQ(upkeepContent(ids, kCount), tableContent(kCount));
  // Only that field's index was built.
  EXPECT_EQ("", tableContent(kTitle));
}

TEST_F(VleTableTest, AFieldRebuildOfANewFieldOrAnEmptyTableCommitsAnEmptyIndex) {
  writeRecords({1, 2});
  loadWithoutCountIndex();
  // The second argument, 1, says that the field is new. The index is then created empty, although
  // both records hold a count and a normal rebuild would have indexed them.
  ASSERT_EQ(1, table->rebuildFieldIndex(kCount, 1, nullptr, 0)) << takeError();
  EXPECT_EQ(1, indexRecorded(kCount));
  EXPECT_EQ("", tableContent(kCount));

  ASSERT_EQ(1, master->createTableEntry("Empty", 1));
  ASSERT_EQ(1, master->createField("Empty", kCount, "Count", tFieldType{2, ""}));
  tVleTable empty = newTable("Empty");
  int flag = 0;
  ASSERT_EQ(1, empty->load(&flag)) << takeError();
  // The index is asked for only after the load, which would otherwise have created it and left the
  // rebuild nothing to do.
  ASSERT_EQ(1, master->setSimpleIndexing("Empty", kCount, kSortIndex));
  ASSERT_EQ(1, empty->rebuildFieldIndex(kCount, 0, nullptr, 0)) << takeError();
  int lf = -1, found = 0;
  ASSERT_EQ(1, master->getSimpleIndexFile("Empty", kCount, kSortIndex, &lf, &found));
  // An empty table still needs the index file to be recorded, so that later records find an index
  // to go into.
  EXPECT_EQ(1, found);
  EXPECT_EQ(1, empty->close());
}

TEST_F(VleTableTest, AFieldRebuildRefusesTheReservedFieldAndSkipsFieldsWithoutIndexes) {
  loadTable();
  // The reserved field is refused with an error, while an ordinary field without index flags is a
  // success that creates no files.
  EXPECT_EQ(0, table->rebuildFieldIndex(CVleTable::kReservedField, 0, nullptr, 0));
  EXPECT_EQ(8010u, takeError());
  ASSERT_EQ(1, master->createField("Photos", 4, "Plain", tFieldType{2, ""}));
  const int files = logicalFiles();
  EXPECT_EQ(1, table->rebuildFieldIndex(4, 0, nullptr, 0)) << takeError();
  EXPECT_EQ(files, logicalFiles());
}

TEST_F(VleTableTest, ACanceledFieldRebuildCommitsNothingAndSaysSo) {
  writeRecords({1, 2, 3});
  loadWithoutCountIndex();
  const int files = logicalFiles();
  TestProgress progress;
  progress.canceled = 1;
  EXPECT_EQ(0, table->rebuildFieldIndex(kCount, 0, &progress, 0));
  EXPECT_EQ(1u, takeError());
  // The index built aside is gone with its files.
  EXPECT_EQ(files, logicalFiles());
  progress.canceled = 0;
  // The same table object can try again at once, which shows that the cancel also left the
  // rebuilding state.
  ASSERT_EQ(1, table->rebuildFieldIndex(kCount, 0, &progress, 0)) << takeError();
  EXPECT_EQ(upkeepContent({1, 2, 3}, kCount), tableContent(kCount));
}

// ---- State checks

TEST_F(VleTableTest, StateChecksReportBusyTablesInTheirOrder) {
  writeRecords({1, 2, 3});
  loadTable();
  unsigned count = 0;
  int canceled = 0;

  // Inside a rebuild every operation on the files is refused as busy.
  RecordingListener& listener = *newListener("l");
  // Called from within the rebuild for each record. Both a reading operation and one that rewrites
  // the files must be refused, and the errors are taken at once so that the rebuild goes on
  // without them.
  listener.onReIndexed = [&](int) {
    EXPECT_EQ(0, table->countRecords_alreadyLocked(-2, &count));
    EXPECT_EQ(8055u, takeError());
    EXPECT_EQ(0, table->compress_alreadyLocked(nullptr, &canceled));
    EXPECT_EQ(8055u, takeError());
  };
  listen(IID_INotifyTableRecordsInternal2, static_cast<INotifyTableRecordsInternal2*>(&listener));
  ASSERT_EQ(1, table->rebuildIndices_alreadyLocked(nullptr, &canceled)) << takeError();

  // Compress while a repair runs: busy; repair while compressing: 8060.
  HookedProgress progress;
  progress.onReport = [&] {
    EXPECT_EQ(0, table->compress_alreadyLocked(nullptr, &canceled));
    EXPECT_EQ("Photos", pendingErrorParam());
    EXPECT_EQ(8055u, takeError());
  };
  ASSERT_EQ(1, table->repair_alreadyLocked(&progress, &canceled)) << takeError();
  // The hook is empty again once it has run, so this check proves that the refusals above were
  // really tried.
  EXPECT_FALSE(progress.onReport);
  progress.onReport = [&] {
    EXPECT_EQ(0, table->repair_alreadyLocked(nullptr, &canceled));
    EXPECT_EQ(8060u, takeError());
    // A closed table is reported as closed before anything else.
    EXPECT_EQ(1, table->close());
    EXPECT_EQ(0, table->repair_alreadyLocked(nullptr, &canceled));
    EXPECT_EQ(8026u, takeError());
  };
  // The compression that is under way still finishes with success after the table was closed from
  // its own progress report.
  EXPECT_EQ(1, table->compress_alreadyLocked(&progress, &canceled)) << takeError();
  EXPECT_FALSE(progress.onReport);
}

TEST_F(VleTableTest, CompressionAndRepairKeepTheRecords) {
  writeRecords({1, 2, 3, 4});
  loadTable();
  u64 reclaimable = 1;
  ASSERT_EQ(1, table->compressionWouldReclaim_alreadyLocked(&reclaimable)) << takeError();
  TestProgress progress;
  progress.canceled = 1;
  int canceled = 0;
  // A canceled compression returns success and reports the cancel through the flag alone, unlike
  // the rebuilds, which return 0 with error 1.
  ASSERT_EQ(1, table->compress_alreadyLocked(&progress, &canceled)) << takeError();
  EXPECT_EQ(1, canceled);
  // Neither the progress nor the flag is required for a repair.
  ASSERT_EQ(1, table->repair_alreadyLocked(nullptr, nullptr)) << takeError();
  unsigned count = 0;
  ASSERT_EQ(1, table->countRecords(-2, &count)) << takeError();
  EXPECT_EQ(4u, count);
}

// ---- What the rebuilds ask of the field code

TEST(VleTableStringEnums, ValuesThatLeftTheirListsAreDropped) {
  constexpr unsigned kKind = 7, kOther = 8;
  tStringEnumValues valid;
  valid.fields.add(kKind);
  // A valid value is stored as one 64-bit key with the field in the upper half and the value in
  // the lower. The field is widened before the shift, because shifting a 32-bit number by 32 is
  // undefined. `fields` tells which fields have a list at all.
  for (const unsigned long long value : {1ull, 3ull})
    valid.keys.add((static_cast<unsigned long long>(kKind) << 32) | value);
  // The first case drops 2 from 1, 2, 3; the second keeps 3 before 1, so the stored order is not
  // sorted; in the third nothing valid is left and the whole item goes.
  const struct {
    std::vector<int> stored;
    std::vector<int> kept;  // empty: the item is gone
    int changed;
  } cases[] = {
      {{1, 2, 3}, {1, 3}, 1},
      {{3, 1}, {3, 1}, 0},
      {{2, 4}, {}, 1},
  };
  for (const auto& c : cases) {
    CInterfacePtr<IPack> pack = newRecordPack();
    std::vector<int> stored = c.stored;
    ASSERT_EQ(kcomSuccess, pack->putLongArray(kKind, stored.data(), unsigned(stored.size())));
    ASSERT_EQ(kcomSuccess, pack->putLong(kOther, 2));
    int changed = 0;
    ASSERT_EQ(1, CVleTable::removeInvalidStringEnumValues(pack, 1, valid, &changed));
    EXPECT_EQ(c.changed, changed);
    int has = 0, other = 0;
    ASSERT_EQ(kcomSuccess, pack->hasKey(kKind, &has));
    EXPECT_EQ(!c.kept.empty(), has != 0);
    if (has) {
      std::vector<int> values(8);
      // Goes in as the room in the array and comes back as the number of values stored, hence the
      // resize before the comparison.
      unsigned count = unsigned(values.size());
      ASSERT_EQ(kcomSuccess, pack->getLongArray(kKind, values.data(), &count));
      values.resize(count);
      EXPECT_EQ(c.kept, values);
    }
    // Fields without a list of values are left alone.
    ASSERT_EQ(kcomSuccess, pack->getLong(kOther, &other));
    // The value 2 would be invalid for kKind, but kOther is not among the fields with a list, so
    // it must stay.
    EXPECT_EQ(2, other);
  }
}

TEST_F(VleTableTest, DamageIsReportedToTheDatabaseWhileTheTableIsOpen) {
  loadTable();
  ASSERT_EQ(1, table->notifyDBDamaged(__FILE__, __LINE__));
  EXPECT_EQ(1, database.reports);
  ASSERT_EQ(1, table->close());
  // After the close the call still returns success but no longer reaches the database, so the
  // number of reports stays at 1.
  EXPECT_EQ(1, table->notifyDBDamaged(__FILE__, __LINE__));
  EXPECT_EQ(1, database.reports);
}

// ---- Guards of the write operations

TEST_F(VleTableTest, TheDiskCheckRefusesWhenTheVolumeCannotMakeUpTheShortfall) {
  loadTable();
  const struct {
    long long volumeFree;
    int passes;
  } cases[] = {{0, 0}, {4096, 0}, {0x7FFFFFFF, 1}};
  for (const auto& c : cases) {
    // The volume's free space is faked. 4096 bytes are not enough for the shortfall and give error
    // 2017 just like a full volume; the largest value covers it.
    faults->diskSpace = c.volumeFree;
    EXPECT_EQ(c.passes, table->checkDiskSpace()) << c.volumeFree;
    EXPECT_EQ(c.passes ? 0u : 2017u, takeError()) << c.volumeFree;
  }
}

TEST(VleTableSpace, FreeSpaceInsideTheCatalogFileIsCountedInFull) {
  // With 4 logical files the need is 20 pages of 32768 bytes, 655360 in all. 320 KB free inside
  // the file take 327680 off, and the other half remains. 0x00500000 KB are 5 GB, which overflow
  // 32 bits once turned into bytes, so the sum must be made in 64 bits and must stop at 0.
  const struct {
    unsigned freeKB;
    int logicalFiles;
    int pageSize;
    unsigned long long shortfall;
  } cases[] = {
      {0, 4, 32768, 20ull * 32768},
      {320, 4, 32768, 20ull * 32768 - 320 * 1024},
      // Above 4 GB of free pages: no shortfall.
      {0x00500000, 100000, 32768, 0},
      {0xFFFFFFFF, 1000, 32768, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.shortfall, CVleTable::spaceShortfall(c.freeKB, c.logicalFiles, c.pageSize)) << c.freeKB;
  }
}

TEST(VleTableSize, TheLimitFollowsTheFormatVersion) {
  // The limit changes between versions 11 and 12, from just under 4 GB to just under 1 TB, and the
  // cases stand on both sides of that step.
  const struct {
    unsigned version;
    unsigned long long limit;
  } cases[] = {{0, 4273995775ull}, {11, 4273995775ull}, {12, 1099490656256ull}, {16, 1099490656256ull}};
  for (const auto& c : cases) EXPECT_EQ(c.limit, CVleDatabase::getMaxDatabaseSize(c.version)) << c.version;
}

TEST_F(VleTableTest, AnOlderCatalogAboveItsLimitIsTooLargeWhereANewerOneIsNot) {
  // Eight pages above the older limit: too large for version 11 and far below the limit of version
  // 12.
  constexpr unsigned long long kSize = 4273995775ull + 32768 * 8;
  for (const unsigned version : {11u, 12u}) {
    SCOPED_TRACE(version);
    useVersion(version);
    tVleTable sized = newTable();
    // The check passes at the normal size first, so a later refusal comes from the growth alone.
    ASSERT_EQ(1, sized->checkDatabaseFileSize()) << takeError();
    faults->growSparsely = true;
    ASSERT_EQ(1, catalogFile->setFileSize(kSize)) << takeError();
    const int passes = version >= 12;
    // Alone, and behind the disk-space check as a change asks it.
    using tCheck = int (CVleTable::*)();
    // Both checks have the same signature and are called through a member pointer.
    // checkRoomToWrite must pass on the size error unchanged, with the file's name as its
    // parameter.
    for (const tCheck check : {tCheck(&CVleTable::checkDatabaseFileSize), tCheck(&CVleTable::checkRoomToWrite)}) {
      EXPECT_EQ(passes, (sized.get()->*check)());
      if (!passes) {
        EXPECT_EQ(std::filesystem::path(catalog).filename().string(), pendingErrorParam());
        EXPECT_EQ(8004u, takeError());
      }
    }
    // Shrinks the file to 2 MB again, so that the next version also starts from a size that
    // passes.
    ASSERT_EQ(1, catalogFile->setFileSize(32768 * 64)) << takeError();
  }
}

// ---- Triggers

TEST_F(VleTableTest, NoTriggerFiresInAMirroringSlaveCatalog) {
  loadTable();
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  // The three kinds of triggers are tested alike, as each has to ask about the slave state by
  // itself.
  const std::vector<std::function<int()>> fires = {
      [&] { return table->fireRecordAdded(record, 1); },
      [&] { return table->fireRecordUpdated(record, record, 1); },
      [&] { return table->fireRecordDeleted(record, 1); },
  };
  for (size_t i = 0; i < fires.size(); ++i) {
    database.triggerListQuestions = 0;
    database.mirroringSlave = 0;
    EXPECT_EQ(1, fires[i]()) << i;
    // The counter shows whether the list of triggers was looked up. An ordinary catalog asks for
    // it once per change.
    EXPECT_EQ(1, database.triggerListQuestions) << i;
    database.mirroringSlave = 1;
    EXPECT_EQ(1, fires[i]()) << i;
    // In a slave the call still succeeds, but the counter stays at 1: the triggers are skipped
    // before their list is even read.
    EXPECT_EQ(1, database.triggerListQuestions) << i;
    // When the database cannot tell whether it is a slave, the call fails with error 8000 and does
    // not assume either answer.
    database.failSlaveQuestion = 1;
    EXPECT_EQ(0, fires[i]()) << i;
    EXPECT_EQ(8000u, takeError()) << i;
    database.failSlaveQuestion = 0;
  }
}

}  // namespace

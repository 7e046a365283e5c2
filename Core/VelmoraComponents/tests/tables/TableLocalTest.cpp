// The local table: the record table client of a catalog opened in this
// process, over its engine table, relaying the engine table's events.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "IPack.h"
#include "IRecord.h"
#include "tables/LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

// Drives a record table client through a catalog opened in the test's own process and compares its
// answers with what the table stores and the events it sends. SetUp opens a new catalog and takes
// its table; the tests then work through that client, or add a record beneath it through the
// engine table. A failing call leaves an error that takeError() fetches, so a test that expects
// failures takes each error before the next call. The last two tests close the catalog while the
// table is still held.
class TableLocalTest : public LocalCatalogTest {
 protected:
  void SetUp() override {
    LocalCatalogTest::SetUp();
    catalog = newLocalCatalog();
    ASSERT_TRUE(catalog);
    table = tableOf(catalog);
    ASSERT_TRUE(table);
    // The event texts compared below contain the catalog's ID, so it is fetched once while the
    // catalog is open.
    ASSERT_EQ(kcomSuccess, catalog->getID(&catalogID));
  }

  void TearDown() override {
    table = nullptr;
    catalog = nullptr;
    LocalCatalogTest::TearDown();
  }

  // The checks do not stop the test: a failed count is reported with its error and gives 0 to the
  // caller. Host -2 counts the records of the whole table.
  unsigned count() {
    unsigned records = 0;
    EXPECT_EQ(kcomSuccess, table->countRecords(-2, &records)) << takeError();
    return records;
  }

  CInterfacePtr<IDatabaseClient> catalog;
  CInterfacePtr<ITableClient> table;
  int catalogID = 0;
};

TEST_F(TableLocalTest, AddRecordHandsBackTheStoredRecordWithItsNewID) {
  const unsigned field = nameField(catalog);
  const int first = addAsset(table, field, "First");
  const int second = addAsset(table, field, "Second");
  EXPECT_NE(0, first);
  EXPECT_NE(first, second);
  EXPECT_EQ(2u, count());

  CInterfacePtr<IRecord> read;
  CStdSet<unsigned> fields;
  fields.add(field);
  ASSERT_EQ(kcomSuccess, table->getRecord(second, fields, &read)) << takeError();
  CXString name;
  EXPECT_EQ(kcomSuccess, read->getString(field, &name));
  EXPECT_EQ("Second", utf8Of(name));

  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  ASSERT_EQ(kcomSuccess, record->putString(field, CXString("Unreturned")));
  // Null means the caller wants no stored record back. The record must be stored all the same, so
  // the count goes from 2 to 3.
  EXPECT_EQ(kcomSuccess, table->addRecord(record, nullptr)) << takeError();
  EXPECT_EQ(3u, count());
}

// The record names the record it updates by its own ID.
TEST_F(TableLocalTest, UpdateAndDeleteWorkOnTheRecordsTheyName) {
  const unsigned field = nameField(catalog);
  const int id = addAsset(table, field, "Before");
  CInterfacePtr<IRecord> change;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&change));
  ASSERT_EQ(kcomSuccess, change->setID(id));
  ASSERT_EQ(kcomSuccess, change->putString(field, CXString("After")));
  CInterfacePtr<IRecord> updated;
  ASSERT_EQ(kcomSuccess, table->updateRecord(change, &updated)) << takeError();
  CXString name;
  CStdSet<unsigned> fields;
  fields.add(field);
  CInterfacePtr<IRecord> read;
  // The name is read from the table again and not from `updated`, so the check covers what was
  // stored.
  ASSERT_EQ(kcomSuccess, table->getRecord(id, fields, &read)) << takeError();
  EXPECT_EQ(kcomSuccess, read->getString(field, &name));
  EXPECT_EQ("After", utf8Of(name));
  EXPECT_EQ(kcomSuccess, table->deleteRecord(id)) << takeError();
  EXPECT_EQ(0u, count());
}

TEST_F(TableLocalTest, AFieldDefinitionIsTheOneOfAllDefinitionsAndAnUnknownFieldFails) {
  const unsigned field = nameField(catalog);
  CInterfacePtr<IPack> all, one, expected;
  ASSERT_EQ(kcomSuccess, table->getAllFieldDefinitions(&all)) << takeError();
  ASSERT_EQ(kcomSuccess, all->getPack(field, &expected));
  ASSERT_EQ(kcomSuccess, table->getFieldDefinition(field, &one)) << takeError();
  CXString expectedText, oneText;
  // Comparing the XML text takes in the whole content of both packs instead of single keys.
  EXPECT_EQ(kcomSuccess, expected->getAsXMLString(&expectedText));
  EXPECT_EQ(kcomSuccess, one->getAsXMLString(&oneText));
  EXPECT_EQ(utf8Of(expectedText), utf8Of(oneText));
  CInterfacePtr<IPack> missing;
  EXPECT_EQ(kcomFailure, table->getFieldDefinition(0x7FFFFFF0u, &missing));
  EXPECT_NE(0u, takeError());
}

TEST_F(TableLocalTest, ARecordAddedThroughTheEngineReachesTheListenersWithTheLocalTableAsSource) {
  EventRecorder events;
  // The recorder writes this name for the event's source, so a source other than the local table
  // would not match the text expected below.
  events.name(sourceOf(table), "table");
  listen(table, IID_ITableItemsListener, events);
  const int id = addAsset(engineTableOf(catalog), "Direct");
  EXPECT_EQ(std::vector<std::string>{"tableItemAdded table " + std::to_string(catalogID) + " " + std::to_string(id)},
            events.take());
  // The recorder is a local of the test, so it must be off the table's listener list before it
  // goes.
  stopListening(table, IID_ITableItemsListener, events);
}

// The catalog's cache keeps the closed table, which then holds no engine
// table.
TEST_F(TableLocalTest, AfterTheCatalogClosesTheTableIsInvalidAndItsOperationsFail) {
  EventRecorder events;
  events.name(sourceOf(table), "table");
  listen(table, IID_IClosingListener, events);
  ASSERT_EQ(kcomSuccess, catalog->close());
  EXPECT_EQ(std::vector<std::string>{"hasClosed table " + std::to_string(catalogID)}, events.take());
  // Starts at 1, so a call that wrote nothing would fail the check for 0.
  int valid = 1;
  EXPECT_EQ(kcomSuccess, table->isValid(&valid));
  EXPECT_EQ(0, valid);
  EXPECT_EQ(static_cast<ITableClient*>(table), static_cast<ITableClient*>(tableOf(catalog)));

  unsigned records = 0;
  CInterfacePtr<IPack> definitions;
  EXPECT_EQ(kcomFailure, table->countRecords(-2, &records));
  EXPECT_EQ(14u, takeError());
  EXPECT_EQ(kcomFailure, table->getAllFieldDefinitions(&definitions));
  EXPECT_EQ(14u, takeError());
  EXPECT_EQ(kcomFailure, table->deleteRecord(1));
  EXPECT_EQ(14u, takeError());
  stopListening(table, IID_IClosingListener, events);
}

// Callers on other threads may find the table closing under them: each
// call works on the engine table it found, or fails as closed.
TEST_F(TableLocalTest, CallsWhileTheCatalogClosesSucceedOrFailAsClosed) {
  addAsset(table, nameField(catalog), "Kept");
  std::atomic<bool> closed{false};
  std::vector<std::thread> callers;
  for (int thread = 0; thread < 2; ++thread) {
    callers.emplace_back([&] {
      bool afterClose = false;
      while (!afterClose) {
        // The flag is read before the count, so a thread that sees it set still makes one more
        // call, and that call surely meets the closed table.
        afterClose = closed;
        unsigned records = 0;
        if (table->countRecords(-2, &records) != kcomSuccess) {
          EXPECT_NE(0u, takeError());
        }
      }
    });
  }
  ASSERT_EQ(kcomSuccess, catalog->close());
  // Set after close() has returned, for the same reason: the last round of both threads then runs
  // against a finished close.
  closed = true;
  for (std::thread& caller : callers) caller.join();
  int valid = 1;
  EXPECT_EQ(kcomSuccess, table->isValid(&valid));
  EXPECT_EQ(0, valid);
}

}  // namespace

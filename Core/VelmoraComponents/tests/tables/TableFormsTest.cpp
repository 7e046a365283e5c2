// One suite of record-table cases over the forms a caller may hold a
// catalog table in, which must answer alike: the engine's table itself,
// the local table of a catalog opened in this process, and the client
// proxy talking to its table server over loopback TCP, a server the test
// made or the one the catalog server handed out. The closing cases run
// over the client forms, which close with their catalog.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "IIDList.h"
#include "IPack.h"
#include "IQuery.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "tables/GuardedAdd.h"
#include "tables/RemoteCatalogTestSupport.h"
#include "tables/TableClient.h"
#include "uiuLanguage.h"

namespace {

// Runs one set of record-table cases against four ways to hold the same table, picked by the test
// parameter. The fixture's SetUp builds the chosen form and puts it behind the single pointer
// `table`, so a case body seldom needs to know which one it has. For the engine form an adapter
// turns each client call into calls on the engine's table. Cases check results through `table` or
// through the engine's table beneath it, and check events as text made of the event, `sourceName`
// and the IDs. The closing cases form a suite of their own, derived from the same fixture and run
// without the engine form.
enum tForm { kEngineForm, kLocalForm, kProxyForm, kServedProxyForm };

std::string formName(const ::testing::TestParamInfo<tForm>& info) {
  // Indexed by the enumerator's value, so the names must stay in the order of tForm.
  static const char* const kNames[] = {"Engine", "Local", "Proxy", "CatalogServerProxy"};
  return kNames[info.param];
}

bool isProxy(tForm form) { return form == kProxyForm || form == kServedProxyForm; }

// The engine's table seen as a table client, calling it directly; its
// events are the engine table's own.
class tEngineTableClient final : public ITableClient {
 public:
  // Field definitions come from another interface of the same table, so it is fetched once here
  // and kept for getAllFieldDefinitions.
  explicit tEngineTableClient(ITable* table) : m_table(table) {
    EXPECT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&m_properties)));
  }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // Listeners attach to the engine's table itself, not to this adapter. Their events therefore
    // carry a source the recorder was given no name for, which is why `sourceName` stays "?" in
    // this form.
    if (iid == IID_IUpdateSource) return m_table->QueryInterface(iid, out);
    if (iid != IID_IUnknown && iid != IID_ITableClient) return kcomFailure;
    *out = static_cast<ITableClient*>(this);
    return kcomSuccess;
  }
  // The counts are fixed because the fixture's unique_ptr owns this object: an interface pointer
  // that lets go must not delete it. In return, each such pointer has to be gone before the owner
  // resets.
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode isValid(int* valid) override {
    *valid = 1;
    return kcomSuccess;
  }
  tResultCode countRecords(int hostID, unsigned int* count) override { return m_table->countRecords(hostID, count); }
  tResultCode getRecord(int recordID, const CStdSet<unsigned int>& fieldIDs, IRecord** record) override {
    CInterfacePtr<IIDList> fields;
    // For an empty set `fields` stays null, and the engine reads a null list as the whole record.
    // An ID list without entries is not put in its place.
    if (fieldIDs.size() != 0) {
      CStdArray<unsigned int> ids;
      if (comFailed(createMemIDListInstance(&fields)) || !fieldIDs.toArray(&ids)) return kcomFailure;
      for (unsigned i = 0; i < ids.count; ++i) fields->addID(int(ids.elements[i]), nullptr, nullptr);
    }
    return m_table->getRecord(recordID, fields, record);
  }
  tResultCode addRecord(IRecord* record, IRecord** added) override {
    int id = 0;
    CInterfacePtr<IRecord> stored;
    if (comFailed(m_table->addRecord(record, &id, &stored))) return kcomFailure;
    // The engine reports the new ID beside the stored record. Writing it into the record lets
    // callers get it with getID, as they do with the other forms.
    stored->setID(id);
    // detach passes the reference on to the caller. When the caller wants no record, `stored`
    // releases it on return.
    if (added) *added = stored.detach();
    return kcomSuccess;
  }
  tResultCode addRecordUnlessFound(IRecord* record, IQuery* guard, const CStdSet<int>& examined, IRecord** added,
                                   CStdSet<int>* found) override {
    // Cleared first, because a guard that finds a record leads to no add and nothing else would
    // write the output. Callers tell a refusal from a store by this null.
    if (added) *added = nullptr;
    // The add is handed over as a callback and goes through this class's addRecord, so a guarded
    // add returns its record with the new ID just as a plain one does.
    return comResultOf(
        gdbAddRecordUnlessFound(m_table, guard, examined, found, [&] { return succeeded(addRecord(record, added)); }));
  }
  tResultCode updateRecord(IRecord* record, IRecord** updated) override {
    // The client interface carries the ID only inside the record, while the engine wants it as an
    // argument too.
    int id = 0;
    record->getID(&id);
    return m_table->updateRecord(id, record, updated);
  }
  tResultCode updateRecordsByQuery(IQuery* query, IRecord* values) override {
    return m_table->updateRecordsByQuery(query, values);
  }
  tResultCode deleteRecord(int recordID) override { return m_table->deleteRecord(recordID); }
  tResultCode deleteRecordsByQuery(IQuery* query) override { return m_table->deleteRecordsByQuery(query); }
  tResultCode getAllFieldDefinitions(IPack** definitions) override {
    return m_properties->getAllFieldDefinitions(oiuGetModuleDefaultLanguage(), definitions);
  }
  tResultCode getFieldDefinition(unsigned int fieldID, IPack** definition) override {
    // Picks the one definition out of the full set, so both calls agree by construction and an
    // unknown field fails in getPack.
    CInterfacePtr<IPack> all;
    if (comFailed(getAllFieldDefinitions(&all))) return kcomFailure;
    return all->getPack(fieldID, definition);
  }
  tResultCode updateFormulaFields(int recordID, const CStdSet<unsigned int>& fieldIDs, int touch) override {
    // The engine takes a pointer to a set it may change, so it gets a copy and the caller's const
    // set stays as it was.
    CStdSet<unsigned int> fields(fieldIDs);
    return m_table->updateFormulaFields(recordID, &fields, touch);
  }

 private:
  CInterfacePtr<ITable> m_table;
  CInterfacePtr<IFieldProperties> m_properties;
};

class TableFormsTest : public RemoteCatalogTest, public ::testing::WithParamInterface<tForm> {
 protected:
  // The base class needs the sink maker at construction, before SetUp looks at the form. Only the
  // served proxy takes its server from the catalog server; the engine and local forms pass the
  // other value but open no target here.
  TableFormsTest()
      : RemoteCatalogTest(GetParam() == kServedProxyForm ? tSinkMaker::kCatalogServer : tSinkMaker::kTestObject) {}
  void SetUp() override {
    RemoteCatalogTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Without this check the
    // lines below would go on with a catalog that may not exist.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(kcomSuccess, catalog->getID(&catalogID));
    switch (GetParam()) {
      case kEngineForm:
        engineForm = std::make_unique<tEngineTableClient>(kit.engineTableOf(catalog));
        // `table` does not own the adapter, whose reference counts are fixed; `engineForm` does.
        table = engineForm.get();
        break;
      case kLocalForm:
        table = kit.tableOf(catalog);
        sourceName = "table";
        events.name(sourceOf(table), sourceName);
        break;
      case kProxyForm:
      case kServedProxyForm: {
        // Also sets `server`, which stays null in the engine and local forms.
        CInterfacePtr<ITarget> target = open(kOpenTable, &server);
        ASSERT_TRUE(target);
        CTableClient* const proxy = new CTableClient;
        // initialize and init report success as 1, unlike the calls compared with kcomSuccess. The
        // proxy gets its catalog and table name first, then the target it talks to.
        ASSERT_EQ(1, proxy->initialize(catalog, CXString("AssetRecords")));
        ASSERT_EQ(1, proxy->init(target));
        ASSERT_EQ(kcomSuccess, proxy->ExternalQueryInterface(IID_ITableClient, reinterpret_cast<void**>(&table)));
        sourceName = "table";
        events.name(CUpdateSource::sourceOf(proxy), sourceName);
        // Drops the creator's reference, leaving the one in `table` to keep the proxy alive. The
        // raw pointer is needed until here to name the event source.
        proxy->ExternalRelease();
        break;
      }
    }
    ASSERT_TRUE(table);
    // Clears what the setup may have left behind, so that an error read in a case comes from that
    // case.
    uerResetError();
  }

  void TearDown() override {
    // The order matters: `table` may point at the adapter, so it lets go before the adapter is
    // destroyed, and both go before the base class takes down the catalog.
    table = nullptr;
    engineForm.reset();
    RemoteCatalogTest::TearDown();
  }

  // Host -2 asks for all records of the table, not those under one host item.
  unsigned count() {
    unsigned records = 0;
    EXPECT_EQ(kcomSuccess, table->countRecords(-2, &records)) << takeError();
    return records;
  }

  // The events heard so far, waiting for `expected` of them: the proxy's
  // arrive from the server on a thread of the transport.
  std::vector<std::string> heard(size_t expected) {
    // take() empties the recorder, so events are gathered here across the polls. The result can
    // hold more than `expected`, or fewer if they do not arrive, so callers compare the content or
    // the size.
    std::vector<std::string> all;
    eventually([&] {
      for (const std::string& event : events.take()) all.push_back(event);
      return all.size() >= expected;
    });
    return all;
  }

  std::unique_ptr<tEngineTableClient> engineForm;
  CInterfacePtr<ITableClient> table;
  tRecordedSink* server = nullptr;
  int catalogID = 0;
  // The name the events give their source: the engine's own table is not
  // named.
  std::string sourceName = "?";
  EventRecorder events;
};

TEST_P(TableFormsTest, AddRecordHandsBackTheStoredRecordWithItsNewID) {
  const unsigned field = kit.nameField(catalog);
  const int first = kit.addAsset(table, field, "First");
  const int second = kit.addAsset(table, field, "Second");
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
  int id = 0;
  EXPECT_EQ(kcomSuccess, read->getID(&id));
  EXPECT_EQ(second, id);

  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  ASSERT_EQ(kcomSuccess, record->putString(field, CXString("Unreturned")));
  // A null output is allowed. The count of 3 shows that the record was stored all the same.
  EXPECT_EQ(kcomSuccess, table->addRecord(record, nullptr)) << takeError();
  EXPECT_EQ(3u, count());
}

// An empty field set reads every field the record stores.
TEST_P(TableFormsTest, AnEmptyFieldSetReadsTheWholeRecord) {
  const int id = kit.addAsset(table, kit.nameField(catalog), "Whole");
  CInterfacePtr<IRecord> whole;
  CInterfacePtr<IRecord> stored;
  ASSERT_EQ(kcomSuccess, table->getRecord(id, CStdSet<unsigned>(), &whole)) << takeError();
  // The engine's own read with a null field list is the yardstick for all forms.
  ASSERT_EQ(kcomSuccess, kit.engineTableOf(catalog)->getRecord(id, nullptr, &stored)) << takeError();
  int entries = 0, storedEntries = 0;
  EXPECT_EQ(kcomSuccess, whole->countEntries(&entries));
  EXPECT_EQ(kcomSuccess, stored->countEntries(&storedEntries));
  // Without this, two empty records would pass the comparison as 0 equal to 0.
  EXPECT_LT(0, entries);
  EXPECT_EQ(storedEntries, entries);
}

// The record names the record it updates by its own ID.
TEST_P(TableFormsTest, UpdateAndDeleteWorkOnTheRecordsTheyName) {
  const unsigned field = kit.nameField(catalog);
  const int id = kit.addAsset(table, field, "Before");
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
  ASSERT_EQ(kcomSuccess, table->getRecord(id, fields, &read)) << takeError();
  EXPECT_EQ(kcomSuccess, read->getString(field, &name));
  EXPECT_EQ("After", utf8Of(name));
  EXPECT_EQ(kcomSuccess, table->deleteRecord(id)) << takeError();
  EXPECT_EQ(0u, count());
}

TEST_P(TableFormsTest, AFieldDefinitionIsTheOneOfAllDefinitionsAndAnUnknownFieldFails) {
  const unsigned field = kit.nameField(catalog);
  CInterfacePtr<IPack> all, one, expected;
  ASSERT_EQ(kcomSuccess, table->getAllFieldDefinitions(&all)) << takeError();
  ASSERT_EQ(kcomSuccess, all->getPack(field, &expected));
  ASSERT_EQ(kcomSuccess, table->getFieldDefinition(field, &one)) << takeError();
  CXString expectedText, oneText;
  // The two packs may be different objects, so their content is compared as XML text.
  EXPECT_EQ(kcomSuccess, expected->getAsXMLString(&expectedText));
  EXPECT_EQ(kcomSuccess, one->getAsXMLString(&oneText));
  EXPECT_EQ(utf8Of(expectedText), utf8Of(oneText));
  CInterfacePtr<IPack> missing;
  EXPECT_EQ(kcomFailure, table->getFieldDefinition(0x7FFFFFF0u, &missing));
  EXPECT_NE(0u, takeError());
}

// The guard is the query of an asset's records that a cataloger ran
// before it decided to add one; the records it looked at and found to hold
// other assets are the examined ones.
TEST_P(TableFormsTest, AGuardedAddStoresOnlyWhenItsGuardFindsNoRecordBeyondTheExaminedOnes) {
  const unsigned field = kit.nameField(catalog);
  const int alpha = kit.addAsset(table, field, "Alpha");
  CStdSet<int> found;
  CInterfacePtr<IRecord> added;
  // Alpha is stored and nothing was examined, so the guard finds {alpha}: no record is added and
  // the count stays 1.
  ASSERT_EQ(kcomSuccess,
            table->addRecordUnlessFound(namedRecord("Alpha"), nameQuery("Alpha"), CStdSet<int>(), &added, &found))
      << takeError();
  EXPECT_FALSE(added);
  EXPECT_EQ(1u, found.size());
  EXPECT_TRUE(found.contains(alpha));
  EXPECT_EQ(1u, count());

  CStdSet<int> examined;
  examined.add(alpha);
  // The guard still matches alpha, but alpha is now passed over. A second Alpha is stored, the
  // count becomes 2, and `found`, which held alpha from the call before, comes back empty.
  ASSERT_EQ(kcomSuccess,
            table->addRecordUnlessFound(namedRecord("Alpha"), nameQuery("Alpha"), examined, &added, &found))
      << takeError();
  ASSERT_TRUE(added);
  EXPECT_TRUE(found.isEmpty());
  int second = 0;
  EXPECT_EQ(kcomSuccess, added->getID(&second));
  EXPECT_NE(alpha, second);
  EXPECT_EQ(2u, count());

  // The second record is news to a client that examined only the first.
  added = nullptr;
  // The guard now matches both records; taking away the examined {alpha} leaves {second}, which is
  // enough to refuse the add.
  ASSERT_EQ(kcomSuccess,
            table->addRecordUnlessFound(namedRecord("Alpha"), nameQuery("Alpha"), examined, &added, &found))
      << takeError();
  EXPECT_FALSE(added);
  EXPECT_EQ(1u, found.size());
  EXPECT_TRUE(found.contains(second));
  // Nothing is called Beta, so the add goes through, here with no output for the added record, and
  // the count reaches 3.
  ASSERT_EQ(kcomSuccess,
            table->addRecordUnlessFound(namedRecord("Beta"), nameQuery("Beta"), CStdSet<int>(), nullptr, &found))
      << takeError();
  EXPECT_TRUE(found.isEmpty());
  EXPECT_EQ(3u, count());
}

// Clients that all found no record race to add one: exactly one stores it,
// the others hear of its record.
TEST_P(TableFormsTest, OfGuardedAddsThatRaceForOneAssetExactlyOneStores) {
  constexpr int kClients = 8;
  std::atomic<int> ready{0}, stored{0}, refused{0};
  std::vector<std::thread> clients;
  for (int client = 0; client < kClients; ++client) {
    clients.emplace_back([&] {
      // Each thread builds its own record and guard before it reports ready, so that the threads
      // share only the table and the wait below releases them close together into the add itself.
      CInterfacePtr<IRecord> record = namedRecord("Contested");
      CInterfacePtr<IQuery> guard = nameQuery("Contested");
      ++ready;
      while (ready.load() < kClients) std::this_thread::yield();
      CStdSet<int> found;
      CInterfacePtr<IRecord> added;
      // A failed call raises neither counter, so it shows up below as a sum that falls short.
      if (table->addRecordUnlessFound(record, guard, CStdSet<int>(), &added, &found) != kcomSuccess) return;
      if (added) ++stored;
      if (found.size() == 1) ++refused;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(1, stored.load());
  // With 8 clients, 1 stores and 7 are refused, each having found just the winner's record.
  EXPECT_EQ(kClients - 1, refused.load());
  EXPECT_EQ(1u, count());
}

TEST_P(TableFormsTest, ARecordAddedThroughTheEngineReachesTheListeners) {
  tCatalogKit::listen(table, IID_ITableItemsListener, events);
  // The add goes around `table`, so the event can only come from the engine's change being passed
  // on, for the proxies by way of the server.
  const int id = kit.addAsset(kit.engineTableOf(catalog), "Direct");
  EXPECT_EQ(std::vector<std::string>{"tableItemAdded " + sourceName + " " + std::to_string(catalogID) + " " +
                                     std::to_string(id)},
            heard(1));
  tCatalogKit::stopListening(table, IID_ITableItemsListener, events);
}

INSTANTIATE_TEST_SUITE_P(Forms, TableFormsTest,
                         ::testing::Values(kEngineForm, kLocalForm, kProxyForm, kServedProxyForm), formName);

// The client forms close with their catalog. The local form then fails
// with error 14; the proxy, whose target is gone, without an error of its
// own.
class TableClientFormsTest : public TableFormsTest {
 protected:
  void expectClosedFailure() {
    const unsigned error = takeError();
    // The else branch covers both proxy forms, as the engine form is not in this suite.
    if (GetParam() == kLocalForm) {
      EXPECT_EQ(14u, error);
    } else {
      EXPECT_EQ(0u, error);
    }
  }
};

TEST_P(TableClientFormsTest, AfterTheCatalogClosesTheTableIsInvalidAndItsOperationsFail) {
  tCatalogKit::listen(table, IID_IClosingListener, events);
  ASSERT_EQ(kcomSuccess, catalog->close());
  // Waiting for the event also orders the checks below: a proxy learns of the closing on a
  // transport thread and might still be valid before it arrives.
  EXPECT_EQ(std::vector<std::string>{"hasClosed table " + std::to_string(catalogID)}, heard(1));
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int valid = 1;
  EXPECT_EQ(kcomSuccess, table->isValid(&valid));
  EXPECT_EQ(0, valid);
  if (GetParam() == kLocalForm) {
    // The catalog's cache keeps the closed table.
    EXPECT_EQ(static_cast<ITableClient*>(table), static_cast<ITableClient*>(kit.tableOf(catalog)));
  }

  unsigned records = 0;
  CInterfacePtr<IPack> definitions;
  // No count was asked for before the closing. A proxy that already knows the count of all records
  // still answers it after the close, so calling count() earlier in this case would make this line
  // fail.
  EXPECT_EQ(kcomFailure, table->countRecords(-2, &records));
  expectClosedFailure();
  EXPECT_EQ(kcomFailure, table->getAllFieldDefinitions(&definitions));
  expectClosedFailure();
  EXPECT_EQ(kcomFailure, table->deleteRecord(1));
  expectClosedFailure();
  tCatalogKit::stopListening(table, IID_IClosingListener, events);
}

// Callers on other threads may find the table closing under them: each
// call works on the table it found, or fails as closed.
TEST_P(TableClientFormsTest, CallsWhileTheCatalogClosesSucceedOrFailAsClosed) {
  kit.addAsset(table, kit.nameField(catalog), "Kept");
  std::atomic<bool> closed{false};
  std::vector<std::thread> callers;
  for (int thread = 0; thread < 2; ++thread) {
    callers.emplace_back([&] {
      bool afterClose = false;
      while (!afterClose) {
        // Read before the calls, not after: once the flag is seen set, one more round of calls
        // still runs, so each thread also tries the table after the close has finished.
        afterClose = closed;
        unsigned records = 0;
        CStdSet<unsigned> fields;
        CInterfacePtr<IRecord> record;
        // The second call runs only if the first succeeded, so the error read below belongs to the
        // call that failed.
        if (table->countRecords(-2, &records) != kcomSuccess ||
            table->getRecord(1, fields, &record) != kcomSuccess) {
          const unsigned error = takeError();
          // A proxy may fail without an error of its own, but the local table has to give one.
          EXPECT_TRUE(isProxy(GetParam()) || error != 0u);
        }
      }
    });
  }
  ASSERT_EQ(kcomSuccess, catalog->close());
  // Set only after close() has returned, which is what makes the callers' last round one on a
  // closed table.
  closed = true;
  for (std::thread& caller : callers) caller.join();
  int valid = 1;
  EXPECT_EQ(kcomSuccess, table->isValid(&valid));
  EXPECT_EQ(0, valid);
}

// The engine form is left out because its adapter always reports itself valid. Only the two
// closing cases run here; deriving from the fixture does not repeat the cases of the other suite.
INSTANTIATE_TEST_SUITE_P(Forms, TableClientFormsTest, ::testing::Values(kLocalForm, kProxyForm, kServedProxyForm),
                         formName);

}  // namespace

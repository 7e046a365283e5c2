// The host of server plug-ins and the forwarder of table changes, with the
// test plug-ins (fixtures/TestServerPlugIns.cpp) registered in the plug-in
// category as each test chooses, over real engine catalogs, in a session of
// a user of the test's own.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IDBManagerServer.h"
#include "ISessionContext.h"
#include "ICatalogTransaction.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestServerPlugIns.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "plugins/ServerPlugIns.h"
#include "plugins/TableTransactions.h"
#include "tables/TableProtocol.h"
#include "tables/TableServerOwner.h"
#include "serverroot/MigrationTestSupport.h"

namespace {

// The process's registry, counting how often the plug-in category is
// listed.
class tCountingRegistry final : public IComponentRegistry {
 public:
  tResultCode QueryInterface(const _GUID&, void**) override { return kcomNoInterface; }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int stringToGUID(char* text, _GUID* out) override { return m_real->stringToGUID(text, out); }
  void GUIDtoString(_GUID guid, char* out) override { m_real->GUIDtoString(guid, out); }
  tResultCode registerComponent(const osFileSpec* module, const _GUID& clsid, const char* progID,
                                const char* description, unsigned count1, const _GUID* list1, unsigned categoryCount,
                                const _GUID* categories) override {
    return m_real->registerComponent(module, clsid, progID, description, count1, list1, categoryCount, categories);
  }
  tResultCode unregisterComponent(const _GUID& clsid, const char* progID) override {
    return m_real->unregisterComponent(clsid, progID);
  }
  tResultCode getComponentsOfCategory(const _GUID& category, _GUID* out, unsigned capacity, unsigned* returned,
                                      unsigned* total) override {
    ++listings;
    return m_real->getComponentsOfCategory(category, out, capacity, returned, total);
  }
  std::atomic<int> listings{0};

 private:
  IComponentRegistry* const m_real = com_getComponentRegistryInterface();
};

// A stand-in for the server's options (the options store comes with the
// server): it answers IUnknown only.
class tServerOptions final : public CStackCounted<IUnknown> {
 public:
  tServerOptions() : CStackCounted(IID_IUnknown) {}
};

class PlugInsTest : public MigrationTest {
 protected:
  void SetUp() override {
    MigrationTest::SetUp();
    user.login = "ann";
    user.clientAddress = "10.0.0.7:5000";
    session = std::make_unique<SessionScope>(&user);
  }
  void TearDown() override {
    if (host) host->ExternalRelease();
    host = nullptr;
    for (const _GUID& classID : m_registered) comregUnregister(&classID);
    journal();
    session.reset();
    MigrationTest::TearDown();
  }

  // Puts the test plug-ins of `indices` into the plug-in category.
  void install(const std::vector<unsigned>& indices) {
    const osFileSpec module(TEST_PLUG_INS_MODULE_PATH);
    for (unsigned index : indices) {
      const _GUID classID = testPlugInClassID(index);
      ASSERT_EQ(1, comregRegister(&module, &classID, "Velmora.TestPlugIn.1", "", 1, &CATID_ServerPlugInModule));
      m_registered.push_back(classID);
    }
  }
  // A host over the counting registry with the plug-ins of `indices`
  // loaded; the journal of the loading.
  std::vector<std::string> load(const std::vector<unsigned>& indices) {
    install(indices);
    host = new CServerPlugIns(&registry);
    EXPECT_EQ(1, host->initialize(&serverRoot, reinterpret_cast<IOptions*>(&options))) << takeError();
    return journal();
  }
  // The test control of the loaded plug-in `index`.
  CInterfacePtr<ITestServerPlugIn> plugIn(unsigned index) {
    CInterfacePtr<ITestServerPlugIn> control;
    for (const tServerModuleDesc& loaded : host->modules()) {
      if (loaded.classID == testPlugInClassID(index)) {
        loaded.module->QueryInterface(IID_ITestServerPlugIn, reinterpret_cast<void**>(&control));
      }
    }
    EXPECT_TRUE(control) << index;
    return control;
  }
  // The module's journal since the last call, one entry per line.
  static std::vector<std::string> journal() {
    void* const module = dlopen(TEST_PLUG_INS_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!module) return {};
    const auto read = reinterpret_cast<tTestPlugInJournal>(dlsym(module, kTestPlugInJournalSymbol));
    dlclose(module);
    CXString text;
    if (read) read(&text);
    std::vector<std::string> lines;
    std::istringstream stream(utf8Of(text));
    for (std::string line; std::getline(stream, line, '|');) lines.push_back(line);
    return lines;
  }

  FakeUserInfo user;
  std::unique_ptr<SessionScope> session;
  tCountingRegistry registry;
  CTestUnknown serverRoot;
  tServerOptions options;
  CServerPlugIns* host = nullptr;  // one reference

 private:
  std::vector<_GUID> m_registered;
};

TEST_F(PlugInsTest, WithoutPlugInsTheHostLoadsNothingAndFindsNoModule) {
  load({});
  EXPECT_TRUE(host->modules().empty());
  EXPECT_FALSE(host->hasActiveCatalogTransactionModules());
  int busy = 7;
  ASSERT_EQ(1, host->doIdle(&busy));
  EXPECT_EQ(0, busy);
  unsigned char* reply = nullptr;
  EXPECT_EQ(0, host->clientMessage(CXString("Plug-in 0"), nullptr, &reply));
  EXPECT_EQ(55u, takeError());
  CXString text;
  EXPECT_EQ(0, host->clientMessage(newCatalog(), CXString("Plug-in 0"), CXString("m"), CXString("p"), &text));
  EXPECT_EQ(55u, takeError());
}

TEST_F(PlugInsTest, TwentyFivePlugInsAreAllTriedAndOneThatFailsToStartIsLeftOut) {
  std::vector<unsigned> all;
  for (unsigned index = 0; index < kTestPlugInCount; ++index) all.push_back(index);
  const std::vector<std::string> calls = load(all);
  EXPECT_EQ(2, registry.listings.load());
  EXPECT_EQ(kTestPlugInCount - 1, host->modules().size());
  EXPECT_EQ(kTestPlugInCount, calls.size());
  for (const std::string& call : calls) EXPECT_NE(std::string::npos, call.find("initialize server options")) << call;
  for (const tServerModuleDesc& loaded : host->modules()) EXPECT_NE(testPlugInClassID(kTestPlugInFailing), loaded.classID);
  EXPECT_TRUE(host->hasActiveCatalogTransactionModules());

  std::vector<tServerModuleDesc> transactionModules;
  ASSERT_EQ(1, host->getModulesSupportingInterface(IID_ICatalogTransaction, transactionModules));
  EXPECT_EQ(kTestPlugInCount - 2, transactionModules.size());
}

TEST_F(PlugInsTest, BinaryMessagesReachTheModuleByNameOrClassIDInAnyCase) {
  load({1, 2, kTestPlugInPlain});
  for (const char* name : {"plug-in 2", "{5e2f1a00-0000-4000-8000-000000000002}"}) {
    SCOPED_TRACE(name);
    void* block = nullptr;
    ASSERT_EQ(1, ommNewPtr(3, &block));
    std::memcpy(block, "abc", 3);
    unsigned char* reply = nullptr;
    ASSERT_EQ(1, host->clientMessage(CXString(name), static_cast<unsigned char*>(block), &reply)) << takeError();
    ASSERT_TRUE(reply);
    EXPECT_EQ("cba", std::string(reinterpret_cast<char*>(reply), ommGetPtrSize(reply)));
    ommDisposePtr(reply);
    ommDisposePtr(block);
    EXPECT_EQ((std::vector<std::string>{"2 handleMessage ann abc", "2 freeReply 3"}), journal());
  }
  // A module without binary messages is found, and fails without error 55.
  unsigned char* reply = nullptr;
  EXPECT_EQ(0, host->clientMessage(CXString("Plug-in 23"), nullptr, &reply));
  EXPECT_NE(55u, takeError());
  // A module whose name cannot be read ends the search (the registry lists
  // class IDs in descending order: plug-in 23 is asked first).
  plugIn(kTestPlugInPlain)->answer("getName", kcomFailure);
  EXPECT_EQ(0, host->clientMessage(CXString("Plug-in 2"), nullptr, &reply));
  EXPECT_NE(55u, takeError());
}

TEST_F(PlugInsTest, TextMessagesReachATransactionModuleAboutTheirCatalog) {
  load({3});
  IDatabase* const catalog = newCatalog("Photos.vkf");
  CXString reply;
  ASSERT_EQ(1, host->clientMessage(catalog, CXString("PLUG-IN 3"), CXString("ping"), CXString("x"), &reply))
      << takeError();
  EXPECT_EQ("re:ping", utf8Of(reply));
  EXPECT_EQ((std::vector<std::string>{"3 catalogMessage Photos ping x"}), journal());
}

TEST_F(PlugInsTest, IdleTimeReachesEveryModuleAndOneWantingMoreMakesTheHostBusy) {
  load({4, 5});
  int busy = 1;
  ASSERT_EQ(1, host->doIdle(&busy));
  EXPECT_EQ(0, busy);
  plugIn(5)->answer("doIdle", 1);
  ASSERT_EQ(1, host->doIdle(&busy));
  EXPECT_EQ(1, busy);
  EXPECT_EQ(4u, journal().size());
}

// ---- Transactions on real tables

class TransactionsTest : public PlugInsTest {
 protected:
  void SetUp() override {
    PlugInsTest::SetUp();
    catalog = newCatalog();
    ASSERT_TRUE(catalog);
  }
  void TearDown() override {
    if (forwarder) forwarder->close();
    forwarder = nullptr;
    PlugInsTest::TearDown();
  }
  // The forwarder of `table` (named `name`) with plug-ins 0 and 1 loaded.
  // The registry lists class IDs in descending order: plug-in 1 comes
  // first.
  void forward(const char* table, const char* name) {
    load({0, 1});
    tableInUse = tableOf(catalog, table);
    CTableTransactions* made = nullptr;
    ASSERT_EQ(1, host->createTableTransactions(catalog, CXString(name), tableInUse, &made)) << takeError();
    forwarder = made;
    made->Release();
    journal();
  }
  // A record added by the user as an administrator, whose adds the
  // engine lets through.
  int addedRecord() {
    CInterfacePtr<IRecord> record;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
    int id = 0;
    CInterfacePtr<IRecord> stored;
    const int wasAdministrator = user.loggedIn;
    user.loggedIn = 1;
    EXPECT_EQ(kcomSuccess, tableInUse->addRecord(record, &id, &stored)) << takeError();
    user.loggedIn = wasAdministrator;
    return id;
  }

  IDatabase* catalog = nullptr;
  CInterfacePtr<ITable> tableInUse;
  CInterfacePtr<CTableTransactions> forwarder;
};

TEST_F(TransactionsTest, EachPlugInOpensTheTableWithItsFields) {
  load({0, 1, kTestPlugInPlain});
  CInterfacePtr<ITable> records = tableOf(catalog, "AssetRecords");
  CTableTransactions* made = nullptr;
  ASSERT_EQ(1, host->createTableTransactions(catalog, CXString("AssetRecords"), records, &made));
  forwarder = made;
  made->Release();
  EXPECT_EQ((std::vector<std::string>{"1 openTable AssetRecords fields", "0 openTable AssetRecords fields"}),
            journal());
}

TEST_F(TransactionsTest, AFirstRefusalLeavesTheOthersUnaskedAndTheChangeUntold) {
  forward("AssetRecords", "AssetRecords");
  plugIn(1)->answer("addRecord", kcomFailure);
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  EXPECT_EQ(kcomFailure, forwarder->addRecord(record));
  EXPECT_FALSE(forwarder->pending());
  addedRecord();  // made anyway: the plug-ins are not told
  EXPECT_EQ(std::vector<std::string>{"1 addRecord 1"}, journal());
}

TEST_F(TransactionsTest, AnApprovedChangeIsToldOnceToEveryPlugIn) {
  forward("AssetRecords", "AssetRecords");
  plugIn(0)->answer("deleteRecord", kcomNotImplemented);  // approves too
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  ASSERT_EQ(kcomSuccess, forwarder->addRecord(record));
  EXPECT_TRUE(forwarder->pending());
  const int id = addedRecord();
  ASSERT_EQ(kcomSuccess, forwarder->addRecordFinished());
  addedRecord();  // after the end: not told
  ASSERT_EQ(kcomSuccess, forwarder->deleteRecord(id));
  const std::string added = " recordAdded " + std::to_string(id);
  EXPECT_EQ((std::vector<std::string>{"1 addRecord 1", "0 addRecord 1", "1" + added, "0" + added,
                                      "1 deleteRecord " + std::to_string(id) + " 1",
                                      "0 deleteRecord " + std::to_string(id) + " 1"}),
            journal());
}

// The table server asks the plug-ins before each change and makes none
// they refuse.
TEST_F(TransactionsTest, ATableServerMakesNoChangeThePlugInsRefuse) {
  forward("AssetRecords", "AssetRecords");
  FakeUserContext opener("U:ann");
  user.context = &opener;
  user.loggedIn = 1;  // the engine's own permission checks pass
  tTableServerOwner owner;
  owner.database = catalog;
  owner.transactions = forwarder;
  auto* server = new CTableServer;
  ASSERT_EQ(1, server->initialize(&owner, CXString("AssetRecords"), tableInUse)) << takeError();
  ASSERT_EQ(1, server->setSingleObject(tableInUse)) << takeError();
  const int kept = addedRecord();
  journal();
  auto request = [](std::initializer_list<std::pair<u32, int>> longs) {
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
    for (const auto& [key, value] : longs) EXPECT_EQ(kcomSuccess, pack->putLong(key, value));
    return pack;
  };
  CInterfacePtr<IPack> named = request({{kgdbTPFieldIDKey, int(fieldID(tableInUse, g_fidRecordName))},
                                        {kgdbTPLanguageKey, 7}});
  ASSERT_EQ(kcomSuccess, named->putString(kgdbTPExternalNameKey, CXString("Refused")));
  CInterfacePtr<IPack> empty = request({});
  const struct {
    const char* refused;
    unsigned code;
    IPack* request;
  } cases[] = {
      {"addRecord", kgdbTPAddRecord, empty},
      {"deleteRecord", kgdbTPDeleteRecord, request({{kgdbTPArgumentKey, kept}}).detach()},
      {"updateField", kgdbTPSetExternalName, named},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.refused);
    plugIn(1)->answer(each.refused, kcomFailure);
    CInterfacePtr<IPack> reply;
    EXPECT_EQ(kcomFailure, server->handleMessage(&user, each.code, each.request, nullptr, &reply));
    takeError();
    EXPECT_FALSE(forwarder->pending()) << "the end is told";
    const std::vector<std::string> calls = journal();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(0u, calls[0].find("1 " + std::string(each.refused)));
  }
  cases[1].request->Release();
  unsigned records = 0;
  ASSERT_EQ(kcomSuccess, tableInUse->countRecords(-2, &records));
  EXPECT_EQ(1u, records);
  EXPECT_NE("Refused", externalName(tableInUse, g_fidRecordName, 7));
  server->handleMessage(&user, kgdbTPPeerGone, nullptr, nullptr, nullptr);
  server->ExternalRelease();
  user.context = nullptr;
}

TEST_F(TransactionsTest, AMasterCategoryRecordHoldsTheTypeAlone) {
  forward("Categories", "Categories");
  ASSERT_EQ(kcomSuccess, forwarder->setMasterCategory(5));
  EXPECT_EQ((std::vector<std::string>{"1 updateRecord 5", "0 updateRecord 5"}), journal());
  CInterfacePtr<ITableRecord> view(plugIn(1)->lastRecord());
  ASSERT_TRUE(view);
  view->Release();  // lastRecord's reference
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, view->QueryInterface(IID_IRecord, reinterpret_cast<void**>(&record)));
  int entries = 0, type = 0;
  ASSERT_EQ(kcomSuccess, record->countEntries(&entries));
  EXPECT_EQ(1, entries);
  ASSERT_EQ(kcomSuccess, view->getFieldIntegerValue(fieldID(tableInUse, g_fidCategoryType), &type));
  EXPECT_EQ(64, type);

  ASSERT_EQ(kcomSuccess, forwarder->addWinDirCategory(2, CXString("Scans"), CXString("C:\\Scans")));
  view = CInterfacePtr<ITableRecord>(plugIn(0)->lastRecord());
  view->Release();
  CInterfacePtr<IRecord> added;
  ASSERT_EQ(kcomSuccess, view->QueryInterface(IID_IRecord, reinterpret_cast<void**>(&added)));
  ASSERT_EQ(kcomSuccess, added->countEntries(&entries));
  EXPECT_EQ(4, entries);  // name, type, parent and path
}

TEST_F(TransactionsTest, ATableNamedOnlyAlikeGetsEmptyCategoryRecords) {
  forward("Categories", "categories");
  ASSERT_EQ(1, forwarder->addCategory(1, CXString("Trips"), kgdbCategoryNormal, nullptr, nullptr, nullptr, nullptr,
                                       nullptr));
  CInterfacePtr<ITableRecord> view(plugIn(0)->lastRecord());
  ASSERT_TRUE(view);
  view->Release();
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, view->QueryInterface(IID_IRecord, reinterpret_cast<void**>(&record)));
  int entries = -1;
  ASSERT_EQ(kcomSuccess, record->countEntries(&entries));
  EXPECT_EQ(0, entries);
}

TEST_F(TransactionsTest, ReIndexingReachesThePlugInsWithNothingPending) {
  forward("AssetRecords", "AssetRecords");
  CInterfacePtr<INotifyTableRecordsInternal2> announcements;
  ASSERT_EQ(kcomSuccess,
            forwarder->ExternalQueryInterface(IID_INotifyTableRecordsInternal2, reinterpret_cast<void**>(&announcements)));
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  ASSERT_FALSE(forwarder->pending());
  announcements->reIndexingStarted();
  announcements->recordReIndexed(9, record);
  announcements->reIndexingFinished();
  EXPECT_EQ((std::vector<std::string>{"1 reIndexingStarted", "0 reIndexingStarted", "1 recordReIndexed 9",
                                      "0 recordReIndexed 9", "1 reIndexingFinished", "0 reIndexingFinished"}),
            journal());
}

TEST_F(TransactionsTest, FieldApprovalsPassTheFieldAndClosingEndsTheForwarding) {
  forward("AssetRecords", "AssetRecords");
  CInterfacePtr<ITableTransactionInternal> engineSide;
  ASSERT_EQ(kcomSuccess,
            forwarder->ExternalQueryInterface(IID_ITableTransactionInternal, reinterpret_cast<void**>(&engineSide)));
  tFieldType type;
  type.type = 3;
  ASSERT_EQ(kcomSuccess, engineSide->addField(CXString("Mood"), type));
  plugIn(1)->answer("updateField", kcomFailure);
  EXPECT_EQ(kcomFailure, engineSide->updateField(12));
  ASSERT_EQ(kcomSuccess, engineSide->close());
  CInterfacePtr<IRecord> record;
  ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
  EXPECT_EQ(kcomSuccess, forwarder->addRecord(record));  // nothing left to ask
  EXPECT_EQ((std::vector<std::string>{"1 addField Mood 3", "0 addField Mood 3", "1 updateField 12 1"}), journal());
}

// The server root as the engine reaches it through the session: it makes
// each table's forwarder through the plug-in host, as the root does while
// transaction modules are loaded.
class tServerRoot final : public CStackCounted<IDBManagerServer> {
 public:
  explicit tServerRoot(CServerPlugIns* host) : CStackCounted(IID_IDBManagerServer), m_host(host) {}
  tResultCode createTableTransactions(IDatabase* database, const CXString& name, ITable* table,
                                      ITableTransactionInternal** out) override {
    *out = nullptr;
    if (!m_host->hasActiveCatalogTransactionModules()) return kcomSuccess;
    CTableTransactions* made = nullptr;
    if (!m_host->createTableTransactions(database, name, table, &made)) return kcomFailure;
    const tResultCode answered = made->ExternalQueryInterface(IID_ITableTransactionInternal, reinterpret_cast<void**>(out));
    made->Release();
    return answered;
  }
  tResultCode getDatabase(int, IDatabase**) override { return kcomNotImplemented; }
  // The host's life cycle and the catalog list are not part of this double.
  tResultCode initialize() override { return kcomNotImplemented; }
  tResultCode startup() override { return kcomNotImplemented; }
  tResultCode shutdown(tShutdownMode, tShutdownReason) override { return kcomNotImplemented; }
  tResultCode shutdownComplete(int*) override { return kcomNotImplemented; }
  tResultCode appendDatabaseToDatabasesXml(const CXString&, const _GUID&, int, int) override { return kcomNotImplemented; }
  tResultCode getAuthenticatorSessionUID(_GUID*) override { return kcomNotImplemented; }

 private:
  CServerPlugIns* const m_host;
};

// A new string field `name` at the end of the record table's layout,
// applied through the catalog's properties as a client would.
int addRecordField(IDatabase* catalog, const char* name) {
  CInterfacePtr<IPack> properties, layout, definition, names;
  if (catalog->getProperties(1, &properties) != kcomSuccess ||
      properties->getPack("ReFL"_4cc, &layout) != kcomSuccess || createRecPackInstance(&definition) != kcomSuccess ||
      createRecPackInstance(&names) != kcomSuccess) {
    return 0;
  }
  names->putString(0, CXString(name));
  definition->putLong("FTyp"_4cc, 2);
  definition->putPack("FNam"_4cc, names);
  definition->putLong("Indx"_4cc, 0);
  definition->putLong("ISMD"_4cc, 1);
  layout->appendPack(definition);
  properties->putPack("ReFL"_4cc, layout);
  return catalog->setProperties(1, properties) == kcomSuccess;
}

TEST_F(PlugInsTest, AFieldAddedThroughALayoutIsAskedOfThePlugInsByTheEngine) {
  load({0});
  tServerRoot root(host);
  CInterfacePtr<ISessionContext> context;
  ASSERT_EQ(1, scGetCurrentSessionContext(&context));
  ASSERT_EQ(kcomSuccess, context->setDBManagerServer(&root));
  IDatabase* const catalog = newCatalog();
  ASSERT_TRUE(catalog);
  journal();

  ASSERT_EQ(1, addRecordField(catalog, "Mood")) << takeError();
  std::vector<std::string> calls = journal();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ("0 openTable AssetRecords fields", calls[0]);
  EXPECT_EQ("0 addField Mood 2", calls[1]);
  // The new field's ID is announced once, as done, after the approvals.
  EXPECT_EQ(1, std::count_if(calls.begin(), calls.end(),
                             [](const std::string& call) { return call.rfind("0 fieldAdded ", 0) == 0; }));

  int before = 0, after = 0;
  ASSERT_EQ(kcomSuccess, tableOf(catalog, "AssetRecords")->countFields(&before));
  plugIn(0)->answer("addField", kcomFailure);
  EXPECT_EQ(0, addRecordField(catalog, "Weather"));
  takeError();
  calls = journal();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ("0 addField Weather 2", calls[1]);
  ASSERT_EQ(kcomSuccess, tableOf(catalog, "AssetRecords")->countFields(&after));
  EXPECT_EQ(before, after);
  context->setDBManagerServer(nullptr);
}

}  // namespace

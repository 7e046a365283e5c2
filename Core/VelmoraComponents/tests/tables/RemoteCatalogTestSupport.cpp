// The remote table forms' test kit (RemoteCatalogTestSupport.h).

#include "tables/RemoteCatalogTestSupport.h"

#include <string>

#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "IRecordBrowser.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "scSessionContext.h"
#include "tables/RecordBrowserServer.h"
#include "tables/ServerTargetList.h"
#include "tables/StringListTableServer.h"
#include "tables/TableServer.h"
#include "tables/TableServerOwner.h"
#include "transport/Target.h"

namespace {
constexpr unsigned kOpenTimeoutMs = 10000;
}  // namespace

// ---- tRecordedSink

tRecordedSink::tRecordedSink(IMessageSink* sink, tServerQuirks quirks) : m_sink(sink), m_quirks(quirks) {}

tResultCode tRecordedSink::QueryInterface(const _GUID& iid, void** out) {
  if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
  *out = static_cast<IMessageSink*>(this);
  AddRef();
  return kcomSuccess;
}

u32 tRecordedSink::Release() {
  const u32 left = --m_references;
  if (!left) delete this;
  return left;
}

tResultCode tRecordedSink::handleMessage(IUserInfo* caller, unsigned code, IPack* data, ITarget* callback,
                                         IPack** reply, IUnknown** object) {
  int command = 0;
  const bool listed = data && data->getLong(kgdbListCommandKey, &command) == kcomSuccess;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_codes.push_back(listed ? unsigned(command) : code);
  }
  if (m_quirks.refused.count(code)) return comResultOf(uerNoError(42));
  if (m_quirks.unanswered.count(code)) return kcomSuccess;
  return m_sink->handleMessage(caller, code, data, callback, reply, object);
}

tResultCode tRecordedSink::setConnectionMgrServices(IConnectionMgrServices* services, int targetID) {
  return m_sink->setConnectionMgrServices(services, targetID);
}

std::vector<unsigned> tRecordedSink::take() {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<unsigned> codes;
  codes.swap(m_codes);
  return codes;
}

// ---- The test server object

class RemoteCatalogTest::tServerObject final : public IMessageSink {
 public:
  explicit tServerObject(RemoteCatalogTest* test) : m_test(test) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IMessageSink) return kcomFailure;
    *out = static_cast<IMessageSink*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }

  tResultCode handleMessage(IUserInfo*, unsigned code, IPack*, ITarget*, IPack**, IUnknown** object) override {
    CInterfacePtr<IUnknown> engineObject;
    COrvanTarget* sink = nullptr;
    if (code == kOpenStringList) {
      engineObject = static_cast<IStringListTable*>(m_test->engineList);
      sink = newServer<CStringListTableServer>(engineObject);
    } else if (code == kOpenTable) {
      CInterfacePtr<ITable> table = m_test->kit.engineTableOf(m_test->catalog);
      owner.database = m_test->engine;
      // As the catalog server does before it opens a table for the user:
      // the categories the user may access (none here, and the test's
      // records have none).
      CInterfacePtr<ISessionContext> session;
      int catalogID = 0;
      if (!scGetCurrentSessionContext(&session) || comFailed(m_test->engine->getID(&catalogID)) ||
          comFailed(session->putAllAccessibleCategoriesCollection(catalogID, &accessibleCategories)))
        return kcomFailure;
      CTableServer* const server = new CTableServer;
      if (server->initialize(&owner, CXString("AssetRecords"), table) && server->setSingleObject(table)) {
        sink = server;
      } else {
        server->ExternalRelease();
      }
    } else if (code == kOpenBrowser) {
      CInterfacePtr<IRecordBrowser> browser;
      if (comFailed(m_test->engine->createRecordBrowser(m_test->browsedQuery(), nullptr, &browser))) return kcomFailure;
      engineObject = static_cast<IRecordBrowser*>(browser);
      sink = newServer<CRecordBrowserServer>(engineObject);
    }
    if (!sink) return kcomFailure;
    CInterfacePtr<IMessageSink> served;
    const tResultCode asked = sink->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&served));
    sink->ExternalRelease();
    if (comFailed(asked)) return kcomFailure;
    recorded = new tRecordedSink(served, quirks);
    // The test's own reference, so that it may read the recorder after the
    // transport let go of it.
    handedOut.emplace_back(recorded);
    recorded->AddRef();
    *object = recorded;
    return kcomSuccess;
  }

  tServerQuirks quirks;
  tRecordedSink* recorded = nullptr;
  std::vector<CInterfacePtr<IMessageSink>> handedOut;
  // The catalog server object as the table servers see it.
  tTableServerOwner owner;
  FakeCollection accessibleCategories;

 private:
  template <class Server>
  static COrvanTarget* newServer(IUnknown* engineObject) {
    Server* const server = new Server;
    if (server->setSingleObject(engineObject)) return server;
    server->ExternalRelease();
    return nullptr;
  }

  RemoteCatalogTest* const m_test;
};

// ---- The fixture

void RemoteCatalogTest::SetUp() {
  ConnectionManagerTest::SetUp();
  m_server = serverManager(true);
  m_client = clientManager(true);
  ASSERT_TRUE(initialisedProtocol());
  const std::string address = "127.0.0.1:" + std::to_string(serverPort);
  ASSERT_EQ(0, protocol->connectToAddress(newAddress(address.c_str()), &m_channel));
  ASSERT_EQ(1, m_client->appendChannel(m_channel));

  // The server takes the connection in a round of its own while the
  // catalog is made.
  kit.SetUp();
  ASSERT_FALSE(HasFatalFailure());
  catalog = kit.newLocalCatalog();
  ASSERT_TRUE(catalog);
  engine = tCatalogKit::engineOf(catalog);
  engineList = kit.listOf(engine, "AssetRecords", g_fidLabel);
  ASSERT_TRUE(engineList);

  m_serverChannel = untakenStreamChannel(m_server.manager, &m_accepted);
  ASSERT_TRUE(m_serverChannel);

  m_object = new tServerObject(this);
  // An administrator the connection logged in, who may do everything in
  // the catalog: what the server sinks add of their own is under test, not
  // the engine's permission checks.
  user.loggedInKnown = 1;
  user.loggedIn = 1;
  user.login = "ann";
  user.clientAddress = "127.0.0.1:4000";
  userContext.catalogPermissions = {"$ModifyCatalogSettings"};
  user.context = &userContext;
  CInterfacePtr<ISessionContext> context;
  ASSERT_EQ(1, m_server->createSessionContext(&user, &context));
  int id = 0;
  ASSERT_EQ(1, m_server->addTarget(m_serverChannel, m_object, context, 0, &id));
  ASSERT_EQ(1, newTarget(id, m_channel, nullptr, m_client.manager, &m_serverObject));
}

void RemoteCatalogTest::TearDown() {
  m_serverObject = nullptr;
  for (tManagerRef* manager : {&m_client, &m_server}) {
    if (manager->manager) (*manager)->shutDown(2000);
  }
  m_client = tManagerRef();
  m_server = tManagerRef();
  m_channel = nullptr;
  m_serverChannel = nullptr;
  m_accepted.clear();
  if (m_object) m_object->handedOut.clear();
  delete m_object;
  m_object = nullptr;
  engineList = nullptr;
  engine = nullptr;
  catalog = nullptr;
  kit.TearDown();
  ConnectionManagerTest::TearDown();
}

CInterfacePtr<IQuery> RemoteCatalogTest::browsedQuery() {
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable(CXString("AssetRecords")));
  EXPECT_EQ(kcomSuccess, query->appendCondition(kQueryOr, kit.nameField(catalog), nullptr, kQueryFindEqual,
                                                CXString(kBrowsedName)));
  return query;
}

CInterfacePtr<ITarget> RemoteCatalogTest::open(unsigned code, tRecordedSink** recorded, tServerQuirks quirks) {
  CInterfacePtr<ITarget> target;
  m_object->quirks = quirks;
  EXPECT_EQ(kcomSuccess, m_serverObject->sendAndWait(code, nullptr, nullptr, nullptr, &target, kOpenTimeoutMs))
      << takeError();
  if (recorded) *recorded = m_object->recorded;
  return target;
}

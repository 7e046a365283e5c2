// The remote table forms' test kit (RemoteCatalogTestSupport.h).

#include "tables/RemoteCatalogTestSupport.h"

#include <string>

#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "FieldIdentifiers.h"
#include "IObjectPack.h"
#include "IQuery.h"
#include "IRecordBrowser.h"
#include "ISessionContext.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "remotecatalogs/DatabaseServer.h"
#include "scSessionContext.h"
#include "tables/RecordBrowserServer.h"
#include "tables/ServerTargetList.h"
#include "tables/StringListTableServer.h"
#include "tables/TableServer.h"
#include "tables/TableServerOwner.h"
#include "transport/Target.h"

namespace {
constexpr unsigned kOpenTimeoutMs = 10000;
// The items of the catalog server's hand-out requests.
constexpr u32 kTableNameKey = "TBNM"_4cc;
constexpr u32 kQueryKey = "MURY"_4cc;
constexpr u32 kRecordIDsKey = "FLID"_4cc;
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
  bool listed = false;
  {
    // Most requests hold no command: the look leaves the sink's thread no
    // error that would stand in for the sink's own.
    CuerSilentScope silent;
    listed = data && data->getLong(kgdbListCommandKey, &command) == kcomSuccess;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_codes.push_back(listed ? unsigned(command) : code);
  }
  if (m_quirks.refused.count(code)) return m_sink->handleMessage(caller, "????"_4cc, data, callback, reply, object);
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

std::string nameOf(tSinkMaker maker) {
  return maker == tSinkMaker::kCatalogServer ? "CatalogServer" : "TestObject";
}

std::string sinkMakerName(const ::testing::TestParamInfo<tSinkMaker>& info) { return nameOf(info.param); }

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

  tResultCode handleMessage(IUserInfo* caller, unsigned code, IPack*, ITarget*, IPack**, IUnknown** object) override {
    CInterfacePtr<IMessageSink> served;
    if (!(catalogServer ? handOut(caller, code, &served) : make(code, &served))) return kcomFailure;
    recorded = new tRecordedSink(served, quirks);
    // The test's own reference, so that it may read the recorder after the
    // transport let go of it.
    handedOut.emplace_back(recorded);
    recorded->AddRef();
    *object = recorded;
    return kcomSuccess;
  }

  // A catalog server object bound to the engine catalog, as the server
  // root publishes one: 1, or 0 with the error recorded.
  int bindCatalogServer() {
    CDatabaseServer* const server = new CDatabaseServer;
    const int made =
        succeeded(server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&catalogServer)));
    server->Release();  // the sink's reference keeps it
    int catalogID = 0;
    return made && succeeded(m_test->engine->getID(&catalogID)) && server->setID(catalogID) &&
           server->setSingleObject(m_test->engine) &&
           succeeded(m_test->engine->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&engineEvents)));
  }

  // Lets go of the catalog server object once its catalog has closed. The
  // server root closes a catalog through its server object ('CLOS'), which
  // then leaves the engine's listeners; one that closed behind its back,
  // as the tests close theirs, it keeps registered, and the engine, which
  // holds its listeners after its close, would keep it.
  void releaseCatalogServer() {
    if (!catalogServer) return;
    for (const _GUID* events : {&IID_IClosingListener, &IID_ICatalogPropertiesListener}) {
      CInterfacePtr<IUnknown> listener;
      if (succeeded(catalogServer->QueryInterface(*events, reinterpret_cast<void**>(&listener)))) {
        engineEvents->unregisterUpdateInterface(*events, listener);
      }
    }
    engineEvents = nullptr;
    catalogServer = nullptr;
  }

  tServerQuirks quirks;
  tRecordedSink* recorded = nullptr;
  std::vector<CInterfacePtr<IMessageSink>> handedOut;
  // The catalog server object as the table servers see it.
  tTableServerOwner owner;
  FakeCollection accessibleCategories;
  // The catalog server object whose hand-outs are handed out, if any, and
  // the engine events it listens to.
  CInterfacePtr<IMessageSink> catalogServer;
  CInterfacePtr<IUpdateSource> engineEvents;

 private:
  // The sink of `code` as the catalog server hands it out to `caller`
  // for the client's request.
  int handOut(IUserInfo* caller, unsigned code, IMessageSink** sink) {
    CInterfacePtr<IPack> request;
    if (comFailed(createRecPackInstance(&request))) return 0;
    unsigned handOutCode = 0;
    if (code == kOpenTable) {
      handOutCode = "GTBL"_4cc;
      request->putString(kTableNameKey, CXString("AssetRecords"));
    } else if (code == kOpenStringList) {
      CXString name;
      handOutCode = "GTST"_4cc;
      if (comFailed(m_test->engineList->getName(&name))) return 0;
      request->putString(kTableNameKey, name);
    } else if (code == kOpenBrowser) {
      CInterfacePtr<IObjectPack> form;
      CInterfacePtr<IPack> query;
      handOutCode = "NRBW"_4cc;
      if (comFailed(m_test->browsedQuery()->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&form))) ||
          comFailed(form->getPack(&query)) || comFailed(request->putPack(kQueryKey, query)) ||
          comFailed(request->putLongArray(kRecordIDsKey, nullptr, 0))) {
        return 0;
      }
    }
    CInterfacePtr<IUnknown> object;
    return succeeded(catalogServer->handleMessage(caller, handOutCode, request, nullptr, nullptr, &object)) &&
           object && succeeded(object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink)));
  }

  // The sink of `code`, made over the engine catalog's objects.
  int make(unsigned code, IMessageSink** sink) {
    CInterfacePtr<IUnknown> engineObject;
    COrvanTarget* made = nullptr;
    if (code == kOpenStringList) {
      engineObject = static_cast<IStringListTable*>(m_test->engineList);
      made = newServer<CStringListTableServer>(engineObject);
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
        return 0;
      CTableServer* const server = new CTableServer;
      if (server->initialize(&owner, CXString("AssetRecords"), table) && server->setSingleObject(table)) {
        made = server;
      } else {
        server->ExternalRelease();
      }
    } else if (code == kOpenBrowser) {
      CInterfacePtr<IRecordBrowser> browser;
      if (comFailed(m_test->engine->createRecordBrowser(m_test->browsedQuery(), nullptr, &browser))) return 0;
      engineObject = static_cast<IRecordBrowser*>(browser);
      made = newServer<CRecordBrowserServer>(engineObject);
    }
    if (!made) return 0;
    const tResultCode asked = made->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(sink));
    made->ExternalRelease();
    return succeeded(asked);
  }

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
  if (sinkMaker == tSinkMaker::kCatalogServer) {
    ASSERT_NO_FATAL_FAILURE(startSession());
    ASSERT_EQ(1, m_object->bindCatalogServer()) << takeError();
  }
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
  engineList = nullptr;
  engine = nullptr;
  catalog = nullptr;
  // The catalog server object lets go of the catalog when the catalog has
  // closed.
  kit.TearDown();
  if (m_object) m_object->releaseCatalogServer();
  delete m_object;
  m_object = nullptr;
  endSession();
  ConnectionManagerTest::TearDown();
}

void RemoteCatalogTest::startSession() {
  CVelmora::g_pIOptionsMgr = static_cast<IOptionsMgr*>(&m_sessionOptions);
  ASSERT_EQ(1, CVelmora::initModuleFromServer(CVelmora::g_pIConnectionManager)) << takeError();
  m_sessionStarted = true;
}

void RemoteCatalogTest::endSession() {
  if (!m_sessionStarted) return;
  CVelmoraSession::releaseLocalVelmoraSession();
  CVelmora::exitModuleFromServer();
  m_sessionStarted = false;
}

CInterfacePtr<IQuery> RemoteCatalogTest::browsedQuery() { return nameQuery(kBrowsedName); }

CInterfacePtr<IQuery> RemoteCatalogTest::nameQuery(const char* name) {
  CInterfacePtr<IQuery> query;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  EXPECT_EQ(kcomSuccess, query->setTable(CXString("AssetRecords")));
  EXPECT_EQ(kcomSuccess,
            query->appendCondition(kQueryOr, kit.nameField(catalog), nullptr, kQueryFindEqual, CXString(name)));
  return query;
}

CInterfacePtr<IRecord> RemoteCatalogTest::namedRecord(const char* name) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  EXPECT_EQ(kcomSuccess, record->putString(kit.nameField(catalog), CXString(name)));
  return record;
}

CInterfacePtr<ITarget> RemoteCatalogTest::open(unsigned code, tRecordedSink** recorded, tServerQuirks quirks) {
  CInterfacePtr<ITarget> target;
  m_object->quirks = quirks;
  EXPECT_EQ(kcomSuccess, m_serverObject->sendAndWait(code, nullptr, nullptr, nullptr, &target, kOpenTimeoutMs))
      << takeError();
  if (recorded) *recorded = m_object->recorded;
  return target;
}

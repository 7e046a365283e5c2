// The root and catalog proxies over the real server root and catalog
// servers in a server process of the test's own, with real catalogs: the
// proxies' targets call the server objects in the process, as the
// transport does after the wire, so that what the proxies read is what the
// server objects write.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CXString.h"
#include "ICollectionClient.h"
#include "IAuthenticationManager.h"
#include "IDatabaseClient.h"
#include "IQuery.h"
#include "IServerDatabases.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "authentication/RoleListener.h"
#include "regStore.h"
#include "remotecatalogs/DatabaseServer.h"
#include "remotecatalogs/RecordingCatalogListener.h"
#include "authentication/Authenticator.h"
#include "serverroot/DBManagerClient.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"

namespace {

// What the server objects sent without waiting, delivered when the test
// says, so that an object that sends under a lock of its own is not called
// again before it lets go.
struct tDeferredSends {
  std::vector<std::function<void()>> pending;
  void flush() {
    while (!pending.empty()) {
      std::vector<std::function<void()>> now;
      now.swap(pending);
      for (const auto& send : now) send();
    }
  }
};

// A target that calls its sink in this process for `user`: a reply sink
// goes to the sink as a target of its own, and a new object comes back as a
// new target. Every object handed out is kept in `handedOut`.
class tDirectTarget final : public ITarget {
 public:
  tDirectTarget(IMessageSink* sink, IUserInfo* user, tDeferredSends* deferred,
                std::vector<CInterfacePtr<IMessageSink>>* handedOut)
      : m_sink(sink), m_user(user), m_deferred(deferred), m_handedOut(handedOut) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITarget) return kcomFailure;
    *out = static_cast<ITarget*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override {
    const u32 left = --m_references;
    if (!left) delete this;
    return left;
  }
  tResultCode sendAndWait(unsigned code, IPack* data, IMessageSink* replySink, IPack** reply, ITarget** newTarget,
                          unsigned) override {
    CInterfacePtr<ITarget> callback(replySink ? new tDirectTarget(replySink, nullptr, m_deferred, m_handedOut) : nullptr);
    CInterfacePtr<IUnknown> object;
    const tResultCode result = m_sink->handleMessage(m_user, code, data, callback, reply, &object);
    CInterfacePtr<IMessageSink> handed;
    if (result == kcomSuccess && object &&
        object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&handed)) == kcomSuccess) {
      m_handedOut->push_back(handed);
      if (newTarget) {
        *newTarget = new tDirectTarget(handed, m_user, m_deferred, m_handedOut);
        (*newTarget)->AddRef();
      }
    }
    return result;
  }
  tResultCode sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* replySink, IPack** reply,
                                   ITarget** newTarget, unsigned timeoutMs) override {
    return sendAndWait(code, data, replySink, reply, newTarget, timeoutMs);
  }
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink*) override {
    CInterfacePtr<IPack> copy;
    if (data && data->createCopy(&copy) != kcomSuccess) return kcomFailure;
    CInterfacePtr<IMessageSink> sink(m_sink);
    CInterfacePtr<IUserInfo> user(m_user);
    m_deferred->pending.push_back([sink, user, code, copy] {
      static_cast<void>(sink->handleMessage(user, code, copy, nullptr, nullptr, nullptr));
    });
    return kcomSuccess;
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  tResultCode isConnected(int* connected) override {
    *connected = 1;
    return kcomSuccess;
  }
  tResultCode getConnectionManager(IConnectionManager**) override { return kcomFailure; }
  tResultCode getPeerTargetID(int*) override { return kcomFailure; }
  tResultCode getAddressString(CXString*) override { return kcomFailure; }
  tResultCode getHostAddressString(CXString*) override { return kcomFailure; }

 private:
  CInterfacePtr<IMessageSink> m_sink;
  CInterfacePtr<IUserInfo> m_user;
  tDeferredSends* const m_deferred;
  std::vector<CInterfacePtr<IMessageSink>>* const m_handedOut;
  std::atomic<u32> m_references{0};
};

class ProxiesOverTheRootTest : public ServerProcessTest {
 protected:
  // In a server process: a started root and, in the administrator's
  // session, the root proxy bound to it through direct targets; shut down
  // after `body`.
  void withRootProxy(const std::function<void(CDBManagerServer*, IServerDatabases*)>& body) {
    administrator.login = "velmora";
    administrator.loggedIn = 1;
    administrator.context = &context;
    inServerProcess({.isServer = true}, [&] {
      regUsePath(pathOf("registry").c_str());
      CPrefs().setPrefInteger(kprefWaitOnShutdownKey, 30);
      CDBManagerServer* const root = new CDBManagerServer;
      ASSERT_EQ(1, root->initialize()) << takeError();
      ASSERT_EQ(1, root->startup()) << takeError();
      {
        const SessionScope session(&administrator);
        CInterfacePtr<IMessageSink> rootSink;
        ASSERT_EQ(kcomSuccess, root->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&rootSink)));
        COrvanTarget* const made = CDBManagerClient::CreateObject();
        CInterfacePtr<IServerDatabases> proxy;
        ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IServerDatabases, reinterpret_cast<void**>(&proxy)));
        made->ExternalRelease();
        CInterfacePtr<IMessageClient> binding;
        ASSERT_EQ(kcomSuccess, proxy->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&binding)));
        CInterfacePtr<ITarget> rootTarget(new tDirectTarget(rootSink, &administrator, &deferred, &handedOut));
        ASSERT_EQ(kcomSuccess, binding->init(rootTarget)) << takeError();
        body(root, proxy);
        EXPECT_EQ(kcomSuccess, proxy->close());
        deferred.flush();
      }
      root->shutdown(tShutdownMode(2), 0);
      int done = 0;
      for (int polls = 0; polls < 500 && !done; ++polls) {
        if (!root->shutdownComplete(&done) || !done) usleep(10000);
      }
      EXPECT_EQ(1, done);
      deferred.flush();
      handedOut.clear();
      root->ExternalRelease();
      regUsePath(nullptr);
    });
  }

  // They outlive the root and the proxies, which may hold them.
  FakeUserInfo administrator;
  FakeUserContext context{"U:velmora"};
  tDeferredSends deferred;
  std::vector<CInterfacePtr<IMessageSink>> handedOut;
};

TEST_F(ProxiesOverTheRootTest, TheProxiesReadAndChangeTheRealRootAndHearACatalogsRenameAndImmediateClose) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "beta");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"},
                                                {"shared=\"true\" webshared=\"true\"", "catalogs/B.vkf"}}));
  tRecordingCatalogListener events;
  withRootProxy([&](CDBManagerServer*, IServerDatabases* proxy) {
    int alpha = -1, beta = -1;
    ASSERT_EQ(kcomSuccess, proxy->findCatalogID(CXString("Alpha"), &alpha)) << takeError();
    ASSERT_EQ(kcomSuccess, proxy->findCatalogID(CXString("BETA"), &beta));
    EXPECT_EQ(kcomSuccess, proxy->findCatalogIDByLocation(CXString("D:\\Old\\B.vkf"), &beta));
    CStdSet<int> webShared;
    ASSERT_EQ(kcomSuccess, proxy->getCatalogIDs(0, 1, &webShared));
    EXPECT_EQ(1, webShared.contains(beta));
    EXPECT_EQ(0, webShared.contains(alpha));
    int shared = 0, damaged = 1;
    CXString name;
    EXPECT_EQ(kcomSuccess, proxy->getCatalogInfo(alpha, &name, nullptr, &shared, nullptr, &damaged, nullptr));
    EXPECT_EQ("Alpha", utf8Of(name));
    EXPECT_EQ(1, shared);
    EXPECT_EQ(0, damaged);

    // A publication flag set through the proxy reaches the root, and the
    // next reader sees the root's new list.
    ASSERT_EQ(kcomSuccess, proxy->setSharing(beta, 0, 0));
    deferred.flush();
    CStdSet<int> sharedIDs;
    ASSERT_EQ(kcomSuccess, proxy->getCatalogIDs(1, 0, &sharedIDs));
    EXPECT_EQ(0, sharedIDs.contains(beta));
    EXPECT_EQ(1, sharedIDs.contains(alpha));

    CInterfacePtr<IDatabaseClient> catalog;
    ASSERT_EQ(kcomSuccess, proxy->openCatalog(alpha, &catalog)) << takeError();
    CInterfacePtr<IMessageSink> catalogServer = handedOut.back();
    int id = -1, accessible = 0;
    EXPECT_EQ(kcomSuccess, catalog->getID(&id));
    EXPECT_EQ(alpha, id);
    EXPECT_EQ(kcomSuccess, catalog->getName(&name));
    EXPECT_EQ("Alpha", utf8Of(name));
    EXPECT_EQ(kcomSuccess, catalog->isAccessible(&accessible));
    EXPECT_EQ(1, accessible);
    CXString location;
    EXPECT_EQ(kcomSuccess, catalog->getLocationString(&location));
    EXPECT_NE(std::string::npos, utf8Of(location).find("catalogs/A.vkf")) << utf8Of(location);

    // A collection made through the catalog proxy is served by the
    // catalog server's collection server.
    CInterfacePtr<IQuery> everything;
    ASSERT_EQ(kcomSuccess, createQueryInstance(&everything));
    everything->setTable(CXString("AssetRecords"));
    everything->setSpecial(kQueryFindAll);
    CInterfacePtr<ICollectionClient> records;
    ASSERT_EQ(kcomSuccess, catalog->createCollection(everything, &records)) << takeError();
    unsigned count = 99;
    EXPECT_EQ(kcomSuccess, records->countRecords(&count)) << takeError();
    EXPECT_EQ(0u, count);
    EXPECT_EQ(kcomSuccess, records->close());

    CInterfacePtr<IUpdateSource> source;
    ASSERT_EQ(kcomSuccess, catalog->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    ASSERT_EQ(kcomSuccess,
              source->registerUpdateInterface(IID_ICatalogPropertiesListener,
                                              events.properties()));
    ASSERT_EQ(kcomSuccess,
              source->registerUpdateInterface(IID_IClosingListener, events.closing()));

    CInterfacePtr<IPack> rename;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&rename));
    rename->putString(kgdbCatalogNameKey, CXString("Archive"));
    ASSERT_EQ(kcomSuccess,
              catalogServer->handleMessage(&administrator, "STNM"_4cc, rename, nullptr, nullptr, nullptr))
        << takeError();
    deferred.flush();
    ASSERT_FALSE(events.heard().empty());
    EXPECT_EQ("name Archive", events.heard().front());
    EXPECT_EQ(kcomSuccess, catalog->getName(&name));
    EXPECT_EQ("Archive", utf8Of(name));

    // An administrator closes the catalog at once.
    CInterfacePtr<IPack> close;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&close));
    close->putLong(kgdbCloseDelayKey, 0);
    ASSERT_EQ(kcomSuccess,
              catalogServer->handleMessage(&administrator, kgdbCloseCatalog, close, nullptr, nullptr, nullptr))
        << takeError();
    deferred.flush();
    const std::vector<std::string> heard = events.heard();
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), std::string("closed")));
    EXPECT_EQ(kcomSuccess, catalog->isAccessible(&accessible));
    EXPECT_EQ(0, accessible);
  });
}

// User administration through the root proxy: 'GAMr' hands out the real
// sink, which answers its unserved codes as unknown and tells the proxy
// of a role update that the authenticator announces.
TEST_F(ProxiesOverTheRootTest, TheUserAdministrationProxyReachesTheRealSinkAndHearsTheAuthenticatorsRoleUpdate) {
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml", databasesXML({}));
  std::vector<std::string> journal;
  RoleListener updates(&journal, "proxy", kcomSuccess);
  withRootProxy([&](CDBManagerServer* root, IServerDatabases* proxy) {
    CInterfacePtr<CAuthenticator> authenticator;
    ASSERT_EQ(1, root->getAuthenticator(&authenticator)) << takeError();
    CInterfacePtr<IAuthenticationManager> administration;
    ASSERT_EQ(kcomSuccess, proxy->getAuthenticationManager(&administration)) << takeError();
    CInterfacePtr<IUpdateSource> source;
    ASSERT_EQ(kcomSuccess, administration->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &updates)) << takeError();
    int granted = -1;
    EXPECT_EQ(kcomFailure, administration->userHasPermission(CXString("velmora"), nullptr, CXString("$Open"),
                                                             &granted));
    EXPECT_EQ(42u, takeError());
    int simple = -1;
    EXPECT_EQ(kcomSuccess, administration->isSimpleMode(&simple)) << takeError();
    EXPECT_EQ(0, simple);

    // The role tree's upkeep announces its changes so; this process's
    // options hold no asset-handling set in which a rename could save.
    EXPECT_EQ(1, authenticator->roleUpdated(CXString("Staff")));
    deferred.flush();
    ASSERT_EQ(1u, journal.size());
    EXPECT_TRUE(journal[0].starts_with("proxy ") && journal[0].ends_with(" Staff")) << journal[0];

    source->unregisterUpdateInterface(IID_IUserManagementListener, &updates);
    EXPECT_EQ(kcomSuccess, administration->close());
    deferred.flush();
    source = nullptr;
    administration = nullptr;
    // The transport tells the sink that its peer has gone.
    for (const CInterfacePtr<IMessageSink>& sink : handedOut) {
      sink->handleMessage(nullptr, 0xFFFFFFFFu, nullptr, nullptr, nullptr, nullptr);
    }
  });
}

}  // namespace

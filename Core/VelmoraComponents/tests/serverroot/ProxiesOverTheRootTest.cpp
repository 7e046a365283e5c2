// The root and catalog proxies over the real server root and catalog
// servers in a server process of the test's own, with real catalogs: the
// proxies' targets call the server objects in the process, as the
// transport does after the wire, so that what the proxies read is what the
// server objects write.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CXString.h"
#include "IAuthenticationManager.h"
#include "ICollectionClient.h"
#include "IDatabaseClient.h"
#include "IQuery.h"
#include "IRemoteFileManager.h"
#include "IServerDatabases.h"
#include "ISuperCollectionClient.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "authentication/Authenticator.h"
#include "authentication/RoleListener.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "intf_IUpdateSource.h"
#include "remotecatalogs/DatabaseServer.h"
#include "remotecatalogs/LoggedInUser.h"
#include "remotecatalogs/RecordingCatalogListener.h"
#include "serverroot/DBManagerClient.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"

namespace {

// What the server objects sent without waiting, delivered when the test
// says, so that an object that sends under a lock of its own is not called
// again before it lets go.
struct tDeferredSends {
  // Queued calls in the order they were sent. Each entry holds its own smart pointers to the sink,
  // the user and the copied pack, so it can still run after the target that queued it is gone.
  std::vector<std::function<void()>> pending;
  // Runs until nothing is left, including what the deliveries themselves queue. If A's delivery
  // queues B, the first round runs A and the second runs B, so after flush() the whole chain has
  // settled.
  void flush() {
    while (!pending.empty()) {
      std::vector<std::function<void()>> now;
      // The batch is taken out before it runs, because a send may append to `pending`, and growing
      // the vector under a range-for would invalidate its iterators.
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
  // The sink and the user are held by smart pointers, while `deferred`, `handedOut` and `codes`
  // stay plain pointers. Whoever makes a target must keep those three alive longer than it; here
  // the fixture's own fields serve.
  tDirectTarget(IMessageSink* sink, IUserInfo* user, tDeferredSends* deferred,
                std::vector<CInterfacePtr<IMessageSink>>* handedOut, std::vector<unsigned>* codes = nullptr)
      : m_sink(sink), m_user(user), m_deferred(deferred), m_handedOut(handedOut), m_codes(codes) {}
  // For an interface other than the two it knows, `*out` is left untouched, so callers must go by
  // the result code.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_ITarget) return kcomFailure;
    *out = static_cast<ITarget*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  // The decremented count is kept in a local, so that just the call that reaches zero deletes the
  // object and the return does not read a member of a deleted one.
  u32 Release() override {
    const u32 left = --m_references;
    if (!left) delete this;
    return left;
  }
  // Runs the handler on the caller's stack and passes its result on. The timeout is ignored: a
  // handler that never returns blocks the test.
  tResultCode sendAndWait(unsigned code, IPack* data, IMessageSink* replySink, IPack** reply, ITarget** newTarget,
                          unsigned) override {
    // The sink's way back to the sender. It carries no user and no code list, so what a server
    // object sends back through it never shows up in `codes`.
    CInterfacePtr<ITarget> callback(replySink ? new tDirectTarget(replySink, nullptr, m_deferred, m_handedOut)
                                              : nullptr);
    // Recorded before the call, so a refused request counts too, and requests made inside the
    // handler are listed after the one that caused them.
    if (m_codes) m_codes->push_back(code);
    CInterfacePtr<IUnknown> object;
    const tResultCode result = m_sink->handleMessage(m_user, code, data, callback, reply, &object);
    CInterfacePtr<IMessageSink> handed;
    // A handler can return an object that is no message sink, or fail after setting one. In both
    // cases nothing is handed out and `newTarget` is not written.
    if (result == kcomSuccess && object &&
        object->QueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&handed)) == kcomSuccess) {
      // Kept even when the caller wants no target, so that a test can speak to the server object
      // directly, past its proxy.
      m_handedOut->push_back(handed);
      // The new target inherits the user and the code list, so requests to a catalog opened
      // through the root are counted in the same list as those to the root. Its count starts at
      // zero, and the AddRef gives the caller the first reference.
      if (newTarget) {
        *newTarget = new tDirectTarget(handed, m_user, m_deferred, m_handedOut, m_codes);
        (*newTarget)->AddRef();
      }
    }
    return result;
  }
  tResultCode sendAndWait_longTask(unsigned code, IPack* data, IMessageSink* replySink, IPack** reply,
                                   ITarget** newTarget, unsigned timeoutMs) override {
    return sendAndWait(code, data, replySink, reply, newTarget, timeoutMs);
  }
  // Success only means that the call is queued: the handler runs at the next flush, and its result
  // is dropped there. The code is not recorded, and the reply sink is not used.
  tResultCode sendAndForget(unsigned code, IPack* data, IMessageSink*) override {
    CInterfacePtr<IPack> copy;
    // The pack is copied at the time of sending, so that later changes by the sender do not alter
    // what is delivered. Without data the copy stays null, and a failed copy queues nothing.
    if (data && data->createCopy(&copy) != kcomSuccess) return kcomFailure;
    // Local pointers are captured instead of `this`, since the target may be released before the
    // flush.
    CInterfacePtr<IMessageSink> sink(m_sink);
    CInterfacePtr<IUserInfo> user(m_user);
    m_deferred->pending.push_back([sink, user, code, copy] {
      static_cast<void>(sink->handleMessage(user, code, copy, nullptr, nullptr, nullptr));
    });
    return kcomSuccess;
  }
  tResultCode sendForceQuit() override { return kcomFailure; }
  // The connection never drops by itself. A test that needs a vanished peer tells the sinks
  // directly with the code 0xFFFFFFFF.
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
  // Every code sent and waited for, through this target and those it
  // hands out, when given.
  std::vector<unsigned>* const m_codes;
  // Starts at zero, so the creator has no reference of its own: it must put a new target into a
  // smart pointer or call AddRef, and the last Release then deletes it.
  std::atomic<u32> m_references{0};
};

// Each test runs its body between the root's start and its shut-down. The three fields are shared
// by all targets made along the way, which is why the targets can refer to them by plain pointers.
class ProxiesOverTheRootTest : public ServerProcessTest {
 protected:
  // In a server process: a real root, started, and `body` given a root
  // proxy bound to it for `caller`'s session; then the shut-down.
  void withRootProxy(FakeUserInfo& caller, const std::function<void(CDBManagerServer*, IServerDatabases*)>& body) {
    inServerProcess({.isServer = true}, [&] {
      // Set before the preference is written and the root is made, and taken back only after the
      // root is released, so that the whole life of the root falls under the test's own registry
      // folder.
      regUsePath(pathOf("registry").c_str());
      CPrefs().setPrefInteger(kprefWaitOnShutdownKey, 30);
      CDBManagerServer* const root = new CDBManagerServer;
      // The root's own methods answer 1 for success, whereas the interfaces used through the
      // proxies answer kcomSuccess. Mixing the two up in a check changes its meaning.
      ASSERT_EQ(1, root->initialize()) << takeError();
      ASSERT_EQ(1, root->startup()) << takeError();
      {
        // This block bounds the session and the smart pointers to the root's sink, the proxy, its
        // binding and the target. All of them are let go before the shut-down begins.
        const SessionScope session(&caller);
        CInterfacePtr<IMessageSink> rootSink;
        ASSERT_EQ(kcomSuccess, root->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&rootSink)));
        COrvanTarget* const made = CDBManagerClient::CreateObject();
        CInterfacePtr<IServerDatabases> proxy;
        ASSERT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IServerDatabases, reinterpret_cast<void**>(&proxy)));
        // The creator's reference is given back only once `proxy` holds one, so from here on the
        // interface pointers alone keep the object alive.
        made->ExternalRelease();
        CInterfacePtr<IMessageClient> binding;
        ASSERT_EQ(kcomSuccess, proxy->QueryInterface(IID_IMessageClient, reinterpret_cast<void**>(&binding)));
        // Here the code list enters. Every target handed out through this one passes it on, so
        // `codes` covers all waited-for requests of the test.
        CInterfacePtr<ITarget> rootTarget(new tDirectTarget(rootSink, &caller, &deferred, &handedOut, &codes));
        ASSERT_EQ(kcomSuccess, binding->init(rootTarget)) << takeError();
        // A failed ASSERT in `body` returns from that lambda alone, so the close, the shut-down
        // and the release below still run.
        body(root, proxy);
        // Closing may send without waiting, so the flush follows while the session and the target
        // still exist.
        EXPECT_EQ(kcomSuccess, proxy->close());
        deferred.flush();
      }
      root->shutdown(tShutdownMode(2), 0);
      int done = 0;
      // Polls up to 500 times with 10 ms between, about 5 seconds in all, and stops as soon as the
      // root reports that it is done. A poll that fails counts as not done yet.
      for (int polls = 0; polls < 500 && !done; ++polls) {
        if (!root->shutdownComplete(&done) || !done) usleep(10000);
      }
      EXPECT_EQ(1, done);
      // The order matters: first what the shut-down queued is delivered, then the sinks are
      // dropped, and the root's own reference goes last, so no queued call or kept sink outlives
      // this function's hold on the root.
      deferred.flush();
      handedOut.clear();
      root->ExternalRelease();
      regUsePath(nullptr);
    });
  }

  tDeferredSends deferred;
  std::vector<CInterfacePtr<IMessageSink>> handedOut;
  // Grows over the whole test and is not cleared here. A test that counts a code counts from the
  // start, or clears the list first.
  std::vector<unsigned> codes;
};

TEST_F(ProxiesOverTheRootTest, TheProxiesReadAndChangeTheRealRootAndHearACatalogsRenameAndImmediateClose) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "beta");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"},
                                                {"shared=\"true\" webshared=\"true\"", "catalogs/B.vkf"}}));
  // They outlive the root and the proxies, which may hold them.
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  FakeUserContext context{"U:velmora"};
  administrator.context = &context;
  tRecordingCatalogListener events;
  withRootProxy(administrator, [&](CDBManagerServer*, IServerDatabases* proxy) {
    int alpha = -1, beta = -1;
    ASSERT_EQ(kcomSuccess, proxy->findCatalogID(CXString("Alpha"), &alpha)) << takeError();
    // The catalog is named "beta" and asked for as "BETA", so this succeeds only if the lookup
    // ignores case.
    ASSERT_EQ(kcomSuccess, proxy->findCatalogID(CXString("BETA"), &beta));
    // The asked path and the listed "catalogs/B.vkf" share nothing but the file name. The answer
    // overwrites `beta`, so the checks below also depend on this lookup finding the right catalog.
    EXPECT_EQ(kcomSuccess, proxy->findCatalogIDByLocation(CXString("D:\\Old\\B.vkf"), &beta));
    CStdSet<int> webShared;
    // The first two arguments choose by the shared and the web-shared flag. With (0, 1) only B
    // qualifies, as A is listed without the web-shared flag.
    ASSERT_EQ(kcomSuccess, proxy->getCatalogIDs(0, 1, &webShared));
    EXPECT_EQ(1, webShared.contains(beta));
    EXPECT_EQ(0, webShared.contains(alpha));
    // Each value starts as the opposite of what is expected, so an output that is never written
    // fails the check.
    int shared = 0, damaged = 1;
    CXString name;
    EXPECT_EQ(kcomSuccess, proxy->getCatalogInfo(alpha, &name, nullptr, &shared, nullptr, &damaged, nullptr));
    EXPECT_EQ("Alpha", utf8Of(name));
    EXPECT_EQ(1, shared);
    EXPECT_EQ(0, damaged);

    // A publication flag set through the proxy reaches the root, and the
    // next reader sees the root's new list.
    ASSERT_EQ(kcomSuccess, proxy->setSharing(beta, 0, 0));
    // Whatever the root sends out on the change waits in `deferred`. Without the flush the proxy
    // could still answer from the list it read before.
    deferred.flush();
    CStdSet<int> sharedIDs;
    ASSERT_EQ(kcomSuccess, proxy->getCatalogIDs(1, 0, &sharedIDs));
    EXPECT_EQ(0, sharedIDs.contains(beta));
    EXPECT_EQ(1, sharedIDs.contains(alpha));

    CInterfacePtr<IDatabaseClient> catalog;
    ASSERT_EQ(kcomSuccess, proxy->openCatalog(alpha, &catalog)) << takeError();
    // The newest entry is the sink that openCatalog just handed out. It must be taken now, because
    // making the collection further down hands out another one.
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
    // Starts at 99 so that the expected 0 must come from the answer; the freshly made catalog
    // holds no asset records.
    unsigned count = 99;
    EXPECT_EQ(kcomSuccess, records->countRecords(&count)) << takeError();
    EXPECT_EQ(0u, count);
    EXPECT_EQ(kcomSuccess, records->close());

    CInterfacePtr<IUpdateSource> source;
    ASSERT_EQ(kcomSuccess, catalog->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_ICatalogPropertiesListener, events.properties()));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IClosingListener, events.closing()));

    CInterfacePtr<IPack> rename;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&rename));
    rename->putString(kgdbCatalogNameKey, CXString("Archive"));
    // Sent straight to the server object, past the proxy. The proxy can therefore learn the new
    // name only from the server, and the listener's event and getName() below show that it did.
    ASSERT_EQ(kcomSuccess, catalogServer->handleMessage(&administrator, "STNM"_4cc, rename, nullptr, nullptr, nullptr))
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
    // Counted instead of searched for, since a listener told twice of the same closing would be an
    // error too.
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), std::string("closed")));
    EXPECT_EQ(kcomSuccess, catalog->isAccessible(&accessible));
    EXPECT_EQ(0, accessible);

    catalog = nullptr;
  });
}

// Answers -1 for a null pack and for a key that cannot be read, so a missing value is not mistaken
// for a stored 0.
int boolOf(IPack* pack, u32 key) {
  int value = -1;
  return pack && pack->getBool(key, &value) == kcomSuccess ? value : -1;
}

TEST_F(ProxiesOverTheRootTest, TheCatalogProxyMaintainsTheCatalogAndWritesItsPropertiesOnceForEachRead) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  std::filesystem::create_directories(pathOf("backups"));
  FakeUserInfo administrator, clerk;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  FakeUserContext context{"U:velmora"};
  administrator.context = &context;
  clerk.login = "clerk";
  withRootProxy(administrator, [&](CDBManagerServer* root, IServerDatabases* proxy) {
    int alpha = -1;
    ASSERT_EQ(kcomSuccess, proxy->findCatalogID(CXString("Alpha"), &alpha)) << takeError();
    CInterfacePtr<IDatabaseClient> catalog;
    ASSERT_EQ(kcomSuccess, proxy->openCatalog(alpha, &catalog)) << takeError();
    CInterfacePtr<IMessageSink> catalogServer = handedOut.back();

    int can = -1;
    // Two rounds tell a cached answer from a repeated request: of the two calls each, canCompress
    // sends 'CCML' twice and canRebuild sends 'CREB' once.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(kcomSuccess, catalog->canCompress(&can)) << takeError();
      EXPECT_EQ(kcomSuccess, catalog->canRebuild(&can)) << takeError();
    }
    EXPECT_EQ(2, std::count(codes.begin(), codes.end(), "CCML"_4cc)) << "asked every time";
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), "CREB"_4cc)) << "asked once";
    EXPECT_EQ(kcomSuccess, catalog->compress(nullptr)) << takeError();
    EXPECT_EQ(kcomSuccess, catalog->rebuild(nullptr)) << takeError();
    EXPECT_EQ(kcomSuccess, catalog->backup(CXString(pathOf("backups/A.bak.vkf").c_str()), nullptr)) << takeError();
    EXPECT_TRUE(std::filesystem::exists(pathOf("backups/A.bak.vkf")));
    // The same call with a path in the conf folder is refused, and the check on the file shows
    // that the refusal leaves nothing behind.
    EXPECT_EQ(kcomFailure, catalog->backup(CXString(pathOf("conf/A.bak.vkf").c_str()), nullptr));
    EXPECT_EQ(unsigned(kgdbErrCannotAllocate), takeError());
    EXPECT_FALSE(std::filesystem::exists(pathOf("conf/A.bak.vkf")));
    // Without users catalog a clerk holds no catalog right.
    for (const unsigned code : {"COML"_4cc, "RBLD"_4cc, "BkUp"_4cc, "sPrp"_4cc}) {
      // Goes to the server object directly, because requests through the proxy travel as the
      // administrator and could not show what a clerk is refused.
      EXPECT_EQ(kcomFailure, catalogServer->handleMessage(&clerk, code, nullptr, nullptr, nullptr, nullptr));
      // Without a pack 'sPrp' already fails with kgdbErrNoTable. The missing right shows only when
      // the clerk sends a real pack, as done further down.
      EXPECT_EQ(unsigned(code == "sPrp"_4cc ? kgdbErrNoTable : kgdbErrPermissionMissing), takeError());
    }

    CInterfacePtr<IPack> read;
    ASSERT_EQ(kcomSuccess, catalog->getProperties(1, &read)) << takeError();
    int counter = -1, catalogID = -1;
    ASSERT_EQ(kcomSuccess, read->getLong("Time"_4cc, &counter));
    ASSERT_EQ(kcomSuccess, read->getLong("CUID"_4cc, &catalogID));
    EXPECT_EQ(alpha, catalogID);
    CInterfacePtr<IPack> clerksWrite;
    // The clerk sends a copy, so that `read` stays unchanged for the administrator's write. That
    // write succeeds afterwards, so a refused write does not make the read stale.
    ASSERT_EQ(kcomSuccess, read->createCopy(&clerksWrite));
    EXPECT_EQ(kcomFailure, catalogServer->handleMessage(&clerk, "sPrp"_4cc, clerksWrite, nullptr, nullptr, nullptr));
    EXPECT_EQ(unsigned(kgdbErrPermissionMissing), takeError());
    ASSERT_EQ(kcomSuccess, read->putLong("SHAR"_4cc, 0));
    EXPECT_EQ(kcomSuccess, catalog->setProperties(1, read)) << takeError();
    int shared = 1;
    // Asks the root itself, not the proxy, so the changed flag is seen where it is kept.
    EXPECT_EQ(1, root->getSharing(alpha, &shared));
    EXPECT_EQ(0, shared) << "'SHAR' changes the catalog's publication";
    // The same pack a second time: its 'Time' counter was good for one write, and the successful
    // one above has made it stale. A further write needs a new getProperties first.
    EXPECT_EQ(kcomFailure, catalog->setProperties(1, read));
    EXPECT_EQ(107u, takeError()) << "a write of a stale read";

    // In `removed` and `changed` a 0 means that the row leaves the pack alone in that respect, so
    // each row spoils one thing only.
    const struct {
      const char* what;
      u32 removed;
      u32 changed;
      unsigned error;
    } refused[] = {{"without catalog ID", "CUID"_4cc, 0, kgdbErrCatalogNotListed},
                   {"of another catalog", 0, "CUID"_4cc, kgdbErrCatalogNotListed},
                   {"without counter", "Time"_4cc, 0, kgdbErrInvalidArgument}};
    for (const auto& c : refused) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<IPack> fresh;
      // Read anew for every row, so that the spoiled item is the reason for the refusal and not a
      // stale counter.
      ASSERT_EQ(kcomSuccess, catalog->getProperties(1, &fresh));
      if (c.removed) fresh->deleteItem(c.removed);
      // The list holds one catalog, so alpha + 1 is the ID of none.
      if (c.changed) fresh->putLong(c.changed, alpha + 1);
      EXPECT_EQ(kcomFailure, catalog->setProperties(1, fresh));
      EXPECT_EQ(c.error, takeError());
    }
    // In this process the catalog server trusts its caller.
    CInterfacePtr<IPack> inProcess;
    ASSERT_EQ(kcomSuccess, catalog->getProperties(1, &inProcess));
    // A null user stands for a caller within the process. The same write that the clerk was
    // refused goes through here without any login.
    EXPECT_EQ(kcomSuccess, catalogServer->handleMessage(nullptr, "sPrp"_4cc, inProcess, nullptr, nullptr, nullptr))
        << takeError();

    CInterfacePtr<IPack> fixed;
    ASSERT_EQ(kcomSuccess, catalogServer->handleMessage(&clerk, "GUPM"_4cc, nullptr, nullptr, &fixed, nullptr));
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, fixed->countItems(&count));
    ASSERT_EQ(1u, count);
    CInterfacePtr<IPack> everyone;
    ASSERT_EQ(kcomSuccess, fixed->getIndPack(0, &everyone));
    CXString user("?");
    int permissions = 0;
    EXPECT_EQ(kcomSuccess, everyone->getString("User"_4cc, &user));
    EXPECT_EQ(kcomSuccess, everyone->getLong("Prms"_4cc, &permissions));
    EXPECT_EQ("", utf8Of(user));
    EXPECT_EQ(7, permissions);
    // Released before it is reused. If the next call left the reply unwritten, boolOf would then
    // answer -1 and not read the old pack.
    fixed = nullptr;
    ASSERT_EQ(kcomSuccess, catalogServer->handleMessage(&clerk, "HPWD"_4cc, nullptr, nullptr, &fixed, nullptr));
    EXPECT_EQ(0, boolOf(fixed, "HPWD"_4cc));
    EXPECT_EQ(kcomFailure, catalogServer->handleMessage(&clerk, "SPWD"_4cc, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kcomSuccess, catalogServer->handleMessage(&clerk, "RstD"_4cc, nullptr, nullptr, nullptr, nullptr));
    // Takes the error that the refused 'SPWD' left, so that it does not linger; its value is not
    // checked.
    takeError();
    catalog = nullptr;
  });
}

TEST_F(ProxiesOverTheRootTest, TheRootProxyAdministersTheRealRootsCatalogsAndReadsTheCallersState) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedInKnown = 1;
  administrator.loggedIn = 1;
  withRootProxy(administrator, [&](CDBManagerServer* root, IServerDatabases* proxy) {
    int made = -1, opened = -1, cloned = -1;
    EXPECT_EQ(kcomSuccess, proxy->addNewCatalog(CXString(), CXString("catalogs/New.vkf"), &made)) << takeError();
    EXPECT_EQ(kcomSuccess, proxy->addExistingCatalog(CXString("{3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}"),
                                                     CXString("catalogs/B.vkf"), &opened))
        << takeError();
    // Clones the catalog added one step before, so it needs the valid ID in `opened`.
    EXPECT_EQ(kcomSuccess, proxy->addClonedCatalog(opened, CXString(), CXString("catalogs/Clone.vkf"), &cloned))
        << takeError();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{made, opened, cloned}));
    // A copy only writes a file and adds nothing to the list: four names are counted below, for A,
    // New, B and Clone, although five catalog files exist by then.
    EXPECT_EQ(kcomSuccess, proxy->copyCatalog(opened, CXString(), CXString("catalogs/Copy.vkf"), nullptr))
        << takeError();
    EXPECT_TRUE(std::filesystem::exists(pathOf("catalogs/Copy.vkf")));
    int id = -1;
    EXPECT_EQ(kcomSuccess, proxy->findCatalogID(CXString("Beta"), &id)) << "the proxy reads the new list";
    EXPECT_EQ(opened, id);
    CStdMap<int, CXString> names;
    EXPECT_EQ(1, root->getDatabases(&names));
    EXPECT_EQ(4u, names.size());

    int isAdministrator = 0;
    EXPECT_EQ(kcomSuccess, proxy->connectedAsAdmin(&isAdministrator)) << takeError();
    EXPECT_EQ(1, isAdministrator);
    CInterfacePtr<IUserContext> context;
    EXPECT_EQ(kcomSuccess, proxy->getUserContext(&context)) << takeError();
    // The pointer is checked besides the result, since success with a null context would be of no
    // use to a caller.
    EXPECT_TRUE(context);
  });
}

TEST_F(ProxiesOverTheRootTest, TheCatalogProxyCachesItsConnectedClientsUntilTheyChange) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  // A user with a fixed login time, which the connection details must bring back unchanged.
  tLoggedInUser administrator("velmora", 1);
  FakeUserContext context{"U:velmora"};
  administrator.context = &context;
  tRecordingCatalogListener events;
  withRootProxy(administrator, [&](CDBManagerServer*, IServerDatabases* proxy) {
    int alpha = -1;
    ASSERT_EQ(kcomSuccess, proxy->findCatalogID(CXString("Alpha"), &alpha)) << takeError();
    CInterfacePtr<IDatabaseClient> catalog;
    ASSERT_EQ(kcomSuccess, proxy->openCatalog(alpha, &catalog)) << takeError();
    CInterfacePtr<IMessageSink> catalogServer = handedOut.back();
    CInterfacePtr<IUpdateSource> source;
    ASSERT_EQ(kcomSuccess, catalog->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IClosingListener, events.closing()));
    CInterfacePtr<IRemoteDatabase> remote;
    ASSERT_EQ(kcomSuccess, catalog->QueryInterface(IID_IRemoteDatabase, reinterpret_cast<void**>(&remote)));

    CStdSet<unsigned> ids;
    ASSERT_EQ(kcomSuccess, remote->getConnectionIDs(&ids)) << takeError();
    ASSERT_EQ(1u, ids.size());
    unsigned mine = 0;
    CStdSet<unsigned>::CIterator it;
    ids.iterator(&it);
    ASSERT_TRUE(it.next(&mine));
    int known = 0, isAdmin = 0;
    unsigned since = 0;
    CXString login;
    ASSERT_EQ(kcomSuccess, remote->getConnectionDetails(mine, &known, &login, nullptr, &isAdmin, &since));
    EXPECT_EQ(1, known);
    EXPECT_EQ("velmora", utf8Of(login));
    EXPECT_EQ(1, isAdmin);
    EXPECT_EQ(tLoggedInUser::kLoginTime, since);
    // An unknown ID is no failure: the call succeeds and sets `known` to 0. Callers must look at
    // `known` before they use the other outputs.
    ASSERT_EQ(kcomSuccess, remote->getConnectionDetails(mine + 100, &known, &login, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, known);
    // One request for three calls: the list of IDs, the details of a known client and the lookup
    // of an unknown one all come from the first 'gCDl' answer.
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), "gCDl"_4cc)) << "the cache answers until the clients change";

    // A disconnect tells the listeners of the clients' changes.
    CInterfacePtr<IPack> nobody;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&nobody));
    nobody->putString("USNM"_4cc, CXString("nobody"));
    // The name matches no login, so the test's own connection stays, yet the proxy's cache must
    // still be dropped.
    ASSERT_EQ(kcomSuccess, catalogServer->handleMessage(nullptr, "DiNm"_4cc, nobody, nullptr, nullptr, nullptr));
    deferred.flush();
    ASSERT_EQ(kcomSuccess, remote->getConnectionIDs(&ids));
    // The count goes from 1 to 2: once the flush has delivered the notice, the next read asks the
    // server again.
    EXPECT_EQ(2, std::count(codes.begin(), codes.end(), "gCDl"_4cc));
    EXPECT_EQ(kcomSuccess, source->unregisterUpdateInterface(IID_IClosingListener, events.closing()));
    catalog = nullptr;
  });
}

// User administration through the root proxy: 'GAMr' hands out the real
// sink, which answers its unserved codes as unknown and tells the proxy
// of a role update that the authenticator announces.
TEST_F(ProxiesOverTheRootTest, TheUserAdministrationProxyReachesTheRealSinkAndHearsTheAuthenticatorsRoleUpdate) {
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml", databasesXML({}));
  // They outlive the root and the proxies, which may hold them.
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  FakeUserContext context{"U:velmora"};
  administrator.context = &context;
  std::vector<std::string> journal;
  RoleListener updates(&journal, "proxy", kcomSuccess);
  withRootProxy(administrator, [&](CDBManagerServer* root, IServerDatabases* proxy) {
    // The root's own authenticator, so that the announcement made on it below takes the real way:
    // to the sink, through the queued send to the proxy, and from there to `updates`.
    CInterfacePtr<CAuthenticator> authenticator;
    ASSERT_EQ(1, root->getAuthenticator(&authenticator)) << takeError();
    CInterfacePtr<IAuthenticationManager> administration;
    ASSERT_EQ(kcomSuccess, proxy->getAuthenticationManager(&administration)) << takeError();
    CInterfacePtr<IUpdateSource> source;
    ASSERT_EQ(kcomSuccess, administration->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&source)));
    ASSERT_EQ(kcomSuccess, source->registerUpdateInterface(IID_IUserManagementListener, &updates)) << takeError();
    int granted = -1;
    EXPECT_EQ(kcomFailure,
              administration->userHasPermission(CXString("velmora"), nullptr, CXString("$Open"), &granted));
    EXPECT_EQ(42u, takeError());
    int simple = -1;
    EXPECT_EQ(kcomSuccess, administration->isSimpleMode(&simple)) << takeError();
    EXPECT_EQ(0, simple);

    // The role tree's upkeep announces its changes so; this process's
    // options hold no asset-handling set in which a rename could save.
    EXPECT_EQ(1, authenticator->roleUpdated(CXString("Staff")));
    deferred.flush();
    // Exactly one entry: the update arrives, and it arrives once.
    ASSERT_EQ(1u, journal.size());
    EXPECT_TRUE(journal[0].starts_with("proxy ") && journal[0].ends_with(" Staff")) << journal[0];

    source->unregisterUpdateInterface(IID_IUserManagementListener, &updates);
    EXPECT_EQ(kcomSuccess, administration->close());
    deferred.flush();
    // `source` and `administration` both refer to the proxy, so both must be let go before the
    // sinks are told that their peer has gone.
    source = nullptr;
    administration = nullptr;
    // The transport tells the sink that its peer has gone.
    for (const CInterfacePtr<IMessageSink>& sink : handedOut) {
      // The sinks are called directly and not through a target, which could append to `handedOut`
      // while this loop walks it.
      sink->handleMessage(nullptr, 0xFFFFFFFFu, nullptr, nullptr, nullptr, nullptr);
    }
  });
}

// The remote file manager through the root proxy: 'GFMr' hands an
// administrator the real sink, which its client proxy reaches; the server
// serves the volumes it lists, its catalogs and logs folders, and nothing
// outside them.
TEST_F(ProxiesOverTheRootTest, TheRootHandsAnAdministratorTheRemoteFileManagerOfItsVolumes) {
  writeFile("conf/databases.xml", databasesXML({}));
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  FakeUserContext context{"U:velmora"};
  administrator.context = &context;
  withRootProxy(administrator, [&](CDBManagerServer*, IServerDatabases* proxy) {
    CInterfacePtr<IRemoteFileManager> files;
    ASSERT_EQ(kcomSuccess, proxy->getRemoteFileManager(&files)) << takeError();
    unsigned platform = 0;
    EXPECT_EQ(kcomSuccess, files->getPlatform(&platform)) << takeError();
    EXPECT_EQ(1u, platform);
    CInterfacePtr<IPack> volumes, first, entries;
    ASSERT_EQ(kcomSuccess, files->listVolumes(&volumes)) << takeError();
    unsigned count = 0;
    volumes->countItems(&count);
    EXPECT_EQ(2u, count);
    ASSERT_EQ(kcomSuccess, volumes->getIndPack(0, &first));
    CXString catalogs, filter;
    // The path comes from the server's own list of volumes, so the listing below asks for a folder
    // that the server itself offers.
    ASSERT_EQ(kcomSuccess, first->getString(krfmVolumePathKey, &catalogs));
    EXPECT_EQ(kcomSuccess, files->listFolder(catalogs, 0, krfmKindFolder | krfmKindFile, filter, &entries))
        << takeError();
    // Emptied first, so that the refused listing does not start with the earlier result.
    entries = nullptr;
    EXPECT_EQ(kcomFailure, files->listFolder(CXString("/"), 0, krfmKindFolder, filter, &entries));
    EXPECT_EQ(6u, takeError());
  });
}

TEST_F(ProxiesOverTheRootTest, TheRootHandsOutAMultiCatalogCollectionWhoseProxyCountsAndSortsOnTheServer) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  FakeUserContext context{"U:velmora"};
  administrator.context = &context;
  withRootProxy(administrator, [&](CDBManagerServer*, IServerDatabases* proxy) {
    CInterfacePtr<ISuperCollectionClient> super;
    ASSERT_EQ(kcomSuccess, proxy->createSuperCollection(CXString("AssetRecords"), &super)) << takeError();
    // Drops the codes of the set-up, so that the counts below cover only the calls made on the
    // collection.
    codes.clear();
    unsigned count = 99;
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(kcomSuccess, super->countItems(&count)) << takeError();
      EXPECT_EQ(0u, count);
    }
    // Members change the list behind the proxy's back: each count is the
    // server's.
    EXPECT_EQ(2, std::count(codes.begin(), codes.end(), "SCgc"_4cc));
    EXPECT_EQ(kcomSuccess, super->findAll()) << takeError();
    EXPECT_EQ(kcomSuccess, super->setSortDirection(1)) << takeError();
    // Both start at 0, unlike the expected 2 and 1. The direction read back is the one set just
    // before, so the cached sorting must not predate that change.
    int mode = 0, direction = 0;
    CStdVector<tSortFieldDescriptor> fields;
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(kcomSuccess, super->getSorting(&mode, &direction, &fields)) << takeError();
    }
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), "SCgs"_4cc)) << "the sorting is cached";
    EXPECT_EQ(2, mode);
    EXPECT_EQ(1, direction);
    CStdVector<tItemIdentifier> items;
    EXPECT_EQ(kcomSuccess, super->getItemIdentifiers(0, 10, &items)) << takeError();
    EXPECT_EQ(0u, items.size());
    // The server's own answer comes back: the catalog is no member.
    EXPECT_EQ(kcomFailure, super->addItem(0, 1, nullptr));
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), takeError());
    EXPECT_EQ(kcomSuccess, super->close());
    EXPECT_EQ(kcomSuccess, super->removeCatalog(0));
    // Delivers what closing and removing may have queued while `super` and the root are still
    // there.
    deferred.flush();
  });
}

}  // namespace

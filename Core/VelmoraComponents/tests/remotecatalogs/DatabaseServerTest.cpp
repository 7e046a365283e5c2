// The catalog server object over a real engine catalog: its client
// targets, the delayed and the immediate close, the relay of the engine's
// events and the permission queries without users catalog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IMessageSink.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"
#include "tables/RecordingTarget.h"

namespace {

typedef CInterfacePtr<IPack> tPack;

// The listener lists' clock, which the catalog server's closing times use.
double g_now = 1000000.0;
double testClock() { return g_now; }

std::string stringIn(IPack* pack, u32 key) {
  CXString text;
  if (!pack || comFailed(pack->getString(key, &text))) return "<none>";
  return text.getCharBuf();
}

int longIn(IPack* pack, u32 key) {
  int value = -1;
  if (!pack || comFailed(pack->getLong(key, &value))) return -1;
  return value;
}

class DatabaseServerTest : public ServerProcessTest {
 protected:
  // Runs `body` in a server process over a catalog server bound to a new
  // catalog, which it closes afterwards.
  void withServer(const std::function<void()>& body) {
    inServerProcess([&] {
      bindServer();
      uerResetError();
      if (!HasFailure()) body();
      closeServer();
    });
  }
  void bindServer() {
    gdbListClockSet(testClock);
    database = newCatalog("Photos.vkf");
    ASSERT_TRUE(database);
    listen(database, IID_IClosingListener, engineEvents);
    server = new CDatabaseServer;
    ASSERT_EQ(kcomSuccess, server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    server->Release();
    ASSERT_EQ(1, server->setID(7));
    ASSERT_EQ(1, server->setSingleObject(database)) << takeError();
  }
  void closeServer() {
    if (!sink) return;
    stopListening(database, IID_IClosingListener, engineEvents);
    // The close releases what the server holds of the catalog.
    sink->handleMessage(nullptr, kgdbCloseCatalog, closeRequest(0, ""), nullptr, nullptr, nullptr);
    sink = nullptr;
    gdbListClockSet(nullptr);
  }

  static tPack closeRequest(int delay, const char* message) {
    tPack request;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
    request->putLong(kgdbCloseDelayKey, delay);
    request->putString(kgdbCloseMessageKey, CXString(message));
    return request;
  }
  tResultCode send(unsigned code, IPack* request = nullptr, IUserInfo* user = nullptr) {
    return sink->handleMessage(user, code, request, nullptr, nullptr, nullptr);
  }
  tResultCode listCommand(IUserInfo* user, u32 command, int registration, u32 kind, ITarget* target,
                          IPack** reply = nullptr) {
    tPack request, answer;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
    request->putLong(kgdbListCommandKey, int(command));
    if (registration) request->putLong(kgdbListRegistrationKey, registration);
    if (kind) request->putLong(kgdbListKindKey, int(kind));
    const tResultCode result = sink->handleMessage(user, kgdbCatalogListenerList, request, target, &answer, nullptr);
    if (reply) *reply = answer.detach();
    return result;
  }
  // Registers `target` for `user`; its registration ID.
  int registerClient(FakeUserInfo& user, RecordingTarget& target) {
    tPack reply;
    EXPECT_EQ(kcomSuccess, listCommand(&user, kgdbListRegister, 0, 0, &target, &reply)) << takeError();
    return longIn(reply, kgdbListRegistrationKey);
  }
  bool engineClosed() {
    for (const auto& event : engineEvents.take()) {
      if (event.rfind("hasClosed", 0) == 0) return true;
    }
    return false;
  }
  int idle() {
    int busy = 0;
    return server->doIdle(&busy);
  }

  // The clients, which outlive the server's registrations of them.
  FakeUserInfo ann, bob;
  RecordingTarget annTarget, bobTarget;
  IDatabase* database = nullptr;
  CDatabaseServer* server = nullptr;
  CInterfacePtr<IMessageSink> sink;
  EventRecorder engineEvents;
};

TEST_F(DatabaseServerTest, ADelayedCloseWarnsTheClientsKeepsServingAndClosesWhenTheirTimeHasPassed) {
  withServer([&] {
    registerClient(ann, annTarget);
    registerClient(bob, bobTarget);

    ASSERT_EQ(kcomSuccess, send(kgdbCloseCatalog, closeRequest(60, "Maintenance"))) << takeError();
    for (RecordingTarget* target : {&annTarget, &bobTarget}) {
      ASSERT_EQ(std::vector<unsigned>{kgdbCatalogClosingNotice}, target->received());
      EXPECT_EQ(60, longIn(target->packs[0], kgdbCloseDelayKey));
      EXPECT_EQ("Maintenance", stringIn(target->packs[0], kgdbCloseMessageKey));
    }
    EXPECT_EQ(kcomSuccess, send(kgdbCatalogShutdown));  // still answering

    g_now += 59;
    EXPECT_EQ(1, idle());
    EXPECT_FALSE(engineClosed());
    EXPECT_EQ(1u, annTarget.received().size());

    g_now += 2;
    EXPECT_EQ(1, idle()) << takeError();
    // The targets hear that their peer has gone; with no client left the
    // catalog closes, and the object answers that it has finished.
    EXPECT_EQ((std::vector<unsigned>{kgdbCatalogClosingNotice, kmsgPeerGone}), annTarget.received());
    EXPECT_EQ((std::vector<unsigned>{kgdbCatalogClosingNotice, kmsgPeerGone}), bobTarget.received());
    EXPECT_TRUE(engineClosed());
    EXPECT_EQ(kmsgFinished, send(kgdbCatalogShutdown));
  });
}

TEST_F(DatabaseServerTest, ACloseWithoutDelayClosesAtOnceAndOnlyCloseAndPeerGoneAreAnsweredAfterwards) {
  withServer([&] {
    RecordingTarget& target = annTarget;
    registerClient(ann, target);
    ASSERT_EQ(kcomSuccess, send(kgdbCloseCatalog, closeRequest(0, ""))) << takeError();
    EXPECT_TRUE(engineClosed());
    EXPECT_EQ(std::vector<unsigned>{kmsgPeerGone}, target.received());

    const struct {
      unsigned code;
      tResultCode expected;
    } cases[] = {{kgdbCatalogShutdown, kmsgFinished},
                 {kgdbCatalogListenerList, kmsgFinished},
                 {"GDBP"_4cc, kmsgFinished},
                 {kgdbCloseCatalog, kcomSuccess},
                 {kmsgPeerGone, kcomSuccess}};
    for (const auto& c : cases) EXPECT_EQ(c.expected, send(c.code)) << std::hex << c.code;
    EXPECT_EQ(1, idle());  // nothing left to do
  });
}

TEST_F(DatabaseServerTest, EngineEventsReachEveryRegisteredTarget) {
  withServer([&] {
    registerClient(ann, annTarget);
    registerClient(bob, bobTarget);
    CInterfacePtr<ICatalogPropertiesListener> listener;
    ASSERT_EQ(kcomSuccess, sink->QueryInterface(IID_ICatalogPropertiesListener, reinterpret_cast<void**>(&listener)));

    EXPECT_EQ(kcomSuccess, listener->catalogIsDamaged(0, 7));
    EXPECT_EQ(kcomSuccess, listener->catalogPropertiesChanged(0, 7));
    EXPECT_EQ(kcomSuccess, listener->catalogAccessibilityHasChanged(0, 7, 0));
    EXPECT_EQ(kcomSuccess, listener->catalogNameChanged(0, 7, CXString("Archive")));
    const std::vector<unsigned> expected = {kgdbCatalogDamaged, kgdbCatalogPropertiesChanged, kgdbCatalogAccessibility,
                                            kgdbCatalogNameChanged};
    for (RecordingTarget* target : {&annTarget, &bobTarget}) {
      ASSERT_EQ(expected, target->received());
      EXPECT_EQ(nullptr, static_cast<IPack*>(target->packs[0]));
      int accessible = -1;
      ASSERT_TRUE(target->packs[2]);
      EXPECT_EQ(kcomSuccess, target->packs[2]->getBool(kgdbCatalogAccessibility, &accessible));
      EXPECT_EQ(0, accessible);
      EXPECT_EQ("Archive", stringIn(target->packs[3], kgdbCatalogNameKey));
    }
  });
}

TEST_F(DatabaseServerTest, TheEngineClosingTheCatalogEndsTheClientsButKeepsTheDatabaseUntilTheClose) {
  withServer([&] {
    RecordingTarget& target = annTarget;
    registerClient(ann, target);
    CInterfacePtr<IClosingListener> listener;
    ASSERT_EQ(kcomSuccess, sink->QueryInterface(IID_IClosingListener, reinterpret_cast<void**>(&listener)));
    EXPECT_EQ(kcomSuccess, listener->hasClosed(0, 7));
    EXPECT_EQ(std::vector<unsigned>{kmsgPeerGone}, target.received());
    EXPECT_EQ(kmsgFinished, send(kgdbCatalogShutdown));
    CInterfacePtr<IDatabase> held;
    EXPECT_EQ(1, server->getIDatabase(&held));
  });
}

TEST_F(DatabaseServerTest, ListenerRegistrationsThatChangeTheClientCountTellTheConnectedClientsListeners) {
  withServer([&] {
    const int annID = registerClient(ann, annTarget);
    ASSERT_EQ(kcomSuccess, listCommand(&ann, kgdbListAddKind, annID, kgdbKindConnectedClients, nullptr));
    EXPECT_TRUE(annTarget.received().empty());  // the count did not change

    registerClient(bob, bobTarget);
    EXPECT_EQ(std::vector<unsigned>{kgdbConnectedClientsChanged}, annTarget.received());
    EXPECT_TRUE(bobTarget.received().empty());

    // The peer-gone code of an open catalog sweeps the disconnected targets.
    bobTarget.connected = false;
    EXPECT_EQ(kcomSuccess, send(kmsgPeerGone));
    EXPECT_EQ((std::vector<unsigned>{kgdbConnectedClientsChanged, kgdbConnectedClientsChanged}), annTarget.received());
  });
}

TEST_F(DatabaseServerTest, WrongCallsFailWithTheirErrors) {
  withServer([&] {
    EXPECT_EQ(0, server->setSingleObject(nullptr));
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), takeError());
    EXPECT_EQ(kcomFailure, send("Nope"_4cc));
    EXPECT_EQ(unsigned(kgdbErrUnknownListenerCommand), takeError());
    EXPECT_EQ(kcomFailure, send(kgdbCloseCatalog));
    EXPECT_EQ(unsigned(kgdbErrNoTable), takeError());
    // The engine is told to prepare, and the root reads no answer from it.
    EXPECT_EQ(kcomFailure, send(kgdbPrepareImmediateShutdown));
    EXPECT_EQ(0u, takeError());
    CInterfacePtr<IRecordTriggers> triggers;
    EXPECT_EQ(0, server->getIRecordTriggers(4, 0, &triggers));
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), takeError());
  });
}

TEST_F(DatabaseServerTest, WithoutUsersCatalogOnlyThisProcessAndAdministratorsSearchWithoutRestriction) {
  withServer([&] {
    const struct {
      bool inSession;
      int administrator;
      int succeeds;
    } cases[] = {{false, 0, 1}, {true, 1, 1}, {true, 0, 0}};
    for (const auto& c : cases) {
      FakeUserInfo user;
      user.loggedIn = c.administrator;
      std::unique_ptr<SessionScope> session(c.inSession ? new SessionScope(&user) : nullptr);
      CInterfacePtr<IQuery> first, second;
      EXPECT_EQ(c.succeeds, server->getUserQueries(CXString("AssetRecords"), &first, &second));
      EXPECT_EQ(c.succeeds ? 0u : unsigned(kgdbErrNoCatalogObject), takeError());
      EXPECT_FALSE(first);
      EXPECT_FALSE(second);
    }
  });
}

}  // namespace

// The catalog server object over a real engine catalog: its client
// targets, the delayed and the immediate close, the relay of the engine's
// events and the permission queries without users catalog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IMessageSink.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "TestErrors.h"
#include "IObjectPack.h"
#include "ISessionContext.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "remotecatalogs/CatalogShell.h"
#include "remotecatalogs/DatabaseServer.h"
#include "remotecatalogs/ShowDisconnectThreadAction.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerProcessTestSupport.h"
#include "tables/RecordingTarget.h"
#include "remotecatalogs/LoggedInUser.h"
#include "tables/StringListTableProtocol.h"
#include "tables/TableProtocol.h"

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
  // catalog, which it closes afterwards; `withoutFile`: bound to the
  // catalog seen through a shell without file and engine interface.
  void withServer(const std::function<void()>& body, bool withoutFile = false) {
    inServerProcess([&] {
      bindServer(withoutFile);
      uerResetError();
      if (!HasFailure()) body();
      closeServer();
    });
  }
  void bindServer(bool withoutFile) {
    gdbListClockSet(testClock);
    database = newCatalog("Photos.vkf");
    ASSERT_TRUE(database);
    if (withoutFile) shell = std::make_unique<CatalogShell>(database, CatalogShell::tRemoved{});
    listen(database, IID_IClosingListener, engineEvents);
    server = new CDatabaseServer;
    ASSERT_EQ(kcomSuccess, server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    server->Release();
    ASSERT_EQ(1, server->setID(7));
    ASSERT_EQ(1, server->setSingleObject(shell ? static_cast<IDatabase*>(shell.get()) : database)) << takeError();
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
  // Outlives the server, which holds it.
  std::unique_ptr<CatalogShell> shell;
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

// ---- Catalog messages

// A catalog message's result, error and what came back.
struct tCatalogAnswer {
  tResultCode result;
  unsigned error;
  tPack reply;
  CInterfacePtr<IMessageSink> object;
};

tPack requestOf(u32 key, const char* text) {
  tPack request;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
  request->putString(key, CXString(text));
  return request;
}
tPack tableRequest(const char* table) { return requestOf("TBNM"_4cc, table); }

// The pack form of a query for every record of `table`.
tPack queryPackOf(const char* table) {
  CInterfacePtr<IQuery> query;
  CInterfacePtr<IObjectPack> form;
  tPack pack;
  EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
  query->setTable(CXString(table));
  query->setSpecial(kQueryFindAll);
  EXPECT_TRUE(interfaceOf(query, IID_IObjectPack, &form));
  EXPECT_EQ(kcomSuccess, form->getPack(&pack));
  return pack;
}
tPack collectionRequest(const char* table) {
  tPack request;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
  request->putBool("CFAL"_4cc, 0);
  request->putPack("MURY"_4cc, queryPackOf(table));
  return request;
}

class CatalogMessagesTest : public DatabaseServerTest {
 protected:
  void SetUp() override {
    DatabaseServerTest::SetUp();
    context.roles = {"R:editors"};
    user.context = &context;
    user.loggedIn = 1;
  }
  tCatalogAnswer ask(unsigned code, IPack* request = nullptr, IUserInfo* caller = nullptr, bool withSlots = true) {
    tCatalogAnswer answer;
    CInterfacePtr<IUnknown> object;
    answer.result = sink->handleMessage(caller, code, request, nullptr, withSlots ? &answer.reply : nullptr,
                                        withSlots ? &object : nullptr);
    answer.error = takeError();
    interfaceOf(object, IID_IMessageSink, &answer.object);
    return answer;
  }
  // The session's collection of the accessible categories of catalog 7.
  IUnknown* accessibleCategories() {
    CInterfacePtr<ISessionContext> current;
    IUnknown* held = nullptr;  // lent by the session
    EXPECT_EQ(1, scGetCurrentSessionContext(&current));
    if (current) {
      EXPECT_EQ(kcomSuccess, current->getAllAccessibleCategoriesCollection(7, &held));
    }
    return held;
  }

  FakeUserContext context{"U:ann"};
  FakeUserInfo user;
};

TEST_F(CatalogMessagesTest, TheStateCodesAnswerWhatTheEngineSays) {
  withServer([&] {
    // Each flag as the engine answers it, or fails.
    const struct {
      u32 code;
      tResultCode (IDatabase::*question)(int*);
    } flags[] = {{"Acce"_4cc, &IDatabase::isAccessible},
                 {"BWSB"_4cc, &IDatabase::isBrowseable},
                 {"DMGD"_4cc, &IDatabase::isDamaged},
                 {"RDOL"_4cc, &IDatabase::isReadOnly}};
    for (const auto& flag : flags) {
      SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&flag.code), 4));
      int expected = -1, value = -1;
      const tResultCode engine = (database->*flag.question)(&expected);
      takeError();
      const tCatalogAnswer answer = ask(flag.code);
      ASSERT_EQ(engine, answer.result) << answer.error;
      if (engine == kcomSuccess) {
        EXPECT_EQ(kcomSuccess, answer.reply->getBool(flag.code, &value));
        EXPECT_EQ(expected != 0, value != 0);
      }
    }
    CXString name, location, stored;
    _GUID selector = NULL_GUID;
    ASSERT_EQ(kcomSuccess, database->getName(&name));
    ASSERT_EQ(kcomSuccess, database->getLocationString(&location));
    ASSERT_EQ(kcomSuccess, database->getSelectorClassID(&selector));
    ASSERT_EQ(kcomSuccess, database->verifyTableName(CXString("AssetRecords"), &stored));
    EXPECT_EQ(utf8Of(stored), stringIn(ask("VFTN"_4cc, tableRequest("AssetRecords")).reply, "TBNM"_4cc));
    EXPECT_EQ(utf8Of(name), stringIn(ask("GTNM"_4cc).reply, kgdbCatalogNameKey));
    EXPECT_EQ(utf8Of(location), stringIn(ask("GLOC"_4cc).reply, "LOCT"_4cc));
    _GUID answered = NULL_GUID;
    EXPECT_EQ(kcomSuccess, ask("gDBS"_4cc).reply->getGUID("DBSe"_4cc, &answered));
    EXPECT_TRUE(answered == selector);
    const tCatalogAnswer path = ask("GFPa"_4cc);
    ASSERT_EQ(kcomSuccess, path.result) << path.error;
    int hasPath = -1, hasReference = -1;
    EXPECT_EQ(kcomSuccess, path.reply->getBool("HvFP"_4cc, &hasPath));
    EXPECT_EQ(1, hasPath);
    EXPECT_EQ(kcomSuccess, path.reply->hasKey("FRef"_4cc, &hasReference));
    EXPECT_EQ(1, hasReference);

    // An untitled catalog answers the module's name for one.
    ASSERT_EQ(kcomSuccess, database->setName(CXString()));
    CXString untitled;
    untitled.loadRsrc(getModuleRsrcFile(), 106, getModuleDefaultLanguage());
    ASSERT_FALSE(untitled.isEmpty());
    EXPECT_EQ(utf8Of(untitled), stringIn(ask("GTNM"_4cc).reply, kgdbCatalogNameKey));

    const struct {
      const char* what;
      u32 code;
      bool withSlots;
      tResultCode result;
      unsigned error;
    } failures[] = {
        {"no reply slot", "GTNM"_4cc, false, kcomFailure, kgdbErrNoTable},
        {"no connection services", "SAct"_4cc, true, kcomFailure, kgdbErrNoTable},
        {"module message without request", "SMMe"_4cc, true, kcomFailure, kgdbErrNoTable},
        {"properties without reply slot", "GCPR"_4cc, false, kcomFailure, kgdbErrNoTable},
        {"a password without its pack", "SPWD"_4cc, true, kcomFailure, kgdbErrNoTable},
        {"unknown", "Nope"_4cc, true, kcomFailure, kgdbErrUnknownListenerCommand},
        {"table name missing", "hTbl"_4cc, true, kcomFailure, kgdbErrNoTable},
    };
    for (const auto& c : failures) {
      SCOPED_TRACE(c.what);
      const tCatalogAnswer answer = ask(c.code, nullptr, nullptr, c.withSlots);
      EXPECT_EQ(c.result, answer.result);
      EXPECT_EQ(c.error, answer.error);
    }
  });
}

TEST_F(CatalogMessagesTest, TablesAreFoundHandedOutCreatedAndDeleted) {
  withServer([&] {
    const SessionScope session(&user);
    const tCatalogAnswer missing = ask("hTbl"_4cc, tableRequest("Nowhere"));
    ASSERT_EQ(kcomSuccess, missing.result);
    EXPECT_EQ(0u, missing.error);
    int exists = -1;
    EXPECT_EQ(kcomSuccess, missing.reply->getBool("hTbl"_4cc, &exists));
    EXPECT_EQ(0, exists);
    EXPECT_EQ(kcomSuccess, ask("hTbl"_4cc, tableRequest("AssetRecords")).reply->getBool("hTbl"_4cc, &exists));
    EXPECT_EQ(1, exists);

    EXPECT_FALSE(accessibleCategories());
    const tCatalogAnswer records = ask("GTBL"_4cc, tableRequest("AssetRecords"));
    ASSERT_EQ(kcomSuccess, records.result) << records.error;
    ASSERT_TRUE(records.object);
    EXPECT_TRUE(accessibleCategories());  // made before the table server
    tPack served;
    EXPECT_EQ(kcomSuccess, records.object->handleMessage(&user, kgdbTPHasFieldProperties, nullptr, nullptr, &served,
                                                         nullptr))
        << takeError();

    const tCatalogAnswer made = ask("NTFL"_4cc, tableRequest("Notes"));
    ASSERT_EQ(kcomSuccess, made.result) << made.error;
    EXPECT_TRUE(made.object);
    const tCatalogAnswer list = ask("NTST"_4cc, tableRequest("Keywords"));
    ASSERT_EQ(kcomSuccess, list.result) << list.error;
    ASSERT_TRUE(list.object);
    tPack listName;
    ASSERT_EQ(kcomSuccess, list.object->handleMessage(&user, kgdbSLGetName, nullptr, nullptr, &listName, nullptr));
    EXPECT_EQ("Keywords", stringIn(listName, kgdbSLTextKey));
    EXPECT_EQ(kcomSuccess, ask("GTST"_4cc, tableRequest("Keywords")).result);
    // As the transport does when the client goes.
    for (IMessageSink* handedOut : {static_cast<IMessageSink*>(records.object), static_cast<IMessageSink*>(made.object),
                                    static_cast<IMessageSink*>(list.object)}) {
      handedOut->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
    }
    takeError();

    EXPECT_EQ(kcomSuccess, ask("DLTB"_4cc, tableRequest("Notes")).result);
    CInterfacePtr<ITable> gone;
    {
      CuerSilentScope silent;
      EXPECT_NE(kcomSuccess, database->getTable(CXString("Notes"), &gone));
    }
    takeError();
  });
}

TEST_F(CatalogMessagesTest, ARemoteCallerNeedsThePermissionToChangeTheCatalogForEveryone) {
  withServer([&] {
    FakeUserInfo clerk;
    clerk.login = "clerk";
    clerk.context = &context;
    const SessionScope session(&clerk);
    const struct {
      u32 code;
      tPack request;
    } cases[] = {{"STNM"_4cc, requestOf(kgdbCatalogNameKey, "Renamed")},
                 {"NTFL"_4cc, tableRequest("Notes")},
                 {"DLTB"_4cc, tableRequest("AssetRecords")},
                 {"NTST"_4cc, tableRequest("Keywords")},
                 {kgdbCloseCatalog, closeRequest(0, "")}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.code), 4));
      const tCatalogAnswer answer = ask(c.code, c.request, &clerk);
      EXPECT_EQ(kcomFailure, answer.result);
      EXPECT_EQ(unsigned(kgdbErrPermissionMissing), answer.error);
      EXPECT_FALSE(answer.object);
    }
    CXString name;
    ASSERT_EQ(kcomSuccess, database->getName(&name));
    EXPECT_NE("Renamed", utf8Of(name));
    int exists = 0;
    EXPECT_EQ(kcomSuccess, ask("hTbl"_4cc, tableRequest("AssetRecords")).reply->getBool("hTbl"_4cc, &exists));
    EXPECT_EQ(1, exists);
    EXPECT_EQ(kcomSuccess, ask("hTbl"_4cc, tableRequest("Notes")).reply->getBool("hTbl"_4cc, &exists));
    EXPECT_EQ(0, exists);
    // In process, and for the administrator, the rename goes through.
    EXPECT_EQ(kcomSuccess, ask("STNM"_4cc, requestOf(kgdbCatalogNameKey, "Renamed"), &user).result);
    ASSERT_EQ(kcomSuccess, database->getName(&name));
    EXPECT_EQ("Renamed", utf8Of(name));
  });
}

TEST_F(CatalogMessagesTest, CollectionsOfTheRecordTableFirstMakeTheAccessibleCategoriesOnce) {
  withServer([&] {
    {
      const SessionScope session(&user);
      const tCatalogAnswer categories = ask("NCOL"_4cc, collectionRequest("Categories"));
      EXPECT_EQ(kcomSuccess, categories.result) << categories.error;
      EXPECT_TRUE(categories.object);
      EXPECT_FALSE(accessibleCategories());
    }
    const SessionScope session(&user);
    EXPECT_TRUE(ask("NCOL"_4cc, collectionRequest("AssetRecords")).object);
    IUnknown* const first = accessibleCategories();
    ASSERT_TRUE(first);
    EXPECT_TRUE(ask("NCOL"_4cc, collectionRequest("AssetRecords")).object);
    EXPECT_EQ(first, accessibleCategories());
    EXPECT_EQ(unsigned(kgdbErrNoTable), ask("NCOL"_4cc, tableRequest("AssetRecords")).error);
  });
}

TEST_F(CatalogMessagesTest, WithoutSessionNoTableOrRecordCollectionIsHandedOut) {
  withServer([&] {
    EXPECT_EQ(unsigned(kgdbErrNotBound), ask("GTBL"_4cc, tableRequest("AssetRecords")).error);
    EXPECT_EQ(unsigned(kgdbErrNotBound), ask("NCOL"_4cc, collectionRequest("AssetRecords")).error);
  });
}

TEST_F(CatalogMessagesTest, ARecordBrowserNeedsItsRecordIDsAndTakesAnEmptyList) {
  withServer([&] {
    tPack request;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&request));
    request->putPack("MURY"_4cc, queryPackOf("AssetRecords"));
    EXPECT_EQ(unsigned(kgdbErrNoTable), ask("NRBW"_4cc, request).error);
    ASSERT_EQ(kcomSuccess, request->putLongArray("FLID"_4cc, nullptr, 0));
    const tCatalogAnswer browser = ask("NRBW"_4cc, request);
    EXPECT_EQ(kcomSuccess, browser.result) << browser.error;
    if (browser.object) browser.object->handleMessage(nullptr, kmsgPeerGone, nullptr, nullptr, nullptr, nullptr);
    takeError();
  });
}

// A catalog without file answers that it has none; one whose engine object
// lacks the engine's interface is told nothing by the shut-down's
// preparation, which fails, and goes on answering.
TEST_F(CatalogMessagesTest, WithoutFileOrEngineInterfaceThereIsNoPathAndNothingToPrepare) {
  withServer(
      [&] {
        const tCatalogAnswer path = ask("GFPa"_4cc);
        ASSERT_EQ(kcomSuccess, path.result) << path.error;
        int hasPath = -1, hasReference = -1;
        EXPECT_EQ(kcomSuccess, path.reply->getBool("HvFP"_4cc, &hasPath));
        EXPECT_EQ(0, hasPath);
        EXPECT_EQ(kcomSuccess, path.reply->hasKey("FRef"_4cc, &hasReference));
        EXPECT_EQ(0, hasReference);

        const int asked = shell->engineAsked;
        const tCatalogAnswer prepared = ask(kgdbPrepareImmediateShutdown);
        EXPECT_EQ(kcomFailure, prepared.result);
        EXPECT_EQ(0u, prepared.error);
        EXPECT_EQ(asked + 1, shell->engineAsked);
        EXPECT_EQ(kcomSuccess, ask("GTNM"_4cc).result);
      },
      true);
}

}  // namespace

namespace {

// ---- Connected clients and mirror tables

int boolIn(IPack* pack, u32 key) {
  int value = -1;
  if (!pack || comFailed(pack->getBool(key, &value))) return -1;
  return value;
}

class CatalogConnectionsTest : public CatalogMessagesTest {
 protected:
  // They outlive the server's registrations of them.
  tLoggedInUser ann{"ann", 0}, bob{"Bob", 1}, annAgain{"ANN", 0};
  RecordingTarget annAgainTarget, watcher;

  static tPack disconnectRequest(int delay, std::initializer_list<std::pair<u32, int>> numbers = {},
                                 const char* loginName = nullptr) {
    tPack request = closeRequest(delay, "Closing for the night");
    for (const auto& [key, value] : numbers) request->putLong(key, value);
    if (loginName) request->putString("USNM"_4cc, CXString(loginName));
    return request;
  }
};

TEST_F(CatalogConnectionsTest, ClientsAreCountedListedAndDescribedInRegistrationOrder) {
  withServer([&] {
    const tCatalogAnswer none = ask("GAID"_4cc);
    ASSERT_EQ(kcomSuccess, none.result) << none.error;
    EXPECT_EQ(0, longIn(none.reply, "AdID"_4cc));
    EXPECT_EQ(0, boolIn(none.reply, "IsAd"_4cc));
    const int annID = registerClient(ann, annTarget);
    const int bobID = registerClient(bob, bobTarget);

    const tCatalogAnswer counted = ask("CCLT"_4cc);
    EXPECT_EQ(2, longIn(counted.reply, "CCLT"_4cc));
    EXPECT_EQ(1, longIn(counted.reply, "ACLT"_4cc));
    tPack index;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&index));
    index->putLong("ClIx"_4cc, 0);
    const tCatalogAnswer first = ask("gCli"_4cc, index);
    EXPECT_EQ("ann", stringIn(first.reply, "USNM"_4cc));
    EXPECT_EQ(annID, longIn(first.reply, "CnID"_4cc));
    EXPECT_EQ(0, boolIn(first.reply, "IsAd"_4cc));
    index->putLong("ClIx"_4cc, 2);
    EXPECT_EQ(unsigned(kgdbErrClientIndexOutOfRange), ask("gCli"_4cc, index).error);
    const tCatalogAnswer administrator = ask("GAID"_4cc);
    EXPECT_EQ(bobID, longIn(administrator.reply, "AdID"_4cc));
    EXPECT_EQ(1, boolIn(administrator.reply, "IsAd"_4cc));

    const tCatalogAnswer all = ask("gCDl"_4cc);
    ASSERT_EQ(kcomSuccess, all.result) << all.error;
    EXPECT_EQ(2, longIn(all.reply, "CCLT"_4cc));
    tPack list, bobs;
    ASSERT_EQ(kcomSuccess, all.reply->getPack("CLTL"_4cc, &list));
    ASSERT_EQ(kcomSuccess, list->getPack(unsigned(bobID), &bobs));
    EXPECT_EQ("Bob", stringIn(bobs, "USNM"_4cc));
  });
}

TEST_F(CatalogConnectionsTest, AnAdministratorWarnsAndLaterDisconnectsTheChosenClientsButNeverAdministrators) {
  withServer([&] {
    registerClient(ann, annTarget);
    registerClient(bob, bobTarget);
    const int watcherID = registerClient(bob, watcher);
    ASSERT_EQ(kcomSuccess, listCommand(&bob, kgdbListAddKind, watcherID, kgdbKindConnectedClients, nullptr));
    registerClient(annAgain, annAgainTarget);
    watcher.codes.clear();
    watcher.packs.clear();

    // Without users catalog nobody but an administrator holds the right.
    const tCatalogAnswer refused = ask("DiCl"_4cc, disconnectRequest(120), &ann);
    EXPECT_EQ(kcomFailure, refused.result);
    EXPECT_EQ(unsigned(kgdbErrPermissionMissing), refused.error);
    EXPECT_TRUE(annTarget.received().empty());

    ASSERT_EQ(kcomSuccess, ask("DiCl"_4cc, disconnectRequest(120), &bob).result);
    ASSERT_EQ(std::vector<unsigned>{kgdbCatalogClosingNotice}, annTarget.received());
    EXPECT_EQ(120, longIn(annTarget.packs[0], kgdbCloseDelayKey));
    EXPECT_EQ("Closing for the night", stringIn(annTarget.packs[0], kgdbCloseMessageKey));
    EXPECT_EQ(1u, annAgainTarget.received().size());
    EXPECT_TRUE(bobTarget.received().empty()) << "administrators are never warned";
    EXPECT_EQ(std::vector<unsigned>{kgdbConnectedClientsChanged}, watcher.received());

    g_now += 121;
    EXPECT_EQ(1, idle());
    EXPECT_EQ((std::vector<unsigned>{kgdbCatalogClosingNotice, kmsgPeerGone}), annTarget.received());
    EXPECT_TRUE(bobTarget.received().empty());
    const tCatalogAnswer left = ask("CCLT"_4cc);
    EXPECT_EQ(2, longIn(left.reply, "CCLT"_4cc)) << "the two administrators' registrations stay";
    EXPECT_FALSE(engineClosed());
  });
}

TEST_F(CatalogConnectionsTest, OneConnectionOrOneLoginNameInAnyLetterCaseIsDisconnected) {
  withServer([&] {
    registerClient(ann, annTarget);
    const int bobID = registerClient(bob, bobTarget);
    registerClient(annAgain, annAgainTarget);
    ASSERT_EQ(kcomSuccess, ask("DiNm"_4cc, disconnectRequest(60, {}, "aNN"), nullptr).result);
    EXPECT_EQ(1u, annTarget.received().size());
    EXPECT_EQ(1u, annAgainTarget.received().size());
    EXPECT_TRUE(bobTarget.received().empty());
    ASSERT_EQ(kcomSuccess, ask("DiID"_4cc, disconnectRequest(60, {{"CnID"_4cc, bobID}}), nullptr).result);
    EXPECT_EQ(1u, bobTarget.received().size()) << "one connection is chosen by its ID, administrator or not";
    EXPECT_EQ(1u, annTarget.received().size());
  });
}

TEST_F(CatalogConnectionsTest, MirrorTablesNeedTheCatalogsSettingsRightAndACountAlwaysAnswers) {
  withServer([&] {
    tPack count;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&count));
    count->putLong("TbTy"_4cc, 2);
    count->putString("RcNm"_4cc, CXString("AssetRecords"));
    const tCatalogAnswer clerks = ask("cRec"_4cc, count, &ann);
    EXPECT_EQ(kcomFailure, clerks.result);
    EXPECT_EQ(unsigned(kgdbErrPermissionMissing), clerks.error);
    const tCatalogAnswer counted = ask("cRec"_4cc, count);
    ASSERT_EQ(kcomSuccess, counted.result) << counted.error;
    EXPECT_EQ(0, longIn(counted.reply, "coun"_4cc));
    const tCatalogAnswer incomplete = ask("gRec"_4cc, count);
    EXPECT_EQ(kcomFailure, incomplete.result);
    EXPECT_EQ(unsigned(kgdbErrNoTable), incomplete.error) << "'gRec' needs its index";
  });
}

TEST_F(CatalogConnectionsTest, TheDisconnectWarningNamesTheCatalogTheWholeMinutesAndTheMessageInAtMost256Bytes) {
  inServerProcess([&] {
    const CXString format("The catalog \u201c%s\u201d will be closed in %d minutes: %s");
    const std::string longMessage = std::string(240, 'x') + "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9";
    const struct {
      int delay;
      std::string message;
      const char* minutes;
    } cases[] = {{120, "Closing for the night", " 2 "}, {59, "Soon", " 0 "}, {3599, longMessage, " 59 "}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.delay);
      tPack notice = closeRequest(c.delay, c.message.c_str());
      CXString text;
      ASSERT_EQ(1, gdbDisconnectWarning(CXString("Photos"), notice, format, &text)) << takeError();
      const std::string shown = utf8Of(text);
      EXPECT_NE(std::string::npos, shown.find("Photos"));
      EXPECT_NE(std::string::npos, shown.find(c.minutes)) << shown;
      EXPECT_LE(shown.size(), 256u);
      EXPECT_EQ(shown, utf8Of(CXString(shown.c_str()))) << "cut at a character's start";
      if (c.message.size() < 100) {
        EXPECT_NE(std::string::npos, shown.find(c.message));
      }
    }
    CXString text;
    EXPECT_EQ(0, gdbDisconnectWarning(CXString("Photos"), nullptr, format, &text));
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), takeError());
    tPack withoutDelay;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&withoutDelay));
    withoutDelay->putString(kgdbCloseMessageKey, CXString("Soon"));
    EXPECT_EQ(0, gdbDisconnectWarning(CXString("Photos"), withoutDelay, format, &text));
    EXPECT_EQ(0, gdbDisconnectWarning(CXString("Photos"), closeRequest(60, "Soon"), CXString("%d %s"), &text))
        << "a format that does not take the three items";
    takeError();
  });
}

// ---- Server-module messages

tPack moduleRequest(const char* module, IPack* inner) {
  tPack request, copy;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
  request->putString("SMCl"_4cc, CXString(module));
  EXPECT_EQ(kcomSuccess, inner->createCopy(&copy));
  copy->swap(1);
  unsigned size = 0;
  copy->getSize(&size);
  std::vector<unsigned char> bytes(size);
  copy->copyToBuffer(bytes.data(), &size);
  request->putByteArray("SMMs"_4cc, bytes.data(), size);
  return request;
}

// The pack of a binary module answer; null when there is none.
tPack innerAnswer(IPack* reply) {
  unsigned size = 0;
  tPack inner;
  if (!reply || reply->getByteArray("SMRp"_4cc, nullptr, &size) != kcomSuccess || !size) return inner;
  std::vector<unsigned char> bytes(size);
  reply->getByteArray("SMRp"_4cc, bytes.data(), &size);
  if (createPackInstance(&inner) != kcomSuccess || inner->readFromBuffer(bytes.data(), size) || inner->swap(0)) {
    inner = nullptr;
  }
  return inner;
}

TEST_F(CatalogConnectionsTest, TriggerMessagesInstallListAndRemoveCatalogTriggersAndRefuseOtherSources) {
  withServer([&] {
    constexpr char kTriggers[] = "{EFA034AD-126F-401F-A007-6D8D110DFC55}";
    tPack trigger, install;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&trigger));
    trigger->putString("Name"_4cc, CXString("Notify"));
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&install));
    install->putLong("Mess"_4cc, int("Inst"_4cc));
    install->putLong("Srce"_4cc, 2);
    install->putPack("Trig"_4cc, trigger);
    const tCatalogAnswer installed = ask("SMM2"_4cc, moduleRequest(kTriggers, install));
    ASSERT_EQ(kcomSuccess, installed.result) << installed.error;
    const tPack id = innerAnswer(installed.reply);
    ASSERT_TRUE(id);
    EXPECT_GE(longIn(id, "ID  "_4cc), 0);
    EXPECT_EQ(unsigned(kgdbErrPermissionMissing), ask("SMM2"_4cc, moduleRequest(kTriggers, install), &ann).error);

    tPack list;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&list));
    list->putLong("Mess"_4cc, int("List"_4cc));
    list->putLong("Srce"_4cc, 2);
    const tCatalogAnswer listed = ask("SMM2"_4cc, moduleRequest(kTriggers, list));
    ASSERT_EQ(kcomSuccess, listed.result) << listed.error;
    EXPECT_TRUE(innerAnswer(listed.reply));

    install->putLong("Srce"_4cc, 1);
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), ask("SMM2"_4cc, moduleRequest(kTriggers, install)).error);
    tPack unknown;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&unknown));
    unknown->putLong("Mess"_4cc, int("Nope"_4cc));
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), ask("SMM2"_4cc, moduleRequest(kTriggers, unknown)).error);

    // As text the trigger identifier is no built-in module: it goes to the
    // root, which this process lacks.
    tPack text;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&text));
    text->putString("SMCl"_4cc, CXString(kTriggers));
    text->putString("SMMs"_4cc, CXString("List"));
    EXPECT_EQ(unsigned(kgdbErrNotBound), ask("SMMe"_4cc, text).error);
  });
}

}  // namespace

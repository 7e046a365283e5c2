// The server root in a server process of the test's own: start-up from
// "databases.xml" and the default catalogs, the file written back, the
// catalog information each caller sees, initialisation, the
// authentication facade without users catalog, the plug-in host, the
// activity broadcast and the shut-down.

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CAppEnv.h"
#include "CAuthenticationManager.h"
#include "CCommonPreferences.h"
#include "CItem.h"
#include "CLocaleDescriptor.h"
#include "COrvanCOM.h"
#include "CPermissions.h"
#include "CPrefs.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAuthenticator.h"
#include "IRecord.h"
#include "IRemoteModule.h"
#include "IServerDatabases.h"
#include "IStringListTable.h"
#include "IUserAuthentication.h"
#include "IVleDB.h"
#include "LoopbackTarget.h"
#include "MailManager.h"
#include "ModuleIdentity.h"
#include "RecordingManagerServers.h"
#include "SessionFakes.h"
#include "SessionScope.h"
#include "StatisticsManager.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestServerPlugIns.h"
#include "TestStrings.h"
#include "UserInfoDouble.h"
#include "VersionsText.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "authentication/Authenticator.h"
#include "authentication/ListEntries.h"
#include "authentication/UserContextCache.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "guidToString.h"
#include "intf_IUpdateSource.h"
#include "oiuTime.h"
#include "remotecatalogs/CatalogShell.h"
#include "remotecatalogs/DatabaseServer.h"
#include "secPassword.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/MigrationFieldRoutines.h"
#include "serverroot/ServerProcessTestSupport.h"
#include "tables/RecordingTarget.h"
#include "uscTextProtection.h"

namespace {

typedef CInterfacePtr<IPack> tPack;

inline constexpr tPackPart kCatalogIDRequest[] = {{kgdbCatalogIDKey, "Long"_4cc}, {0, 0}};
constexpr char kEngineClassID[] = "{3AB9CAD0-430A-11D2-8CB2-0000C000CDD3}";

double g_now = 2000000.0;
double testClock() { return g_now; }

// The connection manager's services: the activity quotient, asked for how
// often, and the idle listeners registered with it.
class tServices final : public CStackCounted<IConnectionMgrServices>, public IUpdateSource {
 public:
  tServices() : CStackCounted(IID_IUnknown) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IUpdateSource) {
      *out = static_cast<IUpdateSource*>(this);
      AddRef();
      return kcomSuccess;
    }
    return CStackCounted::QueryInterface(iid, out);
  }
  u32 AddRef() override { return CStackCounted::AddRef(); }
  u32 Release() override { return CStackCounted::Release(); }
  tResultCode getActivityQuotient(double* quotient) override {
    ++asked;
    *quotient = 0.25;
    return kcomSuccess;
  }
  tResultCode getHostName(const CXString&, CXString*) override { return kcomFailure; }
  tResultCode getHostAddress(const CXString&, CXString*) override { return kcomFailure; }
  tResultCode registerUpdateInterface(const _GUID& iid, IUnknown*) override {
    if (iid == IID_INotifyIdle) ++idleListeners;
    return kcomSuccess;
  }
  tResultCode unregisterUpdateInterface(const _GUID& iid, IUnknown*) override {
    if (iid == IID_INotifyIdle) --idleListeners;
    return kcomSuccess;
  }

  int asked = 0;
  int idleListeners = 0;
};

CInterfacePtr<IDBManagerServer> managerOf(CDBManagerServer* root) {
  CInterfacePtr<IDBManagerServer> manager;
  EXPECT_EQ(kcomSuccess, root->ExternalQueryInterface(IID_IDBManagerServer, reinterpret_cast<void**>(&manager)));
  return manager;
}

// Registers the test plug-ins of `indexes` as server plug-ins.
void registerServerPlugIns(std::initializer_list<unsigned> indexes) {
  const osFileSpec module(TEST_PLUG_INS_MODULE_PATH);
  for (unsigned index : indexes) {
    const _GUID classID = testPlugInClassID(index);
    const std::string progID = "Velmora.TestPlugIn." + std::to_string(index);
    ASSERT_EQ(1, comregRegister(&module, &classID, progID.c_str(), "", 1, &CATID_ServerPlugInModule));
  }
}

// A catalog of the list as "<id> <name> <flags>".
std::string describe(CDBManagerServer* root, int id, const CXString& name) {
  CInterfacePtr<IDatabase> db;
  int users = 0, statistics = 0, shared = 0, webShared = 0;
  EXPECT_EQ(1, root->getOpenDB(id, &db, &users, &statistics));
  root->getSharing(id, &shared);
  root->getWebSharing(id, &webShared);
  const unsigned flags = (shared ? 2 : 0) | (webShared ? 4 : 0) | (users ? 8 : 0) | (statistics ? 16 : 0);
  return std::to_string(id) + " " + utf8Of(name) + " " + std::to_string(flags);
}

// The "Database" elements of a file as "<attributes>|<Clsid>|<ConnectString>".
std::vector<std::string> elementsOf(const std::string& xml) {
  static const std::regex element(
      R"(<(?:\w+:)?Database((?: [^>]*)?)>[\s\S]*?<(?:\w+:)?Clsid>([^<]*)<[\s\S]*?<(?:\w+:)?ConnectString>([^<]*)<)");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
    std::string attributes = (*it)[1];
    attributes = std::regex_replace(attributes, std::regex(R"( xmlns(:\w+)?="[^"]*")"), "");
    found.push_back(attributes + "|" + std::string((*it)[2]) + "|" + std::string((*it)[3]));
  }
  return found;
}

class DBManagerServerTest : public ServerProcessTest {
 protected:
  // In a server process: a root made, initialised and, with `start`,
  // started; shut down at once and released afterwards.
  void withRoot(const tProcess& process, bool start, const std::function<void()>& body) {
    inServerProcess(process, [&] {
      regUsePath(pathOf("registry").c_str());
      CPrefs().setPrefInteger(kprefWaitOnShutdownKey, 30);
      gdbListClockSet(testClock);
      root = new CDBManagerServer;
      if (process.withSession) {
        ASSERT_EQ(1, root->initialize()) << takeError();
      }
      if (start) startupResult = root->startup();
      uerResetError();
      body();
      root->shutdown(tShutdownMode(2), 0);  // no pause, no delay
      waitUntilComplete();
      root->ExternalRelease();
      root = nullptr;
      gdbListClockSet(nullptr);
      regUsePath(nullptr);
    });
  }
  void withRoot(bool start, const std::function<void()>& body) { withRoot(tProcess{}, start, body); }

  // The open catalogs in list order, described.
  std::vector<std::string> catalogs() {
    CStdMap<int, CXString> names;
    EXPECT_EQ(1, root->getDatabases(&names)) << takeError();
    CStdMap<int, CXString>::CIterator it;
    names.iterator(&it);
    int id = 0;
    CXString name;
    std::vector<std::string> described;
    while (it.next(&id, &name)) described.push_back(describe(root, id, name));
    return described;
  }
  void waitUntilComplete() {
    int done = 0;
    for (int polls = 0; polls < 500 && !done; ++polls) {
      if (!root->shutdownComplete(&done) || !done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(1, done);
  }
  // The catalog information packs of 'GDBs' for the current caller.
  std::vector<tPack> visibleCatalogs() {
    tPack reply, list;
    std::vector<tPack> packs;
    EXPECT_EQ(1, root->getDatabases(&reply)) << takeError();
    if (!reply || comFailed(reply->getPack(kgdbCatalogListKey, &list))) return packs;
    unsigned count = 0;
    list->countItems(&count);
    for (unsigned index = 0; index < count; ++index) {
      tPack info;
      EXPECT_EQ(kcomSuccess, list->getIndPack(index, &info));
      packs.push_back(info);
    }
    return packs;
  }

  CDBManagerServer* root = nullptr;
  int startupResult = -1;
};

// ---- Start-up

TEST_F(DBManagerServerTest, StartUpPublishesTheListedCatalogsInFileOrderThenTheDefaultCatalogs) {
  struct tCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, catalog name
    const char* databasesXML;                                // null: no file
    int started;
    std::vector<std::string> catalogs;
    std::vector<tLoggedEvent> events;
  };
  const std::string three = databasesXML(
      {{"shared=\"true\"", "catalogs/A.vkf"}, {"", "catalogs/B.vkf"}, {"webshared=\"true\"", "catalogs/C.vkf"}});
  const std::string withMissing =
      databasesXML({{"", "catalogs/A.vkf"}, {"", "catalogs/Missing.vkf"}, {"", "catalogs/B.vkf"}});
  const std::string incomplete =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Databases>\n<Databases "
      "xmlns=\"http://www.orvan.com/ns/DatabasesConfig/1.0\">"
      "<Database><ConnectString>catalogs/A.vkf</ConnectString></Database>"
      "<Database><Clsid>" +
      std::string(kEngineClassID) +
      "</Clsid></Database>"
      "<Database><Clsid>no class ID</Clsid><ConnectString>catalogs/A.vkf</ConnectString></Database>"
      "<Database><Clsid>" +
      std::string(kEngineClassID) +
      "</Clsid><ConnectString>catalogs/B.vkf</ConnectString>"
      "</Database></Databases>";
  const std::vector<std::pair<std::string, std::string>> abc = {
      {"catalogs/A.vkf", "Alpha"}, {"catalogs/B.vkf", "Beta"}, {"catalogs/C.vkf", "Gamma"}};
  const tLoggedEvent alpha{0, "Database \"Alpha\" opened"}, beta{0, "Database \"Beta\" opened"};
  const tLoggedEvent statistics{0, "Database \"Stats\" opened"};
  const tCase cases[] = {
      {"three listed, both defaults present",
       {abc[0], abc[1], abc[2], {"etc/Users.vkf", "Users"}, {"etc/Statistics.vkf", "Stats"}},
       three.c_str(),
       1,
       {"0 Alpha 2", "1 Beta 0", "2 Gamma 4", "3 Users 8", "4 Stats 16"},
       {alpha, beta, {0, "Database \"Gamma\" opened"}, {0, "Database \"Users\" opened"}, statistics}},
      {"no databases.xml", {abc[0], {"etc/Statistics.vkf", "Stats"}}, nullptr, 0, {}, {}},
      {"an element that cannot be opened",
       {abc[0], abc[1], {"etc/Statistics.vkf", "Stats"}},
       withMissing.c_str(),
       1,
       {"0 Alpha 0", "1 Beta 0", "2 Stats 16"},
       {alpha, {2, "Could not open database <error>"}, beta, {2, "Could not open database ???"}, statistics}},
      {"elements without class ID or location",
       {abc[0], abc[1]},
       incomplete.c_str(),
       1,
       {"0 Beta 0"},
       {beta, {2, "Could not open database ???"}, {2, "Could not open database <error>"}}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [path, name] : c.files) makeCatalogFile(path, name);
    if (c.databasesXML) writeFile("conf/databases.xml", c.databasesXML);
    withRoot(true, [&] {
      EXPECT_EQ(c.started, startupResult) << fileText("conf/databases.xml");
      EXPECT_EQ(c.catalogs, catalogs());
      std::vector<tLoggedEvent> events = takeEvents();
      // The engine's own error texts are its business.
      for (auto& event : events) {
        if (event.notificationClass == 2 && event.text != "Could not open database ???") {
          event.text = "Could not open database <error>";
        }
      }
      EXPECT_EQ(c.events, events);
      const bool statisticsListed = !c.catalogs.empty() && c.catalogs.back().ends_with(" 16");
      EXPECT_EQ(statisticsListed ? 1 : 0, CStatisticsManager::getInstance()->isActive(nullptr));
    });
    std::filesystem::remove_all(installation());
  }
}

TEST_F(DBManagerServerTest, TheStatisticsCatalogRunsWithoutTheEnginesStatistics) {
  makeCatalogFile("etc/Statistics.vkf", "Stats");
  writeFile("conf/databases.xml", databasesXML({}));
  withRoot(true, [&] {
    CInterfacePtr<IDatabase> db;
    CInterfacePtr<IDatabaseStatistics> statistics;
    ASSERT_EQ(1, root->getDatabase(0, &db));
    ASSERT_EQ(kcomSuccess, db->QueryInterface(IID_IDatabaseStatistics, reinterpret_cast<void**>(&statistics)));
    int enabled = -1;
    EXPECT_EQ(kcomSuccess, statistics->isStatisticsEnabled(&enabled));
    EXPECT_EQ(0, enabled);
  });
}

// ---- The file

TEST_F(DBManagerServerTest, SavingWritesEveryCatalogWithItsFlagsAndKeepsWhatCouldNotBeReopened) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  makeCatalogFile("catalogs/S.vkf", "Stats");
  writeFile("conf/databases.xml", databasesXML({{"webshared=\"true\" shared=\"true\"", "catalogs/A.vkf"},
                                                {"shared=\"True\"", "catalogs/Gone.vkf"},
                                                {"shared=\"True\"", "catalogs/B.vkf"},
                                                {"webshared=\"true\" statisticsdb=\"true\"", "catalogs/S.vkf"}}));
  const std::string engine = kEngineClassID;
  const std::vector<std::string> written = {" shared=\"true\" webshared=\"true\"|" + engine + "|catalogs/A.vkf",
                                            " shared=\"True\"|" + engine + "|catalogs/Gone.vkf",
                                            "|" + engine + "|catalogs/B.vkf",
                                            " statisticsdb=\"true\"|" + engine + "|catalogs/S.vkf"};
  withRoot(true, [&] {
    EXPECT_EQ((std::vector<std::string>{"0 Alpha 6", "1 Beta 0", "2 Stats 16"}), catalogs());
    ASSERT_EQ(1, root->savePersistenceData()) << takeError();
    EXPECT_EQ(written, elementsOf(fileText("conf/databases.xml")));
    EXPECT_NE(std::string::npos, fileText("conf/databases.xml").find("<!DOCTYPE Databases"));

    // One more element for the next start, the running list unchanged.
    _GUID engineID = {};
    ASSERT_EQ(1, com_getComponentRegistryInterface()->stringToGUID(const_cast<char*>(kEngineClassID), &engineID));
    ASSERT_EQ(kcomSuccess, managerOf(root)->appendDatabaseToDatabasesXml(CXString("catalogs/New.vkf"), engineID, 1, 0));
    EXPECT_EQ(3u, catalogs().size());
    std::vector<std::string> appended = written;
    appended.push_back(" shared=\"true\"|" + engine + "|catalogs/New.vkf");
    EXPECT_EQ(appended, elementsOf(fileText("conf/databases.xml")));
  });
  // Reread by the next run, the file gives the same catalogs.
  withRoot(true, [&] { EXPECT_EQ((std::vector<std::string>{"0 Alpha 6", "1 Beta 0", "2 Stats 16"}), catalogs()); });
}

TEST_F(DBManagerServerTest, ACatalogThatClosesByItselfLeavesTheListAndTheFile) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}, {"", "catalogs/B.vkf"}}));
  withRoot(true, [&] {
    CInterfacePtr<IDatabase> alpha;
    ASSERT_EQ(1, root->getDatabase(0, &alpha));
    EXPECT_EQ(kcomSuccess, alpha->close());
    EXPECT_EQ(std::vector<std::string>{"1 Beta 0"}, catalogs());
    EXPECT_EQ(std::vector<std::string>{"|" + std::string(kEngineClassID) + "|catalogs/B.vkf"},
              elementsOf(fileText("conf/databases.xml")));
    EXPECT_EQ(0, root->getDatabase(0, &alpha));
    EXPECT_EQ(unsigned(kgdbErrNoSuchOpenCatalog), takeError());
  });
}

// ---- What callers see

TEST_F(DBManagerServerTest, AdministratorsSeeEveryCatalogAndOthersNoneWithoutUsersCatalog) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}, {"", "catalogs/B.vkf"}}));
  withRoot(true, [&] {
    {
      // Descriptions and display names come from the catalog's properties.
      CInterfacePtr<IDatabase> alpha;
      tPack properties, description;
      ASSERT_EQ(1, root->getDatabase(0, &alpha));
      ASSERT_EQ(kcomSuccess, alpha->getProperties(0, &properties));
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&description));
      description->putString(1, CXString("Pictures"));
      ASSERT_EQ(kcomSuccess, properties->putPack("Desc"_4cc, description));
      ASSERT_EQ(kcomSuccess, alpha->setProperties(0, properties));
    }
    FakeUserInfo administrator, clerk;
    administrator.login = "velmora";
    administrator.loggedIn = 1;
    clerk.login = "clerk";
    {
      const SessionScope session(&administrator);
      const std::vector<tPack> seen = visibleCatalogs();
      ASSERT_EQ(2u, seen.size());
      int value = -1;
      EXPECT_EQ(kcomSuccess, seen[0]->getLong("UPer"_4cc, &value));
      EXPECT_EQ(0x8007, value);
      EXPECT_EQ(kcomSuccess, seen[0]->getBool("Shar"_4cc, &value));
      EXPECT_EQ(1, value);
      EXPECT_EQ(kcomSuccess, seen[0]->getBool("IsAd"_4cc, &value));
      EXPECT_EQ(1, value);
      EXPECT_EQ(kcomSuccess, seen[1]->getLong(kgdbCatalogIDKey, &value));
      EXPECT_EQ(1, value);
      int has = -1;
      EXPECT_EQ(kcomSuccess, seen[0]->hasKey("Desc"_4cc, &has));
      EXPECT_EQ(1, has);
      EXPECT_EQ(kcomSuccess, seen[1]->hasKey("Desc"_4cc, &has));
      EXPECT_EQ(0, has);
      // The keys in their order.
      std::vector<u32> keys;
      unsigned count = 0;
      seen[0]->countItems(&count);
      for (unsigned index = 0; index < count; ++index) {
        u32 key = 0;
        seen[0]->getIndKey(index, &key);
        keys.push_back(key);
      }
      EXPECT_EQ((std::vector<u32>{"DBID"_4cc, "Name"_4cc, "LOCT"_4cc, "Dama"_4cc, "UPer"_4cc, "IsAd"_4cc, "IsGu"_4cc,
                                  "Shar"_4cc, "WShr"_4cc, "CMig"_4cc, "Desc"_4cc}),
                keys);

      tPack request, reply;
      CInterfacePtr<IMessageSink> sink;
      ASSERT_EQ(kcomSuccess, comsCreatePack(&request, kCatalogIDRequest, 1));
      EXPECT_EQ(1, root->getDatabaseByID(request, &reply, &sink)) << takeError();
      EXPECT_TRUE(reply && sink);
    }
    {
      const SessionScope session(&clerk);
      EXPECT_TRUE(visibleCatalogs().empty());
      tPack request, reply;
      CInterfacePtr<IMessageSink> sink;
      ASSERT_EQ(kcomSuccess, comsCreatePack(&request, kCatalogIDRequest, 0));
      EXPECT_EQ(0, root->getDatabaseByID(request, &reply, &sink));
      EXPECT_EQ(unsigned(kgdbErrCatalogNotVisible), takeError());
      EXPECT_FALSE(sink);
    }
  });
}

// A user counts as connected through the ordinary catalogs only.
TEST_F(DBManagerServerTest, AUserIsConnectedThroughAnOrdinaryCatalogButNotThroughTheStatisticsCatalog) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("etc/Statistics.vkf", "Stats");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
  FakeUserContext annContext("U:{1}:ann"), bobContext("U:{2}:bob");
  FakeUserInfo administrator, ann, bob;
  RecordingTarget annTarget, bobTarget;
  withRoot(true, [&] {
    administrator.loggedIn = 1;
    ann.setIUserContext(&annContext);
    bob.setIUserContext(&bobContext);
    ASSERT_EQ((std::vector<std::string>{"0 Alpha 0", "1 Stats 16"}), catalogs());
    administrator.login = "velmora";
    const SessionScope session(&administrator);
    // Ann is a client of the ordinary catalog 0, Bob of the statistics
    // catalog 1.
    const std::pair<FakeUserInfo*, RecordingTarget*> clients[] = {{&ann, &annTarget}, {&bob, &bobTarget}};
    for (int id = 0; id < 2; ++id) {
      tPack request, reply, answer, registration;
      CInterfacePtr<IMessageSink> sink;
      ASSERT_EQ(kcomSuccess, comsCreatePack(&request, kCatalogIDRequest, id));
      ASSERT_EQ(1, root->getDatabaseByID(request, &reply, &sink)) << takeError();
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&registration));
      registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
      ASSERT_EQ(kcomSuccess, sink->handleMessage(clients[id].first, kgdbCatalogListenerList, registration,
                                                 clients[id].second, &answer, nullptr));
    }
    EXPECT_EQ(1, root->isUserConnected(CXString("U:{1}:ann")));
    EXPECT_EQ(0, root->isUserConnected(CXString("U:{2}:bob")));
    EXPECT_EQ(0, root->isUserConnected(CXString("U:{3}:cid")));
  });
}

// ---- Initialisation and the process's kind

TEST_F(DBManagerServerTest, InitialisationNeedsTheLocalSessionAndRunsTheBackupThreadUntilShutDown) {
  withRoot({.isServer = false, .withSession = false}, false, [&] {
    EXPECT_EQ(0, root->initialize());
    CInterfacePtr<IOptionsMgr> options;
    EXPECT_EQ(0, root->getOptionsMgr(&options));
    // No backup thread to wait for.
    int done = 0;
    EXPECT_EQ(1, root->shutdownComplete(&done));
    EXPECT_EQ(1, done);
  });
  withRoot(false, [&] {
    CInterfacePtr<IOptionsMgr> options;
    EXPECT_EQ(1, root->getOptionsMgr(&options));
    EXPECT_EQ(CVelmora::g_pIOptionsMgr, static_cast<IOptionsMgr*>(options));
  });
}

TEST_F(DBManagerServerTest, WithoutTheServerFlagThereIsNoPlugInHostAndItsServicesDoNothing) {
  writeFile("conf/databases.xml", databasesXML({}));
  withRoot(true, [&] {
    EXPECT_EQ(1, startupResult);
    CTableTransactions* transactions = reinterpret_cast<CTableTransactions*>(1);
    EXPECT_EQ(1, root->createTableTransactions(nullptr, CXString("AssetRecords"), nullptr, &transactions));
    EXPECT_EQ(nullptr, transactions);
    CXString answer("untouched");
    EXPECT_EQ(1, root->handleServerModuleMessage(nullptr, CXString("Any"), CXString("m"), CXString("p"), &answer));
    EXPECT_EQ("untouched", utf8Of(answer));
    std::vector<tServerModuleDesc> modules(1);
    EXPECT_EQ(1, root->getServerModulesSupportingInterface(IID_IUnknown, modules));
    EXPECT_TRUE(modules.empty());
  });
}

// The authentication methods of the users catalog as "<id> <language 0
// name>|<language>=<name>...", only the names set in that language.
std::vector<std::string> authenticationMethods(IDatabase* users) {
  CInterfacePtr<ITable> records;
  CInterfacePtr<IFieldProperties> properties;
  CInterfacePtr<IStringListTable> list;
  unsigned fieldID = 0;
  tFieldType type;
  int found = 0, count = 0;
  CStdSet<unsigned> languages;
  EXPECT_EQ(kcomSuccess, users->getTable(CXString("AssetRecords"), &records));
  EXPECT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
  EXPECT_EQ(kcomSuccess,
            properties->getByGlobalID(g_fidAuthenticationMethod, &fieldID, nullptr, &type, nullptr, &found));
  EXPECT_EQ(kcomSuccess, users->getStringListTable(type.qualifier, &list)) << takeError();
  EXPECT_EQ(1, CLocaleDescriptor::getInstalledLanguageIDs(&languages));
  std::vector<std::string> methods;
  if (!list) return methods;
  EXPECT_EQ(kcomSuccess, list->countEntries(&count));
  for (int position = 0; position < count; ++position) {
    int id = 0, inLanguage = 0;
    CXString name;
    EXPECT_EQ(kcomSuccess, list->getIndEntry(position, 0, &id, &name, &inLanguage));
    std::string line = std::to_string(id) + " " + utf8Of(name);
    CStdSet<unsigned>::CIterator it;
    languages.iterator(&it);
    unsigned language = 0;
    while (it.next(&language)) {
      EXPECT_EQ(kcomSuccess, list->getEntryByID(id, language, &name, &inLanguage));
      if (inLanguage && language != 0) line += "|" + std::to_string(language) + "=" + utf8Of(name);
    }
    methods.push_back(line);
  }
  return methods;
}

TEST_F(DBManagerServerTest, TheUsersCatalogListsOneMethodPerAuthenticatingPlugInOnce) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  const unsigned plugIns[] = {1, kTestPlugInUnnamedMethod, kTestPlugInPlain};
  registerServerPlugIns({1, kTestPlugInUnnamedMethod, kTestPlugInPlain});
  const auto guidText = [](const _GUID& guid) {
    CXString text;
    EXPECT_EQ(1, guidToString(guid, &text, 1));
    return utf8Of(text);
  };
  // Each start runs in a child of its own, which leaves what it read in a
  // file; the second start must find nothing to add.
  std::vector<std::vector<std::string>> runs;
  for (int run = 0; run < 2; ++run) {
    withRoot({.isServer = true}, true, [&] {
      ASSERT_EQ(1, startupResult) << takeError();
      ASSERT_EQ((std::vector<std::string>{"0 Users 8"}), catalogs());
      CInterfacePtr<IDatabase> users;
      ASSERT_EQ(1, root->getOpenDB(0, &users, nullptr, nullptr));
      const std::vector<std::string> methods = authenticationMethods(users);
      ASSERT_EQ(4u, methods.size());
      EXPECT_EQ("1 " + guidText(AUTHENTICATION_METHOD_UID_BUILTIN), methods[0].substr(0, methods[0].find('|')));
      EXPECT_EQ("2 " + guidText(AUTHENTICATION_METHOD_UID_SYSTEM), methods[1].substr(0, methods[1].find('|')));
      // The plug-ins' values, in the host's order, with the IDs the list
      // gives them.
      const auto plugInValue = [&](unsigned index) {
        for (size_t at = 2; at < methods.size(); ++at) {
          const size_t name = methods[at].find(' ');
          if (methods[at].compare(name + 1, 38, guidText(testPlugInClassID(index))) == 0) {
            return methods[at].substr(name + 1);
          }
        }
        return std::string("<missing>");
      };
      EXPECT_EQ(guidText(testPlugInClassID(kTestPlugInUnnamedMethod)), plugInValue(kTestPlugInUnnamedMethod));
      const std::string named = plugInValue(1);
      EXPECT_NE(std::string::npos, named.find("|1=Method 1 in 1")) << named;
      EXPECT_EQ(std::string::npos, named.find("|0=")) << named;
      std::ostringstream written;
      for (const std::string& method : methods) written << method << "\n";
      writeFile("methods.txt", written.str());
    });
    std::ifstream in(pathOf("methods.txt"));
    std::vector<std::string> read;
    for (std::string line; std::getline(in, line);) read.push_back(line);
    runs.push_back(read);
  }
  ASSERT_EQ(4u, runs[0].size());
  EXPECT_EQ(runs[0], runs[1]);
  for (unsigned index : plugIns) {
    const _GUID classID = testPlugInClassID(index);
    comregUnregister(&classID);
  }
}

TEST_F(DBManagerServerTest, OnAServerTheTestPlugInIsLoadedAndHearsTheIdleCalls) {
  writeFile("conf/databases.xml", databasesXML({}));
  const osFileSpec module(TEST_PLUG_INS_MODULE_PATH);
  const _GUID classID = testPlugInClassID(0);
  ASSERT_EQ(1, comregRegister(&module, &classID, "Velmora.TestPlugIn.1", "", 1, &CATID_ServerPlugInModule));
  withRoot({.isServer = true}, true, [&] {
    EXPECT_EQ(1, startupResult) << takeError();
    std::vector<tServerModuleDesc> modules;
    EXPECT_EQ(1, root->getServerModulesSupportingInterface(IID_IUnknown, modules));
    EXPECT_EQ(1u, modules.size());
    int busy = -1;
    EXPECT_EQ(1, root->doIdle(&busy));
    void* const library = dlopen(TEST_PLUG_INS_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, library);
    const auto read = reinterpret_cast<tTestPlugInJournal>(dlsym(library, kTestPlugInJournalSymbol));
    dlclose(library);
    ASSERT_NE(nullptr, read);
    CXString journal;
    read(&journal);
    EXPECT_NE(std::string::npos, utf8Of(journal).find("0 doIdle")) << utf8Of(journal);
  });
  comregUnregister(&classID);
}

// ---- Authentication without users catalog

TEST_F(DBManagerServerTest, WithoutUsersCatalogTheAdministratorLogsInByThePreferencesAndPermissionsFail) {
  withRoot(false, [&] {
    ASSERT_EQ(1, secSetAdministratorPassword(CXString("s3cret"))) << takeError();
    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    int administrator = -1;
    EXPECT_EQ(kcomSuccess, authentication->authenticateUser(CXString("velmora"), CXString("s3cret"), &administrator))
        << takeError();
    EXPECT_EQ(1, administrator);
    EXPECT_EQ(kcomFailure, authentication->authenticateUser(CXString("velmora"), CXString("wrong"), &administrator));
    uerResetError();
    EXPECT_EQ(kcomSuccess, authentication->changePassword(CXString("velmora"), CXString("s3cret"), CXString("x")));
    FakeUserInfo user;
    int result = 7;
    EXPECT_EQ(kcomSuccess, authentication->fillUserInfo(CXString("velmora"), &user, &result));
    EXPECT_EQ(7, result);
    tPack context;
    EXPECT_EQ(kcomSuccess, authentication->getUserContextData(CXString("U:{1}:velmora"), &context));
    EXPECT_FALSE(context);
    int granted = -1;
    EXPECT_EQ(kcomFailure, authentication->userHasCatalogPermission(CXString("velmora"), CXString("Alpha"),
                                                                    CXString("$Open"), &granted));
    EXPECT_EQ(unsigned(kgdbErrNoCatalogObject), takeError());
    EXPECT_EQ(kcomFailure,
              authentication->userHasCatalogPermissionOnAnyCatalog(CXString("velmora"), CXString("$Open"), &granted));
    EXPECT_EQ(0, granted);
    EXPECT_EQ(kcomFailure, authentication->userHasServerPermission(CXString("velmora"), CXString("$Admin"), &granted));
    _GUID uid = {};
    EXPECT_EQ(kcomFailure, managerOf(root)->getAuthenticatorSessionUID(&uid));
    uerResetError();
  });
}

// With a users catalog the root answers through its authenticator: the
// session ID it hands to the host is the internal login's password.
TEST_F(DBManagerServerTest, WithAUsersCatalogTheRootLogsInThroughItsAuthenticator) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    _GUID uid = {};
    ASSERT_EQ(kcomSuccess, managerOf(root)->getAuthenticatorSessionUID(&uid)) << takeError();
    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    int administrator = -1;
    EXPECT_EQ(kcomSuccess, authentication->authenticateUser(CXString("worker"), CXString(uid), &administrator))
        << takeError();
    EXPECT_EQ(0, administrator);
    CXString other(uid);
    other.toUpper();
    EXPECT_EQ(kcomFailure, authentication->authenticateUser(CXString("worker"), other, &administrator));
    uerResetError();
  });
}

// A users-catalog user, in a catalog the root's repair steps made, logs in
// through the root and its context reaches the session by unique ID.
TEST_F(DBManagerServerTest, AUsersCatalogUserLogsInThroughTheRootAndHasItsContext) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    CInterfacePtr<IDatabase> users;
    CInterfacePtr<ITable> records;
    CInterfacePtr<IFieldProperties> properties;
    ASSERT_EQ(1, root->getOpenDB(0, &users, nullptr, nullptr));
    ASSERT_EQ(kcomSuccess, users->getTable(CXString("AssetRecords"), &records));
    ASSERT_EQ(kcomSuccess, records->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    CInterfacePtr<IRecord> record;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&record));
    CXString hash;
    ASSERT_EQ(1, uscHashString(CXString("pw"), kuscHashMD5, 0, &hash));
    for (const auto& [field, value] :
         {std::pair{&g_fidLoginName, CXString("ann")}, std::pair{&g_fidUserUniqueID, CXString("ann")},
          std::pair{&g_fidPassword, hash}}) {
      unsigned fieldID = 0;
      tFieldType type;
      int found = 0;
      ASSERT_EQ(kcomSuccess, properties->getByGlobalID(*field, &fieldID, nullptr, &type, nullptr, &found));
      ASSERT_EQ(1, found);
      ASSERT_EQ(kcomSuccess, record->putString(fieldID, value));
    }
    // Dated, so that the first login has nothing to save.
    unsigned dateID = 0;
    tFieldType dateType;
    int dated = 0;
    ASSERT_EQ(kcomSuccess,
              properties->getByGlobalID(g_fidPasswordModificationDate, &dateID, nullptr, &dateType, nullptr, &dated));
    ASSERT_EQ(kcomSuccess, record->putDate(dateID, oiuCurrentTime()));
    int id = 0;
    ASSERT_EQ(kcomSuccess, records->addRecord(record, &id, nullptr)) << takeError();
    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    int administrator = -1;
    EXPECT_EQ(kcomSuccess, authentication->authenticateUser(CXString("ann"), CXString("pw"), &administrator))
        << takeError();
    EXPECT_EQ(0, administrator);
    EXPECT_EQ(kcomFailure, authentication->authenticateUser(CXString("ann"), CXString("wrong"), &administrator));
    uerResetError();
    CXString uniqueID;
    ASSERT_EQ(1, CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString("ann"), &uniqueID));
    CInterfacePtr<IPack> context;
    ASSERT_EQ(kcomSuccess, authentication->getUserContextData(uniqueID, &context)) << takeError();
    CXString login;
    ASSERT_EQ(kcomSuccess, context->getString("LNam"_4cc, &login));
    EXPECT_EQ("ann", utf8Of(login));
  });
}

// The test plug-ins' journal since the last reading (TestServerPlugIns.h).
std::string plugInJournal() {
  void* const library = dlopen(TEST_PLUG_INS_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (!library) return "<not loaded>";
  const auto journal = reinterpret_cast<tTestPlugInJournal>(dlsym(library, kTestPlugInJournalSymbol));
  dlclose(library);
  CXString lines;
  if (journal) journal(&lines);
  return utf8Of(lines);
}

// The values of a context's fields that user modules define, sorted.
std::vector<std::string> moduleFieldValues(IPack* context) {
  CInterfacePtr<IPack> definitions, values;
  unsigned count = 0;
  std::vector<std::string> found;
  EXPECT_EQ(kcomSuccess, context->getPack("FDef"_4cc, &definitions));
  EXPECT_EQ(kcomSuccess, context->getPack("FVal"_4cc, &values));
  if (!definitions || !values || comFailed(definitions->countItems(&count))) return found;
  for (unsigned index = 0; index < count; ++index) {
    unsigned key = 0;
    int flag = -1;
    CInterfacePtr<IPack> definition;
    CXString value;
    EXPECT_EQ(kcomSuccess, definitions->getIndKey(index, &key));
    EXPECT_EQ(kcomSuccess, definitions->getPack(key, &definition));
    EXPECT_EQ(kcomSuccess, definition->getLong("Flag"_4cc, &flag));
    if (flag != 1) continue;
    EXPECT_EQ(kcomSuccess, values->getString(key, &value));
    found.push_back(utf8Of(value));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A user of an external user module logs in through the root; a second
// login within the cache's lifetime does not ask the module again, one
// after it does.
TEST_F(DBManagerServerTest, AnExternalModulesUserLogsInOnceWithinTheCacheTime) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  registerServerPlugIns({1});
  const _GUID classID = testPlugInClassID(1);
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    plugInJournal();
    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    int administrator = -1;
    EXPECT_EQ(kcomFailure, authentication->authenticateUser(CXString("ext1"), CXString("wrong"), &administrator));
    uerResetError();
    EXPECT_EQ(kcomSuccess, authentication->authenticateUser(CXString("ext1"), CXString("pw1"), &administrator))
        << takeError();
    std::string lines = plugInJournal();
    EXPECT_NE(std::string::npos, lines.find("1 authenticate ext1|")) << lines;
    EXPECT_NE(std::string::npos, lines.find("1 getUserFields ext1|")) << lines;
    EXPECT_EQ(kcomSuccess, authentication->authenticateUser(CXString("ext1"), CXString("pw1"), &administrator))
        << takeError();
    lines = plugInJournal();
    EXPECT_EQ(std::string::npos, lines.find("authenticate")) << lines;
    CXString uniqueID;
    ASSERT_EQ(1, CAuthenticator::createUniqueUserID(classID, CXString("key1"), &uniqueID));
    CInterfacePtr<IPack> context;
    ASSERT_EQ(kcomSuccess, authentication->getUserContextData(uniqueID, &context)) << takeError();
    CXString login;
    ASSERT_EQ(kcomSuccess, context->getString("LNam"_4cc, &login));
    EXPECT_EQ("ext1", utf8Of(login));
    CXString stored;
    ASSERT_EQ(kcomSuccess, context->getString("UsID"_4cc, &stored));
    EXPECT_EQ(utf8Of(uniqueID), utf8Of(stored));
    // The module's fields, which the repair steps' layout lacks: one
    // definition of the module's each, and their values.
    EXPECT_EQ((std::vector<std::string>{"Ext1", "v1"}), moduleFieldValues(context));

    // Past the cache's lifetime the module is asked again.
    ASSERT_EQ(1, CPrefs().setPrefInteger(kprefClientInfoCacheTimeoutKey, 1));
    plugInJournal();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(kcomSuccess, authentication->authenticateUser(CXString("ext1"), CXString("pw1"), &administrator))
        << takeError();
    lines = plugInJournal();
    EXPECT_NE(std::string::npos, lines.find("1 authenticate ext1|")) << lines;
  });
}

// Each call of a module that fails makes the context fail, except an
// unknown user, which leaves the module out; whatever fails, the module's
// texts and objects are given back (AddressSanitizer).
TEST_F(DBManagerServerTest, AFailingCallOfAnExternalModuleFailsTheContextOrLeavesTheModuleOut) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  registerServerPlugIns({1});
  const _GUID classID = testPlugInClassID(1);
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    std::vector<tServerModuleDesc> modules;
    ASSERT_EQ(1, root->getServerModulesSupportingInterface(IID_ITestServerPlugIn, modules));
    ASSERT_EQ(1u, modules.size());
    CInterfacePtr<ITestServerPlugIn> control;
    ASSERT_EQ(kcomSuccess,
              modules[0].module->QueryInterface(IID_ITestServerPlugIn, reinterpret_cast<void**>(&control)));
    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    CXString uniqueID;
    ASSERT_EQ(1, CAuthenticator::createUniqueUserID(classID, CXString("key1"), &uniqueID));
    for (const char* call : {"getUserFieldDefinitions", "countFields", "getIndFieldID", "getFieldType", "getFieldName",
                             "getFieldValue", "countRoles", "getRoleName"}) {
      control->answer(call, kcomFailure);
      CInterfacePtr<IPack> context;
      EXPECT_EQ(kcomFailure, authentication->getUserContextData(uniqueID, &context)) << call;
      uerResetError();
      control->answer(call, kcomSuccess);
    }
    // The module's user has no login name: the unique ID names it. Unknown
    // to the module, it still has a context, without the module's fields.
    for (tResultCode known : {kcomSuccess, kcomFailure}) {
      control->answer("getUserByKey", known);
      CInterfacePtr<IPack> context;
      ASSERT_EQ(kcomSuccess, authentication->getUserContextData(uniqueID, &context)) << takeError();
      CXString login;
      ASSERT_EQ(kcomSuccess, context->getString("LNam"_4cc, &login));
      EXPECT_EQ(utf8Of(uniqueID), utf8Of(login));
      int hasName = -1;
      ASSERT_EQ(kcomSuccess, context->hasKey("DNam"_4cc, &hasName));
      EXPECT_EQ(0, hasName);
      CInterfacePtr<IPack> values;
      unsigned count = 0;
      ASSERT_EQ(kcomSuccess, context->getPack("FVal"_4cc, &values));
      ASSERT_EQ(kcomSuccess, values->countItems(&count));
      EXPECT_EQ(known == kcomSuccess ? 2u : 0u, count);
    }
  });
}

// The users of the user modules join the users list under their modules'
// class IDs, and their display names come from the modules.
TEST_F(DBManagerServerTest, UserModulesAddTheirUsersToTheListAndNameThem) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  const unsigned plugIns[] = {1, 3};
  registerServerPlugIns({1, 3});
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    // The users catalog's login names are indexed for sorting only; the
    // list finds what they contain through a content index.
    CInterfacePtr<IDatabase> users;
    CInterfacePtr<ITable> records;
    ASSERT_EQ(1, root->getOpenDB(0, &users, nullptr, nullptr));
    ASSERT_EQ(kcomSuccess, users->getTable(CXString("AssetRecords"), &records));
    ASSERT_EQ(1, addFieldIndexing(records, g_fidLoginName, 2, 0)) << takeError();
    CInterfacePtr<CAuthenticator> authenticator;
    ASSERT_EQ(1, root->getAuthenticator(&authenticator));
    std::vector<tServerModuleDesc> modules;
    ASSERT_EQ(1, root->getServerModulesSupportingInterface(IID_ITestServerPlugIn, modules));
    ASSERT_EQ(2u, modules.size());
    std::map<unsigned, CInterfacePtr<ITestServerPlugIn>> control;
    for (const tServerModuleDesc& loaded : modules) {
      for (unsigned index : plugIns) {
        if (!(loaded.classID == testPlugInClassID(index))) continue;
        ASSERT_EQ(kcomSuccess,
                  loaded.module->QueryInterface(IID_ITestServerPlugIn, reinterpret_cast<void**>(&control[index])));
      }
    }
    ASSERT_EQ(2u, control.size());
    const auto moduleUser = [](unsigned index) {
      CXString id;
      CAuthenticator::createUniqueUserID(testPlugInClassID(index), CXString(("key" + std::to_string(index)).c_str()),
                                         &id);
      return utf8Of(id);
    };
    CInterfacePtr<IUserContext> administrator;
    ASSERT_EQ(1, authenticator->getIUserContext(CCommonPreferences::getAdministrator(), &administrator)) << takeError();
    FakeUserInfo user;
    user.context = administrator;
    SessionScope session(&user);
    // The list as "<display name> <unique ID>" entries, or "failed".
    const auto list = [&](int* more) {
      CInterfacePtr<IPack> users;
      uerResetError();
      if (!authenticator->getUsersList(CXString("ext"), &users, more)) return std::set<std::string>{"failed"};
      const std::vector<std::string> entries = listEntries(users);
      return std::set<std::string>(entries.begin(), entries.end());
    };
    int more = -1;
    EXPECT_EQ((std::set<std::string>{"Ext1 (key1) " + moduleUser(1), "Ext3 (key3) " + moduleUser(3)}), list(&more));
    EXPECT_EQ(0, more);
    control[3]->answer("findUsersMore", 1);
    list(&more);
    EXPECT_EQ(1, more);
    control[3]->answer("findUsersMore", 0);
    control[1]->answer("findUsers", kcomFailure);
    EXPECT_EQ((std::set<std::string>{"Ext3 (key3) " + moduleUser(3)}), list(&more));
    EXPECT_EQ(0u, takeError()) << "a module without an answer is left out silently";
    control[1]->answer("findUsers", kcomSuccess);
    control[3]->answer("noUniqueID", 1);
    EXPECT_EQ((std::set<std::string>{"failed"}), list(&more));
    uerResetError();
    control[3]->answer("noUniqueID", 0);
    // Display names: the module's names, failing with the module.
    CXString name;
    ASSERT_EQ(1, authenticator->getUserOrRoleDisplayNameForUniqueID(CXString(moduleUser(1).c_str()), &name))
        << takeError();
    EXPECT_EQ("Ext1", utf8Of(name));
    control[1]->answer("getUserByKey", kcomFailure);
    EXPECT_EQ(0, authenticator->getUserOrRoleDisplayNameForUniqueID(CXString(moduleUser(1).c_str()), &name));
    uerResetError();
  });
  for (unsigned index : plugIns) {
    const _GUID classID = testPlugInClassID(index);
    comregUnregister(&classID);
  }
}

TEST_F(DBManagerServerTest, TheRootIsCreatedByClassIDWithItsInterfaces) {
  withRoot(false, [&] {
    CInterfacePtr<IDBManagerServer> made;
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDBManagerServer, IID_IDBManagerServer,
                                                               reinterpret_cast<void**>(&made)))
        << takeError();
    for (const _GUID* iid : {&IID_IMessageSink, &IID_IUserAuthentication, &IID_INotifyIdle}) {
      CInterfacePtr<IUnknown> part;
      EXPECT_EQ(kcomSuccess, made->QueryInterface(*iid, reinterpret_cast<void**>(&part)));
    }
  });
}

// ---- Idle work

TEST_F(DBManagerServerTest, ActivityIsBroadcastAtMostTwiceASecondAndOnlyToItsListeners) {
  // They outlive the root, which holds them.
  tServices services;
  FakeUserInfo user;
  RecordingTarget listener, other;
  withRoot(false, [&] {
    int busy = 0;
    ASSERT_EQ(1, root->setConnectionMgrServices(&services, 3));
    EXPECT_EQ(1, services.idleListeners);
    EXPECT_EQ(1, root->doIdle(&busy));
    EXPECT_EQ(0, services.asked);  // nobody registered

    tPack request, reply;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&request));
    request->putLong(kgdbListCommandKey, int(kgdbListRegister));
    ASSERT_EQ(kcomSuccess, root->handleMessage(&user, kgdbRootListenerList, request, &listener, &reply, nullptr));
    int registration = 0;
    ASSERT_EQ(kcomSuccess, reply->getLong(kgdbListRegistrationKey, &registration));
    request->putLong(kgdbListCommandKey, int(kgdbListAddKind));
    request->putLong(kgdbListRegistrationKey, registration);
    request->putLong(kgdbListKindKey, int(kgdbActivityKey));
    ASSERT_EQ(kcomSuccess, root->handleMessage(&user, kgdbRootListenerList, request, nullptr, nullptr, nullptr));
    tPack second;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&second));
    second->putLong(kgdbListCommandKey, int(kgdbListRegister));
    ASSERT_EQ(kcomSuccess, root->handleMessage(&user, kgdbRootListenerList, second, &other, nullptr, nullptr));

    const double times[] = {0, 0.2, 0.49, 0.51, 0.7, 1.2};
    const double start = g_now;
    for (double t : times) {
      g_now = start + t;
      EXPECT_EQ(1, root->doIdle(&busy));
    }
    EXPECT_EQ(3, services.asked);  // at 0, 0.51 and 1.2
    EXPECT_EQ((std::vector<unsigned>{kgdbActivityUpdate, kgdbActivityUpdate, kgdbActivityUpdate}), listener.received());
    EXPECT_TRUE(other.received().empty());
    double quotient = 0;
    EXPECT_EQ(kcomSuccess, listener.packs[0]->getDouble(kgdbActivityKey, &quotient));
    EXPECT_EQ(0.25, quotient);
    root->shutdown(kShutdownImmediate, 0);  // no catalogs: no pause
    EXPECT_EQ(0, services.idleListeners);
  });
}

// ---- Shut-down

TEST_F(DBManagerServerTest, AnImmediateShutDownPausesOnlyWithCatalogsAndKeepsThemInTheFile) {
  for (bool withCatalogs : {false, true}) {
    SCOPED_TRACE(withCatalogs);
    makeCatalogFile("catalogs/A.vkf", "Alpha");
    makeCatalogFile("catalogs/B.vkf", "Beta");
    writeFile("conf/databases.xml",
              withCatalogs ? databasesXML({{"", "catalogs/A.vkf"}, {"", "catalogs/B.vkf"}}) : databasesXML({}));
    withRoot(true, [&] {
      const auto started = std::chrono::steady_clock::now();
      EXPECT_EQ(1, root->shutdown(kShutdownImmediate, 1)) << takeError();
      const auto paused = std::chrono::steady_clock::now() - started;
      EXPECT_EQ(withCatalogs, paused >= std::chrono::milliseconds(2400));
      if (!withCatalogs) {
        EXPECT_LT(paused, std::chrono::milliseconds(2400));
      }
      int done = 0;
      waitUntilComplete();
      EXPECT_EQ(1, root->shutdownComplete(&done));
      EXPECT_EQ(1, done);
      EXPECT_EQ(withCatalogs ? 2u : 0u, elementsOf(fileText("conf/databases.xml")).size());
    });
    std::filesystem::remove_all(installation());
  }
}

TEST_F(DBManagerServerTest, ADelayedShutDownWarnsTheClientsWithTheTimeOutAndTheReasonsText) {
  const struct {
    int reason;
    unsigned resource;
  } cases[] = {{1, CDBManagerServer::kShutdownNoticeResource}, {2, CDBManagerServer::kOtherShutdownNoticeResource}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    makeCatalogFile("catalogs/A.vkf", "Alpha");
    writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
    FakeUserInfo administrator;
    RecordingTarget client;
    withRoot(true, [&] {
      administrator.loggedIn = 1;
      administrator.login = "velmora";
      const SessionScope session(&administrator);
      tPack request, reply, answer;
      CInterfacePtr<IMessageSink> sink;
      ASSERT_EQ(kcomSuccess, comsCreatePack(&request, kCatalogIDRequest, 0));
      ASSERT_EQ(1, root->getDatabaseByID(request, &reply, &sink)) << takeError();
      tPack registration;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&registration));
      registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
      ASSERT_EQ(kcomSuccess,
                sink->handleMessage(&administrator, kgdbCatalogListenerList, registration, &client, &answer, nullptr));

      EXPECT_EQ(1, root->shutdown(kShutdownDelayed, c.reason)) << takeError();
      ASSERT_EQ(std::vector<unsigned>{kgdbCatalogClosingNotice}, client.received());
      int delay = 0;
      CXString text, expected;
      EXPECT_EQ(kcomSuccess, client.packs[0]->getLong(kgdbCloseDelayKey, &delay));
      EXPECT_EQ(30, delay);
      EXPECT_EQ(kcomSuccess, client.packs[0]->getString(kgdbCloseMessageKey, &text));
      expected.loadRsrc(getModuleRsrcFile(), c.resource, getModuleDefaultLanguage());
      EXPECT_EQ(utf8Of(expected), utf8Of(text));
      int done = -1;
      for (int polls = 0; polls < 100 && done != 1; ++polls) root->shutdownComplete(&done);
      EXPECT_EQ(0, done);  // the catalog waits for its client

      // Once the client's time has passed, the catalog's idle pass closes it.
      g_now += 31;
      CInterfacePtr<INotifyIdle> idle;
      ASSERT_EQ(kcomSuccess, sink->QueryInterface(IID_INotifyIdle, reinterpret_cast<void**>(&idle)));
      int busy = 0;
      EXPECT_EQ(kcomSuccess, idle->doIdle(&busy)) << takeError();
      EXPECT_EQ(1, root->shutdownComplete(&done));
      EXPECT_EQ(1, done);
      EXPECT_EQ(1u, elementsOf(fileText("conf/databases.xml")).size());
    });
    std::filesystem::remove_all(installation());
  }
}

}  // namespace

namespace {

// ---- Concurrency

// Catalogs are published, listed, opened by clients and closed from several
// threads at once; the sanitizers watch the list, its lock and the catalog
// servers closing under their write lock while requests run.
TEST_F(DBManagerServerTest, PublishingListingAndClosingFromSeveralThreadsKeepsTheListWhole) {
  constexpr int kCatalogs = 12;
  writeFile("conf/databases.xml", databasesXML({}));
  withRoot(true, [&] {
    _GUID engineID = {};
    ASSERT_EQ(1, com_getComponentRegistryInterface()->stringToGUID(const_cast<char*>(kEngineClassID), &engineID));
    std::atomic<bool> publishing{true};
    std::atomic<int> published{0}, closed{0};
    FakeUserInfo administrator;
    administrator.loggedIn = 1;
    administrator.login = "velmora";

    std::thread publisher([&] {
      for (int i = 0; i < kCatalogs; ++i) {
        const std::string path = pathOf("catalogs/P" + std::to_string(i) + ".vkf");
        CInterfacePtr<IDatabase> db;
        if (comFailed(selector->create(CXString(path.c_str()), &db))) continue;
        tPack reply;
        if (root->appendDatabase(db, CDBNotifyItem::kShared, engineID, CXString(path.c_str()), &reply)) ++published;
      }
      publishing = false;
    });
    std::thread lister([&] {
      const SessionScope session(&administrator);
      while (publishing) {
        tPack reply;
        root->getDatabases(&reply);
        CStdMap<int, CXString> names;
        root->getDatabases(&names);
        root->isUserConnected(CXString("velmora"));
      }
    });
    // Opens every third catalog as a client, registers with it, and closes
    // it while the others go on.
    std::thread closer([&] {
      const SessionScope session(&administrator);
      RecordingTarget client;
      for (int id = 0; publishing || id < published; id += 3) {
        tPack request, reply, answer, registration;
        CInterfacePtr<IMessageSink> sink;
        if (comFailed(comsCreatePack(&request, kCatalogIDRequest, id))) break;
        while (publishing && !root->getDatabaseByID(request, &reply, &sink)) std::this_thread::yield();
        if (!sink) continue;
        createRecPackInstance(&registration);
        registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
        sink->handleMessage(&administrator, kgdbCatalogListenerList, registration, &client, &answer, nullptr);
        tPack close;
        createRecPackInstance(&close);
        close->putLong(kgdbCloseDelayKey, 0);
        if (sink->handleMessage(nullptr, kgdbCloseCatalog, close, nullptr, nullptr, nullptr) == kcomSuccess) ++closed;
      }
      uerResetError();
    });
    publisher.join();
    lister.join();
    closer.join();
    uerResetError();

    EXPECT_EQ(kCatalogs, published.load());
    const std::vector<std::string> open = catalogs();
    EXPECT_EQ(size_t(kCatalogs - closed), open.size());
    for (const std::string& catalog : open) EXPECT_NE(0, std::stoi(catalog) % 3) << catalog;
  });
}

// ---- Messages

// One root message: its result and error, and what came back.
struct tRootAnswer {
  tResultCode result;
  unsigned error;
  tPack reply;
  CInterfacePtr<IUnknown> object;
};

tRootAnswer askRoot(CDBManagerServer* root, unsigned code, IPack* request = nullptr, bool withSlots = true,
                    IUserInfo* user = nullptr) {
  tRootAnswer answer;
  answer.result = root->handleMessage(user, code, request, nullptr, withSlots ? &answer.reply : nullptr,
                                      withSlots ? &answer.object : nullptr);
  answer.error = takeError();
  return answer;
}

tPack catalogRequest(int catalogID) {
  tPack request;
  EXPECT_EQ(kcomSuccess, comsCreatePack(&request, kCatalogIDRequest, catalogID));
  return request;
}

tPack flagRequest(int catalogID, u32 key, int value) {
  tPack request = catalogRequest(catalogID);
  EXPECT_EQ(kcomSuccess, request->putBool(key, value));
  return request;
}

int boolIn(IPack* pack, u32 key) {
  int value = -1;
  if (!pack || comFailed(pack->getBool(key, &value))) return -1;
  return value;
}

TEST_F(DBManagerServerTest, TheRootsMessagesAnswerOrFailWithTheirErrors) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  // They outlive the root, which may hold them.
  FakeUserInfo administrator, clerk;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  clerk.login = "clerk";
  withRoot(true, [&] {
    const SessionScope session(&administrator);
    const tResultCode failed = kcomFailure;
    const struct {
      const char* what;
      unsigned code;
      tPack request;
      bool withSlots;
      IUserInfo* user;
      tResultCode result;
      unsigned error;
    } cases[] = {
        {"liveness", "Aliv"_4cc, tPack(), true, nullptr, kcomSuccess, 0},
        {"catalog list", "GDBs"_4cc, tPack(), true, nullptr, kcomSuccess, 0},
        {"catalog list without reply", "GDBs"_4cc, tPack(), false, nullptr, failed, kgdbErrNoTable},
        {"open a catalog", "IDDB"_4cc, catalogRequest(0), true, nullptr, kcomSuccess, 0},
        {"open an unknown catalog", "IDDB"_4cc, catalogRequest(99), true, nullptr, failed, kgdbErrNoOpenCatalog},
        {"shared flag", "GShr"_4cc, catalogRequest(0), true, nullptr, kcomSuccess, 0},
        {"shared flag of an unknown ID", "GShr"_4cc, catalogRequest(99), true, nullptr, kcomSuccess, 0},
        {"web-shared flag of an unknown ID", "GWSh"_4cc, catalogRequest(99), true, nullptr, kcomSuccess, 0},
        {"shared flag without ID", "GShr"_4cc, tPack(), true, nullptr, failed, kgdbErrNoTable},
        {"sharing by a clerk", "SShr"_4cc, flagRequest(0, "Shar"_4cc, 0), true, &clerk, failed,
         kgdbErrPermissionMissing},
        {"web sharing by a clerk", "SWSh"_4cc, flagRequest(0, "WShr"_4cc, 1), true, &clerk, failed,
         kgdbErrPermissionMissing},
        {"file browser for a clerk", "GFMr"_4cc, tPack(), true, &clerk, failed, kgdbErrPermissionMissing},
        {"user administration without users catalog", "GAMr"_4cc, tPack(), true, nullptr, failed,
         kgdbErrNoCatalogObject},
        {"options of a catalog that is not open", "GOPT"_4cc, catalogRequest(99), true, nullptr, failed,
         kgdbErrNoSuchOpenCatalog},
        {"options of the server from options that cannot bind", "GOPT"_4cc, catalogRequest(-1), true, nullptr, failed,
         kgdbErrNoInterface},
        {"options store", "GOMr"_4cc, tPack(), true, nullptr, kcomSuccess, 0},
        {"file browser", "GFMr"_4cc, tPack(), true, nullptr, kcomSuccess, 0},
        {"multi-catalog collection", "GSuC"_4cc, tPack(), true, nullptr, kcomSuccess, 0},
        {"asset-store manager", "GASM"_4cc, tPack(), true, nullptr, kcomSuccess, 0},
        {"catalog administration without request", "NWDS"_4cc, tPack(), true, nullptr, failed, kgdbErrInvalidArgument},
        {"catalog administration by a clerk", "NWDS"_4cc, tPack(), true, &clerk, failed, kgdbErrPermissionMissing},
        {"catalog ID by location without request", "DGID"_4cc, tPack(), true, nullptr, failed, kgdbErrInvalidArgument},
        {"relay without plug-in host", "PlMs"_4cc, tPack(), true, nullptr, failed, kgdbErrNoTable},
        {"unknown code", "Nope"_4cc, tPack(), true, nullptr, failed, kgdbErrUnknownListenerCommand},
        {"peer gone without targets", kmsgPeerGone, tPack(), true, nullptr, kcomSuccess, 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const tRootAnswer answer = askRoot(root, c.code, c.request, c.withSlots, c.user);
      EXPECT_EQ(c.result, answer.result);
      EXPECT_EQ(c.error, answer.error);
      if (c.result != kcomSuccess) {
        EXPECT_FALSE(answer.object);
      }
    }

    EXPECT_EQ(1, boolIn(askRoot(root, "GShr"_4cc, catalogRequest(0)).reply, "Shar"_4cc));
    EXPECT_EQ(0, boolIn(askRoot(root, "GWSh"_4cc, catalogRequest(99)).reply, "WShr"_4cc));
    const tRootAnswer opened = askRoot(root, "IDDB"_4cc, catalogRequest(0));
    CInterfacePtr<IMessageSink> catalog;
    EXPECT_TRUE(interfaceOf(opened.object, IID_IMessageSink, &catalog));
    int catalogID = -1;
    ASSERT_TRUE(opened.reply);
    EXPECT_EQ(kcomSuccess, opened.reply->getLong(kgdbCatalogIDKey, &catalogID));
    EXPECT_EQ(0, catalogID);

    // The administrator changes the publication; the list file follows.
    EXPECT_EQ(kcomSuccess, askRoot(root, "SShr"_4cc, flagRequest(0, "Shar"_4cc, 0), true, &administrator).result);
    EXPECT_EQ(kcomSuccess, askRoot(root, "SWSh"_4cc, flagRequest(0, "WShr"_4cc, 1), true, &administrator).result);
    EXPECT_EQ(0, boolIn(askRoot(root, "GShr"_4cc, catalogRequest(0)).reply, "Shar"_4cc));
    EXPECT_EQ(1, boolIn(askRoot(root, "GWSh"_4cc, catalogRequest(0)).reply, "WShr"_4cc));
    EXPECT_EQ(std::vector<std::string>{" webshared=\"true\"|" + std::string(kEngineClassID) + "|catalogs/A.vkf"},
              elementsOf(fileText("conf/databases.xml")));
  });
}

TEST_F(DBManagerServerTest, TheManagersServerObjectsAreMadeByClassIDAndGetTheRootsManagers) {
  withRoot(false, [&] {
    const osFileSpec doubles(RECORDING_MANAGER_SERVERS_PATH);
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<CAppEnv> environment;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session));
    ASSERT_EQ(1, session->getDefaultDefaultAppEnv(&environment));
    const struct {
      u32 code;
      _GUID classID;
      IUnknown* manager;
    } cases[] = {{"GASM"_4cc, kAssetStoreMgrServerClassID, environment->assetStoreMgr},
                 {"GFTM"_4cc, kFilterMgrServerClassID, environment->filterMgr}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.code), 4));
      // In place of the components module's class, which the registry keeps.
      ASSERT_EQ(1, comregUnregister(&c.classID));
      ASSERT_EQ(1, comregRegister(&doubles, &c.classID, nullptr, nullptr, 0, nullptr));
      const tRootAnswer answer = askRoot(root, c.code);
      ASSERT_EQ(kcomSuccess, answer.result) << answer.error;
      CInterfacePtr<IMessageSink> server;
      ASSERT_TRUE(interfaceOf(answer.object, IID_IMessageSink, &server));
      tPack bound;
      ASSERT_EQ(kcomSuccess, server->handleMessage(nullptr, kBoundObjectCode, nullptr, nullptr, &bound, nullptr));
      unsigned long long address = 0;
      EXPECT_EQ(kcomSuccess, bound->getUInt64(kBoundObjectKey, &address));
      EXPECT_TRUE(c.manager);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(c.manager), address);
    }
  });
}

TEST_F(DBManagerServerTest, EveryHandOutCalledWithoutNewObjectSlotFailsWithError6) {
  FakeUserInfo administrator;
  administrator.loggedIn = 1;
  withRoot(false, [&] {
    for (const u32 code : {"GAMr"_4cc, "GFMr"_4cc, "GASM"_4cc, "GFTM"_4cc, "GOMr"_4cc, "GOPT"_4cc, "GSuC"_4cc}) {
      SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&code), 4));
      const tRootAnswer answer = askRoot(root, code, catalogRequest(-1), false, &administrator);
      EXPECT_EQ(kcomFailure, answer.result);
      EXPECT_EQ(unsigned(kgdbErrInvalidArgument), answer.error);
    }
  });
}

TEST_F(DBManagerServerTest, AfterShutDownOnlyTheCatalogListAndItsChangesAreRefused) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
  FakeUserInfo administrator;
  administrator.loggedIn = 1;
  RecordingTarget listener;
  withRoot(true, [&] {
    const SessionScope session(&administrator);
    ASSERT_EQ(1, root->shutdown(tShutdownMode(2), 0)) << takeError();
    for (const u32 code : {"GDBs"_4cc, "IDDB"_4cc, "NWDS"_4cc, "ADDS"_4cc, "ADCS"_4cc, "CPDS"_4cc}) {
      SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&code), 4));
      const tRootAnswer answer = askRoot(root, code, catalogRequest(0));
      EXPECT_EQ(kcomFailure, answer.result);
      EXPECT_EQ(unsigned(kgdbErrShuttingDown), answer.error);
    }
    EXPECT_EQ(kcomSuccess, askRoot(root, "Aliv"_4cc).result);
    EXPECT_EQ(kcomSuccess, askRoot(root, "GShr"_4cc, catalogRequest(0)).result);
    tPack registration, reply;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&registration));
    registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
    EXPECT_EQ(kcomSuccess,
              root->handleMessage(&administrator, kgdbRootListenerList, registration, &listener, &reply, nullptr));
    // The peer-gone code sweeps the target whose connection went.
    listener.connected = false;
    EXPECT_EQ(kcomSuccess, askRoot(root, kmsgPeerGone).result);
    EXPECT_EQ(1, root->notifyChangedDatabaseList());
    EXPECT_TRUE(listener.received().empty());
  });
}

TEST_F(DBManagerServerTest, RenamingACatalogTellsTheRootsClientsAndNeedsThePermissionOfARemoteCaller) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
  RecordingTarget listener;
  FakeUserInfo administrator, clerk;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  clerk.login = "clerk";
  withRoot(true, [&] {
    const SessionScope session(&administrator);
    tPack registration, reply;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&registration));
    registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
    ASSERT_EQ(kcomSuccess,
              root->handleMessage(&administrator, kgdbRootListenerList, registration, &listener, &reply, nullptr));
    CInterfacePtr<IMessageSink> catalog;
    ASSERT_TRUE(interfaceOf(askRoot(root, "IDDB"_4cc, catalogRequest(0)).object, IID_IMessageSink, &catalog));
    tPack rename;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&rename));
    rename->putString(kgdbCatalogNameKey, CXString("Archive"));

    // A flag of an unknown catalog changes nothing, so nobody hears of it.
    EXPECT_EQ(kcomSuccess, askRoot(root, "SShr"_4cc, flagRequest(99, "Shar"_4cc, 1), true, &administrator).result);
    EXPECT_TRUE(listener.received().empty());
    // Without users catalog a clerk holds no catalog permission.
    EXPECT_EQ(kcomFailure, catalog->handleMessage(&clerk, "STNM"_4cc, rename, nullptr, nullptr, nullptr));
    EXPECT_EQ(unsigned(kgdbErrPermissionMissing), takeError());
    EXPECT_TRUE(listener.received().empty());
    EXPECT_EQ(kcomSuccess, catalog->handleMessage(&administrator, "STNM"_4cc, rename, nullptr, nullptr, nullptr))
        << takeError();
    CInterfacePtr<IDatabase> database;
    CXString name;
    ASSERT_EQ(1, root->getDatabase(0, &database));
    ASSERT_EQ(kcomSuccess, database->getName(&name));
    EXPECT_EQ("Archive", utf8Of(name));
    // The engine's name event and the rename itself both tell the clients.
    EXPECT_FALSE(listener.received().empty());
    for (unsigned code : listener.received()) EXPECT_EQ(kgdbDatabaseListChanged, code);
  });
}

}  // namespace

namespace {

// ---- The file when it cannot be read, and the default catalogs in it

TEST_F(DBManagerServerTest, AnAppendToAListFileThatCannotBeReadLeavesItByteForByte) {
  const char* const unreadable[] = {
      "",
      "not XML at all",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Databases><Database><Clsid>",
  };
  for (const char* text : unreadable) {
    SCOPED_TRACE(text);
    writeFile("conf/databases.xml", text);
    withRoot(false, [&] {
      _GUID engineID = {};
      ASSERT_EQ(1, com_getComponentRegistryInterface()->stringToGUID(const_cast<char*>(kEngineClassID), &engineID));
      EXPECT_EQ(kcomFailure,
                managerOf(root)->appendDatabaseToDatabasesXml(CXString("catalogs/New.vkf"), engineID, 1, 0));
      uerResetError();
      EXPECT_EQ(text, fileText("conf/databases.xml"));
    });
  }
}

TEST_F(DBManagerServerTest, AnEmptyListPublishesTheDefaultCatalogsAndTheNextSaveNamesThemByTheirRoles) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  makeCatalogFile("etc/Statistics.vkf", "Stats");
  const std::vector<std::string> published = {"0 Users 8", "1 Stats 16"};
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    EXPECT_EQ(published, catalogs());
    // The authenticator is made on the users catalog, whose engine
    // statistics are off as the statistics catalog's are.
    CInterfacePtr<CAuthenticator> authenticator;
    EXPECT_EQ(1, root->getAuthenticator(&authenticator)) << takeError();
    CInterfacePtr<IDatabase> users;
    CInterfacePtr<IDatabaseStatistics> statistics;
    ASSERT_EQ(1, root->getDatabase(0, &users));
    ASSERT_TRUE(interfaceOf(users, IID_IDatabaseStatistics, &statistics));
    int enabled = -1;
    EXPECT_EQ(kcomSuccess, statistics->isStatisticsEnabled(&enabled));
    EXPECT_EQ(0, enabled);
    ASSERT_EQ(1, root->savePersistenceData()) << takeError();
  });
  const std::vector<std::string> written = elementsOf(fileText("conf/databases.xml"));
  ASSERT_EQ(2u, written.size()) << fileText("conf/databases.xml");
  EXPECT_TRUE(written[0].starts_with(" usersdb=\"true\"|" + std::string(kEngineClassID) + "|")) << written[0];
  EXPECT_TRUE(written[0].ends_with("etc/Users.vkf")) << written[0];
  EXPECT_TRUE(written[1].starts_with(" statisticsdb=\"true\"|" + std::string(kEngineClassID) + "|")) << written[1];
  EXPECT_TRUE(written[1].ends_with("etc/Statistics.vkf")) << written[1];
  // Listed now, the two are reopened from the file, once each.
  withRoot({.isServer = true}, true, [&] {
    EXPECT_EQ(published, catalogs());
    ASSERT_EQ(1, root->savePersistenceData()) << takeError();
  });
  EXPECT_EQ(written, elementsOf(fileText("conf/databases.xml")));
}

// ---- A damaged catalog

TEST_F(DBManagerServerTest, ADamagedCatalogIsListedForTheAdministratorWithoutItsDescription) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  withRoot(true, [&] {
    CInterfacePtr<IDatabase> alpha;
    tPack properties, description;
    ASSERT_EQ(1, root->getDatabase(0, &alpha));
    ASSERT_EQ(kcomSuccess, alpha->getProperties(0, &properties));
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&description));
    description->putString(1, CXString("Pictures"));
    ASSERT_EQ(kcomSuccess, properties->putPack("Desc"_4cc, description));
    ASSERT_EQ(kcomSuccess, alpha->setProperties(0, properties));

    CInterfacePtr<IDBMisc> misc;
    ASSERT_TRUE(interfaceOf(alpha, IID_IDBMisc, &misc));
    ASSERT_EQ(kcomSuccess, misc->notifyDBDamaged(__FILE__, __LINE__));
    uerResetError();

    const SessionScope session(&administrator);
    const std::vector<tPack> seen = visibleCatalogs();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(1, boolIn(seen[0], "Dama"_4cc));
    for (const u32 key : {"Desc"_4cc, "DiNm"_4cc}) {
      int has = -1;
      EXPECT_EQ(kcomSuccess, seen[0]->hasKey(key, &has));
      EXPECT_EQ(0, has);
    }
  });
}

// The list shows a catalog's name as the engine has it, so the root's
// clients hear of a rename whichever way it went.
TEST_F(DBManagerServerTest, AFailedRenameStillTellsTheRootsClients) {
  writeFile("conf/databases.xml", databasesXML({}));
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  RecordingTarget listener;
  withRoot(true, [&] {
    CInterfacePtr<IDatabase> engine;
    const std::string location = pathOf("catalogs/A.vkf");
    ASSERT_EQ(kcomSuccess, selector->create(CXString(location.c_str()), &engine));
    ASSERT_EQ(kcomSuccess, engine->setName(CXString("Alpha")));
    CatalogShell shell(engine, {.file = false, .rename = true});
    _GUID engineID = {};
    ASSERT_EQ(1, com_getComponentRegistryInterface()->stringToGUID(const_cast<char*>(kEngineClassID), &engineID));
    tPack published;
    ASSERT_EQ(1, root->appendDatabase(&shell, 0, engineID, CXString(location.c_str()), &published)) << takeError();

    const SessionScope session(&administrator);
    tPack registration, reply;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&registration));
    registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
    ASSERT_EQ(kcomSuccess,
              root->handleMessage(&administrator, kgdbRootListenerList, registration, &listener, &reply, nullptr));
    CInterfacePtr<IMessageSink> catalog;
    ASSERT_TRUE(interfaceOf(askRoot(root, "IDDB"_4cc, catalogRequest(0)).object, IID_IMessageSink, &catalog));
    tPack rename;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&rename));
    rename->putString(kgdbCatalogNameKey, CXString("Archive"));
    EXPECT_EQ(kcomFailure, catalog->handleMessage(&administrator, "STNM"_4cc, rename, nullptr, nullptr, nullptr));
    EXPECT_EQ(unsigned(kgdbErrLockFailed), takeError());
    EXPECT_EQ(std::vector<unsigned>{kgdbDatabaseListChanged}, listener.received());
    CXString name;
    ASSERT_EQ(kcomSuccess, engine->getName(&name));
    EXPECT_EQ("Alpha", utf8Of(name));
    // Closed before the shell goes.
    tPack close;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&close));
    close->putLong(kgdbCloseDelayKey, 0);
    EXPECT_EQ(kcomSuccess, catalog->handleMessage(nullptr, kgdbCloseCatalog, close, nullptr, nullptr, nullptr));
  });
}

}  // namespace

namespace {

// ---- Catalog administration

tPack textRequest(std::initializer_list<std::pair<u32, std::string>> texts) {
  tPack request;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
  for (const auto& [key, text] : texts) EXPECT_EQ(kcomSuccess, request->putString(key, CXString(text.c_str())));
  return request;
}

tPack sourceRequest(int catalogID, const std::string& location) {
  tPack request = textRequest({{kgdbCatalogLocationKey, location}});
  EXPECT_EQ(kcomSuccess, request->putLong(kgdbCatalogIDKey, catalogID));
  return request;
}

int longIn(IPack* pack, u32 key) {
  int value = -2;
  if (!pack || comFailed(pack->getLong(key, &value))) return -2;
  return value;
}

class CatalogAdministrationTest : public DBManagerServerTest {
 protected:
  void SetUp() override {
    DBManagerServerTest::SetUp();
    administrator.login = "velmora";
    administrator.loggedInKnown = 1;
    administrator.loggedIn = 1;
    clerk.login = "clerk";
    clerk.loggedInKnown = 1;
  }
  // Registers `listener` with the root's listener list.
  void listen(RecordingTarget* listener) {
    tPack registration, reply;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&registration));
    registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
    ASSERT_EQ(kcomSuccess,
              root->handleMessage(&administrator, kgdbRootListenerList, registration, listener, &reply, nullptr));
  }
  // The DBID of a publishing message's reply; -2 when it failed.
  int publish(unsigned code, IPack* request) {
    const tRootAnswer answer = askRoot(root, code, request, true, &administrator);
    EXPECT_EQ(kcomSuccess, answer.result) << answer.error;
    return longIn(answer.reply, kgdbCatalogIDKey);
  }
  bool exists(const std::string& relative) const { return std::filesystem::exists(pathOf(relative)); }

  // They outlive the root, which may hold them.
  FakeUserInfo administrator, clerk;
};

TEST_F(CatalogAdministrationTest, AnAdministratorCreatesAndOpensCatalogsWhichAreSavedAndAnnounced) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/U.vkf", "$USERS-Main");
  makeCatalogFile("catalogs/U2.vkf", "$users");
  makeCatalogFile("catalogs/SX.vkf", "$StatisticsX");
  makeCatalogFile("catalogs/S.vkf", "$sTATISTICS");
  writeFile("catalogs/Old.vkf", "not a catalog");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
  RecordingTarget listener;
  withRoot(true, [&] {
    const SessionScope session(&administrator);
    listen(&listener);

    EXPECT_EQ(1, publish("NWDS"_4cc, [] {
                tPack request = textRequest({{kgdbCatalogLocationKey, "catalogs/Old.vkf"}});
                request->putBool("Repl"_4cc, 1);
                return request;
              }()));
    EXPECT_NE("not a catalog", fileText("catalogs/Old.vkf"));
    const size_t afterCreate = listener.received().size();
    EXPECT_GE(afterCreate, 1u);

    CInterfacePtr<IDatabase> published;
    CXString location;
    ASSERT_EQ(1, root->getDatabase(0, &published));
    ASSERT_EQ(kcomSuccess, published->getLocationString(&location));
    const tRootAnswer again =
        askRoot(root, "ADDS"_4cc, textRequest({{kgdbCatalogLocationKey, utf8Of(location)}}), true, &administrator);
    EXPECT_EQ(kcomFailure, again.result);
    EXPECT_EQ(510u, again.error);

    EXPECT_EQ(2, publish("ADDS"_4cc, textRequest({{kgdbCatalogLocationKey, "catalogs/U.vkf"}})));
    CInterfacePtr<CAuthenticator> authenticator;
    EXPECT_EQ(1, root->getAuthenticator(&authenticator));
    EXPECT_TRUE(authenticator) << "the first \"$Users...\" catalog becomes the users catalog";
    EXPECT_EQ(3, publish("ADDS"_4cc, textRequest({{kgdbCatalogLocationKey, "catalogs/U2.vkf"}})));
    EXPECT_EQ(4, publish("ADDS"_4cc, textRequest({{kgdbCatalogLocationKey, "catalogs/SX.vkf"}})));
    EXPECT_EQ(5, publish("ADDS"_4cc, textRequest({{kgdbCatalogLocationKey, "catalogs/S.vkf"}})));
    EXPECT_EQ(1, CStatisticsManager::getInstance()->isActive(nullptr));
    EXPECT_EQ(6, publish("ADCS"_4cc, sourceRequest(2, "catalogs/UClone.vkf")));

    const std::vector<std::string> listed = catalogs();
    ASSERT_EQ(7u, listed.size());
    EXPECT_EQ("2 $USERS-Main 8", listed[2]);
    EXPECT_EQ("3 $users 0", listed[3]) << "a second users catalog is an ordinary one";
    EXPECT_EQ("4 $StatisticsX 0", listed[4]);
    EXPECT_EQ("5 $sTATISTICS 16", listed[5]);
    EXPECT_TRUE(listed[6].ends_with(" 0")) << "a clone of the users catalog is an ordinary one: " << listed[6];
    const std::vector<std::string> saved = elementsOf(fileText("conf/databases.xml"));
    ASSERT_EQ(7u, saved.size());
    EXPECT_EQ("|" + std::string(kEngineClassID) + "|catalogs/Old.vkf", saved[1]);
    EXPECT_EQ(" usersdb=\"true\"|" + std::string(kEngineClassID) + "|catalogs/U.vkf", saved[2]);
    EXPECT_EQ("|" + std::string(kEngineClassID) + "|catalogs/UClone.vkf", saved[6]);
    EXPECT_GE(listener.received().size(), afterCreate + 5) << "every publication tells the clients";
    for (unsigned code : listener.received()) EXPECT_EQ(kgdbDatabaseListChanged, code);
  });
}

TEST_F(CatalogAdministrationTest, CopiesGoIntoTheServersFoldersForAnAdministratorWithProgressOnlyWithACaller) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
  std::filesystem::create_directories(pathOf("backups"));
  withRoot(true, [&] {
    const SessionScope session(&administrator);
    EXPECT_EQ(kcomSuccess,
              askRoot(root, "CPDS"_4cc, sourceRequest(0, "catalogs/Copy.vkf"), true, &administrator).result)
        << takeError();
    EXPECT_TRUE(exists("catalogs/Copy.vkf"));
    RecordingTarget caller;
    EXPECT_EQ(kcomSuccess, root->handleMessage(&administrator, "CPDS"_4cc, sourceRequest(0, "backups/Copy.vkf"),
                                               &caller, nullptr, nullptr))
        << takeError();
    EXPECT_TRUE(exists("backups/Copy.vkf"));
    EXPECT_FALSE(caller.received().empty()) << "the caller sees the copy's progress";
    EXPECT_EQ(1u, catalogs().size()) << "a copy is not published";

    std::filesystem::create_directories(pathOf("elsewhere"));
    std::filesystem::create_directory_symlink(pathOf("elsewhere"), pathOf("catalogs/link"));
    const struct {
      const char* what;
      unsigned code;
      std::string location;
      FakeUserInfo* user;
      unsigned error;
      const char* untouched;
    } refused[] = {
        {"copy by a clerk", "CPDS"_4cc, "catalogs/Clerk.vkf", &clerk, kgdbErrPermissionMissing, "catalogs/Clerk.vkf"},
        {"clone by a clerk", "ADCS"_4cc, "catalogs/Clerk.vkf", &clerk, kgdbErrPermissionMissing, "catalogs/Clerk.vkf"},
        {"copy up and out", "CPDS"_4cc, "catalogs/../conf/Out.vkf", &administrator, kgdbErrCannotAllocate,
         "conf/Out.vkf"},
        {"copy to an absolute path outside", "CPDS"_4cc, pathOf("Out.vkf"), &administrator, kgdbErrCannotAllocate,
         "Out.vkf"},
        {"copy through a link out", "CPDS"_4cc, "catalogs/link/Out.vkf", &administrator, kgdbErrCannotAllocate,
         "elsewhere/Out.vkf"},
        {"clone up and out", "ADCS"_4cc, "backups/../Out.vkf", &administrator, kgdbErrCannotAllocate, "Out.vkf"},
    };
    for (const auto& c : refused) {
      SCOPED_TRACE(c.what);
      const tRootAnswer answer = askRoot(root, c.code, sourceRequest(0, c.location), true, c.user);
      EXPECT_EQ(kcomFailure, answer.result);
      EXPECT_EQ(c.error, answer.error);
      EXPECT_FALSE(exists(c.untouched));
    }
    EXPECT_EQ(1u, catalogs().size());
  });
}

TEST_F(CatalogAdministrationTest, CatalogIDsAreFoundByLocationAndSelectorsAreListed) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}}));
  withRoot(true, [&] {
    const SessionScope session(&administrator);
    CInterfacePtr<IDatabase> database;
    CXString location;
    ASSERT_EQ(1, root->getDatabase(0, &database));
    ASSERT_EQ(kcomSuccess, database->getLocationString(&location));

    EXPECT_EQ(0,
              longIn(askRoot(root, "DGID"_4cc, textRequest({{"LocS"_4cc, utf8Of(location)}})).reply, kgdbCatalogIDKey));
    const tRootAnswer unknown = askRoot(root, "DGID"_4cc, textRequest({{"LocS"_4cc, "catalogs/None.vkf"}}));
    EXPECT_EQ(kcomSuccess, unknown.result);
    EXPECT_EQ(-1, longIn(unknown.reply, kgdbCatalogIDKey));
    EXPECT_EQ(0,
              longIn(askRoot(root, "IDoL"_4cc, textRequest({{"LOCT"_4cc, utf8Of(location)}})).reply, kgdbCatalogIDKey));
    const tRootAnswer nowhere = askRoot(root, "IDoL"_4cc, textRequest({{"LOCT"_4cc, "catalogs/None.vkf"}}));
    EXPECT_EQ(kcomFailure, nowhere.result);
    EXPECT_EQ(506u, nowhere.error);

    EXPECT_EQ(1, longIn(askRoot(root, "CTSl"_4cc).reply, "SCnt"_4cc));
    tPack index;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&index));
    index->putLong("SIdx"_4cc, 0);
    const tRootAnswer first = askRoot(root, "InSl"_4cc, index);
    ASSERT_EQ(kcomSuccess, first.result) << first.error;
    _GUID classID = guid_null;
    EXPECT_EQ(kcomSuccess, first.reply->getGUID("SCls"_4cc, &classID));
    EXPECT_EQ(CLSID_CDBSelector_vle, classID);
    index->putLong("SIdx"_4cc, 1);
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), askRoot(root, "InSl"_4cc, index).error);
  });
}

// ---- The per-user and server-information messages

TEST_F(CatalogAdministrationTest, TheCallerLearnsItsAdministratorFlagAndWithoutUsersCatalogAnEmptyContext) {
  FakeUserInfo stranger;
  stranger.login = "nobody";
  writeFile("conf/databases.xml", databasesXML({}));
  withRoot(true, [&] {
    const tRootAnswer notLoggedIn = askRoot(root, "AsAd"_4cc, tPack(), true, &stranger);
    EXPECT_EQ(kcomFailure, notLoggedIn.result);
    EXPECT_EQ(73u, notLoggedIn.error);
    EXPECT_EQ(0, boolIn(askRoot(root, "AsAd"_4cc, tPack(), true, &clerk).reply, "IsAd"_4cc));
    EXPECT_EQ(1, boolIn(askRoot(root, "AsAd"_4cc, tPack(), true, &administrator).reply, "IsAd"_4cc));

    const tRootAnswer context = askRoot(root, "GUCx"_4cc, tPack(), true, &clerk);
    ASSERT_EQ(kcomSuccess, context.result);
    unsigned items = 1;
    ASSERT_TRUE(context.reply);
    EXPECT_EQ(kcomSuccess, context.reply->countItems(&items));
    EXPECT_EQ(0u, items);

    const tRootAnswer urls = askRoot(root, "WURL"_4cc);
    ASSERT_EQ(kcomSuccess, urls.result);
    unsigned type = 0;
    EXPECT_EQ(kcomSuccess, urls.reply->getType(&type));
    EXPECT_EQ(kcomSuccess, urls.reply->countItems(&items));
    EXPECT_EQ(0u, items);

    const tRootAnswer versions = askRoot(root, "GCVT"_4cc);
    ASSERT_EQ(kcomSuccess, versions.result);
    CXString text;
    EXPECT_EQ(kcomSuccess, versions.reply->getString("vtxt"_4cc, &text));
    CXString expected;
    getContentOfVersionsTxt(&expected);
    EXPECT_EQ(utf8Of(expected), utf8Of(text));

    // Without users catalog a password change changes nothing and succeeds.
    tPack change;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&change));
    CXString oldPassword("old"), newPassword("new");
    ASSERT_EQ(1, uscPutEncryptedPassword(change, "OdPW"_4cc, &oldPassword));
    ASSERT_EQ(1, uscPutEncryptedPassword(change, "NwPW"_4cc, &newPassword));
    EXPECT_EQ(kcomSuccess, askRoot(root, "ChPW"_4cc, change, true, &clerk).result);
  });
}

}  // namespace

namespace {

// ---- The relays of 'PlMs'

// A mail handler that answers 'Read' with {'Hdlr' 1} and records 'Writ'.
class tRecordingMailHandler final : public CMailManagerHandler {
 public:
  void addRef() override {}
  void release() override {}
  void reserved1() override {}
  void reserved2() override {}
  int getConfigurations(IPack** configurations) override {
    ++reads;
    return succeeded(createRecPackInstance(configurations)) && succeeded((*configurations)->putLong("Hdlr"_4cc, 1));
  }
  int setConfigurations(IPack*) override { return ++writes, 1; }
  int testConfiguration(IPack*) override { return 1; }
  int sendMessage(IPack*, IPack**) override { return 1; }
  int sendMessageAsset(IPack*) override { return 1; }
  int sendMessageFinished(IPack*) override { return 1; }
  int sendNotificationMessage(IPack*) override { return 1; }
  int deleteMessages(IPack*) override { return 1; }
  int getQueueInformation(IPack**) override { return 0; }

  int reads = 0;
  int writes = 0;
};

struct tRelayAnswer {
  tResultCode result;
  unsigned error;
  tPack inner;  // the module's answer as a pack, when it is one
  size_t bytes = 0;
};

// 'PlMs' to `module` with `inner` in its stream form.
tRelayAnswer relay(CDBManagerServer* root, const char* module, IPack* inner) {
  tPack request, reply, copy;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&request));
  request->putString("SMCl"_4cc, CXString(module));
  EXPECT_EQ(kcomSuccess, inner->createCopy(&copy));
  unsigned size = 0;
  copy->swap(1);
  copy->getSize(&size);
  std::vector<unsigned char> bytes(size);
  copy->copyToBuffer(bytes.data(), &size);
  request->putByteArray("MDat"_4cc, bytes.data(), size);
  tRelayAnswer answer;
  answer.result = root->handleMessage(nullptr, "PlMs"_4cc, request, nullptr, &reply, nullptr);
  answer.error = takeError();
  unsigned answered = 0;
  if (reply && reply->getByteArray("MDat"_4cc, nullptr, &answered) == kcomSuccess && answered) {
    std::vector<unsigned char> back(answered);
    reply->getByteArray("MDat"_4cc, back.data(), &answered);
    answer.bytes = answered;
    if (createPackInstance(&answer.inner) != kcomSuccess || answer.inner->readFromBuffer(back.data(), answered) ||
        answer.inner->swap(0)) {
      answer.inner = nullptr;
    }
  }
  return answer;
}

tPack innerRequest(u32 code, IPack* data = nullptr) {
  tPack inner;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&inner));
  inner->putLong("Mess"_4cc, int(code));
  if (data) inner->putPack("Data"_4cc, data);
  return inner;
}

TEST_F(DBManagerServerTest, PlugInMessagesReachTheManagersByTheirExactIdentifiersAndThePermissionManager) {
  writeFile("conf/databases.xml", databasesXML({}));
  tRecordingMailHandler mail;
  FakeUserInfo administrator;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  withRoot({.isServer = true}, true, [&] {
    const SessionScope session(&administrator);
    ASSERT_EQ(1, CMailManager::getInstance()->installMailManagerHandler(&mail));
    const tRelayAnswer read = relay(root, "{465d45d8-a733-41a9-a960-6c4e595294ee}", innerRequest("Read"_4cc));
    ASSERT_EQ(kcomSuccess, read.result) << read.error;
    int value = 0;
    ASSERT_TRUE(read.inner);
    EXPECT_EQ(kcomSuccess, read.inner->getLong("Hdlr"_4cc, &value));
    EXPECT_EQ(1, value);
    tPack settings;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&settings));
    EXPECT_EQ(kcomSuccess,
              relay(root, "{465d45d8-a733-41a9-a960-6c4e595294ee}", innerRequest("Writ"_4cc, settings)).result);
    EXPECT_EQ(1, mail.writes);
    const tRelayAnswer upper = relay(root, "{465D45D8-A733-41A9-A960-6C4E595294EE}", innerRequest("Read"_4cc));
    EXPECT_EQ(kcomFailure, upper.result) << "the mail manager is reached only in its own letter case";
    EXPECT_EQ(1, mail.reads);
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument),
              relay(root, "{465d45d8-a733-41a9-a960-6c4e595294ee}", innerRequest("Nope"_4cc)).error);
    CMailManager::getInstance()->uninstallMailManagerHandler(&mail);

    const tRelayAnswer actions = relay(root, "{EFA034AD-126F-401F-A007-6D8D110DFC55}", innerRequest("Acts"_4cc));
    EXPECT_EQ(kcomSuccess, actions.result) << actions.error;
    EXPECT_EQ(unsigned(kgdbErrNotInThisProcess),
              relay(root, "{EFA034AD-126F-401F-A007-6D8D110DFC55}", innerRequest("Nope"_4cc)).error);

    // Without users catalog: the given text, advanced mode, no roles.
    const char* const permissions = "{EFA034AE-126F-401F-A007-6D8D110DFC55}";
    tPack name;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&name));
    name->putString("Data"_4cc, CXString("U:{00000000-0000-0000-0000-000000000001}:ann"));
    const tRelayAnswer named = relay(root, permissions, innerRequest("GetN"_4cc, name));
    ASSERT_EQ(kcomSuccess, named.result) << named.error;
    CXString text;
    EXPECT_EQ(kcomSuccess, named.inner->getString("Data"_4cc, &text));
    EXPECT_EQ("U:{00000000-0000-0000-0000-000000000001}:ann", utf8Of(text));
    tPack nameless;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&nameless));
    EXPECT_EQ(kcomFailure, relay(root, permissions, innerRequest("GetN"_4cc, nameless)).result);
    const tRelayAnswer mode = relay(root, permissions, innerRequest("IsAM"_4cc));
    EXPECT_EQ(1, boolIn(mode.inner, "Data"_4cc));
    const tRelayAnswer roles = relay(root, permissions, innerRequest("GetR"_4cc));
    tPack list;
    ASSERT_TRUE(roles.inner);
    ASSERT_EQ(kcomSuccess, roles.inner->getPack("RLst"_4cc, &list));
    unsigned count = 1;
    list->countItems(&count);
    EXPECT_EQ(0u, count);
    EXPECT_EQ(unsigned(kgdbErrInvalidArgument), relay(root, permissions, innerRequest("Nope"_4cc)).error);
  });
}

// One catalog permission pack assigning `permission` to `holder`.
tPack assignment(const char* holder, const char* permission) {
  CPermissions set;
  EXPECT_EQ(1, set.addAssignmentRemovement(CXString(holder), "Perm"_4cc, CXString(permission)));
  tPack pack;
  EXPECT_EQ(1, set.getPack(&pack));
  return pack;
}

TEST_F(DBManagerServerTest, ObjectPermissionsAreWrittenUntilAnItemWithoutCatalogAndReadGroupedByCatalog) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  writeFile("conf/databases.xml", databasesXML({{"", "catalogs/A.vkf"}, {"", "catalogs/B.vkf"}}));
  FakeUserInfo administrator, clerk;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  clerk.login = "clerk";
  withRoot({.isServer = true}, true, [&] {
    const char* const permissions = "{EFA034AE-126F-401F-A007-6D8D110DFC55}";
    const SessionScope session(&administrator);
    // Items of catalogs 0, 1, 0, then one without catalog, then one of 1.
    const struct {
      int catalog;  // -1: none
      int object;
      const char* holder;
    } items[] = {{0, 1, "U:a:ann"}, {1, 1, "U:b:bob"}, {0, 2, "U:c:cid"}, {-1, 3, "U:d:dan"}, {1, 4, "U:e:eve"}};
    tPack list, data;
    ASSERT_EQ(kcomSuccess, createListPackInstance(&list));
    for (const auto& item : items) {
      tPack pack = assignment(item.holder, "$ModifyItem");
      if (item.catalog >= 0) pack->putLong("ctID"_4cc, item.catalog);
      pack->putLong("ID  "_4cc, item.object);
      list->appendPack(pack);
    }
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&data));
    data->putLong("Srce"_4cc, 3);
    data->putPack("Data"_4cc, list);
    {
      const SessionScope clerks(&clerk);
      const tRelayAnswer refused = relay(root, permissions, innerRequest("SetP"_4cc, data));
      EXPECT_EQ(unsigned(kgdbErrPermissionMissing), refused.error);
    }
    const tRelayAnswer written = relay(root, permissions, innerRequest("SetP"_4cc, data));
    EXPECT_EQ(kcomFailure, written.result) << "the item without catalog stops the write";

    tPack read;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&read));
    read->putLong("Srce"_4cc, 3);
    int pairs[] = {0, 1, 1, 1, 0, 2, 1, 4};
    read->putLongArray("ID  "_4cc, pairs, 8);
    const tRelayAnswer answer = relay(root, permissions, innerRequest("GetP"_4cc, read));
    ASSERT_EQ(kcomSuccess, answer.result) << answer.error;
    ASSERT_TRUE(answer.inner);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, answer.inner->countItems(&count));
    ASSERT_EQ(4u, count);
    std::vector<std::string> seen;
    for (unsigned index = 0; index < count; ++index) {
      tPack pack;
      ASSERT_EQ(kcomSuccess, answer.inner->getIndPack(index, &pack));
      CPermissions set;
      ASSERT_EQ(1, set.initialize(CXString(), pack));
      int catalog = -1, object = -1;
      pack->getLong("ctID"_4cc, &catalog);
      pack->getLong("ID  "_4cc, &object);
      std::string holders;
      for (const auto& item : items) {
        if (set.hasPermission(CXString(item.holder), CXString("$ModifyItem"))) holders += item.holder;
      }
      seen.push_back(std::to_string(catalog) + "/" + std::to_string(object) + " " + holders);
    }
    // The first pass, for catalog 0, wrote its items up to the one without
    // catalog; catalog 1's wait for a pass that never came.
    EXPECT_EQ((std::vector<std::string>{"0/1 U:a:ann", "0/2 U:c:cid", "1/1 ", "1/4 "}), seen)
        << "grouped by catalog in the order of first appearance";
  });
}

}  // namespace

namespace {

// ---- A users catalog's user and the catalogs its roles open

// The users catalog the root published (the last one of the list).
IDatabase* publishedUsersCatalog(CDBManagerServer* root, int id) {
  IDatabase* users = nullptr;
  int isUsers = 0;
  EXPECT_EQ(1, root->getOpenDB(id, &users, &isUsers, nullptr));
  EXPECT_EQ(1, isUsers);
  return users;
}

bool hasRoleCategory(IDatabase* users, int parent, const char* name) {
  CInterfacePtr<IDBCategoriesPrivate> categories;
  int found = 0, id = 0;
  EXPECT_EQ(kcomSuccess, users->QueryInterface(IID_IDBCategoriesPrivate, reinterpret_cast<void**>(&categories)));
  EXPECT_EQ(kcomSuccess, categories->findCategoryByName(parent, CXString(name), &found, &id));
  return found != 0;
}

std::vector<std::string> namesOf(const std::vector<tPack>& packs) {
  std::vector<std::string> names;
  for (const tPack& pack : packs) {
    CXString name;
    int permissions = 0;
    EXPECT_EQ(kcomSuccess, pack->getString("Name"_4cc, &name));
    EXPECT_EQ(kcomSuccess, pack->getLong("UPer"_4cc, &permissions));
    names.push_back(utf8Of(name) + " " + std::to_string(permissions & 1));
  }
  return names;
}

// Alpha and Gamma are shared, Beta is not; the clerk's role opens Alpha
// and Beta. The clerk sees Alpha only: an unshared catalog stays hidden
// whatever the role grants, a shared one without the grant too.
TEST_F(DBManagerServerTest, AUsersCatalogUserSeesTheSharedCatalogsItsRolesOpen) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  makeCatalogFile("catalogs/C.vkf", "Gamma");
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"},
                                                {"", "catalogs/B.vkf"},
                                                {"shared=\"true\"", "catalogs/C.vkf"}}));
  FakeUserInfo clerk;
  clerk.login = "clerk";
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    IDatabase* const users = publishedUsersCatalog(root, 3);
    const int staff = roleCategory(users, "$Roles:Staff");
    roleCategory(users, "$Roles:Staff:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    roleCategory(users, "$Roles:Staff:$Catalogs:Beta:$Permissions:$OpenCatalog");
    addUsersCatalogUser(users, "clerk", "pw", {staff});

    const SessionScope session(&clerk);
    const std::vector<tPack> seen = visibleCatalogs();
    EXPECT_EQ(std::vector<std::string>{"Alpha 1"}, namesOf(seen)) << takeError();
    for (const auto& [id, visible] : {std::pair{0, true}, std::pair{1, false}, std::pair{2, false}}) {
      const tRootAnswer answer = askRoot(root, "IDDB"_4cc, catalogRequest(id), true, &clerk);
      EXPECT_EQ(visible ? kcomSuccess : kcomFailure, answer.result) << id;
      EXPECT_EQ(visible ? 0u : unsigned(kgdbErrCatalogNotVisible), answer.error) << id;
    }

    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    int granted = -1;
    EXPECT_EQ(kcomSuccess, authentication->userHasCatalogPermission(CXString("clerk"), CXString("Beta"),
                                                                    CXString("$OpenCatalog"), &granted))
        << takeError();
    EXPECT_EQ(1, granted);
    EXPECT_EQ(kcomSuccess, authentication->userHasCatalogPermission(CXString("clerk"), CXString("Gamma"),
                                                                    CXString("$OpenCatalog"), &granted));
    EXPECT_EQ(0, granted);
    EXPECT_EQ(kcomSuccess, authentication->userHasCatalogPermissionOnAnyCatalog(CXString("clerk"),
                                                                                CXString("$OpenCatalog"), &granted))
        << takeError();
    EXPECT_EQ(1, granted);
    EXPECT_EQ(kcomSuccess, authentication->userHasCatalogPermissionOnAnyCatalog(
                               CXString("clerk"), CXString("$ModifyCatalogSettings"), &granted));
    EXPECT_EQ(0, granted);
    uerResetError();
  });
}

// A catalog's publication flags belong to its settings: a user whose role
// may change Alpha's settings changes its flags; Beta, which the role only
// opens, and a catalog the list lacks are refused with 27 and keep theirs.
TEST_F(DBManagerServerTest, AUsersCatalogUserChangesTheSharingOfTheCatalogsWhoseSettingsItsRolesMayChange) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml",
            databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}, {"shared=\"true\"", "catalogs/B.vkf"}}));
  FakeUserInfo clerk;
  clerk.login = "clerk";
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    IDatabase* const users = publishedUsersCatalog(root, 2);
    const int staff = roleCategory(users, "$Roles:Staff");
    roleCategory(users, "$Roles:Staff:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    roleCategory(users, "$Roles:Staff:$Catalogs:Alpha:$Permissions:$ModifyCatalogSettings");
    roleCategory(users, "$Roles:Staff:$Catalogs:Beta:$Permissions:$OpenCatalog");
    addUsersCatalogUser(users, "clerk", "pw", {staff});
    const SessionScope session(&clerk);
    for (const auto& [id, granted] : {std::pair{0, true}, std::pair{1, false}, std::pair{9, false}}) {
      for (const auto& [code, key] : {std::pair{"SShr"_4cc, "Shar"_4cc}, std::pair{"SWSh"_4cc, "WShr"_4cc}}) {
        const tRootAnswer answer = askRoot(root, code, flagRequest(id, key, code == "SWSh"_4cc), true, &clerk);
        EXPECT_EQ(granted ? kcomSuccess : kcomFailure, answer.result) << id;
        EXPECT_EQ(granted ? 0u : unsigned(kgdbErrPermissionMissing), answer.error) << id;
      }
      int shared = -1, webShared = -1;
      if (id != 9) {
        EXPECT_EQ(1, root->getSharing(id, &shared));
        EXPECT_EQ(1, root->getWebSharing(id, &webShared));
        EXPECT_EQ((std::pair{!granted, granted}), (std::pair{shared == 1, webShared == 1})) << id;
      }
    }
    uerResetError();
  });
}

// The facade's password change reaches the users catalog: the old password
// is refused afterwards and the new one logs in.
TEST_F(DBManagerServerTest, AUsersCatalogUsersPasswordChangesThroughTheRoot) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    addUsersCatalogUser(publishedUsersCatalog(root, 0), "ann", "pw", {});
    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    EXPECT_EQ(kcomFailure, authentication->changePassword(CXString("ann"), CXString("wrong"), CXString("new")));
    uerResetError();
    EXPECT_EQ(kcomSuccess, authentication->changePassword(CXString("ann"), CXString("pw"), CXString("new")))
        << takeError();
    int administrator = -1;
    EXPECT_EQ(kcomFailure, authentication->authenticateUser(CXString("ann"), CXString("pw"), &administrator));
    uerResetError();
    EXPECT_EQ(kcomSuccess, authentication->authenticateUser(CXString("ann"), CXString("new"), &administrator))
        << takeError();
    EXPECT_EQ(0, administrator);
  });
}

// Roles name catalogs: each rename reaches the authenticator with the name
// the catalog server had cached, so a second rename still finds the role's
// catalog entry the first one renamed.
TEST_F(DBManagerServerTest, ARenamedCatalogKeepsItsPlaceInTheRolesThroughTwoRenames) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  FakeUserInfo administrator, clerk;
  administrator.login = "velmora";
  administrator.loggedIn = 1;
  clerk.login = "clerk";
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    IDatabase* const users = publishedUsersCatalog(root, 1);
    const int staff = roleCategory(users, "$Roles:Staff");
    roleCategory(users, "$Roles:Staff:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    addUsersCatalogUser(users, "clerk", "pw", {staff});
    const int catalogs = roleCategory(users, "$Roles:Staff:$Catalogs");

    {
      const SessionScope session(&administrator);
      CInterfacePtr<IMessageSink> catalog;
      ASSERT_TRUE(interfaceOf(askRoot(root, "IDDB"_4cc, catalogRequest(0)).object, IID_IMessageSink, &catalog));
      for (const char* name : {"Archive", "Atlas"}) {
        tPack rename;
        ASSERT_EQ(kcomSuccess, createRecPackInstance(&rename));
        rename->putString(kgdbCatalogNameKey, CXString(name));
        EXPECT_EQ(kcomSuccess, catalog->handleMessage(&administrator, "STNM"_4cc, rename, nullptr, nullptr, nullptr))
            << takeError();
      }
    }
    EXPECT_FALSE(hasRoleCategory(users, catalogs, "Alpha"));
    EXPECT_FALSE(hasRoleCategory(users, catalogs, "Archive"));
    EXPECT_TRUE(hasRoleCategory(users, catalogs, "Atlas"));
    const SessionScope session(&clerk);
    EXPECT_EQ(std::vector<std::string>{"Atlas 1"}, namesOf(visibleCatalogs())) << takeError();
  });
}

}  // namespace

namespace {

// The catalog server asks the users catalog's authenticator which queries
// restrict the current user: none for a role that sees every record, a
// view-permission query for a role that may only open the catalog, and
// none for the administrator.
TEST_F(DBManagerServerTest, TheCatalogServersUserQueriesComeFromTheUsersRoles) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    IDatabase* const users = publishedUsersCatalog(root, 1);
    const int viewers = roleCategory(users, "$Roles:Viewers");
    roleCategory(users, "$Roles:Viewers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    CXString viewRecords;
    ASSERT_EQ(1, CAuthenticationManager::buildTablePermission(CXString("AssetRecords"), 0, CXString("$ViewItem"),
                                                              &viewRecords));
    roleCategory(users, "$Roles:Viewers:$Catalogs:Alpha:$Permissions:" + utf8Of(viewRecords));
    const int openers = roleCategory(users, "$Roles:Openers");
    roleCategory(users, "$Roles:Openers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    addUsersCatalogUser(users, "viewer", "pw", {viewers});
    addUsersCatalogUser(users, "opener", "pw", {openers});
    CInterfacePtr<IDatabase> alpha;
    ASSERT_EQ(1, root->getDatabase(0, &alpha));
    CDatabaseServer* const server = new CDatabaseServer;
    CInterfacePtr<IMessageSink> sink;
    ASSERT_EQ(kcomSuccess, server->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    server->Release();
    ASSERT_EQ(1, server->setSingleObject(alpha)) << takeError();

    const struct {
      const char* login;
      int administrator;
      bool restricted;
    } cases[] = {{"viewer", 0, false}, {"opener", 0, true}, {"velmora", 1, false}};
    for (const auto& c : cases) {
      CXString uniqueID;
      ASSERT_EQ(1, CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString(c.login), &uniqueID));
      FakeUserContext context(uniqueID.getCharBuf());
      FakeUserInfo user;
      user.login = c.login;
      user.loggedIn = c.administrator;
      user.setIUserContext(&context);
      const SessionScope session(&user);
      CInterfacePtr<IQuery> preselection, viewPermission;
      EXPECT_EQ(1, server->getUserQueries(CXString("AssetRecords"), &preselection, &viewPermission))
          << c.login << " " << takeError();
      EXPECT_FALSE(preselection) << c.login;
      EXPECT_EQ(c.restricted, bool(viewPermission)) << c.login;
    }
    tPack close;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&close));
    close->putLong(kgdbCloseDelayKey, 0);
    EXPECT_EQ(kcomSuccess, sink->handleMessage(nullptr, kgdbCloseCatalog, close, nullptr, nullptr, nullptr));
  });
}

// Other hosts' managers ask this server whether one of its users holds a
// permission: the asset-store manager answers from the users catalog's
// authenticator, through its remote module access for the server's own
// address and through its message sink for a peer's 'CPrm'. No catalog
// asks for a server permission, a catalog for that catalog's.
TEST_F(DBManagerServerTest, TheAssetStoreManagerAnswersPermissionQuestionsFromTheUsersRoles) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    IDatabase* const users = publishedUsersCatalog(root, 0);
    const int staff = roleCategory(users, "$Roles:Staff");
    roleCategory(users, "$Roles:Staff:$ServerPermissions:$BrowseUsers");
    roleCategory(users, "$Roles:Staff:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    addUsersCatalogUser(users, "clerk", "pw", {staff});
    // A manager of this program's own, beside the root: the session's
    // comes from the components module, whose server root is another.
    CAssetStoreFilterMgr* const manager = new CAssetStoreFilterMgr;
    CInterfacePtr<IRemoteModule7> modules;
    CInterfacePtr<IMessageSink> sink;
    ASSERT_EQ(kcomSuccess, manager->ExternalQueryInterface(IID_IRemoteModule7, reinterpret_cast<void**>(&modules)));
    ASSERT_EQ(kcomSuccess, manager->ExternalQueryInterface(IID_IMessageSink, reinterpret_cast<void**>(&sink)));
    manager->ExternalRelease();
    const CInterfacePtr<ITarget> peer = LoopbackTarget::to(sink);
    // The calls read their texts only.
    const auto units = [](const CXString& text) {
      return const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated());
    };
    const CXString server("127.0.0.1:9287");

    const struct {
      const char* user;
      const char* catalog;
      const char* permission;
      int has;
    } cases[] = {{"clerk", "", "$BrowseUsers", 1},      {"clerk", "", "$UserAdmin", 0},
                 {"clerk", "Alpha", "$OpenCatalog", 1}, {"clerk", "Alpha", "$DeleteItem", 0},
                 {"clerk", "Gamma", "$OpenCatalog", 0}, {"velmora", "", "$UserAdmin", 1}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.user) + " " + c.catalog + " " + c.permission);
      const CXString catalog(c.catalog), user(c.user);
      int has = -1;
      ASSERT_EQ(kcomSuccess, modules->hasUserPermission(units(server), *c.catalog ? units(catalog) : nullptr,
                                                        units(user), c.permission, &has))
          << takeError();
      EXPECT_EQ(c.has, has);

      tPack question, reply;
      ASSERT_EQ(kcomSuccess, createRecPackInstance(&question));
      question->putString("UNam"_4cc, CXString(c.user));
      question->putString("Perm"_4cc, CXString(c.permission));
      if (*c.catalog) question->putString("CNam"_4cc, CXString(c.catalog));
      ASSERT_EQ(kcomSuccess, peer->sendAndWait("CPrm"_4cc, question, nullptr, &reply, nullptr, 1000)) << takeError();
      has = -1;
      ASSERT_EQ(kcomSuccess, reply->getBool("HPrm"_4cc, &has));
      EXPECT_EQ(c.has, has);
    }
    // A user the users catalog does not know holds nothing.
    int has = -1;
    modules->hasUserPermission(units(server), nullptr, units(CXString("nobody")), "$BrowseUsers", &has);
    EXPECT_EQ(0, has);
    uerResetError();
  });
}

// Asked for an interface it does not have, the asset-store manager of a
// server answers with the server root's; in any other process it fails.
TEST_F(DBManagerServerTest, TheAssetStoreManagerOfAServerHandsOutTheRootsInterfaces) {
  writeFile("conf/databases.xml", databasesXML({}));
  for (const bool isServer : {true, false}) {
    SCOPED_TRACE(isServer ? "server" : "client");
    withRoot({.isServer = isServer}, false, [&] {
      CAssetStoreFilterMgr* const manager = new CAssetStoreFilterMgr;
      CInterfacePtr<IAssetStoreMgr> parts;
      ASSERT_EQ(kcomSuccess, manager->ExternalQueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&parts)));
      manager->ExternalRelease();
      CInterfacePtr<IDBManagerServer> asked;
      const tResultCode result = parts->QueryInterface(IID_IDBManagerServer, reinterpret_cast<void**>(&asked));
      if (isServer) {
        EXPECT_EQ(kcomSuccess, result);
        EXPECT_EQ(static_cast<IDBManagerServer*>(managerOf(root)), static_cast<IDBManagerServer*>(asked));
      } else {
        EXPECT_TRUE(comFailed(result));
        EXPECT_FALSE(asked);
      }
    });
  }
}

// Two user modules that know one login both add their fields and roles to
// its context: a field of the layout that both give keeps the first
// module's value, a field outside it gets a definition per module, and a
// role both name counts once.
TEST_F(DBManagerServerTest, TwoUserModulesKnowingOneLoginBothAddTheirFieldsAndRoles) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  registerServerPlugIns({1, 3});
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    IDatabase* const users = publishedUsersCatalog(root, 0);
    const int staff = roleCategory(users, "$Roles:Staff");
    CInterfacePtr<ITable> records;
    unsigned firstNameKey = 0;
    ASSERT_EQ(kcomSuccess, users->getTable(CXString("AssetRecords"), &records));
    ASSERT_EQ(1, createField(users, records, g_fidFirstName, kMigrationFieldString, &firstNameKey, nullptr, nullptr))
        << takeError();
    std::vector<tServerModuleDesc> modules;
    ASSERT_EQ(1, root->getServerModulesSupportingInterface(IID_ITestServerPlugIn, modules));
    ASSERT_EQ(2u, modules.size());
    std::vector<unsigned> order;
    for (const tServerModuleDesc& module : modules) {
      CInterfacePtr<ITestServerPlugIn> control;
      ASSERT_EQ(kcomSuccess, module.module->QueryInterface(IID_ITestServerPlugIn, reinterpret_cast<void**>(&control)));
      const unsigned index = module.classID == testPlugInClassID(1) ? 1 : 3;
      if (index == 3) control->answer("knowsEveryLogin", 1);
      order.push_back(index);
    }
    CInterfacePtr<CAuthenticator> authenticator;
    ASSERT_EQ(1, root->getAuthenticator(&authenticator));
    CInterfacePtr<IPack> context;
    ASSERT_EQ(1, authenticator->getUserContextData(CXString("ext1"), 0, &context)) << takeError();
    EXPECT_EQ((std::vector<std::string>{"v1", "v3"}), moduleFieldValues(context));
    CInterfacePtr<IPack> values;
    CXString firstName;
    ASSERT_EQ(kcomSuccess, context->getPack("FVal"_4cc, &values));
    ASSERT_EQ(kcomSuccess, values->getString(firstNameKey, &firstName));
    EXPECT_EQ("Ext" + std::to_string(order[0]), utf8Of(firstName));
    CXString uniqueID, expected;
    ASSERT_EQ(kcomSuccess, context->getString("UsID"_4cc, &uniqueID));
    const std::string firstKey = "key" + std::to_string(order[0]);
    CAuthenticator::createUniqueUserID(testPlugInClassID(order[0]), CXString(firstKey.c_str()), &expected);
    EXPECT_EQ(utf8Of(expected), utf8Of(uniqueID));
    CInterfacePtr<IPack> roles;
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, context->getPack("Rols"_4cc, &roles));
    ASSERT_EQ(kcomSuccess, roles->countItems(&count));
    EXPECT_EQ(1u, count);
    CXString name;
    EXPECT_EQ(kcomSuccess, roles->getString(unsigned(staff), &name));
    EXPECT_EQ("Staff", utf8Of(name));
  });
  for (unsigned index : {1u, 3u}) {
    const _GUID classID = testPlugInClassID(index);
    comregUnregister(&classID);
  }
}

// User information that holds the context it is given, as the session's
// does.
struct tHoldingUserInfo final : RecordingUserInfo {
  tResultCode setIUserContext(IUserContext* attached) override {
    held = attached;
    return RecordingUserInfo::setIUserContext(attached);
  }
  CInterfacePtr<IUserContext> held;
};

// The session's user information gets the context of a login name, or of
// a unique ID together with the login name the context has.
TEST_F(DBManagerServerTest, FillingTheUserInformationGivesItTheContextAndByUniqueIDTheLoginName) {
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  withRoot({.isServer = true}, true, [&] {
    ASSERT_EQ(1, startupResult) << takeError();
    addUsersCatalogUser(publishedUsersCatalog(root, 0), "ann", "pw", {});
    CXString uniqueID;
    ASSERT_EQ(1, CAuthenticator::createUniqueUserID(AUTHENTICATION_METHOD_UID_BUILTIN, CXString("ann"), &uniqueID));
    CInterfacePtr<IUserAuthentication> authentication;
    ASSERT_EQ(kcomSuccess,
              root->ExternalQueryInterface(IID_IUserAuthentication, reinterpret_cast<void**>(&authentication)));
    const struct {
      CXString asked;
      const char* loginName;  // what the information holds afterwards
    } cases[] = {{uniqueID, "ann"}, {CXString("ann"), "(set by the session)"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(utf8Of(c.asked));
      tHoldingUserInfo info;
      info.loginName = CXString("(set by the session)");
      int writeAccess = 7;
      ASSERT_EQ(kcomSuccess, authentication->fillUserInfo(c.asked, &info, &writeAccess)) << takeError();
      EXPECT_EQ(7, writeAccess);
      EXPECT_EQ(c.loginName, utf8Of(info.loginName));
      CInterfacePtr<IUserContext> context;
      ASSERT_EQ(kcomSuccess, info.QueryInterface(IID_IUserContext, reinterpret_cast<void**>(&context)));
      CXString login;
      ASSERT_EQ(kcomSuccess, context->getLoginName(&login));
      EXPECT_EQ("ann", utf8Of(login));
    }
  });
}

}  // namespace

// The catalog server's host in a server process of the test's own, over the
// real connection manager on a free loopback port: it serves until SIGTERM,
// then shuts down with a delay and keeps the published catalogs in the
// file; without a usable options store it fails to initialise.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "CMultiItemCollection.h"
#include "CServer.h"
#include "IServerDatabases.h"
#include "CVelmora.h"
#include "IConnectionManager.h"
#include "IDBSelector.h"
#include "IPack.h"
#include "ITarget.h"
#include "IUserInfo.h"
#include "ServerHost.h"
#include "SessionFakes.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"
#include "tables/ServerTargetList.h"
#include "serverroot/ServerHostTestSupport.h"
#include "CCatalogerChannel.h"
#include "cataloging/WorkerClientProcess.h"
#include "CUtils.h"
#include "FreeLoopbackPort.h"
#include "IOrvanErrorInfo.h"
#include "uisString.h"

namespace {

// A client's own sink, offered with its registrations: it takes the
// servers' notices.
class tNoticeSink final : public CStackCounted<IMessageSink> {
 public:
  tNoticeSink() : CStackCounted(IID_IMessageSink) {}
  tResultCode handleMessage(IUserInfo*, unsigned, IPack*, ITarget*, IPack**, IUnknown**) override {
    return kcomSuccess;
  }
  tResultCode setConnectionMgrServices(IConnectionMgrServices*, int) override { return kcomSuccess; }
};

TEST_F(ServerHostTest, SigtermEndsAServingHostWithinTheShutdownTimeOutAndTheFileKeepsItsCatalogs) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  asHost([&] {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(0, startAndStopHost()) << takeError();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    const std::vector<tLoggedEvent> events = takeEvents();
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), tLoggedEvent{0, "Database \"Alpha\" opened"}));
  });
  // Saved at the start of the shut-down, the file still lists the catalog.
  const std::string after = fileText("conf/databases.xml");
  EXPECT_NE(std::string::npos, after.find("catalogs/A.vkf")) << after;
  EXPECT_NE(std::string::npos, after.find("shared=\"true\"")) << after;
}

// The descriptors bound the connections a server can hold: at its start
// the host logs its limits, the soft one raised to the hard one.
TEST_F(ServerHostTest, AtItsStartTheHostLogsItsLimitsOfOpenDescriptorsTheSoftOneRaisedToTheHardOne) {
  writeFile("conf/databases.xml", databasesXML({}));
  asHost([&] {
    EXPECT_EQ(0, startAndStopHost()) << takeError();
    const std::vector<tLoggedEvent> events = takeEvents();
    const auto logged = std::find_if(events.begin(), events.end(), [](const tLoggedEvent& event) {
      return event.text.rfind("Open descriptors: soft limit ", 0) == 0;
    });
    ASSERT_NE(events.end(), logged);
    unsigned long long atStart = 0, soft = 0, hard = 0;
    ofiGetOpenFileLimits(&atStart, &soft, &hard);
    EXPECT_EQ(soft, hard);
    EXPECT_NE(std::string::npos, logged->text.find("hard limit " + std::to_string(hard))) << logged->text;
  });
}

TEST_F(ServerHostTest, WithoutAUsableOptionsStoreTheHostFailsToInitialiseAndSaysSo) {
  writeFile("conf/databases.xml", databasesXML({}));
  // The real store, whose folder cannot be made where a file lies.
  writeFile("conf/Options", "");
  asHost([&] {
    CVelmora::g_pIOptionsMgr = nullptr;
    testing::internal::CaptureStderr();
    const int status = runServerHost();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(0, status);
    EXPECT_NE(std::string::npos, said.find("The server could not initialize")) << said;
  });
}

// A port that another socket listens on is no port the host can serve
// on: the host says so in the system log's words, with the system's
// reason, and fails before it says that it serves (the transport itself
// starts without a listening server).
TEST_F(ServerHostTest, AHostWhosePortAnotherSocketListensOnSaysWhyAndFails) {
  writeFile("conf/databases.xml", databasesXML({}));
  port = freeLoopbackPort();
  ASSERT_NE(0u, port);
  const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(u_short(port));
  ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address));
  ASSERT_EQ(0, ::listen(holder, 1));
  asHost([&] {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = startAndStopHost();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(0, status);
    EXPECT_NE(std::string::npos, said.find("The server could not listen for clients: Cannot bind socket to port " +
                                           std::to_string(port) + " (Address already in use)"))
        << said;
    EXPECT_EQ(std::string::npos, printed.find(kServerHostServing)) << printed;
  });
  close(holder);
}

// At start-up every role of the users catalog gets its folder in the
// options store; a store that cannot make them fails neither the start-up
// nor anything the host reports.
TEST_F(ServerHostTest, StartUpGivesEachRoleItsOptionsFolderAndAStoreThatCannotFailsNothing) {
  namespace fs = std::filesystem;
  writeFile("conf/databases.xml", databasesXML({}));
  makeCatalogFile("etc/Users.vkf", "Users");
  makeCatalogFile("etc/Statistics.vkf", "Stats");
  {
    CInterfacePtr<IDatabase> users;
    ASSERT_EQ(kcomSuccess, selector->open(CXString(pathOf("etc/Users.vkf").c_str()), 1, &users)) << takeError();
    roleCategory(users, "$Roles:Staff");
    roleCategory(users, "$Roles:Crew");
    ASSERT_EQ(kcomSuccess, users->close());
  }
  for (const bool blocked : {false, true}) {
    SCOPED_TRACE(blocked ? "a file where the roles' folder belongs" : "a usable store");
    fs::remove_all(pathOf("conf/Options"));
    if (blocked) {
      fs::create_directories(pathOf("conf/Options"));
      writeFile("conf/Options/Roles", "");
    }
    asHost([&] {
      CVelmora::g_pIOptionsMgr = nullptr;
      EXPECT_EQ(0, startAndStopHost()) << takeError();
      for (const tLoggedEvent& event : takeEvents()) EXPECT_NE(2u, event.notificationClass) << event.text;
    });
    if (blocked) {
      EXPECT_TRUE(fs::is_regular_file(pathOf("conf/Options/Roles")));
    } else {
      std::vector<std::string> folders;
      for (const auto& entry : fs::directory_iterator(pathOf("conf/Options/Roles"))) {
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
      }
      EXPECT_EQ(2u, folders.size()) << ::testing::PrintToString(folders);
    }
  }
}

// Clients log in over loopback: the administrator of the preferences with
// the password, anyone else or a wrong password is refused; the root's
// target answers packs, hands out a catalog's target, and that one answers
// too.
TEST_F(ServerHostTest, OverLoopbackTheAdministratorLogsInListsAndOpensACatalog) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    {
      CuerSilentScope silent;
      out << "wrong password: " << (connect(clientManager, kAdministrator, "wrong") ? "in" : "refused") << "\n";
      out << "no such user: " << (connect(clientManager, "nobody-of-this-system", "x") ? "in" : "refused") << "\n";
    }
    CInterfacePtr<ITarget> root = connect(clientManager, kAdministrator, kPassword);
    CInterfacePtr<IPack> list, request, opened, name;
    CInterfacePtr<ITarget> catalog;
    createRecPackInstance(&request);
    request->putLong(kgdbCatalogIDKey, 0);
    out << "alive: " << root->sendAndWait("Aliv"_4cc, nullptr, nullptr, nullptr, nullptr, kReplyMs) << "\n";
    out << "list: " << root->sendAndWait("GDBs"_4cc, nullptr, nullptr, &list, nullptr, kReplyMs) << " "
        << listedIn(list) << "\n";
    out << "open: "
        << root->sendAndWait("IDDB"_4cc, request, nullptr, &opened, &catalog, kReplyMs) << " "
        << (catalog ? "target" : "no target") << "\n";
    if (catalog) {
      CXString text;
      catalog->sendAndWait("GTNM"_4cc, nullptr, nullptr, &name, nullptr, kReplyMs);
      if (name) name->getString(kgdbCatalogNameKey, &text);
      out << "name: " << text.getCharBuf() << "\n";
    }
  });
  EXPECT_EQ((std::vector<std::string>{"wrong password: refused", "no such user: refused", "alive: 0",
                                      "list: 0 0 Alpha", "open: 0 target", "name: Alpha"}),
            report);
}

// Fifty clients at once, each on a connection of its own, list the
// catalogs, open one, register with it, read it and let it go, for a
// bounded time: every reply arrives, and once they have gone the signal's
// delayed shut-down finds no registered client to wait for.
TEST_F(ServerHostTest, FiftyClientsOnLoopbackListOpenAndLetGoOfCatalogsAtOnce) {
  constexpr int kClients = 50;
  // Fifty clients and the server may share two cores with other tests: a
  // reply may take its time, while a lost one still shows as missing.
  constexpr unsigned kLoadReplyMs = 20000;
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  writeFile("conf/databases.xml",
            databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}, {"shared=\"true\"", "catalogs/B.vkf"}}));
  // The transport may call them until the clients' manager has stopped.
  std::vector<tNoticeSink> sinks(kClients);
  std::chrono::steady_clock::duration served{};
  const auto started = std::chrono::steady_clock::now();
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    // A login may be answered before the host has opened both catalogs.
    if (!waitForCatalogs("0 Alpha, 1 Beta")) out << "the host never listed its catalogs\n";
    std::atomic<int> connected{0}, rounds{0}, missing{0};
    std::mutex firstMissingLock;
    std::string firstMissing;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    std::vector<std::thread> clients;
    for (int index = 0; index < kClients; ++index) {
      clients.emplace_back([&, index] {
        // Fifty logins at once take their time as well.
        CInterfacePtr<ITarget> root = connect(clientManager, kAdministrator, kPassword, kLoadReplyMs);
        if (!root) return;
        ++connected;
        // One round; the step that went unanswered, or null.
        const auto round = [&]() -> const char* {
          CInterfacePtr<IPack> list, request, opened, registration, registered, name;
          CInterfacePtr<ITarget> catalog;
          int registrationID = 0;
          createRecPackInstance(&request);
          request->putLong(kgdbCatalogIDKey, (index + rounds) % 2);
          createRecPackInstance(&registration);
          registration->putLong(kgdbListCommandKey, int(kgdbListRegister));
          if (comFailed(root->sendAndWait("GDBs"_4cc, nullptr, nullptr, &list, nullptr, kLoadReplyMs))) return "GDBs";
          if (listedIn(list) != "0 Alpha, 1 Beta") return "the list";
          if (comFailed(root->sendAndWait("IDDB"_4cc, request, nullptr, &opened, &catalog, kLoadReplyMs)) ||
              !catalog) {
            return "IDDB";
          }
          if (comFailed(catalog->sendAndWait(kgdbCatalogListenerList, registration, &sinks[index], &registered,
                                             nullptr, kLoadReplyMs)) ||
              !registered || comFailed(registered->getLong(kgdbListRegistrationKey, &registrationID))) {
            return "TGLS";
          }
          if (comFailed(catalog->sendAndWait("GTNM"_4cc, nullptr, nullptr, &name, nullptr, kLoadReplyMs)) || !name) {
            return "GTNM";
          }
          return nullptr;
        };
        do {
          const char* const unanswered = round();
          // The first that went unanswered says where and why.
          if (unanswered && ++missing == 1) {
            const std::lock_guard<std::mutex> guard(firstMissingLock);
            firstMissing = std::string(unanswered) + " error " + std::to_string(takeError());
          }
          ++rounds;
        } while (std::chrono::steady_clock::now() < until);
      });
    }
    for (std::thread& client : clients) client.join();
    out << "connected: " << connected << "\n";
    out << "missing replies: " << missing << (missing ? " first " + firstMissing : "") << "\n";
    out << "served: " << (rounds >= kClients ? "every client" : "too few rounds") << "\n";
  });
  served = std::chrono::steady_clock::now() - started;
  EXPECT_EQ((std::vector<std::string>{"connected: 50", "missing replies: 0", "served: every client"}), report);
  // The delayed shut-down would wait 30 s for a client still registered.
  EXPECT_LT(served, std::chrono::seconds(25));
}

// A worker of the class library logs in to the host for the catalog
// requests of its parent: the host accepts the password, and the request
// gets past the log-in and the root's multi-catalog collection to fail
// later without an error of its own (the worker's 260); a preview request
// whose pack is a catalog pack fails on reading it; a refused password fails
// its request with the transport's 86, and the worker serves on.
TEST_F(ServerHostTest, AWorkersRequestsPassTheHostsPasswordCheckAndARefusedOneFailsOnlyItsRequest) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    const auto catalogRequest = [&](const char* password) {
      CInterfacePtr<IPack> pack;
      CCatalogerChannel::buildCatalogOptionPack(CXString(address().c_str()), CXString(kAdministrator),
                                                CXString(password), CXString("/a.tif"), CXString("AssetRecords"), 0,
                                                CXString(), CXString(), 0, CXString(), nullptr, &pack, 0,
                                                CStdSet<int>());
      return pack;
    };
    const struct {
      u32 command;
      const char* password;
    } requests[] = {{kCatalogAsset, kPassword}, {kCatalogAsset, kPassword}, {kGetAssetPixmap, kPassword},
                    {kCatalogAsset, kPassword}, {kCatalogAsset, "wrong"}};
    // The module that raised a kError's error.
    const auto moduleOf = [](const tFrame& frame) {
      CInterfacePtr<IPack> pack;
      CInterfacePtr<IOrvanErrorInfo> error;
      uisString255 name = {};
      if (frame.payload.empty() ||
          !createPackInstanceFromPtr(frame.payload.data(), unsigned(frame.payload.size()), &pack) ||
          !uerCreateErrorFromPack(pack, &error) || comFailed(error->getModuleName(&name, sizeof name)))
        return std::string("<none>");
      return CXString(&name).getUTF8String();
    };
    tClientWorker worker(WORKER_CLIENT_PROGRAM, {});
    for (const auto& r : requests) {
      const tFrame frame = worker.request(r.command, catalogRequest(r.password));
      out << r.command << (r.password == kPassword ? " right" : " wrong") << ": " << frame.command << " " << std::hex
          << errorNumberOf(frame) << std::dec << " " << moduleOf(frame) << "\n";
    }
    out << "alive: " << (worker.memorySize() > 0 ? "yes" : "no") << "\n";
  });
  EXPECT_EQ((std::vector<std::string>{"1 right: 17 104 VelmoraClasses", "1 right: 17 104 VelmoraClasses",
                                      "23 right: 17 3eb OrvanLib", "1 right: 17 104 VelmoraClasses",
                                      "1 wrong: 17 56 OrvanComponents", "alive: yes"}),
            report);
}

}  // namespace

namespace {

// The class library's login over the real transport: the connection
// manager makes the root proxy by class ID, the session reads the user's
// context from the root, and the login lists the server's catalogs and
// opens one as the library's catalog object.
TEST_F(ServerHostTest, TheClassLibrarysServerLogsInOverLoopbackListsAndOpensACatalog) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!startClassLibrary(out)) return;
    const CXString address(this->address().c_str());
    waitForCatalogs("0 Alpha");
    {
      CuerSilentScope silent;
      CInterfacePtr<CServer> refused;
      out << "wrong password: "
          << (CServer::openConnection(address, CXString(kAdministrator), CXString("wrong"), nullptr, &refused)
                  ? "in"
                  : "refused")
          << "\n";
    }
    CInterfacePtr<CServer> server;
    if (!CServer::openConnection(address, CXString(kAdministrator), CXString(kPassword), nullptr, &server)) {
      out << "login failed: " << takeError() << "\n";
    } else {
      CStdSet<int> ids;
      CXString name;
      int shared = -1;
      CInterfacePtr<CCatalog> catalog;
      CXString opened;
      out << "ids: " << server->getCatalogIDs(0, 0, &ids) << " " << ids.size() << "\n";
      out << "info: " << server->getCatalogInfo(0, &name, nullptr, &shared, nullptr, nullptr, nullptr) << " "
          << name.getCharBuf() << " shared " << shared << "\n";
      out << "open: " << server->openCatalog(0, &catalog) << "\n";
      if (catalog) {
        int remote = -1;
        catalog->getName(&opened);
        catalog->isRemoteCatalog(&remote);
        out << "name: " << opened.getCharBuf() << " remote " << remote << "\n";
      }
      catalog = nullptr;
      server = nullptr;
    }
    CVelmora::exitModule();
  });
  EXPECT_EQ((std::vector<std::string>{"wrong password: refused", "ids: 1 1", "info: 1 Alpha shared 1", "open: 1",
                                      "name: Alpha remote 1"}),
            report);
}

TEST_F(ServerHostTest, TheClassLibrarysServerMakesAMultiCatalogCollectionOverLoopbackThatCountsAndCloses) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!startClassLibrary(out)) return;
    const CXString address(this->address().c_str());
    CInterfacePtr<CServer> server;
    CInterfacePtr<CMultiItemCollection> collection;
    unsigned count = 99, total = 0;
    if (!CServer::openConnection(address, CXString(kAdministrator), CXString(kPassword), nullptr, &server) ||
        !server->newMultiItemCollection(CXString("AssetRecords"), &collection)) {
      out << "no collection: " << takeError() << "\n";
    } else {
      out << "free sorted: " << collection->setFreesorted() << "\n";
      out << "find all: " << collection->findAll() << "\n";
      out << "count: " << collection->countItems(&count, &total) << " " << count << "\n";
      out << "close: " << collection->close() << "\n";
    }
    collection = nullptr;
    server = nullptr;
    CVelmora::exitModule();
  });
  EXPECT_EQ((std::vector<std::string>{"free sorted: 1", "find all: 1", "count: 1 0", "close: 1"}), report);
}

}  // namespace

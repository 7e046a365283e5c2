// The host of the catalog server's host tests and its client processes
// (ServerHostTestSupport.h).

#include "serverroot/ServerHostTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CCommonPreferences.h"
#include "CPrefs.h"
#include "CVelmora.h"
#include "FourCharCode.h"
#include "FreeLoopbackPort.h"
#include "IUserInfo.h"
#include "ServerHost.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TransportTestClasses.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "configuration/regStore.h"
#include "remotecatalogs/DatabaseServer.h"
#include "serverroot/DBManagerServer.h"
#include "updProductInfo.h"

std::string listedIn(IPack* reply) {
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (!reply || comFailed(reply->getPack(kgdbCatalogListKey, &list)) || comFailed(list->countItems(&count))) {
    return "<no list>";
  }
  std::string listed;
  for (unsigned index = 0; index < count; ++index) {
    CInterfacePtr<IPack> info;
    int id = -1;
    CXString name;
    if (comFailed(list->getIndPack(index, &info)) || comFailed(info->getLong(kgdbCatalogIDKey, &id)) ||
        comFailed(info->getString("Name"_4cc, &name))) {
      return "<bad entry>";
    }
    listed += (listed.empty() ? "" : ", ") + std::to_string(id) + " " + name.getCharBuf();
  }
  return listed;
}

void ServerHostTest::asHost(const std::function<void()>& body) {
  inServerProcess({.isServer = true, .withSession = false}, [&] {
    // The product the host program says it is. Its error replies name it,
    // and a client puts the address of a server whose replies name no
    // product on its exclude list: a login refused while the host has not
    // yet published its root would keep that client out for good.
    tProductInfo* product = nullptr;
    int isSet = 0;
    ASSERT_EQ(1, updGetInfo(&product, &isSet));
    tProductInfo host = *product;
    host.productKind = kupdKindTarnisServer;
    ASSERT_EQ(1, updSetInfo(&host));
    ASSERT_EQ(1, comregUnregister(&CLSID_CConnectionManager));
    const osFileSpec transport(ERROR_CLASSES_MODULE);
    ASSERT_EQ(1, comregRegister(&transport, &CLSID_CConnectionManager, nullptr, nullptr, 0, nullptr));
    CVelmora::g_pIConnectionManager = nullptr;
    regUsePath(pathOf("registry").c_str());
    if (!port) port = freeLoopbackPort();
    CPrefs().setPrefInteger(kprefPortSetKey, 1);
    CPrefs().setPrefInteger(kprefPortNumberKey, port);
    CPrefs().setPrefInteger(kprefWaitOnShutdownKey, 30);
    for (const auto& [key, value] : hostPreferences) CPrefs().setPrefString(key.c_str(), CXString(value.c_str()));
    body();
    regUsePath(nullptr);
  });
}

int ServerHostTest::startAndStopHost() {
  // Blocked, the signal waits for the host's own wait.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  EXPECT_EQ(0, pthread_sigmask(SIG_BLOCK, &signals, nullptr));
  EXPECT_EQ(0, kill(getpid(), SIGTERM));
  return runServerHost();
}

void ServerHostTest::makeUsersCatalogFile(const std::function<void(IDatabase* users)>& fill) {
  makeCatalogFile("etc/Users.vkf", "Users");
  asHost([&] { EXPECT_EQ(0, startAndStopHost()) << takeError(); });
  CInterfacePtr<IDatabase> users;
  ASSERT_EQ(kcomSuccess, selector->open(CXString(pathOf("etc/Users.vkf").c_str()), 1, &users)) << takeError();
  fill(users);
  EXPECT_EQ(kcomSuccess, users->close());
}

std::vector<std::string> ServerHostTest::serveClient(const tClient& client) {
  return serveClients(1, [&](int, std::ostream& report) { client(report); }).front();
}

std::vector<std::vector<std::string>> ServerHostTest::serveClients(int processes, const tIndexedClient& client) {
  const auto reportPath = [&](int index) { return pathOf("client-report-" + std::to_string(index) + ".txt"); };
  std::filesystem::create_directories(pathOf("ready"));
  asHost([&] {
    ASSERT_EQ(1, CPrefs().setPrefString(kprefAdministratorPasswordKey, kPasswordHash)) << takeError();
    const pid_t host = getpid();
    std::vector<pid_t> children;
    for (int index = 0; index < processes; ++index) {
      const pid_t child = fork();
      ASSERT_LE(0, child);
      if (child == 0) {
        std::ofstream report(reportPath(index));
        runClient(report, [&](std::ostream& out) { client(index, out); });
        report.close();
        _exit(0);
      }
      children.push_back(child);
    }
    // Blocked before the watcher starts, so that its signal waits for the
    // host's own wait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &signals, nullptr));
    std::vector<int> statuses(children.size(), -1);
    std::thread watcher([&] {
      for (size_t index = 0; index < children.size(); ++index) waitpid(children[index], &statuses[index], 0);
      kill(host, SIGTERM);
    });
    EXPECT_EQ(0, runServerHost()) << takeError();
    watcher.join();
    for (const int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  });
  std::vector<std::vector<std::string>> reports(processes);
  for (int index = 0; index < processes; ++index) {
    std::ifstream in(reportPath(index));
    for (std::string line; std::getline(in, line);) reports[index].push_back(line);
  }
  return reports;
}

namespace {

// The transport's refusal of a server whose certificate is not the one
// its address was first seen with.
constexpr unsigned kServerCertificateChanged = 88;
// The transport's failure to reach an address where nothing listens.
constexpr unsigned kConnectFailed = 23;

CInterfacePtr<IUserInfo> loginOf(const char* login, const char* password) {
  CInterfacePtr<IUserInfo> user;
  if (comFailed(comGetFramework()->CoCreateInstance(CLSID_CUserInfo, IID_IUserInfo, reinterpret_cast<void**>(&user)))) {
    return CInterfacePtr<IUserInfo>();
  }
  user->setLoginName(CXString(login));
  user->setPassword(CXString(password));
  return user;
}

}  // namespace

CInterfacePtr<ITarget> ServerHostTest::connect(IConnectionManager* manager, const char* login, const char* password,
                                               unsigned timeoutMs, const std::string& at) {
  CInterfacePtr<IUserInfo> user = loginOf(login, password);
  CInterfacePtr<IUnknown> proxy;
  CInterfacePtr<ITestProxy> test;
  const std::string where = at.empty() ? address() : at;
  if (!user ||
      comFailed(manager->createConnection(CLSID_TestProxy, CLSID_CDBManagerServer, CXString(where.c_str()), user, 1,
                                          timeoutMs, &proxy)) ||
      !proxy || comFailed(proxy->QueryInterface(IID_ITestProxy, reinterpret_cast<void**>(&test)))) {
    return CInterfacePtr<ITarget>();
  }
  return CInterfacePtr<ITarget>(test->target());
}

CInterfacePtr<IServerDatabases> ServerHostTest::connectRootProxy(const char* login, const char* password) {
  CInterfacePtr<IUserInfo> user = loginOf(login, password);
  CInterfacePtr<IUnknown> proxy;
  CInterfacePtr<IServerDatabases> root;
  if (!user ||
      comFailed(clientManager->createConnection(CLSID_CDBManagerClient, CLSID_CDBManagerServer,
                                                CXString(address().c_str()), user, 1, kReplyMs, &proxy)) ||
      !proxy || comFailed(proxy->QueryInterface(IID_IServerDatabases, reinterpret_cast<void**>(&root)))) {
    return CInterfacePtr<IServerDatabases>();
  }
  return root;
}

bool ServerHostTest::useModulesRootProxy(std::ostream& report) {
  const osFileSpec components(VELMORACOMPONENTS_MODULE_PATH);
  comregUnregister(&CLSID_CDBManagerClient);
  if (comregRegister(&components, &CLSID_CDBManagerClient, nullptr, nullptr, 0, nullptr) != 1) {
    report << "no root proxy class: " << takeError() << "\n";
    return false;
  }
  return true;
}

bool ServerHostTest::startClassLibrary(std::ostream& report) {
  if (!useModulesRootProxy(report)) return false;
  if (CVelmora::initModule()) return true;
  report << "no class library: " << takeError() << "\n";
  return false;
}

bool ServerHostTest::waitForCatalogs(const std::string& listing) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (std::string listed; std::chrono::steady_clock::now() < giveUp;) {
    CInterfacePtr<ITarget> root = connect(clientManager, kAdministrator, kPassword);
    CInterfacePtr<IPack> list;
    if (root) root->sendAndWait("GDBs"_4cc, nullptr, nullptr, &list, nullptr, kReplyMs);
    if (listedIn(list) == listing) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void ServerHostTest::sayReady(int index) const { std::ofstream(readyPath(index)).close(); }

int ServerHostTest::waitUntilReady(int first, int last, std::chrono::steady_clock::duration bound) const {
  const auto giveUp = std::chrono::steady_clock::now() + bound;
  const auto readyCount = [&] {
    int ready = 0;
    for (int index = first; index <= last; ++index) ready += std::filesystem::exists(readyPath(index));
    return ready;
  };
  int ready = readyCount();
  while (ready <= last - first && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ready = readyCount();
  }
  return ready;
}

void ServerHostTest::runClient(std::ostream& report, const tClient& client) {
  tProductInfo product = {};
  updSetInfo(&product);
  const osFileSpec components(ERROR_CLASSES_MODULE);
  const osFileSpec classes(TRANSPORT_TEST_CLASSES);
  CInterfacePtr<IConnectionManager> manager;
  if (comregUnregister(&CLSID_CUserInfo) != 1 ||
      comregRegister(&components, &CLSID_CUserInfo, nullptr, nullptr, 0, nullptr) != 1 ||
      comregRegisterModule(&classes) != 1 ||
      comFailed(comGetFramework()->CoCreateInstance(CLSID_CConnectionManager, IID_IConnectionManager,
                                                    reinterpret_cast<void**>(&manager))) ||
      comFailed(manager->init(CLSID_CNetworkProtoTCP, 1, 1, 1, 7))) {
    report << "no client transport\n";
    return;
  }
  clientManager = manager;
  bool serving = false;
  // The first refusal says why: a host that refused for good puts its
  // address on the exclude list, and every later attempt fails with 3015.
  // An attempt before the host listens is no refusal: it fails to connect.
  unsigned firstError = 0, lastError = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!serving && std::chrono::steady_clock::now() < giveUp) {
    uerResetError();
    serving = connect(manager, kAdministrator, kPassword);
    if (serving) break;
    lastError = takeError();
    if (!firstError && lastError != kConnectFailed) firstError = lastError;
    // A host whose certificate the client refuses stays refused.
    if (lastError == kServerCertificateChanged) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (serving) {
    client(report);
  } else {
    report << "the host never answered: first " << firstError << ", last " << lastError << "\n";
  }
  clientManager = nullptr;
  manager->shutDown(2000);
}

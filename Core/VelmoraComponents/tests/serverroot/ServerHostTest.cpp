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
#include <chrono>

#include "CCommonPreferences.h"
#include "CPrefs.h"
#include "CVelmora.h"
#include "IConnectionManager.h"
#include "ServerHost.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "regStore.h"
#include "serverroot/ServerProcessTestSupport.h"

namespace {

// A loopback port that nothing listens on at the moment.
unsigned freePort() {
  const int socketFD = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  unsigned port = 0;
  if (bind(socketFD, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socketFD, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(socketFD);
  return port;
}

class ServerHostTest : public ServerProcessTest {
 protected:
  // In a server process without the class library started: the real
  // connection manager in place of the tests' double, a registry of the
  // test's own and the host's port.
  void asHost(const std::function<void()>& body) {
    inServerProcess({.isServer = true, .withSession = false}, [&] {
      ASSERT_EQ(1, comregUnregister(&CLSID_CConnectionManager));
      const osFileSpec transport(ERROR_CLASSES_MODULE);
      ASSERT_EQ(1, comregRegister(&transport, &CLSID_CConnectionManager, nullptr, nullptr, 0, nullptr));
      CVelmora::g_pIConnectionManager = nullptr;
      regUsePath(pathOf("registry").c_str());
      CPrefs().setPrefInteger(kprefPortNumberKey, freePort());
      CPrefs().setPrefInteger(kprefWaitOnShutdownKey, 30);
      body();
      regUsePath(nullptr);
    });
  }
};

TEST_F(ServerHostTest, SigtermEndsAServingHostWithinTheShutdownTimeOutAndTheFileKeepsItsCatalogs) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  asHost([&] {
    // Blocked, the signal waits for the host's own wait.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    ASSERT_EQ(0, pthread_sigmask(SIG_BLOCK, &signals, nullptr));
    ASSERT_EQ(0, kill(getpid(), SIGTERM));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(0, runServerHost()) << takeError();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    const std::vector<tLoggedEvent> events = takeEvents();
    EXPECT_NE(events.end(), std::find(events.begin(), events.end(), tLoggedEvent{0, "Database \"Alpha\" opened"}));
  });
  // Saved at the start of the shut-down, the file still lists the catalog.
  const std::string after = fileText("conf/databases.xml");
  EXPECT_NE(std::string::npos, after.find("catalogs/A.vkf")) << after;
  EXPECT_NE(std::string::npos, after.find("shared=\"true\"")) << after;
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

}  // namespace

// The catalog server's port as an attacker on the network meets it, over
// the real host and clients of the test's own: what a listener on the wire
// records of a login and a catalog list, a host that shows another
// certificate than its clients first saw, guessed passwords and the
// security log, links in the place of the host's logs, and a host that
// listens on one address only.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "FreeLoopbackPort.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "ITarget.h"
#include "RecordingRelay.h"
#include "TestErrors.h"
#include "serverroot/ServerHostTestSupport.h"
#include "uisString.h"

namespace {

// The settings of the port's security, by their keys.
constexpr char kListenAddressesKey[] = "{80ADEC44-B544-4A1F-B5B3-169279CA9DD2}";

bool holds(const std::string& capture, const std::string& text) {
  std::string big, little;
  for (const char letter : text) {
    big += std::string{'\0', letter};
    little += std::string{letter, '\0'};
  }
  for (const std::string& form : {text, big, little}) {
    if (capture.find(form) != std::string::npos) return true;
  }
  return false;
}

// The source file of the calling thread's error, as it came from the peer.
std::string errorFileName() {
  CInterfacePtr<IOrvanErrorInfo> error;
  uisString255 name = {};
  if (comFailed(comGetFramework()->GetErrorInfo(&error)) || !error) return "<no error>";
  error->getFileName(&name, sizeof name);
  return CXString(&name).getUTF8String();
}

std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A login and a catalog list through a relay: the client gets the list,
// the relay records a TLS hand-shake and neither the password nor the
// catalog's name.
TEST_F(ServerHostTest, AListenerOnTheWireLearnsNeitherALoginsPasswordNorTheCatalogsItLists) {
  makeCatalogFile("catalogs/A.vkf", "Saffron-4417");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!waitForCatalogs("0 Saffron-4417")) out << "the host never listed its catalog\n";
    tRecordingRelay relay(port);
    CInterfacePtr<ITarget> root =
        connect(clientManager, kAdministrator, kPassword, kReplyMs, "127.0.0.1:" + std::to_string(relay.port()));
    CInterfacePtr<IPack> list;
    if (root) root->sendAndWait("GDBs"_4cc, nullptr, nullptr, &list, nullptr, kReplyMs);
    out << "listed: " << listedIn(list) << "\n";
    root = nullptr;
    clientManager->shutDown(2000);
    const std::string capture = relay.capture();
    out << "hand-shake first: " << (!capture.empty() && capture[0] == '\x16' ? "yes" : "no") << "\n";
    out << "password seen: " << (holds(capture, kPassword) ? "yes" : "no") << "\n";
    out << "catalog seen: " << (holds(capture, "Saffron-4417") ? "yes" : "no") << "\n";
  });
  EXPECT_EQ((std::vector<std::string>{"listed: 0 Saffron-4417", "hand-shake first: yes", "password seen: no",
                                      "catalog seen: no"}),
            report);
}

// The host makes its identity at its first start and keeps it; its
// clients pin it, and once the host shows another (its file replaced) they
// refuse it, naming the address and their known-servers file.
TEST_F(ServerHostTest, AClientRefusesAHostWhoseCertificateChangedSinceItFirstConnected) {
  writeFile("conf/databases.xml", databasesXML({}));
  // One port for every start: the clients know the host by its address.
  port = freeLoopbackPort();
  const auto login = [&](std::ostream& out) {
    uerResetError();
    const bool in = connect(clientManager, kAdministrator, kPassword);
    out << (in ? "in" : "refused " + std::to_string(takeError())) << "\n";
  };
  EXPECT_EQ(std::vector<std::string>{"in"}, serveClient(login));
  const std::string identity = pathOf("conf/server-identity.pem");
  struct stat status = {};
  ASSERT_EQ(0, stat(identity.c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);
  EXPECT_EQ(std::vector<std::string>{"in"}, serveClient(login)) << "the same identity at the next start";
  const std::vector<std::string> pins = linesOf(pathOf("conf/known_servers"));
  ASSERT_EQ(1u, pins.size()) << ::testing::PrintToString(pins);
  EXPECT_EQ(0u, pins[0].find(address() + " "));

  // The client refuses the host from its first attempt on.
  std::filesystem::remove(identity);
  EXPECT_EQ(std::vector<std::string>{"the host never answered: first 88, last 88"}, serveClient(login));
  EXPECT_EQ(pins, linesOf(pathOf("conf/known_servers")));
}

// Guesses at the administrator's password: each is refused and written to
// the security log without the password; after the fifth each waits its
// turn, and the right one waits too, then gets in. A refusal names the
// server's source file without its folders.
TEST_F(ServerHostTest, GuessedPasswordsWaitAndAreLoggedWithoutThePassword) {
  writeFile("conf/databases.xml", databasesXML({}));
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    for (int guess = 0; guess < 6; ++guess) {
      uerResetError();
      const bool in = connect(clientManager, kAdministrator, ("guess-" + std::to_string(guess)).c_str());
      out << (in ? "in" : "refused " + std::to_string(takeError())) << "\n";
    }
    uerResetError();
    connect(clientManager, kAdministrator, "guess-6");
    const std::string file = errorFileName();
    out << "file named: " << (file.find('/') == std::string::npos && !file.empty() ? "alone" : file) << "\n";
    out << (connect(clientManager, kAdministrator, kPassword, 10000) ? "in" : "refused") << "\n";
  });
  EXPECT_EQ((std::vector<std::string>{"refused 86", "refused 86", "refused 86", "refused 86", "refused 86",
                                      "refused 86", "file named: alone", "in"}),
            report);
  const std::string log = pathOf("var/logs/security.log");
  struct stat status = {};
  ASSERT_EQ(0, stat(log.c_str(), &status));
  EXPECT_EQ(0600u, status.st_mode & 0777);
  int refused = 0, throttled = 0;
  for (const std::string& line : linesOf(log)) {
    EXPECT_EQ(std::string::npos, line.find("guess-")) << line;
    EXPECT_EQ(std::string::npos, line.find(kPassword)) << line;
    EXPECT_NE(std::string::npos, line.find(" login=\"velmora\" address=127.0.0.1")) << line;
    refused += line.find(" refused ") != std::string::npos;
    throttled += line.find(" throttled ") != std::string::npos;
  }
  EXPECT_EQ(7, refused);
  EXPECT_EQ(3, throttled) << "the sixth and seventh guesses and the right password";
}

// Whoever could write the logs folder would put links there: the host
// follows none. A link in the place of its event log and of the security
// log leaves what they name as it was, the host serves all the same, and
// each refusal is told on the standard error (and in the system log).
TEST_F(ServerHostTest, LinksInThePlaceOfTheHostsLogsAreNeverFollowed) {
  writeFile("conf/databases.xml", databasesXML({}));
  writeFile("conf/victim-a", "keep-a");
  writeFile("conf/victim-b", "keep-b");
  std::filesystem::create_directories(pathOf("var/logs"));
  ASSERT_EQ(0, symlink(pathOf("conf/victim-a").c_str(), pathOf("var/logs/security.log").c_str()));
  ASSERT_EQ(0, symlink(pathOf("conf/victim-b").c_str(), pathOf("var/logs/VelmoraServer.log").c_str()));
  // The host's process inherits the captured standard error.
  testing::internal::CaptureStderr();
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    out << (connect(clientManager, kAdministrator, "a guess") ? "in" : "refused") << "\n";
    out << (connect(clientManager, kAdministrator, kPassword) ? "in" : "refused") << "\n";
  });
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ((std::vector<std::string>{"refused", "in"}), report);
  EXPECT_EQ("keep-a", fileText("conf/victim-a"));
  EXPECT_EQ("keep-b", fileText("conf/victim-b"));
  for (const char* log : {"var/logs/security.log", "var/logs/VelmoraServer.log"}) {
    EXPECT_NE(std::string::npos, told.find(std::string(log) + "; it is not written")) << log << "\n" << told;
  }
  struct stat status = {};
  ASSERT_EQ(0, stat(pathOf("var/logs").c_str(), &status));
  EXPECT_EQ(0700u, status.st_mode & 0777) << "the logs folder is closed to others";
}

// With ListenAddresses the host listens on those addresses alone.
TEST_F(ServerHostTest, AHostGivenOneAddressListensThereAlone) {
  writeFile("conf/databases.xml", databasesXML({}));
  hostPreferences = {{kListenAddressesKey, "127.0.0.2"}};
  hostAddress = "127.0.0.2";
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    out << "127.0.0.2: " << (connect(clientManager, kAdministrator, kPassword) ? "in" : "no") << "\n";
    uerResetError();
    const bool elsewhere =
        connect(clientManager, kAdministrator, kPassword, kReplyMs, "127.0.0.1:" + std::to_string(port));
    out << "127.0.0.1: " << (elsewhere ? "in" : "no " + std::to_string(takeError())) << "\n";
  });
  EXPECT_EQ((std::vector<std::string>{"127.0.0.2: in", "127.0.0.1: no 23"}), report);
}

}  // namespace

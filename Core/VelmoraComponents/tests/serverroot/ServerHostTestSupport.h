// What the tests of the catalog server's host share: the host in a server
// process of the test's own, over the real connection manager on a free
// loopback port, serving clients that run in processes of their own over
// the real transport until the last of them ends.

#ifndef VELMORACOMPONENTS_TESTS_SERVER_HOST_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_SERVER_HOST_TEST_SUPPORT_H

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "IConnectionManager.h"
#include "IPack.h"
#include "IServerDatabases.h"
#include "ITarget.h"
#include "serverroot/ServerProcessTestSupport.h"

// The catalogs a reply of 'GDBs' lists, as "<id> <name>, ...".
std::string listedIn(IPack* reply);

class ServerHostTest : public ServerProcessTest {
 protected:
  // A client's part: it writes its report lines to `report`.
  using tClient = std::function<void(std::ostream& report)>;
  // The part of client process `index` of several.
  using tIndexedClient = std::function<void(int index, std::ostream& report)>;

  // In a server process without the class library started: the real
  // connection manager in place of the tests' double, a registry of the
  // test's own and the host's port.
  void asHost(const std::function<void()>& body);
  // As the host, runs it with a SIGTERM already waiting: it starts up and
  // shuts down again. The host's result.
  static int startAndStopHost();
  // "etc/Users.vkf" as the host's start-up leaves a users catalog, then
  // filled by `fill` and closed again: the host opens it with its roles and
  // users already in place.
  void makeUsersCatalogFile(const std::function<void(IDatabase* users)>& fill);

  // Serves as the host while `client` runs in a process of its own over
  // the real transport, which it starts as a client of the host's port;
  // the client's report lines. The client's end, however it ends, stops the
  // host with SIGTERM.
  std::vector<std::string> serveClient(const tClient& client);
  // The same for `processes` clients at once, each in a process of its
  // own; the host stops when the last has ended. Each one's report lines,
  // in the order of their indexes.
  std::vector<std::vector<std::string>> serveClients(int processes, const tIndexedClient& client);

  // A client connection to the host's root as `login` through the
  // transport tests' proxy, whose target is handed out; null when refused
  // or not made within `timeoutMs`. `at` is the address to connect to
  // (the host's when empty).
  CInterfacePtr<ITarget> connect(IConnectionManager* manager, const char* login, const char* password,
                                 unsigned timeoutMs = kReplyMs, const std::string& at = "");
  // The same through the root proxy that the connection manager makes by
  // class ID, as the class library connects.
  CInterfacePtr<IServerDatabases> connectRootProxy(const char* login, const char* password);
  // In a client: makes the module's root proxy class the one the registry
  // gives for its class ID; false, with the error reported, if it cannot.
  static bool useModulesRootProxy(std::ostream& report);
  // In a client: the module's root proxy as above, then the class library
  // started over it; false, with the error reported, if either fails.
  static bool startClassLibrary(std::ostream& report);
  // In a client: waits until the host, which takes logins while it still
  // publishes its catalogs, lists `listing` (as `listedIn` gives it) to the
  // administrator; false when it never does.
  bool waitForCatalogs(const std::string& listing);

  // In a client: tells the others that client `index` is ready.
  void sayReady(int index) const;
  // In a client: waits until clients `first` to `last` have said they are
  // ready, or `bound` has passed; how many are.
  int waitUntilReady(int first, int last, std::chrono::steady_clock::duration bound) const;

  std::string address() const { return hostAddress + ":" + std::to_string(port); }

  static constexpr unsigned kReplyMs = 5000;
  static constexpr char kAdministrator[] = "velmora";
  static constexpr char kPassword[] = "s3cret";
  // kPassword's salted SHA-512 crypt(3) hash (the setting
  // "$6$rounds=1000$VelmoraTestSalt$"), the form the server stores where
  // the system's crypt has no yescrypt (secPassword.h). The host stores it
  // as the administrator's: each yescrypt check takes some 16 MB of fresh
  // memory and most of a sanitized login's time, and the tests' many
  // client processes each log in.
  static constexpr char kPasswordHash[] =
      "$6$rounds=1000$VelmoraTestSalt$"
      "vuP/s8CWnZRPV0FaCDoT8sjY8l16kTBCC7eOO3dmsr.AN9epCz8u82KX97WtUbWFtA.mPSQcYhA/rWiFSR70X.";
  // The host's port: a free one picked by each asHost, unless the test
  // picked one first, which its hosts then keep.
  unsigned port = 0;
  // The address the clients know the host by.
  std::string hostAddress = "127.0.0.1";
  // Text preferences (key, value) the host gets beside the port's.
  std::vector<std::pair<std::string, std::string>> hostPreferences;
  CInterfacePtr<IConnectionManager> clientManager;

 private:
  std::string readyPath(int index) const { return pathOf("ready/" + std::to_string(index)); }
  // In the client's process: the real user information and the transport
  // tests' proxy class, a client's product information and a threaded
  // client manager; the host is waited for until it answers a login.
  void runClient(std::ostream& report, const tClient& client);
};

#endif  // VELMORACOMPONENTS_TESTS_SERVER_HOST_TEST_SUPPORT_H

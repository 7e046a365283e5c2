// A small FTP server of the test's own on 127.0.0.1 for the tests of the
// FTP session and connector: a control listener and a data listener per
// PASV on ports from the system, a thread for each control connection, a
// folder tree of files held in memory, replies that a test may
// replace per command, listings it may make as they go out, and every
// command it got recorded. It never waits without end: its sockets time
// out after a few seconds of silence.

#ifndef IMPORT_TESTS_FAKE_FTP_SERVER_H
#define IMPORT_TESTS_FAKE_FTP_SERVER_H

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class FakeFTPServer {
 public:
  FakeFTPServer();
  ~FakeFTPServer();
  FakeFTPServer(const FakeFTPServer&) = delete;
  FakeFTPServer& operator=(const FakeFTPServer&) = delete;

  unsigned short port() const { return m_port; }
  // "ftp://user:password@127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& login, const std::string& path) const;

  // Commands received, each as sent without its line end, over all
  // connections; "CONNECT" marks each new control connection.
  std::vector<std::string> commands() const;
  void clearCommands();
  // The files as they are now, read under the server's lock.
  std::map<std::string, std::string> storedFiles() const;
  // Waits until the server has closed `count` control connections.
  void waitForClosedConnections(int count);

  // ---- Set before the client connects; read and changed by the server
  // under its lock.
  // Users and their passwords; "" as password makes USER answer 230.
  std::map<std::string, std::string> users{{"anonymous", "anonymous@example.com"}, {"me", "secret"}};
  std::string greeting = "220 Test server ready\r\n";
  std::string system = "215 UNIX Type: L8\r\n";
  // Files by full path, and the folders ("/" holds every folder of a file).
  std::map<std::string, std::string> files;
  std::set<std::string> folders{"/"};
  // Listings by LIST argument ("" for a bare LIST); without one, a Unix
  // line of each file or folder inside the path.
  std::map<std::string, std::string> listings;
  // Listings too large to hold, by LIST argument: `count` copies of
  // `piece`, sent one after the other.
  struct tRepeatedListing {
    std::string piece;
    size_t count = 0;
  };
  std::map<std::string, tRepeatedListing> repeatedListings;
  // The working folder of a new connection (a login's home).
  std::string home = "/";
  // Refuse LIST with a path, as some servers do.
  bool listTakesNoPath = false;
  // A reply that replaces the server's own for a command word (e.g. "PASV").
  std::map<std::string, std::string> replies;
  // The host part a PASV reply names (the data listener is on 127.0.0.1).
  std::string passiveHost = "127,0,0,1";

 private:
  // What one control connection has set.
  struct tConnection {
    int control = -1;
    std::string cwd;
    std::string user;
    std::string renameFrom;
    int dataListener = -1;
    unsigned short dataPort = 0;
  };

  void serve();
  void serveConnection(int control);
  std::string replyTo(tConnection& connection, const std::string& line);
  std::string listingOf(const std::string& path);

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_commands;
  int m_closed = 0;
  int m_listener = -1;
  unsigned short m_port = 0;
  std::thread m_thread;
  std::vector<std::thread> m_connections;  // only the accepting thread adds
};

#endif  // IMPORT_TESTS_FAKE_FTP_SERVER_H

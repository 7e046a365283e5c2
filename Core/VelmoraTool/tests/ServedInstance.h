// A served installation for the tests that need a real catalog server: a
// private copy of the build's application folder with the catalog
// "Sample", an administrator whose password the test knows, and the
// server program serving it on a free loopback port for the object's life.
// Everything is made by the application folder's own programs
// (VelmoraMakeCatalog, VelmoraServer, VelmoraSampleImages), as a user makes
// it from a shell.

#ifndef VELMORA_TOOL_TESTS_SERVED_INSTANCE_H
#define VELMORA_TOOL_TESTS_SERVED_INSTANCE_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "ToolFolder.h"

class ServedInstance {
 public:
  static constexpr char kAdministrator[] = "served-admin";
  static constexpr char kPassword[] = "pässwörd 7";
  static constexpr char kCatalog[] = "Sample";

  // Copies, configures and starts; a failure of the test when the server
  // does not start (serving() is then false). `prepare`, given the copy's
  // root, changes the installation after its catalog is made and before
  // the server opens it.
  explicit ServedInstance(const std::function<void(const std::string& root)>& prepare = {});
  // Stops the server with SIGTERM (when it runs) and removes the copy.
  ~ServedInstance();
  ServedInstance(const ServedInstance&) = delete;
  ServedInstance& operator=(const ServedInstance&) = delete;

  bool serving() const { return m_server > 0; }
  const std::string& root() const { return m_root; }
  // "localhost:<port>".
  std::string address() const;

  // Starts the server program; a failure of the test when it does not
  // report that it serves. REQUIRES: it does not run.
  void startServer();
  // Stops it with SIGTERM and waits for it; a failure of the test unless
  // it ends with status 0.
  void stopServer();
  // Kills it with SIGKILL and waits for it.
  void killServer();
  // What the server wrote on its standard output and error, and its log
  // of events (var/logs/VelmoraServer.log).
  std::string serverOutput() const;
  std::string serverLog() const;

  // Writes `count` sample JPEGs (nested folders, with a manifest) into the
  // new folder `name` of the copy; the folder's path, empty on failure.
  std::string writeSamples(const std::string& name, unsigned count) const;
  // The copy's VelmoraTool run with the administrator's log-in to the
  // catalog `catalog` after the command, the first of `arguments`, and
  // `environment` ("NAME=value") added to the test's and the password's.
  tToolRun runTool(std::vector<std::string> arguments, const std::vector<std::string>& environment = {},
                   const std::string& catalog = kCatalog) const;
  // The copy's program `name` (in bin) with `arguments`, the password in
  // its environment.
  tToolRun runProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}) const;
  // The number of records of the served catalog `catalog`, as a client
  // counts them through a search of every record; -1 when the search fails.
  int countRecords(const std::string& catalog = kCatalog) const;
  // The asset names of those records, in name order; empty when the search
  // fails.
  std::vector<std::string> recordNames(const std::string& catalog = kCatalog) const;

 private:
  void make();
  // Sends `signal` to the server and waits for it to end: its wait status.
  int endServer(int signal);
  tToolRun searchAll(const std::string& catalog) const;

  std::string m_root;
  unsigned m_port = 0;
  pid_t m_server = -1;
};

// "VELMORA_PASSWORD=<the instance's administrator's password>".
std::string servedPasswordVariable();

#endif  // VELMORA_TOOL_TESTS_SERVED_INSTANCE_H

// A served installation for the tests that need a real catalog server
// (ServedInstallation.h), whose failures are failures of the test: made
// and serving for the object's life unless the test stops or kills its
// server.

#ifndef VELMORA_TOOL_TESTS_SERVED_INSTANCE_H
#define VELMORA_TOOL_TESTS_SERVED_INSTANCE_H

#include <functional>
#include <string>
#include <vector>

#include "ServedInstallation.h"
#include "ToolFolder.h"

class ServedInstance {
 public:
  static constexpr const char* kAdministrator = CServedInstallation::kAdministrator;
  static constexpr const char* kPassword = CServedInstallation::kPassword;
  static constexpr const char* kCatalog = CServedInstallation::kCatalog;

  // Copies, configures and starts; a failure of the test when the server
  // does not start (serving() is then false). `prepare`, given the copy's
  // root, changes the installation after its catalog is made and before
  // the server opens it.
  explicit ServedInstance(const std::function<void(const std::string& root)>& prepare = {});
  // Stops the server with SIGTERM (when it runs) and removes the copy.
  ~ServedInstance();
  ServedInstance(const ServedInstance&) = delete;
  ServedInstance& operator=(const ServedInstance&) = delete;

  bool serving() const { return m_installation.serving(); }
  // The running server's process, -1 when none runs.
  pid_t serverProcess() const { return m_installation.serverProcess(); }
  const std::string& root() const { return m_installation.root(); }
  // "localhost:<port>".
  std::string address() const { return m_installation.address(); }

  // Starts the server program; a failure of the test when it does not
  // report that it serves. REQUIRES: it does not run.
  void startServer();
  // Stops it with SIGTERM and waits for it; a failure of the test unless
  // it ends with status 0.
  void stopServer();
  // Kills it with SIGKILL and waits for it.
  void killServer();
  std::string serverOutput() const { return m_installation.serverOutput(); }
  std::string serverLog() const { return m_installation.serverLog(); }

  // Writes `count` sample JPEGs (nested folders, with a manifest) into the
  // new folder `name` of the copy; the folder's path, empty on failure.
  std::string writeSamples(const std::string& name, unsigned count) const;
  // The copy's VelmoraTool run with the administrator's log-in to the
  // catalog `catalog` after the command, the first of `arguments`, and
  // `environment` ("NAME=value") before the password's.
  tToolRun runTool(std::vector<std::string> arguments, const std::vector<std::string>& environment = {},
                   const std::string& catalog = kCatalog) const;
  // The copy's program `name` (in bin) with `arguments`, the password in
  // its environment after `environment`.
  tToolRun runProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}) const {
    return m_installation.runProgram(name, arguments, environment);
  }
  // The number of records of the served catalog `catalog`, as a client
  // counts them through a search of every record; -1 when the search fails.
  int countRecords(const std::string& catalog = kCatalog) const;
  // The asset names of those records, in name order; empty when the search
  // fails.
  std::vector<std::string> recordNames(const std::string& catalog = kCatalog) const;

 private:
  tToolRun searchAll(const std::string& catalog) const;

  CServedInstallation m_installation;
};

// A `prepare` for the cases whose runs catalog the sample images alone:
// the copy keeps only the plug-ins those need (keepSampleImagePlugIns,
// ServedInstallation.h), then `then` changes it further when given.
std::function<void(const std::string& root)> sampleImagesOnly(
    const std::function<void(const std::string& root)>& then = {});

// The record ID of the first file that the cataloging run `cataloged`
// added (its "A" line ends in the record ID); -1 when it added none.
int addedRecordID(const tToolRun& cataloged);

#endif  // VELMORA_TOOL_TESTS_SERVED_INSTANCE_H

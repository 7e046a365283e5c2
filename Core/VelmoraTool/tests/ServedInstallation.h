// A served installation, free of the test framework so that benchmarks use
// it too: a private copy of an application folder with the catalog
// "Sample", an administrator whose password the caller knows, and the
// server program, started and stopped on request, serving it on a free
// loopback port. Everything is made by the application folder's own
// programs (VelmoraMakeCatalog, VelmoraServer, VelmoraSampleImages), as a
// user makes it from a shell; the catalog maker runs once per process and
// application folder, and each installation starts as a copy of what it
// made, with a port of its own. The tests use it through ServedInstance.h.

#ifndef VELMORA_TOOL_TESTS_SERVED_INSTALLATION_H
#define VELMORA_TOOL_TESTS_SERVED_INSTALLATION_H

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "ProgramRuns.h"

class CServedInstallation {
 public:
  static constexpr char kAdministrator[] = "served-admin";
  static constexpr char kPassword[] = "pässwörd 7";
  static constexpr char kCatalog[] = "Sample";

  CServedInstallation() = default;
  // Kills a server still running and removes the copy.
  ~CServedInstallation();
  CServedInstallation(const CServedInstallation&) = delete;
  CServedInstallation& operator=(const CServedInstallation&) = delete;

  // Lays out a new folder below /tmp as `appFolder` with the catalog, the
  // administrator and a port of its own, and the catalogs `bareCatalogs`
  // as VelmoraMakeCatalog -bare makes them; what went wrong, empty when
  // nothing did.
  std::string make(const std::string& appFolder, const std::vector<std::string>& bareCatalogs = {});
  // Starts the server program and waits until it reports that it serves;
  // what went wrong, empty when it serves. REQUIRES: it does not run.
  std::string startServer();
  // Sends `signal` to the server and waits for it to end: its wait status
  // (0 when it did not run).
  int endServer(int signal);

  bool serving() const { return m_server > 0; }
  // The running server's process, -1 when none runs.
  pid_t serverProcess() const { return m_server; }
  const std::string& root() const { return m_root; }
  // "localhost:<port>".
  std::string address() const;
  unsigned port() const { return m_port; }
  // What the server wrote on its standard output and error, every run's
  // after the other, and its log of events (var/logs/VelmoraServer.log).
  std::string serverOutput() const;
  std::string serverLog() const;

  // Writes `count` sample JPEGs (nested folders, with a manifest) into the
  // new folder `name` of the copy; the folder's path, empty on failure.
  std::string writeSamples(const std::string& name, unsigned count) const;
  // The copy's program `name` (in bin) with `arguments`, the password in
  // its environment after `environment`.
  tToolRun runProgram(const std::string& name, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {}) const;
  // The tool's arguments: `command`, the administrator's log-in to the
  // catalog `catalog`, then `arguments`.
  std::vector<std::string> toolArguments(const std::string& command, const std::vector<std::string>& arguments,
                                         const std::string& catalog = kCatalog) const;
  // A search of every record of the catalog `catalog` ('"Asset data size"
  // >= 0', or `query`): the count line, then the asset names.
  tToolRun searchAll(const std::string& catalog = kCatalog, const std::string& query = std::string()) const;

 private:
  std::string m_root;
  unsigned m_port = 0;
  pid_t m_server = -1;
};

// Settings of the server's configuration, by name.
typedef std::vector<std::pair<std::string, std::string>> tServerSettings;

// Adds `settings` to the Config element of the server's configuration
// (conf/server.xml) of the installation at `root`, in the root element's
// namespace prefix, before the server reads it; what went wrong, empty
// when nothing did.
std::string addServerSettings(const std::string& root, const tServerSettings& settings);

// Removes from the plug-in folders (lib/Filters, lib/AssetStores) of the
// installation at `root` every module but those that catalog the sample
// images (writeSamples): the JPEG filter and the store of local files. For
// installations whose runs catalog nothing else: the first look-up of a
// filter loads every module of both folders, which in the sanitized build
// is most of the time of a tool's start. What went wrong, empty when
// nothing did.
std::string keepSampleImagePlugIns(const std::string& root);

// Makes the administrator's password in the server's configuration of the
// installation at `root` a salted SHA-512 crypt hash, the form the server
// stores where the system's crypt has no yescrypt (secPassword.h), in place
// of the catalog maker's yescrypt one: each check of that takes some 16 MB
// of fresh memory and much of a sanitized tool's log-in, and the tests
// start hundreds of tools. For tests, not for measures of the server's
// logins. What went wrong, empty when nothing did.
std::string storeQuickAdministratorHash(const std::string& root);

// "VELMORA_PASSWORD=<the administrator's password>".
std::string servedPasswordVariable();

// The asset names that a search printed (after its count line).
std::vector<std::string> searchedNames(const tToolRun& search);

#endif  // VELMORA_TOOL_TESTS_SERVED_INSTALLATION_H

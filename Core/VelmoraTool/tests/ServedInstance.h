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
  // Stops the server with SIGTERM and removes the copy.
  ~ServedInstance();
  ServedInstance(const ServedInstance&) = delete;
  ServedInstance& operator=(const ServedInstance&) = delete;

  bool serving() const { return m_server > 0; }
  const std::string& root() const { return m_root; }
  // "localhost:<port>".
  std::string address() const;

  // Writes `count` sample JPEGs (nested folders, with a manifest) into the
  // new folder `name` of the copy; the folder's path, empty on failure.
  std::string writeSamples(const std::string& name, unsigned count) const;
  // The copy's VelmoraTool run with the administrator's log-in to the
  // catalog after the command, the first of `arguments`.
  tToolRun runTool(std::vector<std::string> arguments) const;
  // The number of records of the served catalog, as a client counts them
  // through a search of every record; -1 when the search fails.
  int countRecords() const;

 private:
  void make();
  void startServer();

  std::string m_root;
  unsigned m_port = 0;
  pid_t m_server = -1;
};

#endif  // VELMORA_TOOL_TESTS_SERVED_INSTANCE_H

// What the tests of the server root and the catalog server share: a server
// process of the test's own in a child process. Its installation root is a
// folder of the test ("bin", "conf" and "etc" in it), which is also its
// working folder, so that "etc/Users.vkf" and "databases.xml" are the
// test's; its product information says whether it is a server; the class
// library runs over the recording connection manager and an options store
// that records, so the process has a local session with its default
// application environment. Catalog files are made through the engine and
// closed again, for the server to open them itself.

#ifndef VELMORACOMPONENTS_TESTS_SERVER_PROCESS_TEST_SUPPORT_H
#define VELMORACOMPONENTS_TESTS_SERVER_PROCESS_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "tables/LocalCatalogTestSupport.h"

// One system-log event: its notification class (2 error, 1 warning, 0
// otherwise) and its text.
struct tLoggedEvent {
  unsigned long notificationClass;
  std::string text;
  bool operator==(const tLoggedEvent& other) const {
    return notificationClass == other.notificationClass && text == other.text;
  }
};
std::ostream& operator<<(std::ostream& out, const tLoggedEvent& event);

class ServerProcessTest : public LocalCatalogTest {
 protected:
  struct tProcess {
    bool isServer = false;
    // Start the class library (a local session) over the recording
    // connection manager; without it there is no session until the test
    // starts one. The options store is installed either way.
    bool withSession = true;
  };

  // Runs `body` in a child process as the installation `installation()`.
  void inServerProcess(const tProcess& process, const std::function<void()>& body);
  void inServerProcess(const std::function<void()>& body) { inServerProcess(tProcess{}, body); }

  // The installation root and paths below it.
  std::string installation() const { return folder.path("install"); }
  std::string pathOf(const std::string& relative) const { return installation() + "/" + relative; }
  // A catalog file made by the engine at `relative` below the root, named
  // `name`, with `records` empty records, closed again.
  void makeCatalogFile(const std::string& relative, const std::string& name, int records = 0);
  // The text of a file below the root; empty when it cannot be read.
  std::string fileText(const std::string& relative) const;
  void writeFile(const std::string& relative, const std::string& text) const;
  // "databases.xml" of the catalogs given as (flags attributes, path)
  // elements, e.g. {"shared=\"true\"", "catalogs/A.vkf"}.
  static std::string databasesXML(const std::vector<std::pair<std::string, std::string>>& elements);

  // The system-log events since the child began, which are then forgotten.
  static std::vector<tLoggedEvent> takeEvents();
};

// The category at a ":"-separated path of a catalog (a users catalog's
// "$Roles:Staff"), made where missing; its ID.
int roleCategory(IDatabase* users, const std::string& path);
// A built-in user with a dated password (so that a login has nothing to
// save) in the given role categories, assigned as a client's save stores
// them: big-endian IDs in ascending order.
void addUsersCatalogUser(IDatabase* users, const char* login, const char* password, std::vector<int> roles);

#endif  // VELMORACOMPONENTS_TESTS_SERVER_PROCESS_TEST_SUPPORT_H

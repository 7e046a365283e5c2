// The catalog rights of a user who is no administrator, as the class
// library sees them over loopback TCP: the host's users catalog gives the
// user's roles their catalogs, and the user logs in through the root proxy
// that the connection manager makes by class ID, lists the catalogs and
// opens them as the library's catalog objects over the catalog proxy; and
// where the catalogs lie, which it is not told.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "CServer.h"
#include "CStdSet.h"
#include "CVelmora.h"
#include "IDatabaseClient.h"
#include "IServerDatabases.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "serverroot/ServerHostTestSupport.h"

namespace {

constexpr char kUserPassword[] = "pw";

class CatalogRightsOverTheHostTest : public ServerHostTest {
 protected:
  // The outcome of a call of the class library: its result, and on failure
  // the error with the right it names, if any.
  static std::string outcome(int result) {
    if (result) return "1";
    const std::string right = pendingErrorParam();
    return "0 " + std::to_string(takeError()) + (right.empty() ? "" : " " + right);
  }

  // Logs `login` in, reports the names of the catalogs it is shown, and
  // what opening each of the host's catalogs, making it web-shared and
  // compressing it give.
  void reportRights(const char* login, std::ostream& out) {
    CInterfacePtr<CServer> server;
    if (!CServer::openConnection(CXString(address().c_str()), CXString(login), CXString(kUserPassword), nullptr,
                                 &server)) {
      out << "login failed: " << takeError() << "\n";
      return;
    }
    CStdSet<int> ids;
    std::string shown;
    if (!server->getCatalogIDs(0, 0, &ids)) out << "no list: " << takeError() << "\n";
    CStdSet<int>::CIterator listed;
    listed.initialize(ids);
    for (int id = 0; listed.next(&id);) {
      CXString name;
      server->getCatalogInfo(id, &name, nullptr, nullptr, nullptr, nullptr, nullptr);
      shown += (shown.empty() ? "" : ", ") + std::string(name.getCharBuf());
    }
    out << "shown: " << shown << "\n";
    for (const auto& [id, name] : kCatalogs) {
      CInterfacePtr<CCatalog> catalog;
      out << name << " open: " << outcome(server->openCatalog(id, &catalog)) << "\n";
      if (!catalog) continue;
      // The change is sent without waiting for the server: once sent, the
      // flags are read again until its notice has come back. The bound only
      // ends a failing run; a loaded machine took over two seconds.
      const int sent = server->setSharing(id, 1, 1);
      out << name << " web sharing: " << outcome(sent) << "\n";
      int webShared = -1;
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      do {
        if (webShared != -1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        server->getCatalogInfo(id, nullptr, nullptr, nullptr, &webShared, nullptr, nullptr);
      } while (sent && webShared != 1 && std::chrono::steady_clock::now() < giveUp);
      out << name << " web shared: " << webShared << "\n";
      out << name << " compress: " << outcome(catalog->compress(nullptr)) << "\n";
    }
  }

  static constexpr std::pair<int, const char*> kCatalogs[] = {{0, "Alpha"}, {1, "Beta"}};
};

// Alpha and Beta are shared. The reader's role opens Alpha without further
// rights and names no other catalog; the keeper's role may also change
// Alpha's settings. Each is shown and may open only Alpha, a catalog its
// role does not name stays closed to it (76), and only the keeper gets past
// the right to change Alpha's settings: its web-sharing change reaches the
// server and its compression runs there, while the reader is refused both
// (22) before anything is sent.
TEST_F(CatalogRightsOverTheHostTest, AUsersRolesGiveItsCatalogsAndTheirRightsThroughTheProxies) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  makeCatalogFile("catalogs/B.vkf", "Beta");
  writeFile("conf/databases.xml",
            databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}, {"shared=\"true\"", "catalogs/B.vkf"}}));
  makeUsersCatalogFile([&](IDatabase* users) {
    const int readers = roleCategory(users, "$Roles:Readers");
    roleCategory(users, "$Roles:Readers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    const int keepers = roleCategory(users, "$Roles:Keepers");
    roleCategory(users, "$Roles:Keepers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    roleCategory(users, "$Roles:Keepers:$Catalogs:Alpha:$Permissions:$ModifyCatalogSettings");
    addUsersCatalogUser(users, "reader", kUserPassword, {readers});
    addUsersCatalogUser(users, "keeper", kUserPassword, {keepers});
  });
  // One after the other, so that the keeper's change of Alpha's flags
  // cannot reach the reader's view of them.
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!startClassLibrary(out)) return;
    if (!waitForCatalogs("0 Alpha, 1 Beta, 2 Users")) out << "the host never listed its catalogs\n";
    for (const char* login : {"reader", "keeper"}) {
      out << login << "\n";
      reportRights(login, out);
    }
    CVelmora::exitModule();
  });
  EXPECT_EQ((std::vector<std::string>{"reader", "shown: Alpha", "Alpha open: 1",
                                      "Alpha web sharing: 0 22 $ModifyCatalogSettings", "Alpha web shared: 0",
                                      "Alpha compress: 0 22 $ModifyCatalogSettings", "Beta open: 0 76", "keeper",
                                      "shown: Alpha", "Alpha open: 1", "Alpha web sharing: 1", "Alpha web shared: 1",
                                      "Alpha compress: 1", "Beta open: 0 76"}),
            report);
}

// A user without the administrator's rights knows a catalog by its name:
// the list and the catalog itself tell him its file's name but no folder of
// the server's machine, and a reference by that name still finds it. The
// administrator is told the whole location.
TEST_F(CatalogRightsOverTheHostTest, ACatalogsLocationShowsNoFolderOfTheServerToAUserWhoIsNoAdministrator) {
  makeCatalogFile("catalogs/A.vkf", "Alpha");
  writeFile("conf/databases.xml", databasesXML({{"shared=\"true\"", "catalogs/A.vkf"}}));
  makeUsersCatalogFile([&](IDatabase* users) {
    const int readers = roleCategory(users, "$Roles:Readers");
    roleCategory(users, "$Roles:Readers:$Catalogs:Alpha:$Permissions:$OpenCatalog");
    addUsersCatalogUser(users, "reader", kUserPassword, {readers});
  });
  const std::string folders = pathOf("catalogs");
  const std::vector<std::string> report = serveClient([&](std::ostream& out) {
    if (!useModulesRootProxy(out)) return;
    if (!waitForCatalogs("0 Alpha, 1 Users")) out << "the host never listed its catalogs\n";
    for (const auto& [login, password] :
         {std::pair{"reader", kUserPassword}, std::pair{kAdministrator, static_cast<const char*>(kPassword)}}) {
      CInterfacePtr<IServerDatabases> root = connectRootProxy(login, password);
      CInterfacePtr<IDatabaseClient> catalog;
      CXString listed, opened;
      int found = -1;
      if (!root || comFailed(root->getCatalogInfo(0, nullptr, &listed, nullptr, nullptr, nullptr, nullptr)) ||
          comFailed(root->openCatalog(0, &catalog)) || comFailed(catalog->getLocationString(&opened)) ||
          comFailed(root->findCatalogIDByLocation(CXString("/elsewhere/A.vkf"), &found))) {
        out << login << " failed: " << takeError() << "\n";
        continue;
      }
      const auto shown = [&](const CXString& location) {
        const std::string text = utf8Of(location);
        return text.find(folders) == 0 ? "<catalogs>" + text.substr(folders.size()) : text;
      };
      out << login << ": " << shown(listed) << " " << shown(opened) << " found " << found << "\n";
      catalog->close();
      root->close();
    }
  });
  EXPECT_EQ((std::vector<std::string>{"reader: A.vkf A.vkf found 0", "velmora: <catalogs>/A.vkf <catalogs>/A.vkf found 0"}),
            report);
}

}  // namespace

// Forty client processes of one host over loopback TCP at once: thirty-nine
// log in through the root proxy that the connection manager makes by class
// ID, open every catalog through it, fetch a table of each and listen to
// each catalog's properties, while the fortieth renames the catalogs round
// after round. Every listening client hears every rename of every catalog
// once, in order.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CStdSet.h"
#include "FourCharCode.h"
#include "IDatabaseClient.h"
#include "ITableClient.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "remotecatalogs/DatabaseServer.h"
#include "remotecatalogs/RecordingCatalogListener.h"
#include "serverroot/DBManagerServer.h"
#include "serverroot/ServerHostTestSupport.h"

namespace {

constexpr int kProcesses = 40;
constexpr int kListeners = kProcesses - 1;
constexpr int kRounds = 4;
const std::vector<std::string> kCatalogs = {"Alpha", "Beta", "Gamma"};
// How long a listener waits to hear every rename, and the renamer for
// every listener to be ready: a bound on a hang, not a measure of speed
// (forty sanitized processes may share two cores with other tests).
constexpr auto kBound = std::chrono::seconds(240);

class CatalogProxiesLoadTest : public ServerHostTest {
 protected:
  // The name catalog `catalog` gets in round `round`.
  static std::string nameIn(int catalog, int round) { return kCatalogs[catalog] + " " + std::to_string(round); }

  // What a listener of catalog `catalog` hears of all rounds.
  static std::vector<std::string> renamesOf(int catalog) {
    std::vector<std::string> heard;
    for (int round = 1; round <= kRounds; ++round) heard.push_back("name " + nameIn(catalog, round));
    return heard;
  }

  // Opens catalog `name` through the root proxy, fetches its record table
  // and registers `heard` for its properties; the step that failed, or
  // null.
  static const char* openAndListen(IServerDatabases* root, const std::string& name, tRecordingCatalogListener& heard,
                                   CInterfacePtr<IDatabaseClient>& catalog) {
    int id = -1;
    CInterfacePtr<ITableClient> records;
    CInterfacePtr<IUpdateSource> updates;
    if (comFailed(root->findCatalogID(CXString(name.c_str()), &id))) return "find";
    if (comFailed(root->openCatalog(id, &catalog))) return "open";
    if (comFailed(catalog->getTable(CXString("AssetRecords"), &records)) || !records) return "table";
    if (comFailed(catalog->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updates))) ||
        comFailed(updates->registerUpdateInterface(IID_ICatalogPropertiesListener, heard.properties()))) {
      return "listen";
    }
    return nullptr;
  }

  // Opens every catalog through the root proxy with a table and a
  // listener each, says it is ready and reports what each listener heard
  // once it has heard every round or the time is up.
  void listen(int listener, std::ostream& out) {
    CInterfacePtr<IServerDatabases> root = connectRootProxy(kAdministrator, kPassword);
    if (!root) {
      out << "no root proxy: " << takeError() << "\n";
      return;
    }
    // A fire that took its listeners before the unregistering below may
    // still call them on a dispatch thread after the catalogs are closed:
    // the listeners live as long as this client process.
    static auto* const kept = new std::vector<tRecordingCatalogListener>(kCatalogs.size());
    std::vector<tRecordingCatalogListener>& heard = *kept;
    std::vector<CInterfacePtr<IDatabaseClient>> catalogs(kCatalogs.size());
    for (size_t index = 0; index < kCatalogs.size(); ++index) {
      const char* const failed = openAndListen(root, kCatalogs[index], heard[index], catalogs[index]);
      if (failed) {
        out << "not listening to " << kCatalogs[index] << ": " << failed << " " << takeError() << "\n";
        return;
      }
    }
    sayReady(listener);
    const auto giveUp = std::chrono::steady_clock::now() + kBound;
    const auto allHeard = [&] {
      for (size_t index = 0; index < kCatalogs.size(); ++index) {
        if (heard[index].heard().size() < size_t(kRounds)) return false;
      }
      return true;
    };
    while (!allHeard() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (size_t index = 0; index < kCatalogs.size(); ++index) {
      const bool inOrder = heard[index].heard() == renamesOf(int(index));
      out << kCatalogs[index] << ": "
          << (inOrder ? "every rename" : "heard " + std::to_string(heard[index].heard().size())) << "\n";
      CInterfacePtr<IUpdateSource> updates;
      if (succeeded(catalogs[index]->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updates)))) {
        updates->unregisterUpdateInterface(IID_ICatalogPropertiesListener, heard[index].properties());
      }
      catalogs[index]->close();
    }
    root->close();
  }

  // Once every listener is ready, renames each catalog in each round
  // through the catalog servers' targets.
  void rename(std::ostream& out) {
    out << "ready: " << waitUntilReady(1, kListeners, kBound) << "\n";
    CInterfacePtr<ITarget> root = connect(clientManager, kAdministrator, kPassword);
    int renamed = 0;
    for (int round = 1; round <= kRounds; ++round) {
      for (size_t index = 0; index < kCatalogs.size(); ++index) {
        CInterfacePtr<IPack> request, opened, rename;
        CInterfacePtr<ITarget> catalog;
        createRecPackInstance(&request);
        request->putLong(kgdbCatalogIDKey, int(index));
        createRecPackInstance(&rename);
        rename->putString(kgdbCatalogNameKey, CXString(nameIn(int(index), round).c_str()));
        if (root && succeeded(root->sendAndWait("IDDB"_4cc, request, nullptr, &opened, &catalog, kReplyMs)) &&
            catalog && succeeded(catalog->sendAndWait("STNM"_4cc, rename, nullptr, nullptr, nullptr, kReplyMs))) {
          ++renamed;
        }
      }
    }
    out << "renamed: " << renamed << "\n";
  }
};

TEST_F(CatalogProxiesLoadTest, FortyClientProcessesHearEveryRenameOfEveryCatalogTheyOpened) {
  std::vector<std::pair<std::string, std::string>> listed;
  std::string listing;
  for (size_t index = 0; index < kCatalogs.size(); ++index) {
    const std::string file = "catalogs/" + kCatalogs[index] + ".vkf";
    makeCatalogFile(file, kCatalogs[index]);
    listed.push_back({"shared=\"true\"", file});
    listing += (index ? ", " : "") + std::to_string(index) + " " + kCatalogs[index];
  }
  // Tables are handed out to users with a context, which the users
  // catalog's authenticator gives them at login.
  makeCatalogFile("etc/Users.vkf", "Users");
  listed.push_back({"usersdb=\"true\"", "etc/Users.vkf"});
  listing += ", " + std::to_string(kCatalogs.size()) + " Users";
  writeFile("conf/databases.xml", databasesXML(listed));
  const std::vector<std::vector<std::string>> reports = serveClients(kProcesses, [&](int index, std::ostream& out) {
    if (!waitForCatalogs(listing)) {
      out << "the catalogs were never listed\n";
    } else if (index == 0) {
      rename(out);
    } else if (useModulesRootProxy(out)) {
      listen(index, out);
    }
  });
  EXPECT_EQ((std::vector<std::string>{"ready: " + std::to_string(kListeners),
                                      "renamed: " + std::to_string(kRounds * int(kCatalogs.size()))}),
            reports[0]);
  std::vector<std::string> everyRename;
  for (const std::string& catalog : kCatalogs) everyRename.push_back(catalog + ": every rename");
  for (int listener = 1; listener < kProcesses; ++listener) EXPECT_EQ(everyRename, reports[listener]) << listener;
}

}  // namespace

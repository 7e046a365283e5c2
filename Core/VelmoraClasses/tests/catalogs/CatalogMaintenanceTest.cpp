// Maintenance and connection administration of a catalog (CCatalog.h): the
// capability asked first, the permission checks of a remote catalog, the
// sharing flags of a catalog on a server kept across its maintenance, the
// backup, and the connections that only a catalog on a server has. Local
// catalogs are real; a remote one is the catalog client double over a real
// local catalog, opened through a server connection over its doubles.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "ChildProcess.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

// Checks which calls a catalog passes to its client, and in which order, for maintenance, backup
// and connections. The local cases use a catalog directly, two of them with a client double in
// between. The server cases go through withServedCatalog, whose first function prepares the
// doubles and whose second works with the opened catalog. The doubles log their calls, so a check
// notes the log's length, acts, and compares just the entries added since. The members `answers`,
// `succeeding` and `failing` set how a double responds to a call of a given name.
constexpr unsigned kNotGranted = 22;
constexpr unsigned kBackupNotPossible = 45226;

// The calls of a remote catalog's client from `from` on, without the name
// and the read-only state that every permission check of a remote catalog
// asks.
std::vector<std::string> servedCalls(const CatalogClientDouble& served, size_t from) {
  // Works on a copy, so the double's log stays complete and positions taken from it remain valid.
  // The order of the remaining calls is kept.
  std::vector<std::string> calls = served.callsFrom(from);
  std::erase_if(calls, [](const std::string& call) { return call == "getName" || call == "isReadOnly"; });
  return calls;
}

// `capability` and `maintenance` are the names of the two calls as they appear in the client's
// log, while `run` starts the operation on the catalog and returns its 1 or 0. `name` serves the
// failure messages.
struct tMaintenanceCase {
  const char* name;
  std::function<int(CCatalog*)> run;
  const char* capability;
  const char* maintenance;
};

// Rebuild and repair are one method of the catalog: the second argument is 0 for a rebuild and 1
// for a repair, and the client receives a different call for each.
std::vector<tMaintenanceCase> maintenanceCases() {
  return {
      {"migrate", [](CCatalog* c) { return c->migrate(nullptr); }, "canMigrate", "migrate"},
      {"rebuild", [](CCatalog* c) { return c->rebuild(nullptr, 0); }, "canRebuild", "rebuild"},
      // A repair is allowed by the rebuild capability.
      {"repair", [](CCatalog* c) { return c->rebuild(nullptr, 1); }, "canRebuild", "repair"},
      {"compress", [](CCatalog* c) { return c->compress(nullptr); }, "canCompress", "compress"},
  };
}

TEST(CatalogMaintenance, TheCapabilityIsAskedFirstAndAnAnswerOfNoneFailsWithoutAnErrorOfItsOwn) {
  inChildProcess([] {
    DoubledCatalogScope scope;
    CatalogClientDouble& client = scope.client;
    CCatalog* const catalog = scope.catalog;
    ASSERT_TRUE(catalog);
    for (const tMaintenanceCase& c : maintenanceCases()) {
      // Replaces the whole list, so in each round the double is told to succeed for the one
      // maintenance call of that case.
      client.succeeding = {c.maintenance};
      client.answers = {{c.capability, 1}};
      size_t from = client.calls().size();
      EXPECT_EQ(1, c.run(catalog)) << c.name;
      EXPECT_EQ((std::vector<std::string>{c.capability, c.maintenance}), client.callsFrom(from)) << c.name;

      client.answers = {{c.capability, 0}};
      from = client.calls().size();
      EXPECT_EQ(0, c.run(catalog)) << c.name;
      EXPECT_EQ(0u, takeError()) << c.name;
      // The log ends with the question: after a 0 the maintenance call must not reach the client.
      EXPECT_EQ(std::vector<std::string>{c.capability}, client.callsFrom(from)) << c.name;

      client.failing = {c.capability};
      from = client.calls().size();
      EXPECT_EQ(0, c.run(catalog)) << c.name;
      EXPECT_EQ(std::vector<std::string>{c.capability}, client.callsFrom(from)) << c.name;
      // Rebuild and repair ask the same capability. Without this, the repair case would start with
      // canRebuild still failing.
      client.failing.clear();
    }
  });
}

TEST(CatalogMaintenance, ALocalBackupNeedsNoPermissionAndFailsWith45226WhenImpossible) {
  inChildProcess([] {
    DoubledCatalogScope scope;
    CatalogClientDouble& client = scope.client;
    CCatalog* const catalog = scope.catalog;
    ASSERT_TRUE(catalog);
    const std::string copy = scope.catalogs.folder.root() + "/Backup.vkf";
    // Nothing has been set on the double yet, so this backup is carried out for real and leaves a
    // file behind.
    EXPECT_EQ(1, catalog->backup(CXString(copy.c_str()), nullptr)) << takeError();
    EXPECT_TRUE(std::filesystem::exists(copy));

    client.answers = {{"canBackup", 0}};
    const size_t from = client.calls().size();
    EXPECT_EQ(0, catalog->backup(CXString(copy.c_str()), nullptr));
    EXPECT_EQ(kBackupNotPossible, takeError());
    // An impossible backup ends after the question. The file of the first backup still exists, so
    // the log and not the file has to show that no second one was tried.
    EXPECT_EQ(std::vector<std::string>{"canBackup"}, client.callsFrom(from));
  });
}

TEST(CatalogMaintenance, ALocalCatalogHasNoConnections) {
  inChildProcess([] {
    LocalCatalogScope scope;
    ASSERT_TRUE(scope.catalog);
    CStdSet<unsigned> ids;
    // Put in beforehand, so that the size of 0 proves the call empties the set and does not merely
    // add nothing.
    ids.add(7);
    EXPECT_EQ(1, scope.catalog->getConnectionIDs(&ids));
    EXPECT_EQ(0u, ids.size());
    // These starting values and the two texts are compared afterwards: for a local catalog the
    // call succeeds but writes none of its results, so a caller must initialise them.
    int known = -1, administrator = -1;
    unsigned loginTime = 99;
    CXString user("untouched"), host("untouched");
    EXPECT_EQ(1, scope.catalog->getConnectionDetails(7, &known, &user, &host, &administrator, &loginTime));
    EXPECT_EQ((std::vector<int>{-1, -1, 99}), (std::vector<int>{known, administrator, int(loginTime)}));
    EXPECT_EQ("untouched", utf8Of(user));
    EXPECT_EQ("untouched", utf8Of(host));
    // Disconnecting is a success even though there is nobody to disconnect, and no error is left
    // pending.
    EXPECT_EQ(1, scope.catalog->disconnectClient(7, 30, CXString("Bye")));
    EXPECT_EQ(1, scope.catalog->disconnectClients(30, CXString("Bye")));
    EXPECT_EQ(0u, takeError());
  });
}

// Maintenance of a catalog on a server, compression standing for all three.
TEST(CatalogMaintenance, OnAServerTheSharingFlagsAreWrittenBackUnchanged) {
  withServedCatalog(
      [](ServedLogins& logins, CatalogClientDouble& served) {
        logins.root.context.granted = {"$ModifyCatalogSettings"};
        // The two flags are the last two numbers in the expected "setSharing 3 1 1". Being 1, they
        // would differ visibly from flags written back as 0.
        logins.root.shared = 1;
        logins.root.webShared = 1;
        served.answers["canCompress"] = 1;
        served.succeeding = {"compress"};
      },
      [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble& served) {
        size_t from = logins.script.calls.size();
        EXPECT_EQ(1, catalog->compress(nullptr)) << takeError();
        // The server connection reads the catalog's name for the permission
        // check of setSharing.
        EXPECT_EQ((std::vector<std::string>{"getCatalogInfo 3 2", "getCatalogInfo 3 0", "setSharing 3 1 1"}),
                  callsFrom(logins.script, from));

        // Flags that cannot be read stop the maintenance before it starts.
        logins.script.failing = {"getCatalogInfo"};
        size_t asked = served.calls().size();
        EXPECT_EQ(0, catalog->compress(nullptr));
        takeError();
        // The capability was asked but "compress" is missing, so the flags are read between the
        // two.
        EXPECT_EQ(std::vector<std::string>{"canCompress"}, servedCalls(served, asked));

        // Flags that cannot be written back fail the call after it ran.
        logins.script.failing = {"setSharing"};
        asked = served.calls().size();
        EXPECT_EQ(0, catalog->compress(nullptr));
        takeError();
        // Here the catalog has been compressed although the result is 0. A caller must not take
        // the failure as proof that nothing was changed.
        EXPECT_EQ((std::vector<std::string>{"canCompress", "compress"}), servedCalls(served, asked));
      });
}

TEST(CatalogMaintenance, OnAServerMaintenanceNeedsTheRightToModifyTheCatalogSettings) {
  withServedCatalog(
      [](ServedLogins&, CatalogClientDouble& served) {
        // The client is able and willing to repair, so the missing right is the one thing left
        // that can stop the call.
        served.answers["canRebuild"] = 1;
        served.succeeding = {"repair"};
      },
      [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble& served) {
        const size_t from = logins.script.calls.size();
        const size_t asked = served.calls().size();
        EXPECT_EQ(0, catalog->rebuild(nullptr, 1));
        // The error's parameter names the missing right. It is read while the error is pending,
        // before takeError takes it.
        EXPECT_EQ("$ModifyCatalogSettings", pendingErrorParam());
        EXPECT_EQ(kNotGranted, takeError());
        const std::vector<std::string> calls = servedCalls(served, asked);
        // Demands just that no repair ran. Whether the capability was asked before the refusal is
        // left open.
        EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "repair"));
        // rfind with position 0 returns 0 exactly when the text starts with "setSharing", so no
        // logged call may begin that way, whatever its arguments.
        for (const std::string& call : callsFrom(logins.script, from)) EXPECT_NE(0u, call.rfind("setSharing", 0));
      });
}

TEST(CatalogMaintenance, OnAServerABackupNeedsTheBackupRightBeforeTheCatalogIsAsked) {
  withServedCatalog(
      [](ServedLogins&, CatalogClientDouble& served) {
        served.answers["canBackup"] = 1;
        served.succeeding = {"backup"};
      },
      [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble& served) {
        size_t asked = served.calls().size();
        EXPECT_EQ(0, catalog->backup(CXString("/backups/Photos.vkf"), nullptr));
        EXPECT_EQ("$BackupAdmin", pendingErrorParam());
        EXPECT_EQ(kNotGranted, takeError());
        // Not even canBackup has been asked: the right is checked first.
        EXPECT_TRUE(servedCalls(served, asked).empty());

        // Granted while the catalog is already open, so the next call must see it without a new
        // login.
        logins.root.context.granted = {"$BackupAdmin"};
        asked = served.calls().size();
        EXPECT_EQ(1, catalog->backup(CXString("/backups/Photos.vkf"), nullptr)) << takeError();
        EXPECT_EQ((std::vector<std::string>{"canBackup", "backup"}), servedCalls(served, asked));
      });
}

TEST(CatalogMaintenance, OnAServerTheConnectionsAreTheServersAndNeedTheMonitorRight) {
  withServedCatalog(
      [](ServedLogins&, CatalogClientDouble& served) {
        // Keyed by connection ID; the values are the user, the host, the administrator flag and
        // the login time that getConnectionDetails returns below.
        served.connections = {{4, {"clerk", "desk.example", 0, 1700000000u}}, {9, {"admin", "srv", 1, 5u}}};
      },
      [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble& served) {
        CStdSet<unsigned> ids;
        int known = 0, administrator = 0;
        unsigned loginTime = 0;
        CXString user, host;
        // The functions capture by reference, so the results of the granted round can be checked
        // after the loop. The same list runs twice, first without and then with the right.
        const std::vector<std::pair<const char*, std::function<int()>>> operations = {
            {"getConnectionIDs", [&] { return catalog->getConnectionIDs(&ids); }},
            {"getConnectionDetails",
             [&] { return catalog->getConnectionDetails(4, &known, &user, &host, &administrator, &loginTime); }},
            {"disconnectClient", [&] { return catalog->disconnectClient(4, 30, CXString("Bye")); }},
            {"disconnectClients", [&] { return catalog->disconnectClients(60, CXString("Closing")); }},
        };
        // Serves both rounds. The refused round must add nothing, so the four calls expected at
        // the end all stem from the granted one.
        const size_t asked = served.calls().size();
        for (const auto& [name, operation] : operations) {
          EXPECT_EQ(0, operation()) << name;
          EXPECT_EQ("$MonitorAdmin", pendingErrorParam()) << name;
          EXPECT_EQ(kNotGranted, takeError()) << name;
        }
        EXPECT_TRUE(servedCalls(served, asked).empty());

        logins.root.context.granted = {"$MonitorAdmin"};
        for (const auto& [name, operation] : operations) EXPECT_EQ(1, operation()) << name << takeError();
        EXPECT_EQ(2u, ids.size());
        EXPECT_EQ(1, ids.contains(4) && ids.contains(9));
        EXPECT_EQ((std::vector<std::string>{"clerk", "desk.example"}),
                  (std::vector<std::string>{utf8Of(user), utf8Of(host)}));
        // Connection 4 exists, so `known` becomes 1, while its administrator flag is 0. Both
        // started at 0, so the 1 must come from the call.
        EXPECT_EQ((std::vector<unsigned>{1, 0, 1700000000u}),
                  (std::vector<unsigned>{unsigned(known), unsigned(administrator), loginTime}));
        // The ID, the delay and the message reach the client unchanged, and in the order of the
        // operations.
        EXPECT_EQ((std::vector<std::string>{"getConnectionIDs", "getConnectionDetails 4", "disconnectClient 4 30 Bye",
                                            "disconnectClients 60 Closing"}),
                  servedCalls(served, asked));
      });
}

}  // namespace

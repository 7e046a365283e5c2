// Fifty client processes of one host over loopback TCP search one catalog of
// 100,000 records at once, each through a collection of its own that the
// catalog proxy makes, while two of them add records through the table
// proxy and delete them again. Every collection hears every addition and
// deletion, and every client's count ends as the server's, within a bounded
// time.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CInterfacePtr.h"
#include "CStdVector.h"
#include "ICollectionClient.h"
#include "IDatabaseClient.h"
#include "IQuery.h"
#include "IRecord.h"
#include "ITableClient.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "common/ComponentCalls.h"
#include "comsComponentsFactory.h"
#include "intf_IUpdateSource.h"
#include "remotecatalogs/CollectionChangeCounter.h"
#include "serverroot/ServerHostTestSupport.h"

namespace {

constexpr int kProcesses = 50;
constexpr int kWriters = 2;
constexpr int kRecords = 100000;
// What each writer adds and deletes again.
constexpr int kWrites = 20;
constexpr int kChanges = kWriters * kWrites;
constexpr unsigned kWindow = 50;
// Fifty sanitized processes may share two cores with other tests.
constexpr auto kBound = std::chrono::seconds(60);

class CollectionClientsLoadTest : public ServerHostTest {
 protected:
  // A copy at `relative` of the catalog "Big" of kRecords records, which
  // the engine takes long to fill: it is made once for every run of the
  // test programs of one build and kept beside the build's fixtures, under
  // the engine module's time, so that a rebuilt engine makes it again.
  void useLargeCatalog(const std::string& relative) {
    namespace fs = std::filesystem;
    const fs::path engine(VLDBENGINE_MODULE_PATH);
    const std::string prefix = "Big-" + std::to_string(kRecords) + "-";
    const fs::path kept =
        fs::path(ORVANLIB_FIXTURE_DIR) /
        (prefix + std::to_string(static_cast<unsigned long long>(fs::last_write_time(engine).time_since_epoch().count())) +
         ".vkf");
    fs::create_directories(kept.parent_path());
    if (!fs::exists(kept)) {
      // Those of an engine built before are of no more use.
      for (const fs::directory_entry& entry : fs::directory_iterator(kept.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) fs::remove(entry.path());
      }
      makeCatalogFile("large.vkf", "Big", kRecords);
      // Complete or not at all, should another run look at the same time.
      const fs::path partial = kept.string() + "." + std::to_string(getpid());
      fs::copy_file(pathOf("large.vkf"), partial, fs::copy_options::overwrite_existing);
      fs::rename(partial, kept);
    }
    fs::create_directories(fs::path(pathOf(relative)).parent_path());
    fs::copy_file(kept, pathOf(relative), fs::copy_options::overwrite_existing);
  }

  // A search for every record of "Big" through the catalog proxy.
  static CInterfacePtr<ICollectionClient> everyRecord(IDatabaseClient* catalog) {
    CInterfacePtr<IQuery> query;
    CInterfacePtr<ICollectionClient> collection;
    if (succeeded(createQueryInstance(&query)) && succeeded(query->setTable(CXString("AssetRecords"))) &&
        succeeded(query->setSpecial(kQueryFindAll)) && succeeded(catalog->createCollection(query, &collection))) {
      return collection;
    }
    return CInterfacePtr<ICollectionClient>();
  }

  // Opens "Big", searches it for every record into a collection of its own
  // and listens to it; once every client is ready, a writer adds and deletes
  // its records while a reader reads windows and counts of its collection;
  // then each waits until it has heard every change and reports its count.
  void run(int index, std::ostream& out) {
    CInterfacePtr<IServerDatabases> root = connectRootProxy(kAdministrator, kPassword);
    CInterfacePtr<IDatabaseClient> catalog;
    int id = -1;
    if (!root || comFailed(root->findCatalogID(CXString("Big"), &id)) || comFailed(root->openCatalog(id, &catalog))) {
      out << "no catalog: " << takeError() << "\n";
      return;
    }
    CInterfacePtr<ICollectionClient> collection = everyRecord(catalog);
    CInterfacePtr<IUpdateSource> updates;
    CollectionChangeCounter heard;
    if (!collection || comFailed(collection->QueryInterface(IID_IUpdateSource, reinterpret_cast<void**>(&updates))) ||
        comFailed(updates->registerUpdateInterface(IID_ICollectionListener, &heard))) {
      out << "no collection: " << takeError() << "\n";
      return;
    }
    sayReady(index);
    const int ready = waitUntilReady(0, kProcesses - 1, kBound);
    if (ready != kProcesses) out << "ready: " << ready << "\n";
    const auto giveUp = std::chrono::steady_clock::now() + kBound;
    if (index < kWriters) {
      out << "written: " << write(catalog) << "\n";
    } else {
      out << "failed reads: " << read(collection, heard, index) << "\n";
    }
    while ((heard.added < kChanges || heard.deleted < kChanges) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    unsigned count = 0;
    collection->countRecords(&count);
    out << "count: " << count << "\n";
    out << "heard: " << heard.added << " added, " << heard.deleted << " deleted\n";
    updates->unregisterUpdateInterface(IID_ICollectionListener, &heard);
    if (index == 0) {
      // A new collection counts on the server.
      CInterfacePtr<ICollectionClient> fresh = everyRecord(catalog);
      unsigned server = 0;
      if (fresh) fresh->countRecords(&server);
      out << "server count: " << server << "\n";
      if (fresh) fresh->close();
    }
    collection->close();
    catalog->close();
    root->close();
  }

  // Adds records through the table proxy and deletes each again; how many
  // went both ways.
  static int write(IDatabaseClient* catalog) {
    CInterfacePtr<ITableClient> records;
    if (comFailed(catalog->getTable(CXString("AssetRecords"), &records)) || !records) return 0;
    int written = 0;
    for (int round = 0; round < kWrites; ++round) {
      CInterfacePtr<IRecord> record, added;
      int id = 0;
      if (succeeded(createRecordInstance(&record)) && succeeded(records->addRecord(record, &added)) && added &&
          succeeded(added->getID(&id)) && succeeded(records->deleteRecord(id))) {
        ++written;
      }
    }
    return written;
  }

  // Reads windows and counts of the collection until every change has been
  // heard; how many reads failed.
  static int read(ICollectionClient* collection, CollectionChangeCounter& heard, int index) {
    const auto giveUp = std::chrono::steady_clock::now() + kBound;
    int failed = 0;
    for (unsigned round = 0; (heard.added < kChanges || heard.deleted < kChanges) &&
                             std::chrono::steady_clock::now() < giveUp;
         ++round) {
      CStdVector<int> window;
      unsigned count = 0;
      const unsigned first = (unsigned(index) * 997 + round * kWindow) % (kRecords - kWindow);
      if (comFailed(collection->getRecordIDs(first, kWindow, &window)) || window.size() != kWindow ||
          comFailed(collection->countRecords(&count)) || count < unsigned(kRecords)) {
        ++failed;
      }
    }
    return failed;
  }
};

TEST_F(CollectionClientsLoadTest, FiftyClientProcessesSearchAHundredThousandRecordsWhileTwoAddAndDelete) {
  useLargeCatalog("catalogs/Big.vkf");
  // Collections and tables are handed out to users with a context, which
  // the users catalog's authenticator gives them at login.
  makeCatalogFile("etc/Users.vkf", "Users");
  writeFile("conf/databases.xml",
            databasesXML({{"shared=\"true\"", "catalogs/Big.vkf"}, {"usersdb=\"true\"", "etc/Users.vkf"}}));
  const auto started = std::chrono::steady_clock::now();
  const std::vector<std::vector<std::string>> reports = serveClients(kProcesses, [&](int index, std::ostream& out) {
    if (!waitForCatalogs("0 Big, 1 Users")) {
      out << "the catalogs were never listed\n";
    } else if (useModulesRootProxy(out)) {
      run(index, out);
    }
  });
  const auto took = std::chrono::steady_clock::now() - started;
  const std::string everyChange =
      "heard: " + std::to_string(kChanges) + " added, " + std::to_string(kChanges) + " deleted";
  const std::string count = "count: " + std::to_string(kRecords);
  for (int index = 0; index < kProcesses; ++index) {
    std::vector<std::string> expected = {index < kWriters ? "written: " + std::to_string(kWrites) : "failed reads: 0",
                                         count, everyChange};
    if (index == 0) expected.push_back("server count: " + std::to_string(kRecords));
    EXPECT_EQ(expected, reports[index]) << index;
  }
  EXPECT_LT(took, kBound);
}

}  // namespace

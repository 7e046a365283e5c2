// Cataloging runs of the tool into a served catalog while other things
// happen: files deleted and truncated while they are read or stored, and
// several tools cataloging one folder at the same moment. The moments are
// the tool's test hooks (dbgTestHooks.h), which hold the tool until the
// test has acted; each line the tool prints is then checked against what
// the catalog holds.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "CVelmora.h"
#include "IOrvanErrorInfo.h"
#include "ServedClient.h"
#include "ServedInstance.h"
#include "TestHookServer.h"
#include "ToolFolder.h"
#include "ToolRunLines.h"
#include "dbgTestHooks.h"

namespace fs = std::filesystem;

namespace {

constexpr char kReadHook[] = "cataloging.read";
constexpr char kSaveHook[] = "cataloging.save";

// The sample files below `folder`, by file name.
std::map<std::string, fs::path> samplesIn(const std::string& folder) {
  std::map<std::string, fs::path> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".jpg") files[entry.path().filename().string()] = entry.path();
  return files;
}

// An installation whose runs catalog on `threads` threads.
void configureCatalogingThreads(const std::string& root, unsigned threads) {
  fs::create_directories(fs::path(root) / "conf");
  std::ofstream(fs::path(root) / "conf" / "client.xml")
      << "<Config xmlns=\"http://www.velmora.org/ns/ClientConfig/1.0\"><CatalogerThreads>" << threads
      << "</CatalogerThreads></Config>\n";
}

void configureOneCatalogingThread(const std::string& root) { configureCatalogingThreads(root, 1); }

}  // namespace

// Files that vanish or shrink while the run reads them fail with the reason
// and leave no record; files that vanish or shrink once their records are
// built are stored. Every "A" line is a record of the catalog, and every
// record has its line.
TEST(ServedRuns, FilesDeletedOrTruncatedDuringARunGiveLinesThatTheCatalogBearsOut) {
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 12);
  ASSERT_FALSE(samples.empty());
  const std::map<std::string, fs::path> files = samplesIn(samples);
  ASSERT_EQ(12u, files.size());
  // Four files, each changed at one of the hooks: deleted or truncated to
  // a few bytes as the filters are about to read it, or as its record is
  // about to be stored.
  auto file = files.begin();
  const std::string deletedOnRead = (file++)->first, truncatedOnRead = (file++)->first, deletedOnSave = (file++)->first,
                    truncatedOnSave = (file++)->first;
  std::mutex lock;
  std::set<std::string> done;
  TestHookServer hooks(instance.root(), [&](const std::string& point, const std::string& name) {
    const auto at = files.find(name);
    if (at == files.end()) return;
    const bool onRead = point == kReadHook, onSave = point == kSaveHook;
    std::error_code ignored;
    if ((onRead && name == deletedOnRead) || (onSave && name == deletedOnSave)) {
      fs::remove(at->second, ignored);
    } else if ((onRead && name == truncatedOnRead) || (onSave && name == truncatedOnSave)) {
      fs::resize_file(at->second, 64, ignored);
    } else {
      return;
    }
    const std::lock_guard<std::mutex> guard(lock);
    done.insert(name);
  });
  const tToolRun run = instance.runTool({"-catalog", samples}, {hooks.environment()});
  EXPECT_EQ((std::set<std::string>{deletedOnRead, truncatedOnRead, deletedOnSave, truncatedOnSave}), done)
      << "every change was made at its hook";
  tRunLines lines = linesOf(run);
  EXPECT_EQ(1u, lines.names['E'].count(deletedOnRead)) << run.out << run.err;
  EXPECT_NE("", lines.reasons[deletedOnRead]);
  // Each file has one line, and a failed one its reason.
  for (const auto& [name, path] : files) {
    size_t count = 0;
    for (const auto& [kind, names] : lines.names) count += names.count(name);
    EXPECT_EQ(1u, count) << name;
  }
  for (const auto& [name, reason] : lines.reasons) EXPECT_NE("", reason) << name;
  const std::vector<std::string> records = instance.recordNames();
  EXPECT_EQ(std::multiset<std::string>(records.begin(), records.end()), lines.names['A']) << run.out << run.err;
  // A record built before its file went is stored; a file that went before
  // it was read has none. (Whether the filter makes a record of the first
  // bytes of a picture is the filter's affair: the line says which.)
  EXPECT_EQ(0, std::count(records.begin(), records.end(), deletedOnRead));
  for (const std::string& stored : {deletedOnSave, truncatedOnSave})
    EXPECT_EQ(1, std::count(records.begin(), records.end(), stored)) << stored;
}

// Files of one name, each a picture of its own in a folder of its own and
// all made the same day, are each a record of their own: the records of
// the name stored before a file's (earlier in its batch of saves, or in an
// earlier batch) match its duplicate check's queries but hold other files.
// A second run over the folders finds each file's record and adds none.
TEST(ServedRuns, FilesOfOneNameInSeveralFoldersEachGetARecordOfTheirOwn) {
  constexpr char kName[] = "same name.jpg";
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", 40);
  ASSERT_FALSE(samples.empty());
  const fs::path named = fs::path(instance.root()) / "named";
  unsigned folder = 0;
  for (const auto& [name, path] : samplesIn(samples)) {
    const fs::path into = named / std::to_string(folder++);
    fs::create_directories(into);
    fs::rename(path, into / kName);
  }
  ASSERT_EQ(40u, folder);

  const tToolRun first = instance.runTool({"-catalog", named.string()});
  EXPECT_EQ(0, first.status) << first.err;
  tRunLines lines = linesOf(first);
  EXPECT_EQ(40u, lines.names['A'].count(kName)) << first.out << first.err;
  EXPECT_EQ(40u, lines.names['A'].size() + lines.names['E'].size() + lines.names['I'].size() + lines.names['U'].size());
  EXPECT_EQ(40, instance.countRecords());

  const tToolRun again = instance.runTool({"-catalog", named.string()});
  EXPECT_EQ(0, again.status) << again.err;
  lines = linesOf(again);
  EXPECT_EQ(0u, lines.names['A'].size()) << again.out << again.err;
  EXPECT_EQ(0u, lines.names['E'].size()) << again.out << again.err;
  EXPECT_EQ(40, instance.countRecords());
}

// With one cataloging thread the served batches wait for more records
// between the files read: every file still gets its line and its record,
// the run ends when the thread does, and a second run adds nothing.
TEST(ServedRuns, OneCatalogingThreadStoresEveryFileOnce) {
  constexpr unsigned kFiles = 40;
  ServedInstance instance(sampleImagesOnly(configureOneCatalogingThread));
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", kFiles);
  ASSERT_FALSE(samples.empty());
  // The samples' list is no file the run can read: it would fail the run.
  fs::remove(fs::path(samples) / "manifest.tsv");

  const tToolRun first = instance.runTool({"-catalog", samples});
  EXPECT_EQ(0, first.status) << first.err;
  tRunLines lines = linesOf(first);
  std::multiset<std::string> names;
  for (const auto& [name, path] : samplesIn(samples)) names.insert(name);
  EXPECT_EQ(names, lines.names['A']) << first.out << first.err;
  EXPECT_EQ(int(kFiles), instance.countRecords());

  const tToolRun again = instance.runTool({"-catalog", samples});
  EXPECT_EQ(0, again.status) << again.err;
  lines = linesOf(again);
  EXPECT_EQ(0u, lines.names['A'].size()) << again.out << again.err;
  EXPECT_EQ(kFiles, lines.names['I'].size()) << again.out << again.err;
  EXPECT_EQ(int(kFiles), instance.countRecords());
}

// The run's storing thread is held at its first record until the item
// queue is full and the reading threads wait for room; let go, it drains
// the queue into batches, taking records on while the batch before is
// stored. Every file gets one line and one record, and a second run finds
// every file's record.
TEST(ServedRuns, ReadersWaitingOnAFullQueueGetEveryFileStoredOnce) {
  constexpr unsigned kFiles = 160, kThreads = 8, kQueueBound = 20;
  ServedInstance instance(
      sampleImagesOnly([](const std::string& root) { configureCatalogingThreads(root, kThreads); }));
  ASSERT_TRUE(instance.serving());
  const std::string samples = instance.writeSamples("samples", kFiles);
  ASSERT_FALSE(samples.empty());
  fs::remove(fs::path(samples) / "manifest.tsv");

  std::mutex lock;
  std::condition_variable changed;
  unsigned reads = 0;
  bool held = false;
  TestHookServer hooks(instance.root(), [&](const std::string& point, const std::string&) {
    std::unique_lock<std::mutex> guard(lock);
    if (point == kReadHook) {
      ++reads;
      changed.notify_all();
    } else if (point == kSaveHook && !held) {
      held = true;
      changed.wait(guard, [&] { return reads >= kQueueBound; });
    }
  });
  const tToolRun first = instance.runTool({"-catalog", samples}, {hooks.environment()});
  EXPECT_TRUE(held);
  EXPECT_EQ(0, first.status) << first.err;
  std::multiset<std::string> names;
  for (const auto& [name, path] : samplesIn(samples)) names.insert(name);
  EXPECT_EQ(names, linesOf(first).names['A']) << first.out << first.err;
  EXPECT_EQ(int(kFiles), instance.countRecords());

  const tToolRun again = instance.runTool({"-catalog", samples});
  EXPECT_EQ(0, again.status) << again.err;
  EXPECT_EQ(names, linesOf(again).names['I']) << again.out << again.err;
  EXPECT_EQ(int(kFiles), instance.countRecords());
}

// One cataloging thread lists a folder, and asks the catalog about its
// files, before it reads the first; a second run then stores every
// file. The first run's answer is old by then: it reads each file, and the
// guard of each add finds the other run's record. One record per file, the
// first run reports each a duplicate.
TEST(ServedRuns, FilesStoredByAnotherRunAfterTheListingAskedAreStoredOnce) {
  constexpr unsigned kFiles = 24;
  ServedInstance instance(sampleImagesOnly(configureOneCatalogingThread));
  ASSERT_TRUE(instance.serving());
  const std::string written = instance.writeSamples("samples", kFiles);
  ASSERT_FALSE(written.empty());
  // In one folder: its listing is one step of the thread.
  const std::string samples = (fs::path(instance.root()) / "flat").string();
  fs::create_directories(samples);
  for (const auto& [name, path] : samplesIn(written)) fs::rename(path, fs::path(samples) / name);

  std::mutex lock;
  tToolRun other;
  bool otherRan = false;
  int reads = 0;
  TestHookServer hooks(instance.root(), [&](const std::string& point, const std::string&) {
    if (point != kReadHook) return;
    const std::lock_guard<std::mutex> guard(lock);
    ++reads;
    if (otherRan) return;
    other = instance.runTool({"-catalog", samples});
    otherRan = true;
  });
  const tToolRun first = instance.runTool({"-catalog", samples}, {hooks.environment()});
  ASSERT_TRUE(otherRan);
  EXPECT_EQ(0, other.status) << other.err;
  EXPECT_EQ(0, first.status) << first.err;
  std::multiset<std::string> names;
  for (const auto& [name, path] : samplesIn(samples)) names.insert(name);
  EXPECT_EQ(names, linesOf(other).names['A']) << other.out << other.err;
  tRunLines lines = linesOf(first);
  EXPECT_EQ(0u, lines.names['A'].size()) << first.out << first.err;
  EXPECT_EQ(names, lines.names['I']) << first.out << first.err;
  EXPECT_EQ(int(kFiles), reads) << "the first run read every file: its listing had asked for them all";
  EXPECT_EQ(int(kFiles), instance.countRecords());
}

namespace {

// Holds the tools that pass the save hook until every tool still running
// waits there, then lets them all go: so every tool has checked a file for
// duplicates before any of them stores it.
class tSaveBarrier {
 public:
  explicit tSaveBarrier(int tools) : m_running(tools) {}

  void arrive() {
    std::unique_lock<std::mutex> guard(m_lock);
    ++m_arrivals;
    const unsigned round = m_round;
    if (++m_waiting >= m_running) {
      release();
      return;
    }
    m_changed.wait(guard, [&] { return m_round != round; });
  }
  // A tool that ended waits no more.
  void leave() {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (--m_running > 0 && m_waiting >= m_running) release();
  }
  int arrivals() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_arrivals;
  }

 private:
  void release() {
    m_waiting = 0;
    ++m_round;
    m_changed.notify_all();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_running;
  int m_waiting = 0;
  int m_arrivals = 0;
  unsigned m_round = 0;
};

}  // namespace

// Four tools catalog the same folder at once, with duplicate checking in
// force (as the tool runs by default), each check of the file made before
// any tool stores it: one record, one tool reports it added, the others a
// duplicate. The folder holds one file, so that no tool's look-up before
// reading comes after another tool's record: every round is a race of all
// four.
TEST(ServedRuns, FourToolsCatalogingOneFolderAtOnceMakeOneRecordPerFile) {
  constexpr int kTools = 4, kRounds = 20, kFiles = 1;
  ServedInstance instance{sampleImagesOnly()};
  ASSERT_TRUE(instance.serving());
  int expected = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string samples = instance.writeSamples("round" + std::to_string(round), kFiles);
    ASSERT_FALSE(samples.empty());
    tSaveBarrier barrier(kTools);
    TestHookServer hooks(instance.root(), [&](const std::string& point, const std::string&) {
      if (point == kSaveHook) barrier.arrive();
    });
    std::vector<tToolRun> runs(kTools);
    std::vector<std::thread> tools;
    for (int tool = 0; tool < kTools; ++tool) {
      tools.emplace_back([&, tool] {
        runs[size_t(tool)] = instance.runTool({"-catalog", samples}, {hooks.environment()});
        barrier.leave();
      });
    }
    for (std::thread& tool : tools) tool.join();
    EXPECT_EQ(kFiles * kTools, barrier.arrivals()) << "every tool came to store the file";
    // How often the tools printed each kind of line of each file.
    std::map<std::pair<char, std::string>, int> seen;
    for (const tToolRun& run : runs) {
      for (const auto& [kind, names] : linesOf(run).names)
        for (const std::string& name : names) ++seen[{kind, name}];
    }
    expected += kFiles;
    ASSERT_EQ(expected, instance.countRecords());
    for (const auto& [name, file] : samplesIn(samples)) {
      EXPECT_EQ(1, (seen[{'A', name}])) << name;
      EXPECT_EQ(kTools - 1, (seen[{'I', name}])) << name;
    }
  }
}

// Two runs of one client into one catalog go to two workers of the
// library's pool, which both check the file before either stores it: one
// record, one run reports it added and the other a duplicate.
TEST(ServedRuns, TwoWorkersOfOnePoolCatalogingOneFolderAtOnceMakeOneRecordPerFile) {
  constexpr int kWorkers = 2, kRounds = 5;
  ServedInstance instance;
  ASSERT_TRUE(instance.serving());
  std::vector<std::string> folders;
  for (int round = 0; round < kRounds; ++round)
    folders.push_back(instance.writeSamples("round" + std::to_string(round), 1));
  // The runs of this process use the application folder's filters, whose
  // configurable one would also catalog the samples' manifest: each folder
  // keeps its one photo only.
  for (const std::string& folder : folders) {
    std::error_code ignored;
    fs::remove(folder + "/manifest.tsv", ignored);
  }
  asClient(
      [&] {
        const CInterfacePtr<CServer> server = administratorConnection(instance);
        ASSERT_TRUE(server);
        int id = -1;
        CInterfacePtr<CCatalog> catalog;
        ASSERT_EQ(1, server->findCatalogID(CXString(ServedInstance::kCatalog), &id)) << takeError();
        ASSERT_EQ(1, server->openCatalog(id, &catalog)) << takeError();
        // The workers that the pool starts take the hooks' socket from the
        // environment they inherit, and keep it for their lives: one socket
        // serves every round, each with a barrier of its own.
        std::mutex lock;
        tSaveBarrier* current = nullptr;
        TestHookServer hooks(instance.root(), [&](const std::string& point, const std::string&) {
          tSaveBarrier* barrier = nullptr;
          {
            const std::lock_guard<std::mutex> guard(lock);
            barrier = current;
          }
          if (point == kSaveHook && barrier) barrier->arrive();
        });
        const std::string variable = hooks.environment();
        ASSERT_EQ(0, setenv(kdbgTestHooksVariable, variable.substr(variable.find('=') + 1).c_str(), 1));
        for (const std::string& folder : folders) {
          SCOPED_TRACE(folder);
          tSaveBarrier barrier(kWorkers);
          {
            const std::lock_guard<std::mutex> guard(lock);
            current = &barrier;
          }
          std::vector<tCountingListener> runs(kWorkers);
          std::vector<std::thread> clients;
          for (tCountingListener& run : runs) {
            clients.emplace_back([&] {
              CInterfacePtr<IOrvanErrorList> errors;
              EXPECT_EQ(1, CVelmora::g_catalogerManager.catalogAssets(kServedRun, catalog, CXString("AssetRecords"),
                                                                      CXString(folder.c_str()), CXString(), CXString(),
                                                                      0, CStdSet<int>(), &run, 0, &errors))
                  << takeError();
              barrier.leave();
            });
          }
          for (std::thread& client : clients) client.join();
          {
            const std::lock_guard<std::mutex> guard(lock);
            current = nullptr;
          }
          EXPECT_EQ(kWorkers, barrier.arrivals()) << "both workers came to store the file";
          int added = 0, ignored = 0;
          for (tCountingListener& run : runs) {
            added += run.events[kAdded];
            ignored += run.events[kIgnored];
          }
          EXPECT_EQ(1, added);
          EXPECT_EQ(kWorkers - 1, ignored);
        }
        unsetenv(kdbgTestHooksVariable);
        catalog = nullptr;
        server->reset();
      },
      instance.root());
  EXPECT_EQ(kRounds, instance.countRecords());
}

// The work manager of a cataloging run with a counting step standing in for
// the cataloger: how many threads a run starts and how many read at once,
// the order entries come out in (also while threads wait for other
// processes), when the run counts as working, failing steps, and stopping
// from outside the run and from one of its own threads, also under load.

#include "WorkManager.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "AssetAccessStub.h"
#include "CCthOutsideWait.h"
#include "CPrefs.h"
#include "CXString.h"
#include "ChildProcess.h"
#include "TestUnknown.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "PrefsTestSupport.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The cataloger's step over its work manager: takes the next entry,
// records which thread took which catalog ID (the entries' tag), runs the
// test's action and fails the IDs asked to fail. As the cataloger, it owns
// the manager, whose threads end before the rest of it goes.
class CountingStep : public CCatalogingSteps {
 public:

  void AddRef() override { ++references; }
  void Release() override { --references; }

  int processNextAsset(CCatalogingThread* thread) override {
    {
      std::lock_guard<std::mutex> guard(lock);
      callers.insert(thread);
    }
    CAssetQueueEntry entry;
    if (!manager.getNextAsset(&entry)) return 0;
    int id = 0;
    entry.getData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &id);
    {
      std::lock_guard<std::mutex> guard(lock);
      taken.push_back({thread, id});
      changed.notify_all();
    }
    if (action) action(thread, id);
    std::lock_guard<std::mutex> guard(lock);
    ++finished;
    changed.notify_all();
    return failing.count(id) ? 0 : 1;
  }
  int getCatalogEntryCollection(int, CItemCollection** collection) override {
    if (!shared) return 0;
    shared->AddRef();
    *collection = shared;
    return 1;
  }

  // Waits until `done` holds under the lock, at most two seconds.
  bool waitFor(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(2), done);
  }
  std::vector<int> takenIDs() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<int> ids;
    for (const auto& [thread, id] : taken) ids.push_back(id);
    return ids;
  }

  std::atomic<int> references{0};
  std::function<void(CCatalogingThread*, int)> action;
  std::set<int> failing;
  // The catalog entry's collection, when the test has one.
  CItemCollection* shared = nullptr;
  std::mutex lock;
  std::condition_variable changed;
  std::set<CCatalogingThread*> callers;
  std::vector<std::pair<CCatalogingThread*, int>> taken;
  int finished = 0;
  CWorkManager manager;
};

// A private registry with "CatalogerThreads" at `threads` (unset for 0).
struct ThreadsSetting {
  explicit ThreadsSetting(unsigned threads) {
    setProduct("WorkManagerTest");
    const char* key = nullptr;
    if (threads && CPrefs::getConfigInfo("CatalogerThreads", &key, nullptr, nullptr))
      CPrefs().setPrefInteger(key, threads);
  }
  PrefsRegistry registry;
};

int workingOf(CWorkManager& manager) {
  int working = -1;
  EXPECT_EQ(1, manager.isWorking(&working));
  return working;
}

// Polls isWorking until it answers `expected`, at most two seconds.
bool becomes(CWorkManager& manager, int expected) {
  for (auto end = steady_clock::now() + std::chrono::seconds(2); steady_clock::now() < end;) {
    if (workingOf(manager) == expected) return true;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return false;
}

// An asset known by its name extension alone, as the manager's kinds are.
class ExtensionAccess : public CTestCounted<CAssetAccessStub> {
 public:
  explicit ExtensionAccess(const char* extension) : CTestCounted(IID_IAssetAccess), m_extension(extension) {}
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return CXString(m_extension).getNewUString(extension) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 1; }

 private:
  void released(u32) override {}
  const char* const m_extension;
};

}  // namespace

// The calling thread held to the first `count` processors it may run on,
// as a taskset would hold the process, for the holder's life.
class HeldToProcessors {
 public:
  explicit HeldToProcessors(int count) {
    EXPECT_EQ(0, sched_getaffinity(0, sizeof m_usable, &m_usable));
    if (count == 0) return;
    cpu_set_t held;
    CPU_ZERO(&held);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&held) < count; ++cpu)
      if (CPU_ISSET(cpu, &m_usable)) CPU_SET(cpu, &held);
    EXPECT_EQ(0, sched_setaffinity(0, sizeof held, &held));
    m_changed = true;
  }
  ~HeldToProcessors() {
    if (m_changed) sched_setaffinity(0, sizeof m_usable, &m_usable);
  }
  size_t usable() const { return size_t(CPU_COUNT(&m_usable)); }

 private:
  cpu_set_t m_usable;
  bool m_changed = false;
};

// Unset, one turn per processor the process may run on (one below two),
// however many the machine has; set, that many; a thread per turn and,
// beyond one turn, a third as many spare ones.
TEST(WorkManager, StartsTheConfiguredNumberOfThreads) {
  const size_t processors = HeldToProcessors(0).usable();
  const struct {
    unsigned setting;
    int heldTo;
    size_t expected;
  } cases[] = {
      {0, 0, processors < 2 ? 1 : processors + (processors + 2) / 3},
      {0, 2, processors < 2 ? size_t(1) : size_t(3)},
      {3, 0, 4},
      {7, 0, 10},
      {1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", held to " << c.heldTo);
    const HeldToProcessors held(c.heldTo);
    ThreadsSetting threads(c.setting);
    CountingStep step;
    CWorkManager& manager = step.manager;
    ASSERT_EQ(1, manager.startWorking(&step));
    // Every thread asks once before the run counts as idle.
    ASSERT_TRUE(becomes(manager, 0));
    std::lock_guard<std::mutex> guard(step.lock);
    EXPECT_EQ(c.expected, step.callers.size());
    EXPECT_EQ(int(c.expected), step.references);
  }
}

// Entries come out in the order they went in, with what they were given;
// a stopped manager hands out nothing and takes nothing.
TEST(WorkManager, QueueIsFirstInFirstOutUntilStopped) {
  CWorkManager manager;
  const _GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  ASSERT_EQ(1, manager.addAsset(nullptr, 11));
  ASSERT_EQ(1, manager.addAsset(nullptr, -1003, other, 1, 12));
  ASSERT_EQ(1, manager.addAsset(nullptr, 13));
  unsigned size = 0;
  ASSERT_EQ(1, manager.getQueueSize(&size));
  EXPECT_EQ(3u, size);

  struct tExpected {
    int catalogID, parent, copied;
    _GUID relation;
  };
  for (const tExpected& expected : {tExpected{11, -1, 0, ID_AssetRelationContains}, tExpected{12, -1003, 1, other},
                                    tExpected{13, -1, 0, ID_AssetRelationContains}}) {
    CAssetQueueEntry entry;
    ASSERT_EQ(1, manager.getNextAsset(&entry));
    int catalogID = 0, parent = 0, copied = -1;
    _GUID relation = {};
    IAssetAccess* access = reinterpret_cast<IAssetAccess*>(1);
    CItem* item = reinterpret_cast<CItem*>(1);
    entry.getData(&access, nullptr, &item, &parent, &relation, &copied, &catalogID);
    EXPECT_EQ(expected.catalogID, catalogID);
    EXPECT_EQ(expected.parent, parent);
    EXPECT_EQ(expected.copied, copied);
    EXPECT_TRUE(expected.relation == relation);
    EXPECT_EQ(nullptr, access);
    EXPECT_EQ(nullptr, item);
  }
  CAssetQueueEntry entry;
  EXPECT_EQ(0, manager.getNextAsset(&entry));

  ASSERT_EQ(1, manager.addAsset(nullptr, 14));
  ASSERT_EQ(1, manager.stopWorking());
  EXPECT_EQ(0, manager.getNextAsset(&entry));
  EXPECT_EQ(0, manager.addAsset(nullptr, 15));
  ASSERT_EQ(1, manager.getQueueSize(&size));
  EXPECT_EQ(0u, size);
}

// Busy from the start until every thread has found the queue empty once,
// idle once all are, busy again as soon as an entry waits and while a
// thread works on it (a resting thread wakes for it at once).
TEST(WorkManager, IsWorkingUntilEveryThreadFoundTheQueueEmpty) {
  ThreadsSetting threads(2);
  CountingStep step;
  CWorkManager& manager = step.manager;
  ASSERT_EQ(1, manager.addAsset(nullptr, 1));
  ASSERT_EQ(1, manager.addAsset(nullptr, 2));
  std::mutex gate;
  gate.lock();
  step.action = [&](CCatalogingThread*, int) { std::lock_guard<std::mutex> wait(gate); };
  ASSERT_EQ(1, manager.startWorking(&step));
  ASSERT_TRUE(step.waitFor([&] { return step.taken.size() == 2; }));
  EXPECT_EQ(1, workingOf(manager));
  gate.unlock();
  EXPECT_TRUE(becomes(manager, 0));
  gate.lock();
  ASSERT_EQ(1, manager.addAsset(nullptr, 3));
  EXPECT_EQ(1, workingOf(manager));
  ASSERT_TRUE(step.waitFor([&] { return step.taken.size() == 3; }));
  EXPECT_EQ(1, workingOf(manager));
  gate.unlock();
  EXPECT_TRUE(becomes(manager, 0));
}

// However many threads a run has, no more steps read at once than it has
// turns, except those waiting for another process: each such wait lets one
// more step begin.
TEST(WorkManager, StepsReadOnlyWhileTheyHoldATurn) {
  // Two turns and a spare thread: while both turns' steps wait, the spare
  // reads the rest on the turns they lent.
  ThreadsSetting threads(2);
  CountingStep step;
  CWorkManager& manager = step.manager;
  std::mutex lock;
  int reading = 0, most = 0;
  std::condition_variable waitsChanged;
  int waiting = 0;
  bool released = false;
  step.action = [&](CCatalogingThread*, int id) {
    {
      std::lock_guard<std::mutex> guard(lock);
      most = std::max(most, ++reading);
    }
    if (id <= 2) {
      // Two steps wait outside until the test lets them go: two more begin.
      std::unique_lock<std::mutex> guard(lock);
      --reading;
      ++waiting;
      waitsChanged.notify_all();
      const CCthOutsideWait mark;
      guard.unlock();
      std::unique_lock<std::mutex> again(lock);
      waitsChanged.wait(again, [&] { return released; });
      --waiting;
      ++reading;
    } else {
      std::this_thread::sleep_for(milliseconds(5));
    }
    std::lock_guard<std::mutex> guard(lock);
    --reading;
  };
  for (int id = 1; id <= 12; ++id) ASSERT_EQ(1, manager.addAsset(nullptr, id));
  ASSERT_EQ(1, manager.startWorking(&step));
  // Entries 3 to 12 are read by the turns the two waits lent.
  ASSERT_TRUE(step.waitFor([&] { return step.finished == 10; }));
  {
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(2, waiting);
    EXPECT_LE(most, 2);
    released = true;
  }
  waitsChanged.notify_all();
  ASSERT_TRUE(step.waitFor([&] { return step.finished == 12; }));
  EXPECT_TRUE(becomes(manager, 0));
}

// While as many threads wait for another process as the run has spare
// threads, a thread passes over entries of the kind they waited in for one
// of another kind: the text file is read while the web pages wait, not
// after the last of them.
TEST(WorkManager, EntriesOfAKindThatWaitsArePassedOverWhileTheSparesWait) {
  // Two turns and a spare thread.
  ThreadsSetting threads(2);
  // The accesses outlive the run's threads, which end with the step.
  ExtensionAccess page("HTML"), text("txt");
  CountingStep step;
  CWorkManager& manager = step.manager;
  std::mutex gate;
  gate.lock();
  step.action = [&](CCatalogingThread*, int id) {
    if (id > 4) return;
    const CCthOutsideWait mark;
    std::lock_guard<std::mutex> wait(gate);
  };
  for (int id = 1; id <= 4; ++id) ASSERT_EQ(1, manager.addAsset(&page, id));
  ASSERT_EQ(1, manager.addAsset(&text, 5));
  ASSERT_EQ(1, manager.startWorking(&step));
  // Only the text file can finish while the gate is shut.
  const bool textRead = step.waitFor([&] { return step.finished == 1; });
  gate.unlock();
  ASSERT_TRUE(textRead);
  ASSERT_TRUE(step.waitFor([&] { return step.finished == 5; }));
  ASSERT_EQ(1, manager.stopWorking());
  // The last page, behind the three that waited, came after the text.
  const std::vector<int> order = step.takenIDs();
  EXPECT_LT(std::find(order.begin(), order.end(), 5), std::find(order.begin(), order.end(), 4));
}

// One turn has no spare thread to lend it to: the run reads in the queue's
// order, waits or not.
TEST(WorkManager, OneTurnReadsInTheQueuesOrderThroughWaits) {
  ThreadsSetting threads(1);
  ExtensionAccess page("html"), text("txt");
  CountingStep step;
  CWorkManager& manager = step.manager;
  // The pages wait for no time at all: the kind is learnt all the same.
  step.action = [](CCatalogingThread*, int id) {
    if (id != 3) {
      const CCthOutsideWait mark;
    }
  };
  for (int id : {1, 2}) ASSERT_EQ(1, manager.addAsset(&page, id));
  ASSERT_EQ(1, manager.addAsset(&text, 3));
  ASSERT_EQ(1, manager.addAsset(&page, 4));
  ASSERT_EQ(1, manager.startWorking(&step));
  ASSERT_TRUE(step.waitFor([&] { return step.finished == 4; }));
  ASSERT_EQ(1, manager.stopWorking());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), step.takenIDs());
}

// A failing step costs its thread a pause, not its life.
TEST(WorkManager, AFailingStepDoesNotStopItsThread) {
  ThreadsSetting threads(1);
  CountingStep step;
  CWorkManager& manager = step.manager;
  step.failing = {1, 2};
  for (int id : {1, 2, 3}) ASSERT_EQ(1, manager.addAsset(nullptr, id));
  ASSERT_EQ(1, manager.startWorking(&step));
  ASSERT_TRUE(step.waitFor([&] { return step.finished == 3; }));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), step.takenIDs());
}

// Stopping discards what waits, lets every thread finish the entry it is
// in and ends the threads; nothing is queued afterwards.
TEST(WorkManager, StopDiscardsTheQueueAndJoinsAfterTheCurrentEntries) {
  ThreadsSetting threads(2);
  CountingStep step;
  CWorkManager& manager = step.manager;
  step.action = [](CCatalogingThread*, int) { std::this_thread::sleep_for(milliseconds(30)); };
  for (int id = 1; id <= 20; ++id) ASSERT_EQ(1, manager.addAsset(nullptr, id));
  ASSERT_EQ(1, manager.startWorking(&step));
  ASSERT_TRUE(step.waitFor([&] { return !step.taken.empty(); }));
  ASSERT_EQ(1, manager.stopWorking());
  {
    std::lock_guard<std::mutex> guard(step.lock);
    EXPECT_LT(step.taken.size(), 20u);
    EXPECT_EQ(int(step.taken.size()), step.finished);
  }
  EXPECT_EQ(0, step.references);
  EXPECT_EQ(0, workingOf(manager));
  EXPECT_EQ(0, manager.addAsset(nullptr, 21));
}

// A step that stops the run (the abort after a failed add) returns from
// stopWorking without waiting for itself; the run's threads end after
// their step and the destructor joins them.
TEST(WorkManager, StopFromARunThreadReturnsAndTheDestructorJoins) {
  ThreadsSetting threads(3);
  std::atomic<int> stopped{-1};
  std::atomic<int> addAfterStop{-1};
  {
    CountingStep step;
    CWorkManager& manager = step.manager;
    step.action = [&](CCatalogingThread*, int id) {
      if (id != 2) return;
      stopped = manager.stopWorking();
      addAfterStop = manager.addAsset(nullptr, 99);
    };
    for (int id = 1; id <= 6; ++id) ASSERT_EQ(1, manager.addAsset(nullptr, id));
    ASSERT_EQ(1, manager.startWorking(&step));
    ASSERT_TRUE(step.waitFor([&] { return stopped != -1; }));
    EXPECT_EQ(1, stopped);
    EXPECT_EQ(0, addAfterStop);
  }
  SUCCEED();
}

// Eight threads re-adding entries (as containers add their contents) while
// the owner adds more and stops in the middle.
TEST(WorkManager, EightThreadsAddTakeAndStopUnderLoad) {
  ThreadsSetting threads(8);
  for (int round = 0; round < 3; ++round) {
    CountingStep step;
    CWorkManager& manager = step.manager;
    step.action = [&](CCatalogingThread*, int id) {
      if (id < 400) manager.addAsset(nullptr, id * 2);
    };
    ASSERT_EQ(1, manager.startWorking(&step));
    for (int id = 1; id <= 200; ++id) manager.addAsset(nullptr, id);
    ASSERT_TRUE(step.waitFor([&] { return step.finished >= 50; }));
    std::thread stopper([&] { manager.stopWorking(); });
    for (int id = 1; id <= 50; ++id) manager.addAsset(nullptr, id);
    stopper.join();
    EXPECT_EQ(0, step.references);
    EXPECT_EQ(0, manager.addAsset(nullptr, 1));
  }
}

// Every thread works on a copy of the catalog entry's collection of its
// own, made on first use and kept.
TEST(WorkManager, EachThreadClonesTheCatalogCollectionOnce) {
  inChildProcess([] {
    RecordsCatalogScope scope(1);
    CInterfacePtr<CItemCollection> shared = scope.newCollection();
    ASSERT_TRUE(shared);
    ThreadsSetting threads(2);
    CountingStep step;
    CWorkManager& manager = step.manager;
    step.shared = shared;
    std::mutex lock;
    std::map<CCatalogingThread*, std::set<CItemCollection*>> copies;
    step.action = [&](CCatalogingThread* thread, int id) {
      for (int i = 0; i < 2; ++i) {
        CInterfacePtr<CItemCollection> copy;
        EXPECT_EQ(1, thread->getWorkItemCollection(id, &copy));
        std::lock_guard<std::mutex> guard(lock);
        copies[thread].insert(copy);
      }
      std::this_thread::sleep_for(milliseconds(20));
    };
    for (int i = 0; i < 6; ++i) ASSERT_EQ(1, manager.addAsset(nullptr, 1));
    ASSERT_EQ(1, manager.startWorking(&step));
    ASSERT_TRUE(step.waitFor([&] { return step.finished == 6; }));
    ASSERT_EQ(1, manager.stopWorking());
    std::set<CItemCollection*> all;
    for (const auto& [thread, made] : copies) {
      EXPECT_EQ(1u, made.size());
      EXPECT_EQ(0u, made.count(shared));
      all.insert(made.begin(), made.end());
    }
    EXPECT_EQ(copies.size(), all.size());
  });
}

// The storing thread's batch of saves with its served adds sent ahead: the
// request goes on a thread of its own while the batch takes the next
// records, only one request is out at a time, and every add sent ahead is
// finished, with the reports kept beside it, before anything kept after it.

#include "cataloging/SaveBatch.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CWakeUpCount.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "fixtures/TestUnknown.h"
#include "session/AssetStoreDoubles.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

// A table that answers each request once the test lets it, recording the
// records of each request, the thread it came on and how many requests had
// been answered when it came; every record is added as it is, or the
// request fails as a whole.
class CHeldTable : public CTestCounted<ITableAddBatch> {
 public:
  CHeldTable() : CTestCounted(IID_ITableAddBatch) {}

  tResultCode addRecordsUnlessFound(tTableAdd* adds, unsigned count) override {
    std::unique_lock<std::mutex> guard(m_lock);
    std::vector<int> ids;
    for (unsigned i = 0; i < count; ++i) {
      int id = 0;
      adds[i].record->getID(&id);
      ids.push_back(id);
    }
    requests.push_back(ids);
    threads.push_back(std::this_thread::get_id());
    answeredBefore.push_back(m_answered);
    m_changed.notify_all();
    m_changed.wait(guard, [&] { return m_released > 0; });
    --m_released;
    ++m_answered;
    if (failing) {
      uerNoError(kItemNotSaved);
      return kcomFailure;
    }
    for (unsigned i = 0; i < count; ++i) adds[i].added = adds[i].record;
    return kcomSuccess;
  }

  // Lets one request answer.
  void release() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_released;
    m_changed.notify_all();
  }
  // Waits until `count` requests came in.
  void awaitRequests(size_t count) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return requests.size() >= count; });
  }

  std::vector<std::vector<int>> requests;
  std::vector<std::thread::id> threads;
  std::vector<int> answeredBefore;
  bool failing = false;

 private:
  void released(u32) override {}

  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_released = 0;
  int m_answered = 0;
};

class SaveBatchTest : public ::testing::Test {
 protected:
  // An add of a record with ID `id`, whose finish writes "added <id>" or
  // "failed <id> <error>" to the log.
  void keepAdd(CSaveBatch* batch, int id) {
    tTableAdd add;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&add.record));
    add.record->setID(id);
    batch->keepAdd(&table, std::move(add), nullptr, [this, id](const tTableAdd& outcome, bool) {
      unsigned error = 0;
      if (outcome.error) outcome.error->getNumber(&error);
      log.push_back(outcome.failed ? "failed " + std::to_string(id) + " " + std::to_string(error)
                                   : outcome.added ? "added " + std::to_string(id) : "none");
      return outcome.failed ? 0 : 1;
    });
  }
  void keepReport(CSaveBatch* batch, const std::string& name) {
    batch->keepReport([this, name] {
      log.push_back(name);
      return 1;
    });
  }

  CHeldTable table;
  std::vector<std::string> log;
};

TEST_F(SaveBatchTest, AddsSentAheadAreFinishedInTheirPlaceBeforeThoseKeptAfterThem) {
  CWakeUpCount answered;
  CSaveBatch batch;
  keepAdd(&batch, 1);
  keepReport(&batch, "report A");
  keepAdd(&batch, 2);
  ASSERT_EQ(1, batch.sendAhead(&answered));
  table.awaitRequests(1);
  // The request waits for the table, and the batch takes the next records.
  EXPECT_NE(std::this_thread::get_id(), table.threads[0]);
  EXPECT_FALSE(batch.sentAheadAnswered());
  const uint64_t seen = answered.current();
  keepAdd(&batch, 3);
  keepReport(&batch, "report B");
  EXPECT_TRUE(log.empty());

  table.release();
  while (!batch.sentAheadAnswered()) answered.waitPast(seen, 1000);
  // Finished only on the saving thread, by the next end or send.
  EXPECT_TRUE(log.empty());
  table.release();
  ASSERT_EQ(1, batch.end());
  EXPECT_EQ((std::vector<std::string>{"added 1", "report A", "added 2", "added 3", "report B"}), log);
  EXPECT_EQ((std::vector<std::vector<int>>{{1, 2}, {3}}), table.requests);
  EXPECT_EQ(std::this_thread::get_id(), table.threads[1]);
}

TEST_F(SaveBatchTest, TheNextSendWaitsForTheAnswerBeforeItAndOnlyOneRequestIsOut) {
  CSaveBatch batch;
  keepAdd(&batch, 1);
  ASSERT_EQ(1, batch.sendAhead(nullptr));
  keepAdd(&batch, 2);
  table.awaitRequests(1);
  std::thread answer([&] { table.release(); });
  ASSERT_EQ(1, batch.sendAhead(nullptr));
  answer.join();
  // The first was finished before the second went, which came after the
  // first's answer.
  EXPECT_EQ((std::vector<std::string>{"added 1"}), log);
  table.awaitRequests(2);
  EXPECT_EQ((std::vector<int>{0, 1}), table.answeredBefore);
  table.release();
  ASSERT_EQ(1, batch.finishSentAhead());
  EXPECT_EQ((std::vector<std::string>{"added 1", "added 2"}), log);
  // Nothing is out now: finishing again and ending do nothing.
  ASSERT_EQ(1, batch.finishSentAhead());
  ASSERT_EQ(1, batch.end());
  EXPECT_EQ(2u, log.size());
}

// The saving thread goes on draining while a request is out: the emptied
// batch holds nothing and awaits the answer, which it finishes only when
// asked.
TEST_F(SaveBatchTest, WhileARequestIsOutTheEmptiedBatchAwaitsItsAnswer) {
  CWakeUpCount answered;
  CSaveBatch batch;
  EXPECT_TRUE(batch.isEmpty());
  EXPECT_FALSE(batch.awaitsSentAhead());
  keepAdd(&batch, 1);
  EXPECT_FALSE(batch.isEmpty());
  ASSERT_EQ(1, batch.sendAhead(&answered));
  table.awaitRequests(1);
  EXPECT_TRUE(batch.isEmpty());
  EXPECT_TRUE(batch.awaitsSentAhead());
  EXPECT_FALSE(batch.sentAheadAnswered());

  const uint64_t seen = answered.current();
  table.release();
  while (!batch.sentAheadAnswered()) answered.waitPast(seen, 1000);
  EXPECT_FALSE(batch.awaitsSentAhead());
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(1, batch.finishSentAhead());
  EXPECT_EQ((std::vector<std::string>{"added 1"}), log);
  EXPECT_FALSE(batch.awaitsSentAhead());
  EXPECT_FALSE(batch.sentAheadAnswered());
}

TEST_F(SaveBatchTest, ARequestThatFailsFailsEveryAddItCarriedWithItsError) {
  table.failing = true;
  {
    CSaveBatch batch;
    keepAdd(&batch, 1);
    keepAdd(&batch, 2);
    ASSERT_EQ(1, batch.sendAhead(nullptr));
    table.release();
    // The batch's end, here its destruction, finishes them.
  }
  EXPECT_EQ((std::vector<std::string>{"failed 1 " + std::to_string(kItemNotSaved),
                                      "failed 2 " + std::to_string(kItemNotSaved)}),
            log);
  EXPECT_EQ(0u, takeError());
}

// A table whose every guard finds the records of its key, as a served
// table's guard finds those of one almost unique ID: all the records
// stored before the add, those of its own request before it included,
// but for the examined ones and those of the earlier adds it passes over.
class CKeyedTable : public CTestCounted<ITableAddBatch> {
 public:
  CKeyedTable() : CTestCounted(IID_ITableAddBatch) {}

  tResultCode addRecordsUnlessFound(tTableAdd* adds, unsigned count) override {
    for (unsigned i = 0; i < count; ++i) {
      tTableAdd& add = adds[i];
      int id = 0;
      add.record->getID(&id);
      CStdSet<int> passedOver(add.examined);
      for (unsigned earlier = 0; earlier < i; ++earlier) {
        int earlierID = 0;
        if (add.passed.contains(int(earlier)) && adds[earlier].added &&
            adds[earlier].added->getID(&earlierID) == kcomSuccess) {
          passedOver.add(earlierID);
        }
      }
      for (const auto& [storedID, key] : stored) {
        if (add.guard && key == keys[id] && !passedOver.contains(storedID)) add.found.add(storedID);
      }
      if (!add.found.isEmpty()) continue;
      add.added = add.record;
      stored.emplace_back(id, keys[id]);
    }
    return kcomSuccess;
  }

  std::map<int, std::string> keys;
  std::vector<std::pair<int, std::string>> stored;

 private:
  void released(u32) override {}
};

class SaveBatchKinTest : public ::testing::Test {
 protected:
  // Record `id` of the guard key `key`, with the asset at `path` as its kin
  // (none with an empty path).
  void keepAdd(CSaveBatch* batch, int id, const std::string& key, const std::string& path) {
    tTableAdd add;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&add.record));
    add.record->setID(id);
    ASSERT_EQ(kcomSuccess, createQueryInstance(&add.guard));
    table.keys[id] = key;
    CSaveBatch::tKin kin;
    if (!path.empty()) {
      kin.key = CXString(key.c_str());
      // Created with its one reference, which the kin takes over.
      *&kin.asset = TestFileAccess::create(&store, path);
    }
    batch->keepAdd(&table, std::move(add), nullptr,
                   [this, id](const tTableAdd& outcome, bool) {
                     std::string line = std::to_string(id) + (outcome.added ? " added" : " found");
                     CStdArray<int> found;
                     outcome.found.toArray(&found);
                     for (u32 i = 0; i < found.count; ++i) line += " " + std::to_string(found.elements[i]);
                     log.push_back(line);
                     return 1;
                   },
                   std::move(kin));
  }

  TestAssetStore store{"/kin"};
  CKeyedTable table;
  std::vector<std::string> log;
};

// What the guards find is what a search of each record found would leave:
// the records of the same asset, and those whose assets cannot be told
// apart (no kin, or kin forgotten).
TEST_F(SaveBatchKinTest, GuardsPassOverTheKinOfOtherAssetsInTheirRequestAndAfterIt) {
  CSaveBatch batch;
  keepAdd(&batch, 1, "stamp", "/kin/a.jar/MANIFEST.MF");
  keepAdd(&batch, 2, "stamp", "/kin/b.jar/MANIFEST.MF");
  keepAdd(&batch, 3, "stamp", "/kin/a.jar/MANIFEST.MF");  // the asset of 1 again
  keepAdd(&batch, 4, "other", "/kin/c.jar/MANIFEST.MF");
  keepAdd(&batch, 5, "stamp", "");                         // no kin: its guard finds the others
  ASSERT_EQ(1, batch.end());
  EXPECT_EQ((std::vector<std::string>{"1 added", "2 added", "3 found 1", "4 added", "5 found 1 2"}), log);

  // Later requests: the kin added before, by their IDs.
  log.clear();
  keepAdd(&batch, 6, "stamp", "/kin/d.jar/MANIFEST.MF");
  keepAdd(&batch, 7, "stamp", "/kin/b.jar/MANIFEST.MF");
  ASSERT_EQ(1, batch.end());
  EXPECT_EQ((std::vector<std::string>{"6 added", "7 found 2"}), log);

  // A long run of records of keys of their own forgets those first: the
  // kin of a key that records share are still passed over after it.
  log.clear();
  for (int id = 100; id < 500; ++id) {
    keepAdd(&batch, id, "lone " + std::to_string(id), "/kin/lone/" + std::to_string(id));
    if (id % 100 == 99) {
      ASSERT_EQ(1, batch.end());
    }
  }
  keepAdd(&batch, 8, "stamp", "/kin/e.jar/MANIFEST.MF");
  keepAdd(&batch, 9, "lone 100", "/kin/lone/other");
  ASSERT_EQ(1, batch.end());
  EXPECT_EQ("8 added", log[log.size() - 2]);
  EXPECT_EQ("9 found 100", log.back()) << "the oldest lone record is forgotten: its guard finds it";
}

}  // namespace


// The request queue: where each kind of request is served, the hold queue,
// shutting down with threads waiting and pushes going on, and a burst over
// the dispatch pool.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "PrefsTestSupport.h"
#include "transport/RequestQueue.h"
#include "transport/TransportTestSupport.h"

namespace {

constexpr auto kQueuePatience = std::chrono::seconds(20);

// The requests served, by message ID, with the serving thread.
class tServedRequests {
 public:
  static void record(tRequest* request, void* context) {
    static_cast<tServedRequests*>(context)->add(request);
  }

  void add(tRequest* request) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_threads.insert(std::this_thread::get_id());
    m_served.push_back({request->messageID, std::this_thread::get_id()});
    m_changed.notify_all();
    // The first requests wait until `m_spread` threads serve at once.
    if (m_threads.size() <= m_spread) {
      m_changed.wait_for(guard, kQueuePatience, [this] { return m_threads.size() >= m_spread; });
    }
  }

  // Waits (at most 20 s) until `count` requests were served.
  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, kQueuePatience, [&] { return m_served.size() >= count; });
  }

  std::vector<std::pair<u32, std::thread::id>> served() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_served;
  }

  std::set<std::thread::id> threads() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_threads;
  }

  // Makes the first handlers wait until `count` threads serve at once.
  void spreadOver(size_t count) { m_spread = count; }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::pair<u32, std::thread::id>> m_served;
  std::set<std::thread::id> m_threads;
  size_t m_spread = 0;
};

class RequestQueue : public TransportTest {
 protected:
  void TearDown() override { setProduct("TransportTest"); }

  // Lets long tasks run on threads of their own.
  static void makeProcessMultiThreaded() {
    tProductInfo* info = nullptr;
    updGetInfo(&info, nullptr);
    info->isMultiThreaded = 1;
  }

  u32 referencesOf(IPack* pack) {
    pack->AddRef();
    return pack->Release();
  }

  tServedRequests served;
};

TEST_F(RequestQueue, EachKindIsServedWhereItBelongs) {
  CRequestQueue queue(2, tServedRequests::record, &served);
  const auto me = std::this_thread::get_id();
  EXPECT_EQ(0, queue.pushToEnd(kRequestImmediate, 3, nullptr, nullptr));
  ASSERT_EQ(1u, served.served().size());  // before the push returned
  EXPECT_EQ(me, served.served()[0].second);

  EXPECT_EQ(0, queue.pushToEnd(kRequestDispatch, 10, nullptr, nullptr));
  ASSERT_TRUE(served.waitFor(2));
  EXPECT_NE(me, served.served()[1].second);

  EXPECT_EQ(0, queue.pushToEnd(kRequestHold, 20, nullptr, nullptr));
  EXPECT_EQ(0, queue.pushToEnd(kRequestHold, 21, nullptr, nullptr));
  EXPECT_EQ(2u, served.served().size());  // held until drained
  queue.flushItemsOnHold(0);
  ASSERT_EQ(4u, served.served().size());
  EXPECT_EQ((std::pair<u32, std::thread::id>{20, me}), served.served()[2]);
  EXPECT_EQ((std::pair<u32, std::thread::id>{21, me}), served.served()[3]);

  EXPECT_EQ(0, queue.pushToEnd(tRequestQueueing(7), 70, nullptr, nullptr));
  EXPECT_EQ(0, queue.processNextRequest(tRequestQueueing(1), kcthWaitForever));
  EXPECT_EQ(0, queue.processNextRequest(tRequestQueueing(7), kcthWaitForever));
  queue.shutDown(kcthWaitForever);
  EXPECT_EQ(4u, served.served().size());
}

TEST_F(RequestQueue, ALongTaskRunsOnItsOwnThreadOnlyInAMultiThreadedProcess) {
  CRequestQueue queue(1, tServedRequests::record, &served);
  const auto me = std::this_thread::get_id();
  forgetProduct();
  EXPECT_EQ(0, queue.pushToEnd(kRequestLongTask, 1, nullptr, nullptr));
  ASSERT_EQ(1u, served.served().size());
  EXPECT_EQ(me, served.served()[0].second);

  setProduct("TransportTest");
  EXPECT_EQ(0, queue.pushToEnd(kRequestLongTask, 2, nullptr, nullptr));
  ASSERT_EQ(2u, served.served().size());  // the product alone is not enough
  EXPECT_EQ(me, served.served()[1].second);

  makeProcessMultiThreaded();
  tPackRef pack = newPack();
  EXPECT_EQ(0, queue.pushToEnd(kRequestLongTask, 3, pack, nullptr));
  ASSERT_TRUE(served.waitFor(3));
  EXPECT_NE(me, served.served()[2].second);
  // A later long task deletes the ended thread, and with it the request.
  queue.shutDownLongTasks(kcthWaitForever);
  EXPECT_EQ(1u, referencesOf(pack));
}

TEST_F(RequestQueue, WithoutDispatchThreadsRequestsWaitUntilTheQueueGoes) {
  tPackRef pack = newPack();
  {
    CRequestQueue queue(0, tServedRequests::record, &served);
    EXPECT_EQ(0u, queue.dispatchThreadCount());
    EXPECT_EQ(0, queue.pushToEnd(kRequestDispatch, 1, pack, nullptr));
    EXPECT_EQ(0, queue.pushToEnd(kRequestHold, 2, pack, nullptr));
    EXPECT_EQ(3u, referencesOf(pack));
    queue.shutDown(0);
    EXPECT_EQ(0, queue.processNextRequest(kRequestHold, 0));  // not after shutDown
  }
  EXPECT_TRUE(served.served().empty());
  EXPECT_EQ(1u, referencesOf(pack));
}

TEST_F(RequestQueue, ShutDownEndsWaitingDispatchThreads) {
  CRequestQueue queue(3, tServedRequests::record, &served);
  EXPECT_EQ(3u, queue.dispatchThreadCount());
  // The threads wait without limit: shutDown returns only when it woke them.
  EXPECT_EQ(0, queue.shutDown(kcthWaitForever));
  EXPECT_EQ(0u, queue.dispatchThreadCount());
  EXPECT_EQ(0, queue.pushToEnd(kRequestDispatch, 1, nullptr, nullptr));
  EXPECT_EQ(0, queue.processNextRequest(kRequestDispatch, kcthWaitForever));
  queue.flushItemsOnHold(0);
  EXPECT_TRUE(served.served().empty());
}

TEST_F(RequestQueue, ABurstSpreadsOverEveryDispatchThreadAndRunsEachOnce) {
  constexpr u32 kThreads = 4;
  constexpr u32 kBurst = 1000;
  served.spreadOver(kThreads);
  CRequestQueue queue(kThreads, tServedRequests::record, &served);
  for (u32 id = 0; id < kBurst; ++id) ASSERT_EQ(0, queue.pushToEnd(kRequestDispatch, id, nullptr, nullptr));
  ASSERT_TRUE(served.waitFor(kBurst));
  queue.shutDown(kcthWaitForever);
  std::map<u32, int> runs;
  for (const auto& [id, thread] : served.served()) ++runs[id];
  EXPECT_EQ(kBurst, runs.size());
  for (const auto& [id, count] : runs) EXPECT_EQ(1, count) << id;
  EXPECT_EQ(kThreads, served.threads().size());
  EXPECT_EQ(0u, served.threads().count(std::this_thread::get_id()));
}

TEST_F(RequestQueue, PushesFromSeveralThreadsDuringShutDownLoseNothing) {
  tPackRef pack = newPack();
  {
    CRequestQueue queue(3, tServedRequests::record, &served);
    std::vector<std::thread> pushers;
    for (u32 pusher = 0; pusher < 4; ++pusher) {
      pushers.emplace_back([&queue, &pack, pusher] {
        for (u32 count = 0; count < 200; ++count) {
          const tRequestQueueing kind = tRequestQueueing((pusher + count) % 4 == 3 ? 3 : (count % 2) * 2);
          queue.pushToEnd(kind, pusher * 1000 + count, pack, nullptr);
        }
      });
    }
    queue.shutDown(kcthWaitForever);
    for (std::thread& pusher : pushers) pusher.join();
    queue.flushItemsOnHold(0);
  }
  // Every request was served or, queued after shut-down, released with
  // the queue; none was served twice.
  std::set<u32> ids;
  for (const auto& [id, thread] : served.served()) EXPECT_TRUE(ids.insert(id).second) << id;
  EXPECT_EQ(1u, referencesOf(pack));
}

}  // namespace

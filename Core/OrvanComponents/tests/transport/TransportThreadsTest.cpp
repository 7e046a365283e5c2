// The service threads of the connection manager against a recording
// manager: what each loop calls, with which waits, and the pauses between
// calls (bounds far from the loops' own, and no assertion on how long a
// test takes).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "transport/TransportThreads.h"

namespace {

typedef std::chrono::steady_clock tLoopClock;

// One call of a loop: the wait it passed and when it came.
struct tLoopCall {
  u32 ms;
  tLoopClock::time_point at;
};

// Records the calls; handleNextEvent answers `handled` and doIdle
// `moreWork`. With `waitUntilEnded` the event and write calls wait, as a
// select without limit does, until their wait is ended.
class tRecordingManager final : public ITransportServiceLoops {
 public:
  void setIOThreadID(pthread_t thread) override {
    std::lock_guard<std::mutex> guard(m_lock);
    ioThreadFromItself = pthread_equal(thread, pthread_self()) != 0;
    callsBeforeIOThreadID = m_calls.size();
  }
  tResultCode handleNextEvent(u32 ms, int* handled) override {
    *handled = handledAnswer;
    const tResultCode recorded = add(ms);
    waitForEnd(&m_eventWaitEnded);
    return failRounds ? kcomFailure : recorded;
  }
  tResultCode handlePendingWrite(u32 ms) override {
    const tResultCode recorded = add(ms);
    waitForEnd(&m_writeWaitEnded);
    return recorded;
  }
  void endEventWait() override { end(&m_eventWaitEnded); }
  void endWriteWait() override { end(&m_writeWaitEnded); }
  tResultCode doIdle(int* moreWork) override {
    std::unique_lock<std::mutex> guard(m_lock);
    moreWorkOnEntry.push_back(*moreWork);
    guard.unlock();
    *moreWork = moreWorkAnswer;
    return add(0);
  }

  // Waits (at most 20 s) for `count` calls; a copy of them.
  std::vector<tLoopCall> waitForCalls(size_t count) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::seconds(20), [&] { return m_calls.size() >= count; });
    return m_calls;
  }

  int handledAnswer = 0;
  int moreWorkAnswer = 0;
  bool failRounds = false;
  std::vector<int> moreWorkOnEntry;
  bool ioThreadFromItself = false;
  size_t callsBeforeIOThreadID = 99;
  bool waitUntilEnded = false;

 private:
  void waitForEnd(bool* ended) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return !waitUntilEnded || *ended; });
    *ended = false;
  }
  void end(bool* ended) {
    std::lock_guard<std::mutex> guard(m_lock);
    *ended = true;
    m_changed.notify_all();
  }

  tResultCode add(u32 ms) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_calls.push_back({ms, tLoopClock::now()});
    m_changed.notify_all();
    return kcomSuccess;
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<tLoopCall> m_calls;
  bool m_eventWaitEnded = false;
  bool m_writeWaitEnded = false;
};

// Runs `thread` until `count` calls were recorded, then stops it.
std::vector<tLoopCall> runFor(CCthThread& thread, tRecordingManager& manager, size_t count) {
  EXPECT_EQ(1, thread.start());
  std::vector<tLoopCall> calls = manager.waitForCalls(count);
  thread.stop();
  EXPECT_EQ(1, thread.join(kcthWaitForever));
  EXPECT_GE(calls.size(), count);
  return calls;
}

// The pauses between consecutive calls, in milliseconds.
std::vector<double> pausesOf(const std::vector<tLoopCall>& calls) {
  std::vector<double> pauses;
  for (size_t next = 1; next < calls.size(); ++next) {
    pauses.push_back(std::chrono::duration<double, std::milli>(calls[next].at - calls[next - 1].at).count());
  }
  return pauses;
}

TEST(TransportThreads, TheIOLoopWaitsInSelectAndGoesOnWhenARoundHandledNothing) {
  tRecordingManager manager;
  CIOThread thread(&manager);
  // A round that handled nothing ended its select because the time ran
  // out or the thread was woken for new work: the next round follows at
  // once, with the same wait.
  const std::vector<tLoopCall> calls = runFor(thread, manager, 6);
  // The thread recorded itself before its first call.
  EXPECT_TRUE(manager.ioThreadFromItself);
  EXPECT_EQ(0u, manager.callsBeforeIOThreadID);
  ASSERT_GE(calls.size(), 6u);
  for (const tLoopCall& call : calls) EXPECT_EQ(970u, call.ms);
}

TEST(TransportThreads, AFailedIORoundPausesAsAnIdleOneDoes) {
  tRecordingManager manager;
  manager.handledAnswer = 1;
  manager.failRounds = true;
  CIOThread thread(&manager);
  for (double pause : pausesOf(runFor(thread, manager, 4))) EXPECT_GE(pause, 9.0);
}

TEST(TransportThreads, TheWriteLoopWaitsForItsEventWithoutPausing) {
  tRecordingManager manager;
  CWriteThread thread(&manager);
  for (const tLoopCall& call : runFor(thread, manager, 20)) EXPECT_EQ(470u, call.ms);
}

TEST(TransportThreads, TheIdleLoopPausesUnlessAHandlerAsksForMore) {
  for (int moreWork : {0, 1}) {
    tRecordingManager manager;
    manager.moreWorkAnswer = moreWork;
    CIdleThread thread(&manager);
    const std::vector<tLoopCall> calls = runFor(thread, manager, 4);
    for (int onEntry : manager.moreWorkOnEntry) EXPECT_EQ(0, onEntry);
    if (!moreWork) {
      for (double pause : pausesOf(calls)) EXPECT_GE(pause, 49.0);
    }
  }
}

// Asking the IO or the write thread to stop ends the wait its loop is in,
// so the thread ends without waiting that round out.
TEST(TransportThreads, StoppingEndsTheWaitOfTheLoopsRound) {
  for (bool io : {true, false}) {
    tRecordingManager manager;
    manager.waitUntilEnded = true;
    CIOThread ioThread(&manager);
    CWriteThread writeThread(&manager);
    CCthThread& thread = io ? static_cast<CCthThread&>(ioThread) : writeThread;
    ASSERT_EQ(1, thread.start());
    manager.waitForCalls(1);
    thread.stop();
    EXPECT_EQ(1, thread.join(10000)) << (io ? "IO" : "write");
    // A thread still waiting is let go, so that the test ends.
    manager.endEventWait();
    manager.endWriteWait();
  }
}

}  // namespace

#include "CThreadAction.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CCthThread.h"
#include "ChildProcess.h"
#include "ComponentTestSupport.h"
#include "TestErrors.h"
#include "ThreadTestSupport.h"
#include "osMainEventQueue.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kFailure = 1003;
constexpr unsigned kNotHandedOver = 502;

// Records its name in `log` when it runs, on the main thread only, and
// succeeds or fails with error 1003; tells `destroyed` when it is gone.
class RecordingAction : public CThreadAction {
 public:
  RecordingAction(std::vector<std::string>* log, const char* name, bool succeeds = true, int wait = 1,
                  int deleteWhenDone = 0, bool* destroyed = nullptr)
      : CThreadAction(wait, deleteWhenDone), log_(log), name_(name), succeeds_(succeeds), destroyed_(destroyed) {}
  ~RecordingAction() override {
    if (destroyed_) *destroyed_ = true;
  }

  // Work of its own before the recording, on the main thread.
  std::function<void()> during;

 protected:
  int doActionSelf() override {
    log_->push_back(cthIsMainThread() ? name_ : name_ + " off the main thread");
    if (during) during();
    return succeeds_ ? 1 : uerNoError(kFailure);
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  bool succeeds_;
  bool* destroyed_;
};

// A thread that asks for an action and keeps the result and the error it
// got on its own thread. Used in child processes only: a requester still
// waiting at its end ends the child, which could not destroy the action
// the thread waits for.
class Requester {
 public:
  explicit Requester(CThreadAction* action)
      : thread_([this, action] {
          result = action->executeInMainThreadInternal(__FILE__, __LINE__);
          error = takeError();
          finished = true;
        }) {}
  ~Requester() {
    if (!finished) {
      ADD_FAILURE() << "a requester still waits";
      fflush(nullptr);
      _exit(1);
    }
    thread_.join();
  }

  std::atomic<bool> finished{false};
  int result = -1;
  unsigned error = 0;

 private:
  std::thread thread_;
};

// Runs the queued actions for every action event until `done` holds, as
// the command-line tool's main loop does; false after ten seconds.
template <class Done>
bool mainLoopUntil(Done done) {
  return eventually([&] {
    tMainEvent event;
    while (osWaitMainEvent(&event, 0)) {
      if (event.type == kosEventApplicationDefined) CThreadAction::processThreadActionList();
    }
    return done();
  });
}

// Runs `body` in a child process that is the command-line tool.
template <class Body>
void asTheTool(Body body) {
  inChildProcess([&] {
    tProductInfo info = {};
    strcpy(info.productName, "VelmoraTool");
    info.productKind = kupdKindDesktopClient;
    info.isAnyClient = 1;
    updSetInfo(&info);
    ASSERT_TRUE(updProductIsVelmoraTool());
    body();
  });
}

TEST(MainThreadActions, AWaitingActionAskedForOnTheMainThreadRunsAtOnceWithItsResult) {
  std::vector<std::string> log;
  RecordingAction succeeding(&log, "succeeding");
  EXPECT_EQ(1, succeeding.executeInMainThreadInternal(__FILE__, __LINE__));
  EXPECT_EQ(0u, takeError());

  RecordingAction failing(&log, "failing", false);
  EXPECT_EQ(0, failing.executeInMainThreadInternal(__FILE__, __LINE__));
  EXPECT_EQ(kFailure, takeError());

  EXPECT_EQ((std::vector<std::string>{"succeeding", "failing"}), log);
  EXPECT_EQ(0u, CThreadAction::getThreadActionListSize());
  EXPECT_EQ(0u, osCountMainEvents());
}

TEST(MainThreadActions, OutsideTheToolARequestFromAnotherThreadFailsWith502) {
  inChildProcess([] {
    ASSERT_FALSE(updProductIsVelmoraTool());
    std::vector<std::string> log;
    RecordingAction action(&log, "never");
    {
      Requester requester(&action);
      ASSERT_TRUE(eventually([&] { return requester.finished.load(); }));
      EXPECT_EQ(0, requester.result);
      EXPECT_EQ(kNotHandedOver, requester.error);
    }
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(0u, CThreadAction::getThreadActionListSize());
    EXPECT_EQ(0u, osCountMainEvents());
    EXPECT_TRUE(log.empty());
  });
}

TEST(MainThreadActions, InTheToolTheActionsOfTwoThreadsRunInQueueOrder) {
  asTheTool([] {
    std::vector<std::string> log;
    RecordingAction first(&log, "first");
    RecordingAction second(&log, "second");
    Requester firstRequester(&first);
    ASSERT_TRUE(eventually([] { return CThreadAction::getThreadActionListSize() == 1; }));
    Requester secondRequester(&second);
    // A requester queues its action before it posts the main event.
    ASSERT_TRUE(eventually(
        [] { return CThreadAction::getThreadActionListSize() == 2 && osCountMainEvents() == 2; }));
    EXPECT_EQ(2u, osCountMainEvents());

    ASSERT_TRUE(mainLoopUntil([&] { return firstRequester.finished && secondRequester.finished; }));
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), log);
    EXPECT_EQ(1, firstRequester.result);
    EXPECT_EQ(1, secondRequester.result);
    EXPECT_EQ(0u, CThreadAction::getThreadActionListSize());
  });
}

TEST(MainThreadActions, InTheToolAFailingActionsErrorArrivesOnTheRequestingThreadOnly) {
  asTheTool([] {
    std::vector<std::string> log;
    RecordingAction failing(&log, "failing", false);
    Requester requester(&failing);
    ASSERT_TRUE(mainLoopUntil([&] { return requester.finished.load(); }));
    EXPECT_EQ(0, requester.result);
    EXPECT_EQ(kFailure, requester.error);
    EXPECT_EQ(0u, takeError()) << "the main thread holds no error";
    EXPECT_EQ(std::vector<std::string>{"failing"}, log);
  });
}

TEST(MainThreadActions, InTheToolASelfDeletingActionIsDestroyedAfterItHasRun) {
  asTheTool([] {
    std::vector<std::string> log;
    bool destroyed = false;
    {
      Requester requester(new RecordingAction(&log, "self-deleting", true, 0, 1, &destroyed));
      ASSERT_TRUE(eventually([&] { return requester.finished.load(); }));
      EXPECT_EQ(1, requester.result) << "a requester that does not wait gets 1 at once";
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(1u, CThreadAction::getThreadActionListSize());

    ASSERT_TRUE(mainLoopUntil([&] { return destroyed; }));
    EXPECT_EQ(std::vector<std::string>{"self-deleting"}, log);
    EXPECT_EQ(0u, CThreadAction::getThreadActionListSize());
  });
}

TEST(MainThreadActions, InTheToolAnActionThatCannotBeQueuedFailsWith502AtOnce) {
  asTheTool([] {
    osSetMainEventQueueCapacity(0);
    std::vector<std::string> log;
    RecordingAction action(&log, "never");
    Requester requester(&action);
    ASSERT_TRUE(eventually([&] { return requester.finished.load(); })) << "the requester waits for ever";
    EXPECT_EQ(0, requester.result);
    EXPECT_EQ(kNotHandedOver, requester.error);
    EXPECT_EQ(0u, CThreadAction::getThreadActionListSize());
    EXPECT_TRUE(log.empty());
  });
}

TEST(MainThreadActions, InTheToolAnActionQueuedDuringAPassRunsInTheNextOne) {
  asTheTool([] {
    std::vector<std::string> log;
    bool laterDestroyed = false;
    RecordingAction outer(&log, "outer");
    outer.during = [&] {
      // Queued from the main thread: an action that does not wait always
      // goes through the queue.
      auto* later = new RecordingAction(&log, "later", true, 0, 1, &laterDestroyed);
      EXPECT_EQ(1, later->executeInMainThreadInternal(__FILE__, __LINE__));
      CThreadAction::processThreadActionList();  // nested: returns at once
      log.push_back("after the nested pass");
    };
    Requester requester(&outer);
    ASSERT_TRUE(mainLoopUntil([&] { return requester.finished.load(); }));
    ASSERT_TRUE(mainLoopUntil([&] { return laterDestroyed; }));
    EXPECT_EQ((std::vector<std::string>{"outer", "after the nested pass", "later"}), log);
  });
}

}  // namespace

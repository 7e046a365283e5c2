#include "CCthThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "CCthEvent.h"
#include "ThreadTestSupport.h"
#include "uiuLanguage.h"

namespace {

// A thread whose body is given; it stops and joins before its body goes.
class BodyThread : public CCthThread {
 public:
  explicit BodyThread(std::function<void(BodyThread&)> body, const char* name = nullptr)
      : CCthThread(name), body_(std::move(body)) {}
  ~BodyThread() override {
    stop();
    join(kcthWaitForever);
  }
  void run() override { body_(*this); }

 private:
  std::function<void(BodyThread&)> body_;
};

// Runs until asked to stop; relies on the base class's destructor alone.
class PollingThread : public CCthThread {
 public:
  void run() override {
    while (!shouldStop()) sleepMilliSecs(1);
  }
};

TEST(Thread, NameIsCutTo63Characters) {
  const std::string seventy(70, 'n');
  struct Case {
    const char* name;
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, "<noNameThread>"},
      {"", ""},
      {"worker", "worker"},
      {seventy.c_str(), seventy.substr(0, 63)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, CCthThread(c.name).getName());
}

TEST(Thread, JoinWithoutLimitReturnsOnceRunHasReturned) {
  std::atomic<bool> finished{false};
  BodyThread thread([&](BodyThread&) {
    CCthThread::sleepMilliSecs(30);
    finished = true;
  });
  EXPECT_EQ(0, thread.isAlive());
  ASSERT_EQ(1, thread.start());
  EXPECT_EQ(1, thread.join(kcthWaitForever));
  EXPECT_TRUE(finished);
  EXPECT_EQ(0, thread.isAlive());
  EXPECT_EQ(1, thread.join(0));  // joined already
}

TEST(Thread, JoinWithALimitGivesUpOnALongRunningThread) {
  PollingThread thread;
  ASSERT_EQ(1, thread.start());
  int joined = -1;
  const long long elapsed = millisecondsTaken([&] { joined = thread.join(150); });
  EXPECT_EQ(0, joined);
  EXPECT_GE(elapsed, 100);
  EXPECT_EQ(1, thread.isAlive());

  EXPECT_EQ(0, thread.shouldStop());
  EXPECT_EQ(0, thread.stop());
  EXPECT_EQ(1, thread.stop());  // the flag stays set
  EXPECT_EQ(1, thread.shouldStop());
  EXPECT_EQ(1, thread.join(kcthWaitForever));
}

TEST(Thread, JoiningAThreadNeverStartedFails) {
  CCthThread thread("idle");
  EXPECT_EQ(0, thread.join(0));
  EXPECT_EQ(0, thread.join(kcthWaitForever));
}

TEST(Thread, DestructionStopsAndWaitsForTheBody) {
  auto* thread = new PollingThread;
  ASSERT_EQ(1, thread->start());
  delete thread;  // would hang if the body could not see the stop flag
}

TEST(Thread, KnowsItselfAndTheMainThread) {
  EXPECT_EQ(nullptr, cthGetCurrentThread());
  EXPECT_TRUE(pthread_equal(pthread_self(), cthGetMainThreadID()));
  EXPECT_TRUE(pthread_equal(pthread_self(), cthGetCurrentThreadID()));

  CCthThread* seen = reinterpret_cast<CCthThread*>(1);
  bool onMainThread = true;
  BodyThread thread([&](BodyThread&) {
    seen = cthGetCurrentThread();
    onMainThread = pthread_equal(cthGetCurrentThreadID(), cthGetMainThreadID());
  });
  ASSERT_EQ(1, thread.start());
  ASSERT_EQ(1, thread.join(kcthWaitForever));
  EXPECT_EQ(&thread, seen);
  EXPECT_FALSE(onMainThread);
  EXPECT_EQ(nullptr, cthGetCurrentThread());
}

TEST(Thread, StartWhileAliveDoesNothingAndAnEndedThreadStartsAgain) {
  CCthEvent release(0);
  std::atomic<int> runs{0};
  BodyThread thread([&](BodyThread&) {
    ++runs;
    release.wait(kcthWaitForever);
  });
  ASSERT_EQ(1, thread.start());
  EXPECT_EQ(1, thread.start());
  ASSERT_EQ(1, release.set());
  ASSERT_EQ(1, thread.join(kcthWaitForever));
  EXPECT_EQ(1, runs);

  // Started again without a join in between, then joined once.
  ASSERT_EQ(1, release.set());
  ASSERT_EQ(1, thread.start());
  ASSERT_TRUE(eventually([&] { return thread.isAlive() == 0; }));
  ASSERT_EQ(1, release.set());
  ASSERT_EQ(1, thread.start());
  ASSERT_EQ(1, thread.join(kcthWaitForever));
  EXPECT_EQ(3, runs);
}

TEST(Thread, AutoDeleteThreadDeletesItself) {
  struct SelfDeleting : CCthThread {
    explicit SelfDeleting(CCthEvent* deleted) : deleted_(deleted) {}
    ~SelfDeleting() override { deleted_->set(); }
    CCthEvent* deleted_;
  };
  CCthEvent deleted(0);
  auto* thread = new SelfDeleting(&deleted);
  thread->setAutoDelete();
  EXPECT_EQ(1, thread->adjustPriority(kThreadPriorityLow));
  ASSERT_EQ(1, thread->start());
  EXPECT_EQ(1, deleted.wait(kcthWaitForever));
}

// A stop that could not wait for the thread hands it over to delete itself;
// a body that returned meanwhile must not be left behind.
TEST(Thread, AThreadThatHasAlreadyEndedIsDeletedWhenToldToDeleteItself) {
  struct Ending : CCthThread {
    explicit Ending(CCthEvent* deleted) : deleted_(deleted) {}
    ~Ending() override { deleted_->set(); }
    CCthEvent* deleted_;
  };
  CCthEvent deleted(0);
  auto* thread = new Ending(&deleted);
  ASSERT_EQ(1, thread->start());
  ASSERT_TRUE(eventually([&] { return thread->isAlive() == 0; }));
  thread->setAutoDelete();
  EXPECT_EQ(1, deleted.wait(0));
}

TEST(Thread, ANewThreadTakesItsCreatorsLanguageOnly) {
  unsigned language = 0;
  std::string locale;
  std::thread creator([&] {
    uiuSetModuleDefaultLanguage(7);
    const CXString german("de_DE");
    uiuSetCurrentLocale(&german);
    BodyThread thread([&](BodyThread&) {
      language = uiuGetModuleDefaultLanguage();
      locale = uiuGetCurrentLocale().getCharBuf();
    });
    uiuSetModuleDefaultLanguage(9);  // taken at construction, not at the start
    ASSERT_EQ(1, thread.start());
    ASSERT_EQ(1, thread.join(kcthWaitForever));
    EXPECT_STREQ("de_DE", uiuGetCurrentLocale().getCharBuf());
  });
  creator.join();
  EXPECT_EQ(7u, language);
  EXPECT_EQ("en", locale);  // the fallback, not the creator's
}

TEST(Thread, ALocaleGivenBeforeTheStartIsTheThreadsOwn) {
  struct FrenchThread : CCthThread {
    FrenchThread() { m_locale = "fr_FR"; }
    void run() override { locale = uiuGetCurrentLocale().getCharBuf(); }
    std::string locale;
  };
  FrenchThread thread;
  ASSERT_EQ(1, thread.start());
  ASSERT_EQ(1, thread.join(kcthWaitForever));
  EXPECT_EQ("fr_FR", thread.locale);
}

TEST(Language, EachThreadChoosesItsOwn) {
  std::thread([] {
    EXPECT_STREQ("en", uiuGetCurrentLocale().getCharBuf());
    // The first language chosen becomes the process's too.
    const unsigned processLanguage = uiuSetModuleDefaultLanguage(4);
    const CXString dutch("nl");
    EXPECT_EQ(1, uiuSetCurrentLocale(&dutch));
    EXPECT_EQ(4u, uiuGetModuleDefaultLanguage());
    EXPECT_EQ(4u, oiuGetModuleDefaultLanguage());
    EXPECT_STREQ("nl", uiuGetCurrentLocale().getCharBuf());
    uiuSetModuleDefaultLanguage(0);
    uiuSetCurrentLocale(nullptr);
    EXPECT_EQ(processLanguage, uiuGetModuleDefaultLanguage());
    EXPECT_STREQ("en", uiuGetCurrentLocale().getCharBuf());
  }).join();
}

TEST(Thread, SleepReturnsAfterTheTime) {
  int result = 0;
  EXPECT_GE(millisecondsTaken([&] { result = CCthThread::sleepMilliSecs(60); }), 50);
  EXPECT_EQ(1, result);
}

}  // namespace

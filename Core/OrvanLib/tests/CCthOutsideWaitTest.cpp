// The marks of a thread's waits for other processes: the thread's own
// listener hears the outermost mark's begin and end, on the waiting thread;
// other threads' marks and threads without a listener reach nobody.

#include "CCthOutsideWait.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class RecordingListener : public ICthOutsideWaitListener {
 public:
  void outsideWaitBegins() override { heard.push_back({'b', std::this_thread::get_id()}); }
  void outsideWaitEnds() override { heard.push_back({'e', std::this_thread::get_id()}); }

  std::vector<std::pair<char, std::thread::id>> heard;
};

}  // namespace

TEST(OutsideWait, TheThreadsListenerHearsTheOutermostMarkOnly) {
  RecordingListener listener;
  CCthOutsideWait::listenOnThisThread(&listener);
  {
    const CCthOutsideWait outer;
    ASSERT_EQ(1u, listener.heard.size());
    { const CCthOutsideWait inner; }
    EXPECT_EQ(1u, listener.heard.size());
  }
  { const CCthOutsideWait again; }
  CCthOutsideWait::listenOnThisThread(nullptr);
  { const CCthOutsideWait unheard; }
  const std::thread::id self = std::this_thread::get_id();
  const std::vector<std::pair<char, std::thread::id>> expected = {{'b', self}, {'e', self}, {'b', self}, {'e', self}};
  EXPECT_EQ(expected, listener.heard);
}

// A listener belongs to the thread that set it: another thread's marks,
// with no listener of its own, do not reach it.
TEST(OutsideWait, AnotherThreadsMarksDoNotReachTheListener) {
  RecordingListener listener;
  CCthOutsideWait::listenOnThisThread(&listener);
  std::thread other([] { const CCthOutsideWait mark; });
  other.join();
  CCthOutsideWait::listenOnThisThread(nullptr);
  EXPECT_TRUE(listener.heard.empty());
}

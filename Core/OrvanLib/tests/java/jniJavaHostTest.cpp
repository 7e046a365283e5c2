// The Java host without a virtual machine, in the test program's own
// process; the cases that start one are in JavaHostTest.cpp.

#include <gtest/gtest.h>

#include <thread>

#include "jniJavaHost.h"

namespace {

int onNewThread(int (*call)()) {
  int result = -1;
  std::thread([&] { result = call(); }).join();
  return result;
}

TEST(JNIThreadState, EachThreadInitialisesTheFrameworkOnce) {
  EXPECT_EQ(0, onNewThread(isThreadInited));
  std::thread([] {
    EXPECT_EQ(1, initComNative(1));  // the test program runs the framework
    EXPECT_EQ(1, isThreadInited());
  }).join();
  EXPECT_EQ(0, onNewThread(isThreadInited));  // the flag belongs to the thread

  std::thread([] {
    EXPECT_EQ(1, setThreadInited(1));
    EXPECT_EQ(1, isThreadInited());
    EXPECT_EQ(1, setThreadInited(0));
    EXPECT_EQ(0, isThreadInited());
    EXPECT_EQ(1, initComNative(0));
  }).join();
  EXPECT_EQ(1, initNativeCalls());
}

TEST(JNIHost, WithoutAVirtualMachineCollectionsAndStopsDoNothing) {
  ASSERT_EQ(0, jniIsJavaVMStarted());
  EXPECT_EQ(1, jniRunGC(1));
  EXPECT_EQ(1, jniDoIdle());
  EXPECT_EQ(1, jniStopJavaVM());
  EXPECT_EQ(0, jniIsJavaVMStarted());
}

}  // namespace

// The worker channel between two channels of this process (a parent with a
// process that was never started, so always alive, and a worker): which
// side may listen or connect, exact reads and writes, and their time-outs.
// The channel against a real worker process is tested in
// CIPCProcessTest.cpp.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CIPCProcess.h"
#include "CMemoryChannel.h"
#include "TestErrors.h"
#include "cataloging/IPCTestSupport.h"

namespace {

constexpr unsigned kChannelTimedOut = 263;

}  // namespace

TEST(MemoryChannel, NothingToMoveSucceedsWithoutASocket) {
  CMemoryChannel unconnected;
  EXPECT_EQ(1, unconnected.write(nullptr, 0, 1000));
  EXPECT_EQ(1, unconnected.read(nullptr, 0, 1000));
  EXPECT_EQ(0u, takeError());
}

TEST(MemoryChannel, OnlyTheParentListensAndOnlyTheWorkerConnects) {
  useTestApplicationFolder();
  CIPCProcess process;
  CMemoryChannel parent;
  ASSERT_EQ(1, parent.initialize(&process));
  CMemoryChannel worker;
  ASSERT_EQ(1, worker.initialize(parent.getKey()));
  const double seconds = secondsOf([&] {
    EXPECT_EQ(0, parent.connect(5000));
    EXPECT_EQ(0, worker.listen(5000));
  });
  EXPECT_LT(seconds, 0.5);
  EXPECT_EQ(0u, takeError());
}

TEST(MemoryChannel, ParentsSocketFileIsOwnerOnlyAndGoesWithTheParent) {
  const std::string file = [] {
    tChannelPair pair;
    const std::string path = socketFile(pair.parent.getKey());
    EXPECT_EQ(0600, fileModeOf(path));
    pair.worker.destroy();
    EXPECT_TRUE(fileExists(path));
    return path;
  }();
  EXPECT_FALSE(fileExists(file));
}

TEST(MemoryChannel, ReadsExactlyTheLengthWithTheTimeOutCountedFromTheLastBytes) {
  tChannelPair pair;
  std::thread writer([&] {
    for (const char* piece : {"abc", "def", "ghi"}) {
      if (piece[0] != 'a') std::this_thread::sleep_for(std::chrono::milliseconds(700));
      EXPECT_EQ(1, pair.worker.write(piece, 3, 1000));
    }
  });
  char buffer[10] = {};
  const double seconds = secondsOf([&] { EXPECT_EQ(1, pair.parent.read(buffer, 9, 1000)); });
  writer.join();
  EXPECT_STREQ("abcdefghi", buffer);
  EXPECT_GE(seconds, 1.3);
  EXPECT_EQ(0u, takeError());

  // A read that times out leaves the channel usable.
  EXPECT_EQ(0, pair.parent.read(buffer, 1, 1000));
  EXPECT_EQ(kChannelTimedOut, takeError());
  EXPECT_EQ(1, pair.parent.write("p", 1, 1000));
  EXPECT_EQ(1, pair.worker.read(buffer, 1, 1000));
  EXPECT_EQ('p', buffer[0]);
}

TEST(MemoryChannel, WorkerWaitsOutAGoneParentUntilItsTimeOut) {
  tChannelPair pair;
  pair.parent.destroy();
  char byte = 0;
  const double seconds = secondsOf([&] { EXPECT_EQ(0, pair.worker.read(&byte, 1, 1000)); });
  EXPECT_EQ(kChannelTimedOut, takeError());
  EXPECT_GE(seconds, 0.95);
  EXPECT_LT(seconds, 5.0);
  // Writing to the gone peer is a socket error: no time-out error, and no
  // SIGPIPE ends the program.
  EXPECT_EQ(0, pair.worker.write("x", 1, 1000));
  EXPECT_EQ(0u, takeError());
}

TEST(MemoryChannel, WriteTimeOutMakesEveryLaterWriteFailAtOnce) {
  tChannelPair pair;
  // Far more than the socket buffers hold, and the parent never reads.
  const std::vector<char> flood(16 << 20, 'f');
  const double stalled =
      secondsOf([&] { EXPECT_EQ(0, pair.worker.write(flood.data(), unsigned(flood.size()), 1000)); });
  EXPECT_EQ(kChannelTimedOut, takeError());
  EXPECT_GE(stalled, 0.95);
  EXPECT_LT(stalled, 5.0);

  // The parent reads now, yet the channel stays unusable for writes.
  char buffer[4096];
  EXPECT_EQ(1, pair.parent.read(buffer, sizeof buffer, 1000));
  const double refused = secondsOf([&] { EXPECT_EQ(0, pair.worker.write("x", 1, 1000)); });
  EXPECT_EQ(kChannelTimedOut, takeError());
  EXPECT_LT(refused, 0.1);
  EXPECT_EQ(1, pair.worker.write(nullptr, 0, 1000));
}

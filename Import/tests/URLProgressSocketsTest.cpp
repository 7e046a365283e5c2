// The socket wrappers of the session progress over connections to a
// listener of the test's own on 127.0.0.1: lines, blocks and bulk data
// read whole, sends that the socket takes in pieces, a connection that
// closes early, waits on a non-blocking socket that end when the data
// come (sent from the display's poll, so no test sleeps) or when the user
// cancels.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "CURLProgress.h"
#include "ImageTestSupport.h"
#include "LoopbackConnection.h"
#include "URLProgressDoubles.h"

namespace {

// No limit on what a read keeps.
constexpr u32 kAnyLength = 0xFFFFFFFFu;

class URLProgressSocketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000.0;
    g_made = 0;
    g_display = &display;
    int cancelled = 7;
    ASSERT_EQ(1, progress.tryConnect(connection.client, connection.address, &cancelled));
    EXPECT_EQ(0, cancelled);
    connection.accept();
  }
  void TearDown() override { g_display = nullptr; }

  // Makes the client non-blocking and the clock show a request that has
  // run for three seconds, so that the first wait opens a display and each
  // later one polls it.
  void waitWithDisplay() {
    ASSERT_EQ(1, connection.client->setShouldBlock(1));
    progress.initProgress(kURLProgressCommand, CXString("h"));
    g_now += 3.0;
  }

  CTestDisplay display;
  CURLProgress progress{testClock, makeTestDisplay};
  LoopbackConnection connection;
  int tooLong = 0;
};

TEST_F(URLProgressSocketsTest, ReadsLinesBlocksAndBulkDataWhole) {
  std::string block(40000, '\0');
  for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7 + i / 251);
  connection.serverSends("220 ready\r\n" + block + "tail\r\nrest");
  connection.closeServer();
  int cancelled = 7;
  int endOfStream = 7;
  Handle handle("");
  ASSERT_EQ(1, progress.tryReadLine(connection.client, handle.get(), "\r\n", kAnyLength, &endOfStream, &cancelled, &tooLong));
  EXPECT_EQ("220 ready\r\n", handle.bytes());
  EXPECT_EQ(0, endOfStream);
  ASSERT_EQ(1, progress.tryReadBlock(connection.client, handle.get(), 40000, &endOfStream, &cancelled));
  EXPECT_EQ(0, endOfStream);
  EXPECT_TRUE(handle.bytes() == block) << "the block, no more";
  ASSERT_EQ(1, progress.tryReadLine(connection.client, handle.get(), "\r\n", kAnyLength, &endOfStream, &cancelled, &tooLong));
  EXPECT_EQ("tail\r\n", handle.bytes()) << "each read empties the handle first";
  ASSERT_EQ(1, progress.tryReadBulk(connection.client, handle.get(), kAnyLength, &cancelled, &tooLong));
  EXPECT_EQ("rest", handle.bytes());
  EXPECT_EQ(0, cancelled);
  EXPECT_EQ(0, g_made);
}

TEST_F(URLProgressSocketsTest, ABlockOfAConnectionThatClosesEarlyEndsTheStream) {
  connection.serverSends("only ten b");
  connection.closeServer();
  int cancelled = 0;
  int endOfStream = 0;
  Handle handle("");
  ASSERT_EQ(1, progress.tryReadBlock(connection.client, handle.get(), 100, &endOfStream, &cancelled));
  EXPECT_EQ(1, endOfStream);
  EXPECT_EQ("only ten b", handle.bytes());
}

TEST_F(URLProgressSocketsTest, SendsEveryByteThroughANonBlockingSocket) {
  std::string bytes(4 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 253);
  ASSERT_EQ(1, connection.client->setShouldBlock(1));
  std::string received;
  std::thread server([&] { received = connection.serverReceives(bytes.size()); });
  int cancelled = 7;
  EXPECT_EQ(1, progress.trySend(connection.client, bytes.data(), unsigned(bytes.size()), &cancelled));
  EXPECT_EQ(0, cancelled);
  connection.client->close();  // a short send ends the server's reading
  server.join();
  EXPECT_TRUE(received == bytes) << received.size();
}

TEST_F(URLProgressSocketsTest, AWaitEndsWhenTheLineComes) {
  waitWithDisplay();
  connection.serverSends("150 Opening");
  bool sent = false;
  display.onPoll = [&] {
    if (!sent) connection.serverSends(" data\r\n");
    sent = true;
  };
  int cancelled = 7;
  int endOfStream = 7;
  Handle handle("");
  ASSERT_EQ(1, progress.tryReadLine(connection.client, handle.get(), "\r\n", kAnyLength, &endOfStream, &cancelled, &tooLong));
  EXPECT_EQ("150 Opening data\r\n", handle.bytes());
  EXPECT_EQ(0, cancelled);
  EXPECT_EQ(1, g_made);
  EXPECT_EQ("poll", display.calls.back());
}

TEST_F(URLProgressSocketsTest, ACancelEndsEveryWaitWithSuccess) {
  waitWithDisplay();
  display.cancel = 1;
  int cancelled = 0;
  int endOfStream = 0;
  Handle handle("");
  EXPECT_EQ(1, progress.tryReadLine(connection.client, handle.get(), "\r\n", kAnyLength, &endOfStream, &cancelled, &tooLong));
  EXPECT_EQ(1, cancelled);
  cancelled = 0;
  EXPECT_EQ(1, progress.tryReadBulk(connection.client, handle.get(), kAnyLength, &cancelled, &tooLong));
  EXPECT_EQ(1, cancelled);
  cancelled = 0;
  EXPECT_EQ(1, progress.tryReadBlock(connection.client, handle.get(), 10, &endOfStream, &cancelled));
  EXPECT_EQ(1, cancelled);
  EXPECT_EQ(0, endOfStream);
  EXPECT_EQ("", handle.bytes());
}

}  // namespace

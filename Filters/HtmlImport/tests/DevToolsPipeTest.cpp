// The framing of the browser's pipe over a real pipe pair: messages split
// and joined across writes, the deadline of a read, the size bound and the
// closed ends.

#include "DevToolsPipe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

using namespace std::chrono_literals;

struct tPipePair {
  tPipePair(size_t maxMessage) {
    int toPeer[2], fromPeer[2];
    EXPECT_EQ(0, pipe(toPeer));
    EXPECT_EQ(0, pipe(fromPeer));
    peerReads = toPeer[0];
    peerWrites = fromPeer[1];
    ours = std::make_unique<CDevToolsPipe>(toPeer[1], fromPeer[0], maxMessage);
  }
  ~tPipePair() {
    if (peerReads >= 0) close(peerReads);
    if (peerWrites >= 0) close(peerWrites);
  }
  void peerSays(const std::string& bytes) {
    ASSERT_EQ(ssize_t(bytes.size()), write(peerWrites, bytes.data(), bytes.size()));
  }
  CDevToolsPipe::tReceived next(std::string* message) {
    return ours->receive(std::chrono::steady_clock::now() + 2s, message);
  }

  int peerReads = -1, peerWrites = -1;
  std::unique_ptr<CDevToolsPipe> ours;
};

TEST(DevToolsPipe, MessagesEndAtTheirNulWhateverTheWrites) {
  tPipePair pipes(1024);
  pipes.peerSays(std::string("{\"id\":1}\0{\"i", 12));
  std::string message;
  ASSERT_EQ(CDevToolsPipe::tReceived::kMessage, pipes.next(&message));
  EXPECT_EQ("{\"id\":1}", message);
  EXPECT_EQ(CDevToolsPipe::tReceived::kTimedOut, pipes.ours->receive(std::chrono::steady_clock::now() + 50ms, &message))
      << "half a message is no message";
  pipes.peerSays(std::string("d\":2}\0\0", 7));
  ASSERT_EQ(CDevToolsPipe::tReceived::kMessage, pipes.next(&message));
  EXPECT_EQ("{\"id\":2}", message);
  ASSERT_EQ(CDevToolsPipe::tReceived::kMessage, pipes.next(&message));
  EXPECT_EQ("", message);

  ASSERT_TRUE(pipes.ours->send("{\"id\":3}"));
  char sent[16] = {};
  ASSERT_EQ(9, read(pipes.peerReads, sent, sizeof sent));
  EXPECT_EQ(std::string("{\"id\":3}", 9), std::string(sent, 9));
}

TEST(DevToolsPipe, AnOverlongMessageOrAClosedEndClosesThePipe) {
  {
    tPipePair pipes(16);
    pipes.peerSays(std::string(64, 'x'));
    std::string message;
    EXPECT_EQ(CDevToolsPipe::tReceived::kClosed, pipes.next(&message));
    pipes.peerSays(std::string("{}\0", 3));
    EXPECT_EQ(CDevToolsPipe::tReceived::kClosed, pipes.next(&message)) << "closed for good";
  }
  {
    tPipePair pipes(1024);
    pipes.peerSays(std::string("{\"id\":1}\0{\"cut", 14));
    close(pipes.peerWrites);
    pipes.peerWrites = -1;
    std::string message;
    EXPECT_EQ(CDevToolsPipe::tReceived::kMessage, pipes.next(&message));
    EXPECT_EQ(CDevToolsPipe::tReceived::kClosed, pipes.next(&message));
  }
  {
    // A peer that stopped reading: the send fails and the process lives.
    tPipePair pipes(1024);
    close(pipes.peerReads);
    pipes.peerReads = -1;
    EXPECT_FALSE(pipes.ours->send("{}"));
  }
}

}  // namespace

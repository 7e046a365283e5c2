// The socket handle: shared records, closing once, errors kept in the
// record, and descriptors that no descriptor set can hold.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "transport/TransportTestSupport.h"

namespace {

class TCPSocket : public TransportTest {};

TEST_F(TCPSocket, CopiesShareOneRecordThatClosesOnce) {
  CTCP_Socket empty;
  EXPECT_EQ(0, empty.isValid());
  EXPECT_EQ(-1, empty.getUnixOrWinSocket());
  EXPECT_EQ(1, empty.close());
  CTCP_Socket socket;
  ASSERT_EQ(1, socket.create());
  CTCP_Socket copy = socket;
  EXPECT_TRUE(copy == socket);
  EXPECT_EQ(1, copy.isOpen());
  EXPECT_EQ(1, socket.close());
  EXPECT_EQ(0, copy.isOpen());
  EXPECT_EQ(1, copy.close());
  int error = 0;
  EXPECT_EQ(1, empty.getSocketError(&error));
  EXPECT_EQ(EINVAL, error);
}

// A channel closed by one thread may still be read or asked for its state
// by another: while any handle lives, its number must not name a socket
// accepted meanwhile, and its failures must not mark that number failed.
TEST_F(TCPSocket, AClosedSocketKeepsItsNumberFromNewSocketsWhileAHandleLives) {
  tLoopbackPair pair;
  CTCP_Socket stillHeld = pair.far;
  const int number = pair.far.getUnixOrWinSocket();
  ASSERT_EQ(1, pair.far.close());
  EXPECT_EQ(-1, stillHeld.getUnixOrWinSocket());
  CTCP_Socket next;
  ASSERT_EQ(1, next.create());
  EXPECT_NE(number, next.getUnixOrWinSocket());
  char buffer[8] = {};
  u32 length = 8;
  EXPECT_EQ(0, stillHeld.receive(buffer, &length));
  int error = 0;
  EXPECT_EQ(1, stillHeld.getSocketError(&error));
  EXPECT_EQ(ENOTCONN, error);
  EXPECT_EQ(1, CTCP_Socket::noSocketError(number));

  // The last handle gives the descriptor back.
  EXPECT_NE(-1, fcntl(number, F_GETFD));
  pair.far = CTCP_Socket();
  stillHeld = CTCP_Socket();
  EXPECT_EQ(-1, fcntl(number, F_GETFD));
}

TEST_F(TCPSocket, BytesTravelAndAClosedPeerFailsTheReceive) {
  tLoopbackPair pair;
  ASSERT_EQ(1, pair.near.send("hello", 5));
  ASSERT_TRUE(waitForBytes(pair.far, 5));
  char buffer[8] = {};
  u32 length = 8;
  ASSERT_EQ(1, pair.far.receive(buffer, &length));
  EXPECT_EQ(std::string("hello"), std::string(buffer, length));
  EXPECT_EQ(1, CTCP_Socket::noSocketError(pair.far.getUnixOrWinSocket()));
  pair.near.close();
  length = 8;
  EXPECT_EQ(0, pair.far.receive(buffer, &length));
  EXPECT_EQ(0u, length);
}

TEST_F(TCPSocket, AListenerCountsItsWaitingConnection) {
  tLoopbackListener listener;
  u32 waiting = 9;
  ASSERT_EQ(1, listener.socket.countPendingConnections(&waiting));
  EXPECT_EQ(0u, waiting);
  CTCP_Socket client;
  ASSERT_EQ(1, client.create());
  ASSERT_EQ(1, client.connect(listener.address));
  ASSERT_EQ(1, listener.socket.countPendingConnections(&waiting));
  EXPECT_EQ(1u, waiting);
}

// Descriptors from 1024 on cannot go into the descriptor sets that the
// transport waits with: such a socket is closed and refused at once.
TEST_F(TCPSocket, DescriptorsBeyondADescriptorSetAreRefused) {
  rlimit limit = {};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
  if (limit.rlim_cur < FD_SETSIZE + 16) GTEST_SKIP() << "the process may not open enough descriptors";
  // Descriptors are handed out lowest first: once the last one below the
  // limit is taken, all are.
  std::vector<int> fillers;
  for (int descriptor = 0; descriptor < FD_SETSIZE - 1;) {
    descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) break;
    fillers.push_back(descriptor);
  }
  CTCP_Socket stream, datagram;
  const int streamMade = stream.create();
  const tTakenError streamError = takeErrorDetails();
  const int datagramMade = datagram.createDatagram();
  const tTakenError datagramError = takeErrorDetails();
  for (int descriptor : fillers) close(descriptor);
  EXPECT_EQ(0, streamMade);
  EXPECT_EQ(24u, streamError.number);
  EXPECT_EQ(EMFILE, streamError.native);
  EXPECT_EQ(0, datagramMade);
  EXPECT_EQ(24u, datagramError.number);
  EXPECT_EQ(0, stream.isValid());
}

}  // namespace

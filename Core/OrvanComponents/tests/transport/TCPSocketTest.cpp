// The socket handle: shared records, closing once, errors kept in the
// record, and the count of waiting connections.

#include <fcntl.h>
#include <gtest/gtest.h>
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

}  // namespace

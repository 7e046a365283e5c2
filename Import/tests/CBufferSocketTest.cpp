// The URL store's sockets against a listening socket of the test's own on
// 127.0.0.1 (port from the system): lines whose terminators straddle two
// receives, partial lines at the end of the stream, blocks, bulk reads,
// the limits of lines and bulk reads, would-block, the bounded wait,
// refused connections, and the addresses of dotted texts and of lookups.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "CBufferSocket.h"
#include "CSockInAddr.h"
#include "CXString.h"
#include "ImageTestSupport.h"
#include "LoopbackConnection.h"
#include "VAZHost.h"
#include "uerErrors.h"

namespace {

// No limit on what a read keeps.
constexpr u32 kAnyLength = 0xFFFFFFFFu;

// A bound IPv4 socket on 127.0.0.1 with a port the system chose.
int boundSocket(unsigned short* port) {
  const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (descriptor < 0 || ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  *port = ntohs(address.sin_port);
  return descriptor;
}

PtrReference<CSockInAddr> loopback(unsigned short port) {
  CXString host("127.0.0.1");
  PtrReference<CSockInAddr> address;
  EXPECT_EQ(1, getSockInAddr(host, port, address));
  return address;
}

// A client buffer socket connected to a listener of the test, and the
// server's end of the connection, which the test writes and closes.
class BufferSocketTest : public ::testing::Test {
 protected:
  // A new connection each time: a test of several cases sets up again.
  void SetUp() override {
    m_connection = std::make_unique<LoopbackConnection>();
    m_client = m_connection->client;
    int wouldBlock = 1;
    ASSERT_EQ(1, m_client->connect(*m_connection->address, &wouldBlock));
    EXPECT_EQ(0, wouldBlock);
    m_connection->accept();
  }

  void serverSends(const std::string& bytes) { m_connection->serverSends(bytes); }
  void closeServer() { m_connection->closeServer(); }
  // Reads, without blocking, until the handle holds `count` bytes of a line
  // whose terminator has not come yet: whatever comes next arrives in a
  // receive of its own.
  void readPartialLine(Handle& line, const char* eol, size_t count) {
    ASSERT_EQ(1, m_client->setShouldBlock(1));
    while (line.bytes().size() < count) {
      int endOfStream = 0;
      int wouldBlock = 0;
      ASSERT_EQ(1, m_client->readLine(line.get(), eol, kAnyLength, &endOfStream, &wouldBlock, &m_tooLong));
      ASSERT_EQ(0, endOfStream);
      if (wouldBlock) std::this_thread::yield();
    }
    ASSERT_EQ(1, m_client->setShouldBlock(0));
  }
  std::string readLine(const char* eol, int* endOfStream = nullptr) {
    Handle line("");
    int wouldBlock = 1;
    EXPECT_EQ(1, m_client->readLine(line.get(), eol, kAnyLength, endOfStream, &wouldBlock, &m_tooLong));
    EXPECT_EQ(0, wouldBlock);
    return line.bytes();
  }

  std::unique_ptr<LoopbackConnection> m_connection;
  PtrReference<CBufferSocket> m_client;
  int m_tooLong = 0;
};

TEST_F(BufferSocketTest, LinesEndAfterTheirTerminatorAndLeaveTheRestBuffered) {
  serverSends("HTTP/1.1 200 OK\r\nServer: x\r\n\r\nbody");
  closeServer();
  EXPECT_EQ("HTTP/1.1 200 OK\r\n", readLine("\r\n"));
  EXPECT_EQ("Server: x\r\n\r\n", readLine("\r\n\r\n"));
  int endOfStream = 0;
  EXPECT_EQ("body", readLine("\r\n", &endOfStream));
  EXPECT_EQ(1, endOfStream);
}

TEST_F(BufferSocketTest, TerminatorsStraddlingTwoReceivesAreFound) {
  const struct {
    const char* eol;
    const char* first;
    const char* second;
    const char* line;
  } cases[] = {
      {"\r\n", "220 ready\r", "\nnext", "220 ready\r\n"},
      {"\r\n\r\n", "Host: h\r\n", "\r\nbody", "Host: h\r\n\r\n"},
      {"\r\n\r\n", "Host: h\r\n\r", "\nbody", "Host: h\r\n\r\n"},
      {"\r\n\r\n", "Host: h\r", "\n\r\nbody", "Host: h\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    TearDown();
    SetUp();
    Handle line("");
    serverSends(c.first);
    readPartialLine(line, c.eol, std::string(c.first).size());
    serverSends(c.second);
    closeServer();
    int endOfStream = 0;
    int wouldBlock = 0;
    ASSERT_EQ(1, m_client->readLine(line.get(), c.eol, kAnyLength, &endOfStream, &wouldBlock, &m_tooLong));
    EXPECT_EQ(c.line, line.bytes());
    EXPECT_EQ(0, endOfStream);
    EXPECT_EQ(std::string(c.first) + c.second, c.line + readLine("\r\n"));
  }
}

TEST_F(BufferSocketTest, TheHandlesTailIsTheEarlierPartOfTheLine) {
  // A status line read before into the same handle, then the header read
  // up to the empty line: the empty header's "\r\n" completes the
  // terminator that the status line's end began.
  Handle line("A\r\n");
  serverSends("\r\nB");
  closeServer();
  int wouldBlock = 0;
  ASSERT_EQ(1, m_client->readLine(line.get(), "\r\n\r\n", kAnyLength, nullptr, &wouldBlock, &m_tooLong));
  EXPECT_EQ("A\r\n\r\n", line.bytes());
}

TEST_F(BufferSocketTest, AStreamClosedInALineLeavesThePartialLine) {
  serverSends("partial");
  closeServer();
  int endOfStream = 0;
  EXPECT_EQ("partial", readLine("\r\n", &endOfStream));
  EXPECT_EQ(1, endOfStream);
  // A receive of nothing is the end of the stream, not a failure.
  EXPECT_EQ("", readLine("\r\n", &endOfStream));
  EXPECT_EQ(1, endOfStream);
}

TEST_F(BufferSocketTest, BlocksSmallerThanTheBufferedBytesKeepTheRest) {
  serverSends("abcdef");
  closeServer();
  char block[16] = {};
  unsigned copied = 0;
  int wouldBlock = 1;
  int endOfStream = 1;
  ASSERT_EQ(1, m_client->readBlock(block, 2, &copied, &wouldBlock, &endOfStream));
  EXPECT_EQ("ab", std::string(block, copied));
  EXPECT_FALSE(m_client->isEmpty());
  ASSERT_EQ(1, m_client->readBlock(block, sizeof block, &copied, &wouldBlock, &endOfStream));
  EXPECT_EQ("cdef", std::string(block, copied));
  EXPECT_EQ(0, endOfStream);
  EXPECT_TRUE(m_client->isEmpty());
  ASSERT_EQ(1, m_client->readBlock(block, sizeof block, &copied, &wouldBlock, &endOfStream));
  EXPECT_EQ(0u, copied);
  EXPECT_EQ(1, endOfStream);
}

TEST_F(BufferSocketTest, BulkReadsTakeBufferedBytesAndEverythingAfterThem) {
  const std::string body(3 * CBufferSocket::kBufferSize + 17, 'x');
  std::thread server([&] {
    serverSends("line\r\n" + body);
    closeServer();
  });
  EXPECT_EQ("line\r\n", readLine("\r\n"));
  Handle bulk("");
  int endOfStream = 0;
  int wouldBlock = 0;
  ASSERT_EQ(1, m_client->readBulk(bulk.get(), kAnyLength, &endOfStream, &wouldBlock, &m_tooLong));
  server.join();
  EXPECT_EQ(body, bulk.bytes());
  EXPECT_EQ(1, endOfStream);
  EXPECT_TRUE(m_client->isEmpty());
}

// A read keeps at most the caller's limit: a line or stream of exactly
// that many bytes (what the handle held before counted) is read whole, and
// one byte more is refused as soon as the bytes received show it, while the
// peer still keeps the connection open.
TEST_F(BufferSocketTest, ReadsRefuseWhatPassesTheirLimit) {
  const std::string line = std::string(9998, 'a') + "\r\n";
  struct tCase {
    const char* what;
    std::string before;  // in the handle already
    std::string sent;
    const char* eol;  // null: a bulk read
    u32 limit;
    bool tooLong;
    std::string read;  // the handle after a read that is not too long
  };
  const tCase cases[] = {
      {"a line of the limit", "", line + "next", "\r\n", 10000, false, line},
      {"a line one byte past it", "", line + "next", "\r\n", 9999, true, ""},
      {"a line whose terminator never comes", "", std::string(20000, 'a'), "\r\n", 10000, true, ""},
      {"a line whose start is in the handle, at the limit", "A\r\n", "\r\nB", "\r\n\r\n", 5, false,
       "A\r\n\r\n"},
      {"a line whose start is in the handle, past it", "A\r\n", "\r\nB", "\r\n\r\n", 4, true, ""},
      {"a stream one byte past it", "", std::string(10001, 'b'), nullptr, 10000, true, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    serverSends(c.sent);
    Handle read(c.before);
    int endOfStream = 1, wouldBlock = 1, tooLong = 0;
    if (c.eol) {
      ASSERT_EQ(1, m_client->readLine(read.get(), c.eol, c.limit, &endOfStream, &wouldBlock, &tooLong));
    } else {
      ASSERT_EQ(1, m_client->readBulk(read.get(), c.limit, &endOfStream, &wouldBlock, &tooLong));
    }
    EXPECT_EQ(c.tooLong, tooLong == 1);
    EXPECT_EQ(0, endOfStream) << "the peer has not closed";
    EXPECT_LE(read.bytes().size(), c.limit);
    if (!c.tooLong) {
      EXPECT_EQ(c.read, read.bytes());
    }
  }
  // A stream of the limit is read whole up to its end.
  TearDown();
  SetUp();
  serverSends(std::string(10000, 'b'));
  closeServer();
  Handle bulk("");
  int endOfStream = 0, wouldBlock = 0, tooLong = 1;
  ASSERT_EQ(1, m_client->readBulk(bulk.get(), 10000, &endOfStream, &wouldBlock, &tooLong));
  EXPECT_EQ(0, tooLong);
  EXPECT_EQ(1, endOfStream);
  EXPECT_EQ(std::string(10000, 'b'), bulk.bytes());
}

TEST_F(BufferSocketTest, ANonBlockingReadWithoutDataReportsWouldBlock) {
  ASSERT_EQ(1, m_client->setShouldBlock(1));
  Handle line("");
  int endOfStream = 1;
  int wouldBlock = 0;
  ASSERT_EQ(1, m_client->readLine(line.get(), "\r\n", kAnyLength, &endOfStream, &wouldBlock, &m_tooLong));
  EXPECT_EQ(1, wouldBlock);
  EXPECT_EQ(0, endOfStream);
  EXPECT_EQ("", line.bytes());
}

// A caller of a non-blocking socket asks again until the connection is
// made: "in progress" and "already in progress" are waits, "connected" is
// the connection, never a failure.
TEST(SocketTest, ANonBlockingConnectAskedAgainEndsConnected) {
  LoopbackConnection connection;
  const PtrReference<CBufferSocket>& client = connection.client;
  ASSERT_EQ(1, client->setShouldBlock(1));
  const PtrReference<CSockInAddr>& address = connection.address;
  int wouldBlock = 1;
  int asked = 0;
  for (; wouldBlock && asked < 1000000; ++asked) {
    ASSERT_EQ(1, client->connect(*address, &wouldBlock)) << "ask " << asked;
    if (wouldBlock) std::this_thread::yield();
  }
  EXPECT_EQ(0, wouldBlock);
  // Once connected, asking again still answers connected.
  ASSERT_EQ(1, client->connect(*address, &wouldBlock));
  EXPECT_EQ(0, wouldBlock);
}

TEST_F(BufferSocketTest, ABlockingReadOfASilentPeerEndsAtTheTimeLimit) {
  m_client->setTimeLimit(20);
  Handle line("");
  int endOfStream = 0;
  int wouldBlock = 0;
  EXPECT_EQ(0, m_client->readLine(line.get(), "\r\n", kAnyLength, &endOfStream, &wouldBlock, &m_tooLong));
  EXPECT_EQ(0, wouldBlock);
}

TEST_F(BufferSocketTest, SentBytesReachThePeerAndOptionsTheSystem) {
  unsigned length = 5;
  int wouldBlock = 1;
  ASSERT_EQ(1, m_client->send("hello", &length, &wouldBlock));
  EXPECT_EQ(5u, length);
  EXPECT_EQ("hello", m_connection->serverReceives(5));
  int noDelay = 1;
  EXPECT_EQ(1, m_client->setSockOption(kSocketLevelTCP, kSocketOptionNoDelay, &noDelay, sizeof noDelay));
  int bufferSize = 16384;
  EXPECT_EQ(1,
            m_client->setSockOption(kSocketLevelSocket, kSocketOptionReceiveBuffer, &bufferSize, sizeof bufferSize));
  CSockInAddr local;
  ASSERT_EQ(1, m_client->getSockName(local));
  EXPECT_EQ(htonl(INADDR_LOOPBACK), local.getAddress());
  EXPECT_EQ(AF_INET, local.getFamily());
}

TEST_F(BufferSocketTest, AClosedSocketFailsEveryOperation) {
  ASSERT_EQ(1, m_client->close());
  char buffer[8];
  unsigned count = 4;
  int wouldBlock = 0;
  EXPECT_EQ(0, m_client->recv(buffer, 4, &count, &wouldBlock));
  EXPECT_EQ(0, m_client->send("data", &count, &wouldBlock));
  int value = 1;
  EXPECT_EQ(0, m_client->setSockOption(kSocketLevelTCP, kSocketOptionNoDelay, &value, sizeof value));
  EXPECT_EQ(0, m_client->setShouldBlock(0));
  EXPECT_EQ(1, m_client->close());
}

TEST(SocketTest, ARefusedConnectionRecordsErrorEightWithTheSystemNumber) {
  unsigned short port = 0;
  const int unused = boundSocket(&port);  // bound, never listening
  ASSERT_GE(unused, 0);
  PtrReference<CSocket> socket;
  ASSERT_EQ(1, CSocket::createSocket(kSocketFamilyIPv4, kSocketTypeStream, kSocketProtocolDefault, socket));
  uerResetError();
  int wouldBlock = 1;
  EXPECT_EQ(0, socket->connect(*loopback(port), &wouldBlock));
  EXPECT_EQ(0, wouldBlock);
  unsigned number = 0;
  uerGetError(&number);
  EXPECT_EQ(unsigned(CSocket::kErrorConnect), number);
  uerResetError();
  ::close(unused);
}

TEST(SockInAddrTest, OnlyDottedIPv4TextsMakeAnAddress) {
  const struct {
    const char* host;
    int result;
    unsigned address;  // host order
  } cases[] = {
      {"127.0.0.1", 1, 0x7F000001},
      {"10.1.2.3", 1, 0x0A010203},
      {"www.example.test", 0, 0},
      {"255.255.255.255", 0, 0},
      {"1.2.3.256", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    uerResetError();
    CXString host(c.host);
    PtrReference<CSockInAddr> address;
    EXPECT_EQ(c.result, getSockInAddr(host, 8080, address));
    unsigned number = 0;
    uerGetError(&number);
    EXPECT_EQ(0u, number);
    if (!c.result) continue;
    EXPECT_EQ(htonl(c.address), address->getAddress());
    EXPECT_EQ(8080, address->getPort());
    EXPECT_EQ(AF_INET, address->getFamily());
  }
}

TEST(SockInAddrTest, DefaultAndGivenAddressesHoldTheirValues) {
  const CSockInAddr empty;
  EXPECT_EQ(AF_INET, empty.getFamily());
  EXPECT_EQ(0u, empty.getAddress());
  EXPECT_EQ(0, empty.getPort());
  const CSockInAddr given(htonl(0xC0A80001), 21);
  EXPECT_EQ(htonl(0xC0A80001), given.getAddress());
  EXPECT_EQ(21, given.getPort());
}

TEST(VAZHostTest, AddressesCountFromOne) {
  // A dotted text resolves without asking a name server.
  CXString host("127.0.0.1");
  PtrReference<VAZHost> found;
  int wasFound = 0;
  ASSERT_EQ(1, getIPHost(host, found, &wasFound));
  ASSERT_EQ(1, wasFound);
  EXPECT_EQ(AF_INET, found->addressType());
  EXPECT_EQ(4, found->addressLength());
  PtrReference<CSockInAddr> address;
  int present = 0;
  ASSERT_EQ(1, found->getSockInAddr(1, 80, address, &present));
  EXPECT_EQ(1, present);
  EXPECT_EQ(htonl(INADDR_LOOPBACK), address->getAddress());
  EXPECT_EQ(80, address->getPort());
  const unsigned char past = static_cast<unsigned char>(found->addressCount() + 1);
  EXPECT_EQ(0, found->getSockInAddr(past, 80, address, &present));
  EXPECT_EQ(0, present);
  EXPECT_EQ(0, found->getSockInAddr(0, 80, address, &present));
  EXPECT_EQ(0, present);
}

TEST(VAZHostTest, AnEmptyNameIsNotFound) {
  CXString host("");
  PtrReference<VAZHost> found;
  int wasFound = 1;
  EXPECT_EQ(1, getIPHost(host, found, &wasFound));
  EXPECT_EQ(0, wasFound);
}

}  // namespace

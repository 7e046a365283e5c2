// The server port of createServer: the default port and its fallbacks when
// no configuration file gave "PortNumber", the configured port alone when
// one did, and the system log's account of either. The default-port cases
// need 9287 and its fallbacks free and skip otherwise.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "CPrefs.h"
#include "TestStrings.h"
#include "transport/IServerSocket.h"
#include "transport/ProtocolTestSupport.h"
#include "transport/TransportPreferences.h"

namespace {

constexpr u16 kServerPorts[] = {9287, 9289, 9293, 9301, 9317, 9349};

// Makes the test processes of this machine (shards, other checkouts) take
// turns with the default ports, which they all would use.
class tDefaultPortsTurn {
 public:
  tDefaultPortsTurn() : m_file(open("/tmp/velmora-default-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (m_file >= 0) flock(m_file, LOCK_EX);
  }
  ~tDefaultPortsTurn() {
    if (m_file >= 0) close(m_file);
  }
  tDefaultPortsTurn(const tDefaultPortsTurn&) = delete;
  tDefaultPortsTurn& operator=(const tDefaultPortsTurn&) = delete;

 private:
  int m_file;
};

class ServerPort : public ProtocolTest {
 protected:
  void SetUp() override {
    ProtocolTest::SetUp();
    initialisedProtocol();
  }

  // Skips the test unless the default ports are free (TCP, and UDP for the
  // broadcast listen channel on 9287); the turn is then this test's.
  bool defaultPortsFree() {
    turn = std::make_unique<tDefaultPortsTurn>();
    tPortHolder datagram(kServerPorts[0], true);
    if (!datagram.held()) return false;
    for (u16 port : kServerPorts) {
      if (!tPortHolder(port).held()) return false;
    }
    return true;
  }

  int createServer() {
    server = CInterfacePtr<IServer>();
    listenChannel = tChannelRef();
    return protocol->createServer(&server, &listenChannel);
  }

  std::unique_ptr<tDefaultPortsTurn> turn;
  CInterfacePtr<IServer> server;
  tChannelRef listenChannel;
};

#define SKIP_UNLESS_DEFAULT_PORTS_FREE() \
  if (!defaultPortsFree()) GTEST_SKIP() << "port 9287 or one of its fallbacks is in use on this machine"

TEST_F(ServerPort, AreReportedConfiguredOnlyWhenAFileGaveThem) {
  const struct {
    u32 portSet;
    u32 portNumber;
    int configured;
  } cases[] = {{0, 9287, 0}, {0, 4000, 0}, {1, 9287, 1}, {1, 4000, 1}};
  for (const auto& c : cases) {
    setPreference(kprefPortSetKey, c.portSet);
    setPreference(kprefPortNumberKey, c.portNumber);
    unsigned short port = 0;
    int configured = 9;
    EXPECT_EQ(0, protocol->getServerPortNumber(&port, &configured));
    EXPECT_EQ(c.configured, configured) << c.portSet << " " << c.portNumber;
    EXPECT_EQ(c.portNumber, port);
    EXPECT_EQ(0, protocol->getClientPortNumber(&port, &configured));
    EXPECT_EQ(c.configured, configured);
  }
}

TEST_F(ServerPort, WithoutAConfiguredPortTheNextFallbackListens) {
  SKIP_UNLESS_DEFAULT_PORTS_FREE();
  // "PortNumber" holds a free port, but no file gave it: the default rules.
  setPreference(kprefPortSetKey, 0);
  setPreference(kprefPortNumberKey, freeLoopbackPort());
  tPortHolder taken(9287);
  ASSERT_TRUE(taken.held());
  tEventLog log;
  ASSERT_EQ(0, createServer()) << takeErrorDetails().number;
  int port = 0;
  EXPECT_EQ(0, server->getAddressPort(&port));
  EXPECT_EQ(9289, port);
  EXPECT_TRUE(listensOn(9289));
  EXPECT_NE(std::string::npos, log.text().find("Listen to port 9289")) << log.text();
}

TEST_F(ServerPort, WithEveryFallbackTakenTheLastPortTriedIsReported) {
  SKIP_UNLESS_DEFAULT_PORTS_FREE();
  setPreference(kprefPortSetKey, 0);
  std::vector<std::unique_ptr<tPortHolder>> taken;
  for (u16 port : kServerPorts) taken.push_back(std::make_unique<tPortHolder>(port));
  tEventLog log;
  EXPECT_NE(0, createServer());
  EXPECT_EQ(24u, takeErrorDetails().number);
  EXPECT_FALSE(server);
  EXPECT_FALSE(listenChannel);
  EXPECT_NE(std::string::npos, log.text().find("Cannot bind socket to port 9349")) << log.text();
}

TEST_F(ServerPort, ATakenConfiguredPortFailsAtOnce) {
  // A file gave the port: only that one is tried, whatever it is.
  const u16 configured = u16(freeLoopbackPort());
  setPreference(kprefPortSetKey, 1);
  setPreference(kprefPortNumberKey, configured);
  tPortHolder taken(configured);
  ASSERT_TRUE(taken.held());
  tEventLog log;
  EXPECT_NE(0, createServer());
  EXPECT_EQ(24u, takeErrorDetails().number);
  EXPECT_NE(std::string::npos, log.text().find("Cannot bind socket to port " + std::to_string(configured)))
      << log.text();
  EXPECT_FALSE(listensOn(u16(configured + 2)));
}

TEST_F(ServerPort, AConfiguredDefaultPortHasNoFallback) {
  SKIP_UNLESS_DEFAULT_PORTS_FREE();
  setPreference(kprefPortSetKey, 1);
  setPreference(kprefPortNumberKey, 9287);
  tPortHolder taken(9287);
  tEventLog log;
  EXPECT_NE(0, createServer());
  EXPECT_FALSE(listensOn(9289));
  EXPECT_NE(std::string::npos, log.text().find("Cannot bind socket to port 9287")) << log.text();
}

TEST_F(ServerPort, TheServerStopsListeningWhenReleased) {
  const u16 configured = u16(freeLoopbackPort());
  setPreference(kprefPortSetKey, 1);
  setPreference(kprefPortNumberKey, configured);
  ASSERT_EQ(0, createServer());
  EXPECT_TRUE(listensOn(configured));
  server = CInterfacePtr<IServer>();
  EXPECT_FALSE(listensOn(configured));
}

}  // namespace

namespace {

// Whether a connection to `host`:`port` is accepted there.
bool connects(const char* host, u16 port) {
  CTCP_Socket socket;
  tSocketAddress address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, host, &address.sin_addr);
  const bool made = socket.create() && socket.connect(address);
  socket.close();
  return made;
}

// ListenAddresses names the addresses the server listens on, for TCP and
// for discovery; unset, it listens on every interface.
TEST_F(ServerPort, TheServerListensOnTheAddressesItIsGivenAndOnEveryOneWithoutThem) {
  const u16 port = u16(freeLoopbackPort());
  setPreference(kprefPortSetKey, 1);
  setPreference(kprefPortNumberKey, port);
  const struct {
    const char* setting;
    std::vector<std::string> discovery;  // the addresses of the discovery channels
    bool first, second, third;           // 127.0.0.1, .2, .3 accept connections
  } cases[] = {
      {"", {"0.0.0.0"}, true, true, true},
      {"127.0.0.1", {"127.0.0.1"}, true, false, false},
      {" 127.0.0.2, 127.0.0.3;127.0.0.2", {"127.0.0.2", "127.0.0.3"}, false, true, true},
      {"localhost", {"127.0.0.1"}, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    ASSERT_EQ(1, CPrefs().setPrefString(kprefListenAddressesKey, CXString(c.setting)));
    ASSERT_EQ(0, createServer()) << takeErrorDetails().number;
    EXPECT_EQ(c.first, connects("127.0.0.1", port));
    EXPECT_EQ(c.second, connects("127.0.0.2", port));
    EXPECT_EQ(c.third, connects("127.0.0.3", port));
    CInterfacePtr<IServerSocket> sockets;
    std::vector<CInterfacePtr<IChannel>> channels;
    ASSERT_EQ(0, server->QueryInterface(IID_IServerSocket, reinterpret_cast<void**>(&sockets)));
    ASSERT_EQ(0, sockets->getListenChannels(&channels));
    std::vector<std::string> bound;
    for (IChannel* channel : channels) {
      CInterfacePtr<IAddress> address;
      CXString text;
      ASSERT_EQ(0, channel->getAddress(&address));
      address->getAsString(&text);
      bound.push_back(utf8Of(text));
    }
    std::vector<std::string> expected;
    for (const std::string& host : c.discovery) expected.push_back(host + ":" + std::to_string(port));
    EXPECT_EQ(expected, bound);
    server = CInterfacePtr<IServer>();
    listenChannel = tChannelRef();
  }
  // A name that gives no address starts no server: it listens nowhere
  // rather than everywhere.
  ASSERT_EQ(1, CPrefs().setPrefString(kprefListenAddressesKey, CXString("no-such-host.invalid")));
  EXPECT_NE(0, createServer());
  EXPECT_EQ(35u, takeErrorDetails().number);
  EXPECT_FALSE(listensOn(port));
}

}  // namespace

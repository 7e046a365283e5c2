// Discovery by datagrams over loopback: plain UDP sockets of the test ask
// a server's listen channel and answer a client's broadcast channel, so
// that every datagram is the test's own.

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IServerDatabases.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManagerTestSupport.h"
#include "transport/ExcludeList.h"
#include "transport/SocketAddress.h"
#include "transport/TransportPreferences.h"
#include "uerErrors.h"

namespace {

constexpr _GUID kOtherProtocol = {0x5EC0DE24, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0}};

// `pack` as a datagram: its length, big-endian, and its bytes.
std::string datagramOf(IPack* pack) {
  const std::string bytes = wireBytesOf(pack);
  const u32 size = u32(bytes.size());
  std::string datagram = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
  return datagram + bytes;
}

tPackRef packWith(std::initializer_list<std::pair<u32, int>> longs) {
  tPackRef pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  for (const auto& [key, value] : longs) pack->putLong(key, value);
  return pack;
}

// The next datagram on `socket` within `ms`; empty when none came.
std::string nextDatagram(CTCP_Socket& socket, int ms = 2000) {
  pollfd readable = {socket.getUnixOrWinSocket(), POLLIN, 0};
  if (poll(&readable, 1, ms) <= 0) return std::string();
  std::string datagram(70000, '\0');
  const ssize_t got = ::recv(socket.getUnixOrWinSocket(), datagram.data(), datagram.size(), 0);
  datagram.resize(got > 0 ? size_t(got) : 0);
  return datagram;
}

// The pack of a datagram of the transport, or null.
tPackRef packOf(const std::string& datagram) {
  if (datagram.size() < 5) return tPackRef();
  tPackRef pack;
  EXPECT_EQ(0, createRecPackInstance(&pack));
  EXPECT_EQ(0, pack->readFromBuffer(reinterpret_cast<const unsigned char*>(datagram.data()) + 4,
                                    unsigned(datagram.size() - 4)));
  EXPECT_EQ(0, pack->swap(0));
  return pack;
}

int longOf(IPack* pack, u32 key) {
  int value = -1;
  CuerSilentScope silent;
  if (pack) pack->getLong(key, &value);
  return value;
}

class Discovery : public ConnectionManagerTest {
 protected:
  void TearDown() override {
    for (tManagerRef* manager : {&client, &server}) {
      if (manager->manager) (*manager)->shutDown(2000);
    }
    client = tManagerRef();
    server = tManagerRef();
    emptyExcludeList();
    ConnectionManagerTest::TearDown();
  }

  void sendTo(const std::string& datagram, u16 port) {
    tSocketAddress to = {};
    initAddressHost(&to, port, CXString("127.0.0.1"));
    ASSERT_EQ(1, peer.sendTo(datagram.data(), u32(datagram.size()), to));
  }

  // The port of the client's broadcast channel.
  u16 broadcastPort() {
    std::vector<CInterfacePtr<IChannel>> channels;
    client->getChannels(&channels);
    for (const CInterfacePtr<IChannel>& channel : channels) {
      tChannelType type = kChannelStream;
      channel->getChannelType(&type);
      CTCP_Socket* socket = nullptr;
      if (type != kChannelBroadcast || channel->getSocket(&socket) != 0 || !socket) continue;
      sockaddr_in bound = {};
      socklen_t length = sizeof bound;
      getsockname(socket->getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&bound), &length);
      return ntohs(bound.sin_port);
    }
    return 0;
  }

  // The answers of a find one at a time, in the order they came, the
  // excluded ones left out; a new find ends the old one.
  void handsOutTheAnswersOfItsLatestFindOneAtATime();

  struct tResult {
    std::string name;
    int port = -1;
    std::string address;
    int flags = -1;
  };
  tResult result(u32 findID) {
    CXString name, address;
    tResult taken;
    EXPECT_EQ(1, client->getFindResult(findID, &name, &taken.port, &address, &taken.flags));
    taken.name = utf8Of(name);
    taken.address = utf8Of(address);
    return taken;
  }
  // The next answer, once one has come (at most 10 s).
  tResult arrivedResult(u32 findID) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    tResult taken = result(findID);
    while (taken.address.empty() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      taken = result(findID);
    }
    return taken;
  }

  tPackRef answer(u32 findID, int port) {
    return packWith({{"bMID"_4cc, int("soRP"_4cc)}, {"bSer"_4cc, int(findID)}, {"bPor"_4cc, port}});
  }

  tRecordingSink sink;
  tManagerRef server;
  tManagerRef client;
  tSocketAddress peerAddress = {};
  CTCP_Socket peer = boundDatagramSocket(&peerAddress);
};

TEST_F(Discovery, AServerAnswersRequestsOfItsProtocolForItsObjectsAndSurvivesBadDatagrams) {
  server = serverManager(true);
  ASSERT_EQ(1, server->setServerObject(&sink, CLSID_CDBManagerServer));
  const auto request = [](const _GUID& serverClass, const _GUID& protocol, int findID) {
    tPackRef pack = packWith({{"bMID"_4cc, int("soRQ"_4cc)}});
    pack->putGUID("bSOC"_4cc, serverClass);
    pack->putGUID("bCPC"_4cc, protocol);
    pack->putLong("bSer"_4cc, findID);
    return datagramOf(pack);
  };
  std::string mislengthed = request(CLSID_CDBManagerServer, CLSID_CNetworkProtoTCP, 2);
  mislengthed[3] = char(mislengthed[3] + 1);
  const std::string silent[] = {
      request(CLSID_CDBManagerServer, kOtherProtocol, 1),
      request(CLSID_CUserInfo, CLSID_CNetworkProtoTCP, 1),
      mislengthed,
      std::string("\0\0\0", 3),
      std::string(),
      datagramOf(packWith({{"bMID"_4cc, int("Xyzw"_4cc)}, {"bSer"_4cc, 3}})),
  };
  for (const std::string& datagram : silent) sendTo(datagram, serverPort);
  sendTo(request(CLSID_CDBManagerServer, CLSID_CNetworkProtoTCP, 42), serverPort);
  const tPackRef answered = packOf(nextDatagram(peer));
  ASSERT_TRUE(answered);
  EXPECT_EQ(int("soRP"_4cc), longOf(answered, "bMID"_4cc));
  EXPECT_EQ(42, longOf(answered, "bSer"_4cc));
  EXPECT_EQ(int(serverPort), longOf(answered, "bPor"_4cc));
  EXPECT_EQ(1, longOf(answered, "Flgs"_4cc));
  EXPECT_EQ("", nextDatagram(peer, 200));
}

void Discovery::handsOutTheAnswersOfItsLatestFindOneAtATime() {
  client = clientManager(true);
  u32 first = 0, second = 0;
  ASSERT_EQ(1, client->findObject(CLSID_CDBManagerServer, &first));
  const u16 port = broadcastPort();
  ASSERT_NE(0, port);
  EXPECT_EQ("", result(first).address);

  tPackRef named = answer(first, 1111);
  named->putString("bSvN"_4cc, CXString("Alpha"));
  named->putLong("Flgs"_4cc, 0);
  sendTo(datagramOf(named), port);
  sendTo(datagramOf(answer(first, 3333)), port);  // excluded by its port below
  sendTo(datagramOf(answer(first, 2222)), port);
  checkExcludeList(CXString("127.0.0.1:3333"), 1);
  tResult taken = arrivedResult(first);
  EXPECT_EQ("Alpha", taken.name);
  EXPECT_EQ(1111, taken.port);
  EXPECT_EQ("127.0.0.1", taken.address);
  EXPECT_EQ(0, taken.flags);
  CXString hostName;
  client->getHostName(CXString("127.0.0.1"), &hostName);
  taken = arrivedResult(first);
  EXPECT_EQ(utf8Of(hostName), taken.name);
  EXPECT_EQ(2222, taken.port);
  EXPECT_EQ(1, taken.flags);
  taken = result(first);
  EXPECT_EQ("", taken.address);
  EXPECT_EQ(0, taken.port);

  // A new find for the class ends the first; a sender on the exclude list
  // is not heard.
  ASSERT_EQ(1, client->findObject(CLSID_CDBManagerServer, &second));
  // The client reads its datagrams in the order they came: those before
  // the last have been dealt with once it arrives.
  tSocketAddress excludedAddress = {};
  CTCP_Socket excluded = boundDatagramSocket(&excludedAddress);
  checkExcludeList(CXString(("127.0.0.1:" + std::to_string(ntohs(excludedAddress.sin_port))).c_str()), 1);
  sendTo(datagramOf(answer(first, 4444)), port);
  tSocketAddress to = {};
  initAddressHost(&to, port, CXString("127.0.0.1"));
  const std::string refused = datagramOf(answer(second, 5555));
  ASSERT_EQ(1, excluded.sendTo(refused.data(), u32(refused.size()), to));
  sendTo(datagramOf(answer(second, 6666)), port);
  EXPECT_EQ(6666, arrivedResult(second).port);
  EXPECT_EQ("", result(first).address);
  EXPECT_EQ("", result(second).address);
}

TEST_F(Discovery, AClientHandsOutTheAnswersOfItsLatestFindOneAtATime) {
  // A find goes to the default port of every host of the network, where the
  // servers of other processes of this machine may answer too; on a network
  // of the test's own only the answers the test sends arrive.
  if (!mayMakeANetwork()) {
    handsOutTheAnswersOfItsLatestFindOneAtATime();
    return;
  }
  inChildProcess([&] {
    ASSERT_TRUE(ownNetwork());
    // The fixture's socket belongs to the machine's network.
    peer = boundDatagramSocket(&peerAddress);
    handsOutTheAnswersOfItsLatestFindOneAtATime();
  });
}

TEST_F(Discovery, WithBroadcastOffAFindSendsNothing) {
  setPreference(kprefEnableBroadcastKey, 0);
  client = clientManager(true);
  u32 findID = 0;
  EXPECT_EQ(0, client->findObject(CLSID_CDBManagerServer, &findID));
  EXPECT_EQ(0u, takeErrorDetails().number);
  EXPECT_EQ(0, broadcastPort());
}

TEST_F(Discovery, APackOfTheLargestDatagramSizeGoesOutWithItsLengthAndALargerOneIsRefused) {
  client = clientManager(true);
  tSocketAddress from = {}, to = {};
  const CTCP_Socket sending = boundDatagramSocket(&from);
  CTCP_Socket receiving = boundDatagramSocket(&to);
  const tChannelRef channel = newChannel(sending, kChannelBroadcastListen);
  const CInterfacePtr<IAddress> destination =
      newAddress(("127.0.0.1:" + std::to_string(ntohs(to.sin_port))).c_str());
  EXPECT_EQ(1, client->sendDatagram(channel, packOfSize(16384, 1, false), destination));
  EXPECT_EQ(16388u, nextDatagram(receiving).size());
  EXPECT_EQ(0, client->sendDatagram(channel, packOfSize(16388, 1, false), destination));
  EXPECT_EQ(71u, takeErrorDetails().number);
  EXPECT_EQ("", nextDatagram(receiving, 200));
}

// Two servers on a network of the test's own, one on the default port and
// one on the client's port, both of which a find broadcasts to.
TEST_F(Discovery, AClientFindsTheServersOfItsNetworkByBroadcast) {
  if (!mayMakeANetwork()) GTEST_SKIP() << "no network namespace with a veth pair can be made here";
  inChildProcess([&] {
    ASSERT_TRUE(ownNetwork());
    server = serverManager(true);
    const u16 second = serverPort;
    ASSERT_EQ(1, server->setServerObject(&sink, CLSID_CDBManagerServer));
    tRecordingSink otherSink;
    setPreference(kprefPortNumberKey, CCommonPreferences::getDefaultPort());
    tManagerRef first = newManager();
    ASSERT_EQ(1, first->init(CLSID_CNetworkProtoTCP, 1, 1, 1, 7));
    ASSERT_EQ(1, first->setServerObject(&otherSink, CLSID_CDBManagerServer));
    setPreference(kprefPortNumberKey, second);
    client = clientManager(true);
    // A new link may drop the first broadcasts: the client asks again
    // every half second.
    u32 findID = 0;
    std::set<int> ports;
    auto again = std::chrono::steady_clock::now();
    const auto giveUp = again + std::chrono::seconds(10);
    while (ports.size() < 2 && std::chrono::steady_clock::now() < giveUp) {
      if (std::chrono::steady_clock::now() >= again) {
        ASSERT_EQ(1, client->findObject(CLSID_CDBManagerServer, &findID));
        again += std::chrono::milliseconds(500);
      }
      const tResult taken = result(findID);
      if (taken.address.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      EXPECT_FALSE(taken.name.empty());
      EXPECT_EQ(1, taken.flags);
      ports.insert(taken.port);
    }
    EXPECT_EQ((std::set<int>{CCommonPreferences::getDefaultPort(), second}), ports);
    first->shutDown(2000);
  });
}

}  // namespace

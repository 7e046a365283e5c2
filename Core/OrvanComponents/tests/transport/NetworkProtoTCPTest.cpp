// The TCP protocol of the built module and its network front: the life of
// the protocol object, connecting and accepting over loopback, the errors
// of connecting, and the broadcast channels.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IChannelSelector.h"
#include "IConnectionManager.h"
#include "INetwork.h"
#include "TestStrings.h"
#include "transport/IChannelTransport.h"
#include "transport/ProtocolTestSupport.h"

namespace {

class NetworkProtoTCP : public ProtocolTest {};

TEST_F(NetworkProtoTCP, IsInitialisedOnceAndRefusesUseBefore) {
  IChannel* channel = nullptr;
  EXPECT_NE(0, protocol->openDefaultBroadcastChannel(&channel));
  EXPECT_EQ(21u, takeErrorDetails().number);
  IAddress* address = nullptr;
  EXPECT_NE(0, protocol->createAddress(&address));
  EXPECT_EQ(21u, takeErrorDetails().number);
  // The port questions and selectors need no init.
  unsigned short port = 0;
  EXPECT_EQ(0, protocol->getDefaultPortNumber(&port));
  EXPECT_EQ(9287, port);
  CInterfacePtr<IChannelSelector> selector;
  EXPECT_EQ(0, protocol->createChannelSelector(&selector));

  EXPECT_EQ(0, protocol->init());
  EXPECT_NE(0, protocol->init());
  EXPECT_EQ(5u, takeErrorDetails().number);
  _GUID classID = {};
  EXPECT_EQ(0, protocol->getClassID(&classID));
  EXPECT_TRUE(classID == CLSID_CNetworkProtoTCP);
}

TEST_F(NetworkProtoTCP, TheNetworkHandsOutOneInitialisedProtocolPerClass) {
  CInterfacePtr<INetwork> network;
  ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_CNetwork, IID_INetwork, reinterpret_cast<void**>(&network)));
  EXPECT_EQ(0, network->init());
  CInterfacePtr<INetworkProto> first, second;
  ASSERT_EQ(0, network->getProtocol(CLSID_CNetworkProtoTCP, &first));
  ASSERT_EQ(0, network->getProtocol(CLSID_CNetworkProtoTCP, &second));
  EXPECT_EQ(static_cast<INetworkProto*>(first), static_cast<INetworkProto*>(second));
  EXPECT_NE(0, first->init());  // the network did
  EXPECT_EQ(5u, takeErrorDetails().number);
  CInterfacePtr<INetworkProto> none;
  EXPECT_NE(0, network->getProtocol(CLSID_CNetwork, &none));
  EXPECT_EQ(32u, takeErrorDetails().number);
  EXPECT_NE(0, network->getProtocol(CLSID_CNetworkProtoTCP, nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

TEST_F(NetworkProtoTCP, ConnectedAndAcceptedChannelsExchangePacks) {
  initialisedProtocol();
  const u16 port = u16(freeLoopbackPort());
  setPreference(kprefPortSetKey, 1);
  setPreference(kprefPortNumberKey, port);
  CInterfacePtr<IServer> server;
  CInterfacePtr<IChannel> listenChannel;
  ASSERT_EQ(0, protocol->createServer(&server, &listenChannel)) << takeErrorDetails().number;
  unsigned waiting = 9;
  EXPECT_EQ(0, server->countPendingConnections(&waiting));
  EXPECT_EQ(0u, waiting);

  CInterfacePtr<IAddress> address = newAddress(("127.0.0.1:" + std::to_string(port)).c_str());
  auto [client, accepted] = connectAndAccept(protocol, server, address);
  ASSERT_TRUE(client && accepted) << takeErrorDetails().number;
  // Both ends encrypt what they exchange.
  for (IChannel* end : {static_cast<IChannel*>(client), static_cast<IChannel*>(accepted)}) {
    CInterfacePtr<IChannelTransport> secured;
    ASSERT_EQ(0, end->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&secured)));
    EXPECT_EQ(0, secured->isEncrypted());
  }

  tChannelType type = kChannelBroadcast;
  EXPECT_EQ(0, accepted->getChannelType(&type));
  EXPECT_EQ(kChannelStream, type);
  CInterfacePtr<IAddress> peer;
  ASSERT_EQ(0, accepted->getAddress(&peer));
  CXString peerText;
  peer->getAsString(&peerText);
  EXPECT_EQ(0u, utf8Of(peerText).find("127.0.0.1:")) << utf8Of(peerText);

  for (auto [from, to] : {std::pair<IChannel*, IChannel*>{client, accepted}, {accepted, client}}) {
    tPackRef sent = packOfSize(4096, 7, false);
    const std::string sentBytes = bytesOf(sent);  // the write turns the pack to stream order
    tPackRef arrived = exchangePack(from, to, sent);
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(sentBytes == bytesOf(arrived));
  }
  int boundPort = 0;
  EXPECT_EQ(0, server->getAddressPort(&boundPort));
  EXPECT_EQ(port, boundPort);
  CXString name("x");
  EXPECT_EQ(0, server->getServerName(&name));
  EXPECT_TRUE(name.isEmpty());
}

TEST_F(NetworkProtoTCP, ConnectingFailsWithTheHostNamed) {
  initialisedProtocol();
  // A bound socket that does not listen refuses connections to its port.
  const int refuser = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof bound;
  ASSERT_EQ(0, bind(refuser, reinterpret_cast<sockaddr*>(&bound), sizeof bound));
  getsockname(refuser, reinterpret_cast<sockaddr*>(&bound), &size);

  struct {
    std::string address;
    unsigned error;
    std::string param;
  } const cases[] = {
      {"127.0.0.1:" + std::to_string(ntohs(bound.sin_port)), 23, "127.0.0.1"},
      {"no-such-host.invalid:9287", 35, "no-such-host.invalid"},
  };
  for (const auto& c : cases) {
    tChannelRef channel;
    EXPECT_NE(0, protocol->connectToAddress(newAddress(c.address.c_str()), &channel)) << c.address;
    EXPECT_FALSE(channel);
    const tTakenError error = takeErrorDetails();
    EXPECT_EQ(c.error, error.number) << c.address;
    EXPECT_EQ(c.param, error.param) << c.address;
    if (c.error == 23) {
      EXPECT_EQ(ECONNREFUSED, error.native);
    }
  }
  close(refuser);
  EXPECT_NE(0, protocol->connectToAddress(nullptr, nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

TEST_F(NetworkProtoTCP, BroadcastChannelsOpenOnTheirPorts) {
  initialisedProtocol();
  tChannelRef broadcast;
  ASSERT_EQ(0, protocol->openDefaultBroadcastChannel(&broadcast));
  tChannelType type = kChannelStream;
  EXPECT_EQ(0, broadcast->getChannelType(&type));
  EXPECT_EQ(kChannelBroadcast, type);
  CInterfacePtr<IAddress> address;
  ASSERT_EQ(0, broadcast->getAddress(&address));
  CXString text;
  address->getAsString(&text);
  EXPECT_EQ(0u, utf8Of(text).find("0.0.0.0:")) << utf8Of(text);
  EXPECT_NE("0.0.0.0:0", utf8Of(text));  // an ephemeral port

  const u16 port = u16(freeLoopbackPort());
  setPreference(kprefPortSetKey, 1);
  setPreference(kprefPortNumberKey, port);
  CInterfacePtr<IServer> server;
  tChannelRef listenChannel;
  ASSERT_EQ(0, protocol->createServer(&server, &listenChannel));
  EXPECT_EQ(0, listenChannel->getChannelType(&type));
  EXPECT_EQ(kChannelBroadcastListen, type);
  ASSERT_EQ(0, listenChannel->getAddress(&address));
  address->getAsString(&text);
  EXPECT_EQ("0.0.0.0:" + std::to_string(port), utf8Of(text));

  int supported = 9;
  EXPECT_NE(0, protocol->broadcastsSupported(&supported));
  EXPECT_EQ(0, supported);
  EXPECT_EQ(13u, takeErrorDetails().number);
  unsigned size = 0;
  EXPECT_EQ(0, protocol->getMaxBroadcastMessageSize(&size));
  EXPECT_EQ(16384u, size);
}

}  // namespace

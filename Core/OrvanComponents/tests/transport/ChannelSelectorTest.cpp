// The channel selector over loopback channels of the protocol: exactly the
// ready channels are reported, once each; an empty selector answers at
// once; a socket number that passed to another channel never answers for
// the old one; sockets numbered beyond a descriptor set are served; a
// wake-up or a waiting connection ends a wait without limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "COrvanCOM.h"
#include "CPrefs.h"
#include "IChannelSelector.h"
#include "transport/IChannelSelectorWakeUp.h"
#include "transport/ProtocolTestSupport.h"
#include "transport/SocketAddress.h"

namespace {

constexpr tResultCode kYes = 0;
constexpr tResultCode kNo = 1;

class ChannelSelector : public ProtocolTest {
 protected:
  void SetUp() override {
    ProtocolTest::SetUp();
    initialisedProtocol();
    const u16 port = u16(freeLoopbackPort());
    setPreference(kprefPortSetKey, 1);
    setPreference(kprefPortNumberKey, port);
    ASSERT_EQ(0, protocol->createServer(&server, &listenChannel));
    address = newAddress(("127.0.0.1:" + std::to_string(port)).c_str());
    ASSERT_EQ(0, protocol->createChannelSelector(&selector));
    ASSERT_EQ(0, selector->QueryInterface(IID_IChannelSelectorWakeUp, reinterpret_cast<void**>(&wakeUp)));
  }

  // A connected pair: the client end and the accepted end.
  std::pair<tChannelRef, tChannelRef> connectedPair() {
    auto pair = connectAndAccept(protocol, server, address);
    EXPECT_TRUE(pair.first && pair.second);
    return pair;
  }

  // One byte from `from`, there to be read at `to`.
  static void sendByte(IChannel* from, IChannel* to) {
    EXPECT_EQ(0, from->write(reinterpret_cast<const unsigned char*>("x"), 1));
    EXPECT_TRUE(waitForChannelBytes(to, 1));
  }

  CInterfacePtr<IServer> server;
  tChannelRef listenChannel;
  CInterfacePtr<IAddress> address;
  CInterfacePtr<IChannelSelector> selector;
  CInterfacePtr<IChannelSelectorWakeUp> wakeUp;
};

TEST_F(ChannelSelector, AnEmptySelectorAnswersTimedOutAtOnce) {
  // Without a limit a system call would never return: the answer proves
  // none was made.
  EXPECT_EQ(1, selector->select(0));
  EXPECT_EQ(1, selector->select(0xFFFFFFFF));
  EXPECT_EQ(0, selector->setSelectorType(kSelectorListenWrite));
  EXPECT_EQ(1, selector->select(0xFFFFFFFF));
}

TEST_F(ChannelSelector, ReportsExactlyTheReadableChannelsOnce) {
  std::vector<std::pair<tChannelRef, tChannelRef>> pairs;
  for (int made = 0; made < 4; ++made) pairs.push_back(connectedPair());
  // Pairs 1 and 3 get bytes; their accepted ends become readable.
  for (int sender : {1, 3}) sendByte(pairs[sender].first, pairs[sender].second);
  for (auto& pair : pairs) ASSERT_EQ(0, selector->addChannelToReadSet(pair.second));
  ASSERT_EQ(0, selector->select(0xFFFFFFFF));
  for (int index = 0; index < 4; ++index) {
    const bool ready = index == 1 || index == 3;
    EXPECT_EQ(ready ? kYes : kNo, selector->isChannelReadable(pairs[index].second)) << index;
    EXPECT_EQ(kNo, selector->isChannelReadable(pairs[index].second)) << index;  // consumed
    EXPECT_EQ(kNo, selector->isChannelClosed(pairs[index].second)) << index;
    EXPECT_EQ(kNo, selector->channelHasError(pairs[index].second)) << index;
  }
}

TEST_F(ChannelSelector, WriteableAndReadableAreSeparateReports) {
  auto [client, accepted] = connectedPair();
  sendByte(accepted, client);
  ASSERT_EQ(0, selector->addChannelToReadSet(client));
  ASSERT_EQ(0, selector->addChannelToWriteSet(client));
  ASSERT_EQ(0, selector->select(1000));
  EXPECT_EQ(kYes, selector->isChannelReadable(client));
  EXPECT_EQ(kYes, selector->isChannelWriteable(client));
  EXPECT_EQ(kNo, selector->isChannelWriteable(client));
  EXPECT_EQ(kNo, selector->isChannelReadable(accepted));
}

TEST_F(ChannelSelector, APeerThatClosedIsReportedClosed) {
  auto [client, accepted] = connectedPair();
  client->setInaccessible();
  ASSERT_EQ(0, selector->addChannelToReadSet(accepted));
  ASSERT_EQ(0, selector->select(0xFFFFFFFF));
  EXPECT_EQ(kYes, selector->isChannelClosed(accepted));
  EXPECT_EQ(kNo, selector->isChannelReadable(accepted));  // the closed report consumed it
  // A channel closed here is closed whatever the sets say.
  EXPECT_EQ(kYes, selector->isChannelClosed(client));
}

TEST_F(ChannelSelector, AReusedSocketNumberNeverAnswersForTheOldChannel) {
  auto [client, accepted] = connectedPair();
  sendByte(client, accepted);
  ASSERT_EQ(0, selector->addChannelToReadSet(accepted));
  ASSERT_EQ(0, selector->select(1000));
  // Another channel over the same socket stands for a new channel that got
  // the old one's number (made by the module, which owns the socket).
  CTCP_Socket* socket = nullptr;
  accepted->getSocket(&socket);
  tChannelRef successor;
  ASSERT_EQ(0, comGetFramework()->CoCreateInstance(CLSID_Channel, IID_IChannel, reinterpret_cast<void**>(&successor)));
  successor->init(*socket, kChannelStream, nullptr);
  EXPECT_EQ(kNo, selector->isChannelReadable(successor));
  EXPECT_EQ(kNo, selector->isChannelReadable(accepted));  // its bit was dropped
}

// The selector waits with poll: sockets whose numbers lie beyond the 1024
// of a descriptor set are made, accepted and reported like any other.
TEST_F(ChannelSelector, SocketsNumberedBeyondADescriptorSetAreServedLikeAnyOther) {
  constexpr int kBeyond = 1100;
  rlimit limit = {};
  ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &limit));
  if (limit.rlim_cur < rlim_t(kBeyond) + 64) GTEST_SKIP() << "the process may not open enough descriptors";
  // Descriptors are handed out lowest first: once this many are taken, the
  // next sockets lie beyond.
  std::vector<int> fillers;
  for (int descriptor = 0; descriptor < kBeyond;) {
    descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    fillers.push_back(descriptor);
  }
  auto [client, accepted] = connectedPair();
  for (int descriptor : fillers) close(descriptor);
  ASSERT_TRUE(client && accepted);
  CTCP_Socket* socket = nullptr;
  ASSERT_EQ(0, accepted->getSocket(&socket));
  EXPECT_GT(socket->getUnixOrWinSocket(), kBeyond);
  sendByte(client, accepted);
  ASSERT_EQ(0, selector->addChannelToReadSet(accepted));
  ASSERT_EQ(0, selector->addChannelToWriteSet(client));
  ASSERT_EQ(0, selector->select(0xFFFFFFFF));
  EXPECT_EQ(kYes, selector->isChannelReadable(accepted));
  EXPECT_EQ(kYes, selector->isChannelWriteable(client));
}

// Another thread may close a channel's socket while the pump gathers its
// channels: the channel is taken without an error, nothing waits on it, and
// it is reported closed.
TEST_F(ChannelSelector, AChannelWhoseSocketWasClosedIsTakenQuietlyAndReportedClosed) {
  auto [client, accepted] = connectedPair();
  CTCP_Socket* socket = nullptr;
  ASSERT_EQ(0, accepted->getSocket(&socket));
  ASSERT_EQ(1, socket->close());
  uerResetError();
  EXPECT_EQ(0, selector->addChannelToReadSet(accepted));
  EXPECT_EQ(0u, takeErrorDetails().number);
  EXPECT_EQ(1, selector->select(0));
  EXPECT_EQ(kYes, selector->isChannelClosed(accepted));
}

TEST_F(ChannelSelector, ARemovedOrClearedChannelIsNotReported) {
  auto [client, accepted] = connectedPair();
  sendByte(client, accepted);
  ASSERT_EQ(0, selector->addChannelToReadSet(accepted));
  ASSERT_EQ(0, selector->select(1000));
  EXPECT_EQ(0, selector->removeChannel(accepted));
  EXPECT_EQ(kNo, selector->isChannelReadable(accepted));
  ASSERT_EQ(0, selector->addChannelToReadSet(accepted));
  EXPECT_EQ(0, selector->clearSets());
  EXPECT_EQ(1, selector->select(0));
  EXPECT_EQ(kNo, selector->isChannelReadable(accepted));
}

// The waits below have no limit: a wake-up that failed to end one would
// hang the test rather than pass it.
TEST_F(ChannelSelector, AWakeUpEndsTheWaitInProgressOrTheNextOneAsTimedOut) {
  auto [client, accepted] = connectedPair();
  ASSERT_EQ(0, selector->addChannelToReadSet(accepted));
  // Given before the wait, it ends the next one; then it is taken.
  ASSERT_EQ(0, wakeUp->wakeUp());
  EXPECT_EQ(1, selector->select(0xFFFFFFFF));
  EXPECT_EQ(1, selector->select(0));
  // Given by another thread while the selector waits.
  for (bool pausing : {false, true}) {
    std::thread waker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      wakeUp->wakeUp();
    });
    if (pausing) {
      EXPECT_EQ(0, wakeUp->pause(0xFFFFFFFF));
    } else {
      EXPECT_EQ(1, selector->select(0xFFFFFFFF));
    }
    waker.join();
  }
  // A channel's readiness is still reported beside a wake-up.
  sendByte(client, accepted);
  ASSERT_EQ(0, selector->clearSets());
  ASSERT_EQ(0, selector->addChannelToReadSet(accepted));
  ASSERT_EQ(0, wakeUp->wakeUp());
  ASSERT_EQ(0, selector->select(0xFFFFFFFF));
  EXPECT_EQ(kYes, selector->isChannelReadable(accepted));
}

TEST_F(ChannelSelector, AConnectionWaitingAtTheServerEndsTheWaitUntilTheSetsAreCleared) {
  ASSERT_EQ(0, wakeUp->addServerToReadSet(server));
  // A connection that waits to be accepted, made below the protocol,
  // which would wait for the server's side of the hand-shake.
  CTCP_Socket dialled;
  tSocketAddress at = {};
  ASSERT_EQ(1, makeSocketAddress(address, &at));
  ASSERT_EQ(1, dialled.create());
  ASSERT_EQ(1, dialled.connect(at));
  tChannelRef client = newChannel(dialled, kChannelStream);
  EXPECT_EQ(0, selector->select(0xFFFFFFFF));
  EXPECT_EQ(kYes, wakeUp->connectionWaited());
  // The server's readiness belongs to no channel.
  EXPECT_EQ(kNo, selector->isChannelReadable(client));
  EXPECT_EQ(kNo, selector->isChannelReadable(listenChannel));
  unsigned pending = 0;
  ASSERT_EQ(0, server->countPendingConnections(&pending));
  EXPECT_EQ(1u, pending);
  EXPECT_EQ(0, selector->clearSets());
  EXPECT_EQ(1, selector->select(0xFFFFFFFF));  // empty again: answered at once
  EXPECT_EQ(kNo, wakeUp->connectionWaited());
}

}  // namespace

// A channel's bookkeeping: what each type allows, addresses, failed socket
// calls, the write queue's closing, usage, busy and the time-out tests, and
// datagrams between two channels on loopback.

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "FourCharCode.h"
#include "IAddress.h"
#include "IChannel.h"
#include "transport/FrameFormat.h"
#include "transport/SocketAddress.h"
#include "transport/TransportTestSupport.h"

namespace {

class ChannelState : public TransportTest {};

TEST_F(ChannelState, ByteOperationsOutsideTheChannelsTypeAreRefused) {
  tLoopbackPair pair;
  tSocketAddress bound;
  const CTCP_Socket datagrams = boundDatagramSocket(&bound);
  tChannelRef stream = newChannel(pair.near, kChannelStream);
  tChannelRef broadcast = newChannel(datagrams, kChannelBroadcast);
  tChannelRef listen = newChannel(datagrams, kChannelBroadcastListen);
  unsigned char buffer[8] = {};
  unsigned length = sizeof buffer;
  const std::function<tResultCode()> refused[] = {
      [&] { return broadcast->read(buffer, &length); },
      [&] { return listen->read(buffer, &length); },
      [&] { return listen->write(buffer, 1); },
      [&] { return stream->writeTo(buffer, 1, nullptr); },
      [&] { return broadcast->writeTo(buffer, 1, nullptr); },
      [&] { return stream->readFrom(buffer, &length, nullptr); },
  };
  for (size_t index = 0; index < std::size(refused); ++index) {
    EXPECT_EQ(kcomFailure, refused[index]()) << index;
    EXPECT_EQ(11u, takeErrorDetails().number) << index;
  }
}

TEST_F(ChannelState, GivesItsAddressOnlyWhenItHasOne) {
  tLoopbackPair pair;
  CInterfacePtr<IAddress> address;
  EXPECT_EQ(kcomFailure, newChannel(pair.near, kChannelStream)->getAddress(&address));
  EXPECT_EQ(21u, takeErrorDetails().number);
  ASSERT_EQ(0, newChannel(pair.near, kChannelStream, "127.0.0.1:9287")->getAddress(&address));
  CXString text;
  ASSERT_EQ(0, address->getAsString(&text));
  EXPECT_EQ("127.0.0.1:9287", std::string(text.getCharBuf()));
  tChannelType type = kChannelBroadcast;
  ASSERT_EQ(0, newChannel(pair.near, kChannelStream)->getChannelType(&type));
  EXPECT_EQ(kChannelStream, type);
}

TEST_F(ChannelState, AFailedSocketCallGivesError24WithTheSystemsNumber) {
  tLoopbackPair pair;
  tChannelRef channel = newChannel(pair.near, kChannelStream);
  ASSERT_EQ(0, channel->setInaccessible());
  EXPECT_EQ(1, channel->isAccessible());
  unsigned available = 0;
  EXPECT_EQ(kcomFailure, channel->numBytesAvailable(&available));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(24u, error.number);
  EXPECT_EQ(EBADF, error.native);
  EXPECT_EQ(kcomFailure, channel->write(reinterpret_cast<const unsigned char*>("x"), 1));
  EXPECT_EQ(24u, takeErrorDetails().number);
}

TEST_F(ChannelState, APeerThatClosedFailsAPlainRead) {
  tLoopbackPair pair;
  tChannelRef channel = newChannel(pair.far, kChannelStream);
  pair.near.close();
  unsigned char buffer[4];
  unsigned length = sizeof buffer;
  EXPECT_EQ(kcomFailure, channel->read(buffer, &length));
  EXPECT_EQ(0u, length);
}

TEST_F(ChannelState, ALastPackClosesTheQueueToMore) {
  tLoopbackPair pair;
  tChannelRef channel = newChannel(pair.near, kChannelStream);
  EXPECT_EQ(1, channel->lastWriteDone(0));
  ASSERT_EQ(0, channel->queuePackForWrite(packOfSize(64, 1, true), 1));
  EXPECT_EQ(kcomFailure, channel->queuePackForWrite(packOfSize(64, 2, true), 0));
  EXPECT_EQ(11u, takeErrorDetails().number);
  EXPECT_EQ(1, channel->lastWriteDone(0));
  int done = 0;
  ASSERT_EQ(0, channel->writePendingData(&done));
  EXPECT_EQ(1, done);
  EXPECT_EQ(0, channel->lastWriteDone(0));
}

TEST_F(ChannelState, UsageDownToNoneClosesTheSocketForGood) {
  tLoopbackPair pair;
  tChannelRef channel = newChannel(pair.near, kChannelStream);
  CTCP_Socket* socket = nullptr;
  ASSERT_EQ(0, channel->getSocket(&socket));
  EXPECT_EQ(1, channel->isUsed());
  ASSERT_EQ(0, channel->increaseUsage());
  EXPECT_EQ(0, channel->isUsed());
  ASSERT_EQ(0, channel->decreaseUsage());
  EXPECT_EQ(1, channel->isUsed());
  EXPECT_EQ(0, socket->isOpen());
  ASSERT_EQ(0, channel->increaseUsage());
  EXPECT_EQ(0, socket->isOpen());
}

TEST_F(ChannelState, SetBusyTellsWhetherTheChannelWasBusy) {
  tLoopbackPair pair;
  tChannelRef channel = newChannel(pair.near, kChannelStream);
  EXPECT_EQ(1, channel->isBusy());
  EXPECT_EQ(1, channel->setBusy(1));
  EXPECT_EQ(0, channel->setBusy(1));
  EXPECT_EQ(0, channel->isBusy());
  EXPECT_EQ(0, channel->setBusy(0));
  EXPECT_EQ(1, channel->setBusy(0));
}

TEST_F(ChannelState, TimeOutsCountOnlyWhatIsWaiting) {
  tLoopbackPair pair;
  tChannelRef channel = newChannel(pair.near, kChannelStream);
  tChannelRef other = newChannel(pair.far, kChannelStream);
  tSocketAddress bound;
  const CTCP_Socket datagrams = boundDatagramSocket(&bound);
  const tChannelRef datagramChannels[] = {newChannel(datagrams, kChannelBroadcastListen),
                                          newChannel(datagrams, kChannelBroadcast)};
  EXPECT_EQ(1, channel->writeTimedOut(0));
  EXPECT_EQ(1, channel->readTimedOut(0));
  ASSERT_EQ(0, channel->queuePackForWrite(packOfSize(64, 1, true), 0));
  int done = 0;
  ASSERT_EQ(0, channel->writePendingData(&done));
  ASSERT_EQ(0, channel->queuePackForWrite(packOfSize(64, 2, true), 0));
  ASSERT_TRUE(waitForBytes(pair.far, 68));
  tPackRef pack;
  ASSERT_EQ(0, other->readPack(&pack, 0));
  // The clock moves on by whole seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(0, channel->writeTimedOut(0));
  EXPECT_EQ(0, other->readTimedOut(0));
  EXPECT_EQ(1, other->readTimedOut(60));
  EXPECT_EQ(0, channel->connectTimedOut(0));
  EXPECT_EQ(1, channel->connectTimedOut(60));
  ASSERT_EQ(0, channel->writePendingData(&done));
  EXPECT_EQ(1, channel->writeTimedOut(0));
  // Datagram channels wait for no peer: found by fuzzing, a server's own
  // broadcast channel was dropped as a connection that never answered.
  for (const tChannelRef& datagram : datagramChannels) {
    EXPECT_EQ(1, datagram->connectTimedOut(0));
    EXPECT_EQ(1, datagram->readTimedOut(0));
    EXPECT_EQ(1, datagram->writeTimedOut(0));
  }
}

TEST_F(ChannelState, DatagramsCarryTheirPackAfterItsLength) {
  tPackRef pack = packOfSize(300, 5, true);
  std::vector<unsigned char> datagram;
  ASSERT_EQ(1, frameDatagram(pack, &datagram));
  ASSERT_EQ(304u, datagram.size());
  EXPECT_EQ(300u, frameWord(datagram.data()));
  tPackRef back;
  ASSERT_EQ(1, unframeDatagram(datagram.data(), u32(datagram.size()), &back));
  EXPECT_EQ(bytesOf(pack), bytesOf(back));
  EXPECT_EQ(0, unframeDatagram(datagram.data(), 4, &back));
  EXPECT_FALSE(back);
  EXPECT_EQ(0, unframeDatagram(datagram.data(), u32(datagram.size() - 1), &back));
  datagram[3] = 5;
  EXPECT_EQ(0, unframeDatagram(datagram.data(), 9, &back));
  EXPECT_EQ(0, frameDatagram(packOfSize(16388, 6, true), &datagram));
  EXPECT_EQ(11u, takeErrorDetails().number);
}

TEST_F(ChannelState, DatagramsTravelBetweenTwoChannelsOnLoopback) {
  tSocketAddress first, second;
  tChannelRef sender = newChannel(boundDatagramSocket(&first), kChannelBroadcastListen);
  tChannelRef receiver = newChannel(boundDatagramSocket(&second), kChannelBroadcastListen);
  CInterfacePtr<IAddress> destination = newAddress(getAddressString(second).getCharBuf());
  std::vector<unsigned char> datagram;
  ASSERT_EQ(1, frameDatagram(packOfSize(200, 7, true), &datagram));
  ASSERT_EQ(0, sender->writeTo(datagram.data(), unsigned(datagram.size()), destination));
  unsigned char buffer[16384 + 4];
  unsigned length = sizeof buffer;
  CInterfacePtr<IAddress> from;
  ASSERT_EQ(0, receiver->readFrom(buffer, &length, &from));
  EXPECT_EQ(204u, length);
  CXString text;
  ASSERT_EQ(0, from->getAsString(&text));
  EXPECT_EQ(std::string(getAddressString(first).getCharBuf()), std::string(text.getCharBuf()));
  tPackRef pack;
  EXPECT_EQ(1, unframeDatagram(buffer, length, &pack));
}

}  // namespace

// How a channel puts packs on the wire: the frames, fragments and chunks
// read raw from the other end of a loopback connection, and packs rebuilt
// by a channel there.

#include <gtest/gtest.h>

#include <thread>

#include "FourCharCode.h"
#include "IChannel.h"
#include "transport/FrameFormat.h"
#include "transport/TransportTestSupport.h"

namespace {

struct tChunk {
  u32 header;
  std::string bytes;
};

// Writes the queued packs in a thread of its own until nothing is left.
class tWriter {
 public:
  explicit tWriter(IChannel* channel)
      : m_thread([channel] {
          int done = 0;
          for (int guard = 0; guard < 100000 && channel->hasSomethingToWrite() == 0; ++guard) {
            if (comFailed(channel->writePendingData(&done))) break;
          }
        }) {}
  ~tWriter() { m_thread.join(); }

 private:
  std::thread m_thread;
};

u32 wordOf(const std::string& bytes) { return frameWord(reinterpret_cast<const unsigned char*>(bytes.data())); }

// The chunks of a compressed frame, read up to the one without bit 31.
std::vector<tChunk> readChunks(CTCP_Socket& socket) {
  std::vector<tChunk> chunks;
  for (;;) {
    const std::string header = readBytes(socket, 4);
    if (header.size() != 4) break;
    const u32 word = wordOf(header);
    chunks.push_back({word, readBytes(socket, word & kFrameLengthMask)});
    if (!(word & kFrameFlag)) break;
  }
  return chunks;
}

std::string joined(const std::vector<tChunk>& chunks) {
  std::string stream;
  for (const tChunk& chunk : chunks) stream += chunk.bytes;
  return stream;
}

class ChannelWrite : public TransportTest {
 protected:
  // The channel's end compresses when `compress`.
  tChannelRef sender(bool compress) {
    tChannelRef channel = newChannel(pair.near, kChannelStream);
    if (compress) {
      CInterfacePtr<IChannel2> second;
      EXPECT_EQ(0, channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&second)));
      EXPECT_EQ(0, second->allowCompression());
    }
    return channel;
  }

  tLoopbackPair pair;
};

TEST_F(ChannelWrite, APackThatFitsOneFragmentGoesOutPlainAfterItsHeader) {
  tChannelRef channel = sender(true);
  tPackRef pack = packOfSize(32764, 1, true);
  const std::string wire = wireBytesOf(pack);
  ASSERT_EQ(0, channel->queuePackForWrite(pack, 0));
  int done = 0;
  ASSERT_EQ(0, channel->writePendingData(&done));
  EXPECT_EQ(1, done);
  EXPECT_EQ(1, channel->hasSomethingToWrite());
  EXPECT_EQ(std::string("\x00\x00\x7F\xFC", 4) + wire, readBytes(pair.far, 4 + 32764));
}

TEST_F(ChannelWrite, APackOneWordLargerGoesOutCompressedInChunksOfOneZlibStream) {
  tChannelRef channel = sender(true);
  // Packs are whole words: the next size after 32764.
  tPackRef pack = packOfSize(32768, 2, true);
  const std::string wire = wireBytesOf(pack);
  ASSERT_EQ(0, channel->queuePackForWrite(pack, 0));
  tWriter writer(channel);
  EXPECT_EQ(std::string("\x80\x00\x80\x00", 4), readBytes(pair.far, 4));
  const std::vector<tChunk> chunks = readChunks(pair.far);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(0u, chunks.back().header & kFrameFlag);
  EXPECT_EQ(wire, inflateWithZlib(joined(chunks)));
}

TEST_F(ChannelWrite, WithoutCompressionALargePackGoesOutInFragmentsOfHalfTheSendBuffer) {
  tChannelRef channel = sender(false);
  tPackRef pack = packOfSize(60000, 3, true);
  const std::string wire = wireBytesOf(pack);
  ASSERT_EQ(0, channel->queuePackForWrite(pack, 0));
  int done = 0;
  ASSERT_EQ(0, channel->writePendingData(&done));
  EXPECT_EQ(0, done);
  EXPECT_EQ(0, channel->hasSomethingToWrite());
  EXPECT_EQ(std::string("\x00\x00\xEA\x60", 4) + wire.substr(0, 32768), readBytes(pair.far, 4 + 32768));
  unsigned waiting = 0;
  ASSERT_EQ(1, pair.far.getDataPending(&waiting));
  EXPECT_EQ(0u, waiting);
  ASSERT_EQ(0, channel->writePendingData(&done));
  EXPECT_EQ(1, done);
  EXPECT_EQ(wire.substr(32768), readBytes(pair.far, 27232));
  ASSERT_EQ(0, channel->writePendingData(&done));
  EXPECT_EQ(1, done);
  EXPECT_EQ(1, channel->hasSomethingToWrite());
}

TEST_F(ChannelWrite, AMegabyteGoesOutInChunksOfAtMostAFragmentAndArrivesWhole) {
  tChannelRef channel = sender(true);
  tPackRef pack = packOfSize(1 << 20, 4, false);
  const std::string wire = wireBytesOf(pack);
  ASSERT_EQ(0, channel->queuePackForWrite(pack, 0));
  tWriter writer(channel);
  EXPECT_EQ(std::string("\x80\x10\x00\x00", 4), readBytes(pair.far, 4));
  const std::vector<tChunk> chunks = readChunks(pair.far);
  ASSERT_GT(chunks.size(), 2u);
  for (size_t index = 0; index < chunks.size(); ++index) {
    EXPECT_LE(chunks[index].bytes.size(), 32764u);
    EXPECT_EQ(index + 1 < chunks.size(), (chunks[index].header & kFrameFlag) != 0) << index;
  }
  EXPECT_EQ(wire, inflateWithZlib(joined(chunks)));
}

TEST_F(ChannelWrite, PacksArriveByteForByteAtAChannelOnTheOtherEnd) {
  tChannelRef channel = sender(true);
  tChannelRef receiver = newChannel(pair.far, kChannelStream);
  std::vector<tPackRef> packs = {packOfSize(1 << 20, 5, false), packOfSize(300000, 6, true), packOfSize(100, 7, true),
                                 packOfSize(60000, 8, false)};
  for (IPack* pack : packs) ASSERT_EQ(0, channel->queuePackForWrite(pack, 0));
  tWriter writer(channel);
  size_t arrived = 0;
  for (int guard = 0; guard < 200000 && arrived < packs.size(); ++guard) {
    tPackRef pack;
    ASSERT_EQ(0, receiver->readPack(&pack, 0)) << takeErrorDetails().number;
    if (!pack) {
      waitForBytes(pair.far, 1);
      continue;
    }
    // Queued packs are in stream order now, arrived ones in host order.
    EXPECT_EQ(bytesOf(packs[arrived]), wireBytesOf(pack)) << arrived;
    ++arrived;
  }
  EXPECT_EQ(packs.size(), arrived);
}

TEST_F(ChannelWrite, ARequestIsAnsweredWithTheRawBytesOfItsReply) {
  tChannelRef channel = newChannel(pair.far, kChannelStream);
  writeBytes(pair.near, "GET /ping HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(waitForBytes(pair.far, 22));
  tPackRef request;
  ASSERT_EQ(0, channel->readPack(&request, 0));
  ASSERT_TRUE(request);
  tPackRef reply = newPack();
  const std::string text = "HTTP/1.0 200 OK\r\n\r\npong";
  ASSERT_EQ(0, reply->putItemPtr("HTxt"_4cc, "text"_4cc, reinterpret_cast<const unsigned char*>(text.data()),
                                 unsigned(text.size())));
  ASSERT_EQ(0, channel->queuePackForWrite(reply, 1));
  int done = 0;
  ASSERT_EQ(0, channel->writePendingData(&done));
  EXPECT_EQ(1, done);
  EXPECT_EQ(text, readBytes(pair.near, text.size()));
}

}  // namespace

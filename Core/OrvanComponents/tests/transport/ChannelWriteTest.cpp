// How a channel puts packs on the wire: the frames, fragments and chunks
// read raw from the other end of a loopback connection, the writes that
// carry them seen through a record socket pair, and packs rebuilt by a
// channel there.

#include <gtest/gtest.h>
#include <sys/socket.h>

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

// The step that sends a pack's last fragment leaves nothing to write: a
// mark left from its earlier fragments would have the write thread look at
// the socket again and again, with nothing to send, until the next pack.
TEST_F(ChannelWrite, ThePackInFragmentsLeavesNothingToWriteOnceItsLastHasGone) {
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    tLoopbackPair ends;
    tChannelRef channel = newChannel(ends.near, kChannelStream);
    if (compress) {
      CInterfacePtr<IChannel2> second;
      ASSERT_EQ(0, channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&second)));
      ASSERT_EQ(0, second->allowCompression());
    }
    tPackRef pack = packOfSize(60000, 5, false);
    const std::string wire = wireBytesOf(pack);
    ASSERT_EQ(0, channel->queuePackForWrite(pack, 0));
    int done = 0, steps = 0;
    std::string arrived;
    while (!done && steps++ < 1000) {
      ASSERT_EQ(0, channel->writePendingData(&done));
      if (!done) {
        EXPECT_EQ(0, channel->hasSomethingToWrite()) << steps;
      }
      unsigned waiting = 0;
      ASSERT_EQ(1, ends.far.getDataPending(&waiting));
      if (waiting > 0) arrived += readBytes(ends.far, int(waiting));
    }
    EXPECT_EQ(1, done);
    EXPECT_GT(steps, 1);
    EXPECT_EQ(1, channel->hasSomethingToWrite());
    if (!compress) {
      EXPECT_EQ(std::string("\x00\x00\xEA\x60", 4) + wire, arrived);
    }
  }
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

// A connected pair of record sockets: each send of one end arrives at the
// other as a record of its own, so that the records show the channel's
// writes one by one.
struct tRecordPair {
  tRecordPair() {
    int ends[2];
    EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends));
    EXPECT_EQ(1, near.adopt(ends[0]));
    EXPECT_EQ(1, far.adopt(ends[1]));
  }
  // Writes what `channel` (over the near end) has queued, taking the
  // records from the far end as they arrive; the records, in order.
  std::vector<std::string> writeAndCollect(IChannel* channel) {
    std::vector<std::string> got;
    std::string record(1 << 20, '\0');
    int done = 0;
    for (int guard = 0; guard < 10000; ++guard) {
      const bool allWritten = channel->hasSomethingToWrite() != 0;
      if (!allWritten && comFailed(channel->writePendingData(&done))) break;
      const ssize_t length = recv(far.getUnixOrWinSocket(), record.data(), record.size(), MSG_DONTWAIT);
      if (length > 0) {
        got.push_back(record.substr(0, size_t(length)));
      } else if (allWritten) {
        break;
      }
    }
    return got;
  }

  // The sizes of `records`, which a failure shows instead of their bytes.
  static std::vector<size_t> sizesOf(const std::vector<std::string>& records) {
    std::vector<size_t> sizes;
    for (const std::string& record : records) sizes.push_back(record.size());
    return sizes;
  }

  CTCP_Socket near, far;
};

// `bytes` behind the frame header `word`.
std::string framed(u32 word, const std::string& bytes) {
  unsigned char header[kFrameHeaderSize];
  putFrameWord(word, header);
  return std::string(reinterpret_cast<const char*>(header), sizeof header) + bytes;
}

// A frame goes to the socket in one write with its header: a remote call's
// small pack as one record, not a header and a body. A pack larger than a
// fragment leaves a fragment per write; packs queued together still leave
// one frame per write.
TEST_F(ChannelWrite, EachPlainFrameLeavesInOneWriteWithItsHeader) {
  const struct {
    const char* name;
    std::vector<u32> sizes;
    bool compress;
  } cases[] = {
      {"a remote call's pack", {100}, false},
      {"a pack as large as a fragment, compression allowed", {32764}, true},
      {"two packs queued together", {100, 2000}, false},
      {"a pack of two fragments", {60000}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tRecordPair records;
    tChannelRef channel = newChannel(records.near, kChannelStream);
    if (c.compress) {
      CInterfacePtr<IChannel2> second;
      ASSERT_EQ(0, channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&second)));
      ASSERT_EQ(0, second->allowCompression());
    }
    std::vector<std::string> expected;
    std::vector<tPackRef> packs;
    for (u32 size : c.sizes) {
      packs.push_back(packOfSize(size, size, true));
      const std::string wire = wireBytesOf(packs.back());
      // Fragments are half the send buffer, 32 KiB.
      expected.push_back(framed(size, wire.substr(0, 32768)));
      for (size_t at = 32768; at < wire.size(); at += 32768) expected.push_back(wire.substr(at, 32768));
      ASSERT_EQ(0, channel->queuePackForWrite(packs.back(), 0));
    }
    const std::vector<std::string> got = records.writeAndCollect(channel);
    EXPECT_EQ(tRecordPair::sizesOf(expected), tRecordPair::sizesOf(got));
    EXPECT_TRUE(expected == got);
  }
}

// A compressed frame leaves as its chunks, each chunk in one write, the
// first with the frame's header.
TEST_F(ChannelWrite, EachCompressedChunkLeavesInOneWrite) {
  tRecordPair records;
  tChannelRef channel = newChannel(records.near, kChannelStream);
  CInterfacePtr<IChannel2> second;
  ASSERT_EQ(0, channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&second)));
  ASSERT_EQ(0, second->allowCompression());
  tPackRef pack = packOfSize(200000, 9, false);
  const std::string wire = wireBytesOf(pack);
  ASSERT_EQ(0, channel->queuePackForWrite(pack, 0));
  const std::vector<std::string> got = records.writeAndCollect(channel);
  ASSERT_GT(got.size(), 1u);
  std::string stream;
  for (size_t index = 0; index < got.size(); ++index) {
    SCOPED_TRACE(index);
    std::string chunk = got[index];
    if (index == 0) {
      ASSERT_GE(chunk.size(), 4u);
      EXPECT_EQ(200000u | kFrameFlag, wordOf(chunk.substr(0, 4)));
      chunk.erase(0, 4);
    }
    ASSERT_GE(chunk.size(), 4u);
    const u32 header = wordOf(chunk.substr(0, 4));
    EXPECT_EQ(chunk.size() - 4, header & kFrameLengthMask);
    EXPECT_EQ(index + 1 < got.size(), (header & kFrameFlag) != 0);
    stream += chunk.substr(4);
  }
  EXPECT_TRUE(wire == inflateWithZlib(stream));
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

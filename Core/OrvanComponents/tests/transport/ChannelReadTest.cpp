// How a channel rebuilds packs from what arrives, in whatever pieces: fed
// one byte at a time over loopback, every pack comes out once, with the
// last byte of its frame; HTTP requests likewise; lengths from the wire
// are checked before memory is taken. Frames large enough to be received
// (or decrypted) straight into their own buffer come out the same, in
// plain and encrypted channels, and an encrypted channel keeps nothing
// that the event pump could not see.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "CPrefs.h"
#include "FourCharCode.h"
#include "IChannel.h"
#include "transport/FrameBudget.h"
#include "transport/FrameFormat.h"
#include "transport/IChannelTransport.h"
#include "transport/ProtocolTestSupport.h"
#include "transport/TransportPreferences.h"
#include "transport/TransportTestSupport.h"

namespace {

// A pack that came out, and after how many bytes of the stream.
struct tArrival {
  size_t after;
  std::string bytes;  // in stream order
};

// Sends `bytes` from a thread of its own while the channel reads: the
// result of the first failing read, or 0 when all was read without one.
tResultCode readWhileSending(IChannel* channel, tLoopbackPair& pair, const std::string& bytes) {
  std::thread sender([&] { pair.near.send(bytes.data(), u32(bytes.size())); });
  tResultCode result = 0;
  for (int reads = 0; reads < 100000 && !comFailed(result); ++reads) {
    tPackRef pack;
    result = channel->readPack(&pack, 0);
    if (!comFailed(result) && !waitForBytes(pair.far, 1)) break;
  }
  sender.join();
  return result;
}

std::string headerOf(u32 word) {
  std::string header(4, '\0');
  putFrameWord(word, reinterpret_cast<unsigned char*>(header.data()));
  return header;
}

// A record of `count` numbers (longs and doubles, whose bytes the wire
// turns around) and a blob, about 18 bytes a number.
tPackRef numbersPack(u32 count, unsigned seed) {
  tPackRef pack = newPack();
  for (u32 index = 0; index < count; ++index) {
    const u32 key = "N\0\0\0"_4cc | index;
    if (index % 2) {
      EXPECT_EQ(0, pack->putLong(key, int(index * 2654435761u + seed)));
    } else {
      EXPECT_EQ(0, pack->putDouble(key, index * 0.5 + seed));
    }
  }
  const std::string blob(count % 997, char('a' + seed % 26));
  EXPECT_EQ(0, pack->putItemPtr("blob"_4cc, "Byte"_4cc, reinterpret_cast<const unsigned char*>(blob.data()),
                                u32(blob.size())));
  return pack;
}

// Reads `channel` as the event pump does: when its socket is readable or
// the channel says it holds bytes it took, until `count` packs came out,
// a read failed, or nothing arrived for 10 s. The packs in stream order.
std::vector<std::string> readAsThePump(IChannel* channel, size_t count) {
  CInterfacePtr<IChannelTransport> transport;
  EXPECT_EQ(0, channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&transport)));
  CTCP_Socket* socket = nullptr;
  channel->getSocket(&socket);
  std::vector<std::string> packs;
  while (packs.size() < count) {
    pollfd readable = {socket->getUnixOrWinSocket(), POLLIN, 0};
    if (transport->hasBytesToRead() != 0 && poll(&readable, 1, 10000) <= 0) break;
    tPackRef pack;
    if (comFailed(channel->readPack(&pack, 0))) break;
    if (pack) packs.push_back(wireBytesOf(pack));
  }
  return packs;
}

class ChannelRead : public TransportTest {
 protected:
  // The bytes a sending channel puts on the wire for `packs`, compressing
  // when `compress`.
  std::string framesOf(const std::vector<tPackRef>& packs, bool compress) {
    tLoopbackPair wire;
    tChannelRef channel = newChannel(wire.near, kChannelStream);
    if (compress) {
      CInterfacePtr<IChannel2> second;
      channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&second));
      EXPECT_EQ(0, second->allowCompression());
    }
    for (IPack* pack : packs) EXPECT_EQ(0, channel->queuePackForWrite(pack, 0));
    int done = 0;
    while (channel->hasSomethingToWrite() == 0) EXPECT_EQ(0, channel->writePendingData(&done));
    wire.near.close();
    std::string bytes;
    for (std::string more; !(more = readBytes(wire.far, 65536)).empty();) bytes += more;
    return bytes;
  }

  // Sends `stream` one byte at a time, reading after each byte has arrived:
  // the packs that came out. Stops at the first failing read (*failed).
  std::vector<tArrival> feedByteByByte(const std::string& stream, bool* failed = nullptr) {
    std::vector<tArrival> arrivals;
    for (size_t sent = 0; sent < stream.size(); ++sent) {
      u32 before = 0;
      pair.far.getDataPending(&before);
      writeBytes(pair.near, stream.substr(sent, 1));
      EXPECT_TRUE(waitForBytes(pair.far, before + 1));
      tPackRef pack;
      if (comFailed(receiver->readPack(&pack, 0))) {
        if (failed) *failed = true;
        return arrivals;
      }
      if (pack) arrivals.push_back({sent + 1, wireBytesOf(pack)});
    }
    return arrivals;
  }

  // Sends `stream` in two pieces split at `at`, reading after each.
  std::vector<tArrival> feedInTwo(const std::string& stream, size_t at) {
    std::vector<tArrival> arrivals;
    size_t sent = 0;
    for (const size_t end : {at, stream.size()}) {
      u32 before = 0;
      pair.far.getDataPending(&before);
      writeBytes(pair.near, stream.substr(sent, end - sent));
      EXPECT_TRUE(waitForBytes(pair.far, u32(before + end - sent)));
      sent = end;
      for (tPackRef pack; !comFailed(receiver->readPack(&pack, 0)) && pack;)
        arrivals.push_back({sent, wireBytesOf(pack)});
    }
    return arrivals;
  }

  void SetUp() override {
    TransportTest::SetUp();
    receiver = newChannel(pair.far, kChannelStream);
  }

  tLoopbackPair pair;
  tChannelRef receiver;
};

TEST_F(ChannelRead, FramesFedByteByByteComeOutOnceWithTheirLastByte) {
  // Small fragments make the compressed packs several chunks each.
  setPreference(kprefMessageFragmentSizeKey, 100);
  std::vector<tPackRef> packs = {packOfSize(3000, 11, true), packOfSize(52, 12, false), packOfSize(2500, 13, false)};
  std::vector<std::string> wire;
  for (IPack* pack : packs) wire.push_back(wireBytesOf(pack));
  const std::string plain = framesOf({packs[1]}, false);
  const std::string compressed = framesOf({packs[0], packs[2]}, true);
  ASSERT_EQ(0x80u, u32(static_cast<unsigned char>(compressed[0])));
  ASSERT_GT(compressed.size(), 2 * 104u);
  const std::string stream = compressed + plain;
  const std::vector<tArrival> arrivals = feedByteByByte(stream);
  ASSERT_EQ(3u, arrivals.size());
  EXPECT_EQ(wire[0], arrivals[0].bytes);
  EXPECT_EQ(wire[2], arrivals[1].bytes);
  EXPECT_EQ(compressed.size(), arrivals[1].after);
  EXPECT_EQ(wire[1], arrivals[2].bytes);
  EXPECT_EQ(stream.size(), arrivals[2].after);
}

TEST_F(ChannelRead, FramesSplitInTwoAnywhereComeOutTheSame) {
  setPreference(kprefMessageFragmentSizeKey, 100);
  tPackRef first = packOfSize(600, 21, true);
  tPackRef second = packOfSize(40, 22, false);
  const std::string wire[] = {wireBytesOf(first), wireBytesOf(second)};
  const std::string stream = framesOf({first}, true) + framesOf({second}, false);
  for (size_t at = 1; at < stream.size(); at += 3) {
    const std::vector<tArrival> arrivals = feedInTwo(stream, at);
    ASSERT_EQ(2u, arrivals.size()) << at;
    EXPECT_EQ(wire[0], arrivals[0].bytes) << at;
    EXPECT_EQ(wire[1], arrivals[1].bytes) << at;
  }
}

TEST_F(ChannelRead, GetAndABlankMakeTheChannelReadHttpRequestsForGood) {
  const std::string first = "GET /ping HTTP/1.0\r\nHost: a\r\n\r\n";
  const std::string second = "GET /hail HTTP/1.1\r\n\r\n";
  const std::vector<tArrival> arrivals = feedByteByByte(first + second);
  ASSERT_EQ(2u, arrivals.size());
  EXPECT_EQ(first.size(), arrivals[0].after);
  EXPECT_EQ(first.size() + second.size(), arrivals[1].after);
  const std::string expected[] = {first, second};
  for (size_t index = 0; index < 2; ++index) {
    tPackRef pack = newPack();
    ASSERT_EQ(0, pack->readFromBuffer(reinterpret_cast<const unsigned char*>(arrivals[index].bytes.data()),
                                      unsigned(arrivals[index].bytes.size())));
    ASSERT_EQ(0, pack->swap(0));
    int code = 0;
    ASSERT_EQ(0, pack->getLong("cMID"_4cc, &code));
    EXPECT_EQ(int("HTRQ"_4cc), code);
    unsigned type = 0, size = 0;
    ASSERT_EQ(0, pack->getItemInfo("HTxt"_4cc, &type, &size));
    EXPECT_EQ("text"_4cc, type);
    std::string text(size, '\0');
    ASSERT_EQ(0, pack->getItemPtr("HTxt"_4cc, &type, reinterpret_cast<unsigned char*>(text.data()), &size));
    EXPECT_EQ(expected[index], text);
  }
}

// The request pack of an arrival: its text, its connection's number and
// its place among the connection's requests.
struct tHttpRequest {
  std::string text;
  int connection = 0;
  int sequence = 0;
};

tHttpRequest requestOf(const tArrival& arrival) {
  tHttpRequest request;
  tPackRef pack = newPack();
  EXPECT_EQ(0, pack->readFromBuffer(reinterpret_cast<const unsigned char*>(arrival.bytes.data()),
                                    unsigned(arrival.bytes.size())));
  EXPECT_EQ(0, pack->swap(0));
  unsigned type = 0, size = 0;
  EXPECT_EQ(0, pack->getItemInfo("HTxt"_4cc, &type, &size));
  request.text.resize(size);
  EXPECT_EQ(0, pack->getItemPtr("HTxt"_4cc, &type, reinterpret_cast<unsigned char*>(request.text.data()), &size));
  EXPECT_EQ(0, pack->getLong("HCon"_4cc, &request.connection));
  EXPECT_EQ(0, pack->getLong("HSeq"_4cc, &request.sequence));
  return request;
}

TEST_F(ChannelRead, RequestsOfEveryMethodComeOutWithTheirBodiesWhateverPiecesTheyArriveIn) {
  const std::string requests[] = {
      "POST /api/v1/login HTTP/1.1\r\nContent-Type: application/json\r\nContent-Length: 12\r\n\r\n{\"user\":\"a\"}",
      "PATCH /r/7 HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}",
      "GET /ping HTTP/1.1\r\n\r\n",
      "DELETE /r/7 HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
  };
  std::string stream;
  std::vector<size_t> ends;
  for (const std::string& request : requests) ends.push_back((stream += request).size());
  const std::vector<tArrival> arrivals = feedByteByByte(stream);
  ASSERT_EQ(std::size(requests), arrivals.size());
  for (size_t index = 0; index < arrivals.size(); ++index) {
    const tHttpRequest request = requestOf(arrivals[index]);
    EXPECT_EQ(ends[index], arrivals[index].after) << index;
    EXPECT_EQ(requests[index], request.text);
    EXPECT_EQ(int(index + 1), request.sequence);
    EXPECT_EQ(requestOf(arrivals[0]).connection, request.connection);
  }
  // A body that comes in the same read as its head, or beside the next
  // request, is read with them.
  for (size_t at = 1; at < ends[1]; at += 7) {
    tLoopbackPair other;
    receiver = newChannel(other.far, kChannelStream);
    pair = std::move(other);
    const std::vector<tArrival> split = feedInTwo(stream.substr(0, ends[1]), at);
    ASSERT_EQ(2u, split.size()) << at;
    EXPECT_EQ(requests[1], requestOf(split[1]).text) << at;
    EXPECT_NE(requestOf(arrivals[0]).connection, requestOf(split[0]).connection);
  }
}

TEST_F(ChannelRead, ARequestWhoseEndIsUnknownComesOutAloneAndNothingAfterItIsRead) {
  const struct {
    const char* name;
    std::string head;
  } cases[] = {
      {"a transfer encoding", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"},
      {"a body too long", "POST / HTTP/1.1\r\nContent-Length: 65537\r\n\r\n"},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n"},
      {"no head", "GET /ping\r\n\r\n"},
  };
  for (const auto& c : cases) {
    tLoopbackPair other;
    receiver = newChannel(other.far, kChannelStream);
    pair = std::move(other);
    bool failed = false;
    const std::vector<tArrival> arrivals =
        feedByteByByte(c.head + "5\r\nhello\r\n0\r\n\r\nGET /ping HTTP/1.1\r\n\r\n", &failed);
    EXPECT_FALSE(failed) << c.name;
    ASSERT_EQ(1u, arrivals.size()) << c.name;
    EXPECT_EQ(c.head, requestOf(arrivals[0]).text) << c.name;
    EXPECT_EQ(c.head.size(), arrivals[0].after) << c.name;
  }
}

TEST_F(ChannelRead, GetWithoutItsBlankIsAFrameHeader) {
  // 'G' makes a frame of more than a gigabyte, refused.
  bool failed = false;
  EXPECT_TRUE(feedByteByByte("GET/", &failed).empty());
  EXPECT_TRUE(failed);
  EXPECT_EQ(25u, takeErrorDetails().number);
}

TEST_F(ChannelRead, GetWithoutItsBlankWaitsForItsBodyWhenLargePacksAreAccepted) {
  setPreference(kprefLargestPackSizeKey, 0x7FFFFFFF);
  tLoopbackPair other;
  receiver = newChannel(other.far, kChannelStream);
  writeBytes(other.near, "GETX and some bytes of a frame body");
  ASSERT_TRUE(waitForBytes(other.far, 35));
  tPackRef pack;
  EXPECT_EQ(0, receiver->readPack(&pack, 0));
  EXPECT_FALSE(pack);
  u32 left = 1;
  ASSERT_EQ(1, other.far.getDataPending(&left));
  EXPECT_EQ(0u, left);
}

TEST_F(ChannelRead, LengthsBeyondWhatIsAcceptedFailTheRead) {
  setPreference(kprefLargestPackSizeKey, 1000);
  struct {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"plain frame", headerOf(1001)},
      {"compressed frame", headerOf(kFrameFlag | 1001)},
      {"chunk", headerOf(kFrameFlag | 10) + headerOf(100)},
      {"request head", "GET " + std::string(64 * 1024, 'x')},
  };
  for (const auto& test : cases) {
    tLoopbackPair other;
    tChannelRef channel = newChannel(other.far, kChannelStream);
    EXPECT_EQ(kcomFailure, readWhileSending(channel, other, test.bytes)) << test.name;
    EXPECT_EQ(25u, takeErrorDetails().number) << test.name;
  }
}

TEST_F(ChannelRead, BodiesThatAreNoPackOrDoNotFillTheirFrameFailTheRead) {
  setPreference(kprefMessageFragmentSizeKey, 100);
  const std::string junk = "not a pack at all";
  std::string truncated = framesOf({packOfSize(5000, 31, true)}, true);
  // The compressed frame announces one byte more than its stream gives.
  truncated[3] = char(truncated[3] + 1);
  // A record that counts one item more than it holds, large enough to be
  // read into its own buffer.
  std::string miscounted = wireBytesOf(numbersPack(2000, 32));
  miscounted[7] = char(miscounted[7] + 1);
  // A pack in the host's order, not the wire's.
  tPackRef host = numbersPack(2000, 33);
  unsigned size = 0;
  host->getSize(&size);
  std::string hostOrder(size, '\0');
  ASSERT_EQ(0, host->copyToBuffer(reinterpret_cast<unsigned char*>(hostOrder.data()), &size));
  const std::string largeJunk(100000, 'x');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"junk", headerOf(u32(junk.size())) + junk},
      {"truncated stream", truncated},
      {"large junk", headerOf(u32(largeJunk.size())) + largeJunk},
      {"miscounted record", headerOf(u32(miscounted.size())) + miscounted},
      {"host order", headerOf(u32(hostOrder.size())) + hostOrder},
  };
  for (const auto& test : cases) {
    tLoopbackPair other;
    tChannelRef channel = newChannel(other.far, kChannelStream);
    EXPECT_EQ(kcomFailure, readWhileSending(channel, other, test.bytes)) << test.name;
    EXPECT_EQ(26u, takeErrorDetails().number) << test.name;
  }
}

// Bodies larger than the least that is read into them, between small
// frames, sent in fragments of every kind of size: each pack comes out
// whole and in order, in the clear and encrypted. An encrypted channel
// that completes a pack from a read leaves the rest of what it decrypted
// where the pump asks for it (hasBytesToRead), not in the session, where
// it would wait for bytes that may never come.
TEST_F(ChannelRead, LargeFramesComeOutWholeWhateverTheirFragments) {
  const std::vector<tPackRef> packs = {numbersPack(8000, 1), numbersPack(3, 2), numbersPack(40000, 3),
                                       numbersPack(700, 4), numbersPack(1, 5)};
  std::vector<std::string> expected;
  for (IPack* pack : packs) expected.push_back(wireBytesOf(pack));
  ASSERT_GT(expected[2].size(), 600000u);
  for (const bool encrypted : {false, true}) {
    for (const u32 fragment : {0u, 100u, 16383u, 16385u, 300000u, 2000000u}) {
      setPreference(kprefMessageFragmentSizeKey, fragment);
      tLoopbackPair wire;
      tChannelRef server = encrypted ? serverEndOver(wire.far, "127.0.0.1:5000") : newChannel(wire.far, kChannelStream);
      tChannelRef client = encrypted ? clientEndOver(wire.near, "127.0.0.1:5000", [&] { finishHandshake(server); })
                                     : newChannel(wire.near, kChannelStream);
      ASSERT_TRUE(client) << fragment;
      std::thread sender([&] {
        for (IPack* pack : packs) {
          tPackRef copy;
          ASSERT_EQ(0, pack->createCopy(&copy));
          ASSERT_EQ(0, client->queuePackForWrite(copy, 0));
        }
        CInterfacePtr<IChannelTransport> transport;
        ASSERT_EQ(0, client->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&transport)));
        EXPECT_EQ(0, transport->writeAll(20000));
      });
      const std::vector<std::string> arrived = readAsThePump(server, packs.size());
      sender.join();
      EXPECT_TRUE(arrived == expected) << "encrypted " << encrypted << ", fragments of " << fragment << ": "
                                       << arrived.size() << " packs";
    }
  }
}

// A frame announced far larger than what has come takes room as its bytes
// arrive, whether they are read into the frame's own buffer or not: what
// its channel holds in the budget stays within half again what arrived and
// one read's room (64 KiB) ahead of it.
TEST_F(ChannelRead, AFrameBodyTakesRoomAsItsBytesArrive) {
  CInterfacePtr<IChannelTransport> transport;
  ASSERT_EQ(0, receiver->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&transport)));
  ASSERT_EQ(0, transport->limitUntilLogin(1u << 30));
  const u64 before = CFrameBudget::process().held();
  writeBytes(pair.near, headerOf(100u << 20));
  size_t sent = 0;
  for (const size_t arrived : {10u, 1000u, 20000u, 300000u, 1000000u}) {
    const std::string more(arrived - sent, 'x');
    std::atomic<bool> written{false};
    // Readable once the sender is done, so that a wait for more bytes ends
    // when no more will come.
    int senderDone[2];
    ASSERT_EQ(0, pipe(senderDone));
    std::thread sender([&] {
      writeBytes(pair.near, more);
      written = true;
      EXPECT_EQ(1, write(senderDone[1], "x", 1));
    });
    // Read until everything sent has been taken from the socket.
    for (;;) {
      const bool last = written;
      u32 pending = 0;
      ASSERT_EQ(1, pair.far.getDataPending(&pending));
      if (pending == 0 && last) break;
      if (pending == 0) {
        pollfd ready[] = {{pair.far.getUnixOrWinSocket(), POLLIN, 0}, {senderDone[0], POLLIN, 0}};
        if (poll(ready, 2, 10000) <= 0 || !(ready[0].revents & POLLIN)) continue;
      }
      tPackRef pack;
      ASSERT_EQ(0, receiver->readPack(&pack, 0)) << arrived;
    }
    sender.join();
    close(senderDone[0]);
    close(senderDone[1]);
    sent = arrived;
    const size_t oneRead = 64 * 1024;
    EXPECT_LE(CFrameBudget::process().held() - before, (arrived + oneRead) * 3 / 2) << arrived;
  }
}

TEST_F(ChannelRead, AMissingOutArgumentIsRefused) {
  EXPECT_EQ(kcomFailure, receiver->readPack(nullptr, 0));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

}  // namespace

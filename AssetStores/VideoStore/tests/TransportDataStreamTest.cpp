// The demultiplexing streams over containers FFmpeg writes (MPEG-1 system,
// MPEG-2 program, transport and GXF streams) and over PVA files and
// packets laid out here: the presented bytes against FFmpeg's copied
// elementary stream, the sizes, the part and index tables, lazy parsing,
// seeking with a recorded index, the transport tables, the GXF map, and
// the key frame read through each container.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MPEGReader.h"
#include "MPEGTestSupport.h"
#include "MetadataStrings.h"
#include "TransportDataStream.h"

namespace transport_data_stream_test {

using mpeg_test::ffmpeg;
using namespace std::string_literals;

// A container of 4 s of the test picture with MP2 audio; `options` choose
// the video coder and the muxer.
std::string container(const TestFolder& folder, const std::string& name, const std::string& options) {
  const std::string path = folder.path(name);
  if (!ffmpeg("-f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 -g 25 " +
              options + " " + path)) {
    return "";
  }
  return TestFolder::read(path);
}

// FFmpeg's copy of the video elementary stream of `name`.
std::string copiedVideo(const TestFolder& folder, const std::string& name) {
  const std::string path = folder.path(name + ".m2v");
  if (!ffmpeg("-i " + folder.path(name) + " -map 0:v:0 -c:v copy -f mpeg2video " + path)) return "";
  return TestFolder::read(path);
}

// A demultiplexing stream with the reference its creator owns.
struct tDemux {
  explicit tDemux(std::string bytes = "") { source.bytes = std::move(bytes); }
  ~tDemux() {
    if (stream) stream->ExternalRelease();
  }
  int open(u32 capacity = 64, int recording = 1, int isMPEG2 = 0) {
    stream = CTransportDataStream1::create();
    stream->setIsMPEG2(isMPEG2);
    return stream->initialize(&source, capacity, recording);
  }
  IDataStream* data() { return stream->stream(); }
  // Everything presented, in reads of `piece` bytes and a last short one.
  std::string readAll(u64 piece = 4096) {
    std::string out;
    std::vector<char> buffer(piece);
    for (;;) {
      u64 got = 0;
      if (!stream->readAvailable(buffer.data(), piece, &got) || got == 0) return out;
      out.append(buffer.data(), got);
    }
  }
  MemoryStream source;
  CTransportDataStream1* stream = nullptr;
};

// ---- Packets laid out by hand

std::string be16(u32 v) { return {char(v >> 8), char(v)}; }
std::string be32(u32 v) { return be16(v >> 16) + be16(v); }

// A transport packet of `pid` with `payload` padded by 0xFF to 188 bytes.
std::string transportPacket(u16 pid, bool unitStart, const std::string& payload) {
  std::string packet = {0x47, char((unitStart ? 0x40 : 0) | pid >> 8), char(pid), 0x10};
  packet += payload;
  packet.resize(188, char(0xFF));
  return packet;
}

std::string patPacket(u16 pmtPID, u32 sectionLength = 13) {
  return transportPacket(0, true, std::string(2, 0) + be16(0xB000 | sectionLength) + be16(1) + "\xC1" +
                                      std::string(2, 0) + be16(1) + be16(0xE000 | pmtPID) + be32(0));
}

std::string pmtPacket(u8 videoType, u16 videoPID) {
  const std::string entry = std::string(1, char(videoType)) + be16(0xE000 | videoPID) + be16(0xF000);
  return transportPacket(0x1000, true, std::string(1, 0) + "\x02" + be16(0xB000 | u32(13 + entry.size())) + be16(1) +
                                           "\xC1" + std::string(2, 0) + be16(0xE000 | videoPID) + be16(0xF000) +
                                           entry + be32(0));
}

TEST(TransportDataStream, PresentsTheVideoOfEachContainerAsFFmpegCopiesIt) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* name;
    const char* options;
    int isMPEG2;
    CTransportDataStream1::tContainer type;
  } cases[] = {
      {"MPEG-1 system", "a.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg", 0, CTransportDataStream1::kMPEG1System},
      {"MPEG-2 program (vob)", "a.vob", "-c:v mpeg2video -c:a mp2 -f vob", 1, CTransportDataStream1::kMPEG2Program},
      {"MPEG-2 video in MPEG-1 packs", "b.mpg", "-c:v mpeg2video -c:a mp2 -f mpeg", 1,
       CTransportDataStream1::kMPEG2Program},
      {"transport", "a.ts", "-c:v mpeg2video -c:a mp2 -f mpegts", 1, CTransportDataStream1::kMPEG2Transport},
      {"transport, service 7", "b.ts", "-c:v mpeg2video -c:a mp2 -f mpegts -mpegts_service_id 7", 1,
       CTransportDataStream1::kMPEG2Transport},
      {"GXF", "a.gxf", "-vf scale=720:576 -c:v mpeg2video -c:a pcm_s16le -ar 48000 -ac 1 -f gxf", 0, CTransportDataStream1::kGXF},
  };
  for (const auto& c : cases) {
    const std::string bytes = container(folder, c.name, c.options);
    const std::string reference = copiedVideo(folder, c.name);
    ASSERT_FALSE(bytes.empty() || reference.empty()) << c.what;
    tDemux demux(bytes);
    ASSERT_TRUE(demux.open(64, 1, c.isMPEG2)) << c.what;
    EXPECT_EQ(c.type, demux.stream->container()) << c.what;
    u64 size = 0;
    ASSERT_EQ(kcomSuccess, demux.data()->getSize(&size));
    EXPECT_GE(size, reference.size()) << c.what;
    EXPECT_LT(demux.stream->scanPosition(), bytes.size()) << c.what << ": parsed lazily";
    EXPECT_TRUE(demux.readAll() == reference) << c.what;
    ASSERT_TRUE(demux.stream->getExactlySize(&size));
    EXPECT_EQ(reference.size(), size) << c.what;

    // The copy for an elementary-stream file gives the same bytes.
    MemoryStream out;
    u32 hash = 1;
    u64 length = 0;
    ASSERT_TRUE(CMPEGReader::copyElementaryStream(&demux.source, &out, &hash, &length)) << c.what;
    EXPECT_TRUE(out.bytes == reference) << c.what;
    EXPECT_EQ(reference.size(), length) << c.what;
  }
}


// A pack header of an MPEG-1 system stream.
std::string mpeg1Pack() { return be32(0x1BA) + "\x21\x00\x01\x00\x01\x80\x00\x01"s; }

// A video packet with `header` bytes ahead of `payload`.
std::string videoPacket(const std::string& header, const std::string& payload, int lengthDelta = 0) {
  return be32(0x1E0) + be16(u32(int(header.size() + payload.size()) + lengthDelta)) + header + payload;
}

TEST(TransportDataStream, CasesOfPacketsPartsAndTheIndex) {
  // Exactly 10 packets: the association and map tables and 8 video packets,
  // the last ending where the container ends.
  std::string ten = patPacket(0x1000) + pmtPacket(2, 0x100);
  std::string video;
  for (int k = 0; k < 8; ++k) {
    const std::string payload(184, char('a' + k));
    ten += transportPacket(0x100, false, payload);
    video += payload;
  }
  ASSERT_EQ(1880u, ten.size());
  tDemux transport(ten);
  ASSERT_TRUE(transport.open());
  EXPECT_EQ(video, transport.readAll());

  // Two stuffing bytes, a buffer field and a time stamp: 9 header bytes.
  const std::string header = "\xFF\xFF\x40\x10\x21\x00\x01\x00\x01"s;
  tDemux system(mpeg1Pack() + videoPacket(header, "PAYLOAD") + be32(0x1B9));
  ASSERT_TRUE(system.open());
  EXPECT_EQ("PAYLOAD", system.readAll());

  // A header longer than its packet gives no part (the packet's length
  // field is 2 bytes short of the header); the next packet is read.
  tDemux shortPacket(mpeg1Pack() + be32(0x1E0) + be16(7) + header + videoPacket("\x0F", "NEXT") + be32(0x1B9));
  ASSERT_TRUE(shortPacket.open());
  EXPECT_EQ("NEXT", shortPacket.readAll());
  // The same in MPEG-2 syntax: a header-data length beyond the packet.
  tDemux shortMPEG2(mpeg1Pack() + be32(0x1E0) + be16(5) + "\x80\x80\x20\x00\x00"s + videoPacket("\x0F", "NEXT") +
                    be32(0x1B9));
  ASSERT_TRUE(shortMPEG2.open(64, 1, 1));
  EXPECT_EQ("NEXT", shortMPEG2.readAll());
  // A packet that runs past the container's end is no part either.
  tDemux cut(mpeg1Pack() + videoPacket("\x0F", "SEEN") + videoPacket("\x0F", "LOST", 1000));
  ASSERT_TRUE(cut.open());
  EXPECT_EQ("SEEN", cut.readAll());

  // Capacity 0: no part can be added, so the initialisation fails.
  tDemux noTable(ten);
  EXPECT_FALSE(noTable.open(0));

  // An index is taken only by a stream that has none.
  const tPackage1 entries[] = {{0, 0}, {376, 184}};
  EXPECT_FALSE(transport.stream->setPackage1(entries, 2, 1880));
  tDemux given(ten);
  ASSERT_TRUE(given.open(64, 0));
  EXPECT_FALSE(given.stream->setPackage1(nullptr, 2, 1880));
  EXPECT_FALSE(given.stream->setPackage1(entries, 0, 1880));
  EXPECT_TRUE(given.stream->setPackage1(entries, 2, 1880));
  EXPECT_FALSE(given.stream->setPackage1(entries, 2, 1880));

  // A read of 10 bytes where 6 remain fails and keeps the position.
  u64 size = 0, position = 0;
  ASSERT_TRUE(transport.stream->getExactlySize(&size));
  ASSERT_EQ(kcomSuccess, transport.data()->setPos(size - 6));
  char buffer[10];
  EXPECT_NE(kcomSuccess, transport.data()->read(buffer, 10));
  ASSERT_EQ(kcomSuccess, transport.data()->getPos(&position));
  EXPECT_EQ(size - 6, position);
  EXPECT_EQ(kcomSuccess, transport.data()->read(buffer, 6));
  EXPECT_NE(kcomSuccess, transport.data()->setPos(size + 1));
  EXPECT_NE(kcomSuccess, transport.data()->movePos(-int64(size) - 1));
  EXPECT_EQ(kcomNotImplemented, transport.data()->write(buffer, 1));
  EXPECT_EQ(kcomNotImplemented, transport.data()->setSize(1));

  // Index entries must grow in both offsets; a refused entry stays.
  const tPackage1* list = nullptr;
  u32 count = 0;
  transport.stream->getPackage1(&list, &count);
  const u32 before = count;
  const struct {
    u64 container, elementary;
    bool accepted;
  } additions[] = {{100000, 100000, true}, {100000, 200000, false}, {200000, 100000, false}, {300000, 300000, true}};
  for (const auto& a : additions) {
    EXPECT_EQ(a.accepted, bool(transport.stream->addPart1(a.container, a.elementary))) << a.container;
  }
  transport.stream->getPackage1(&list, &count);
  EXPECT_EQ(before + 4, count);
}

TEST(TransportDataStream, ThePartStreamPresentsItsPartsInOrder) {
  MemoryStream source;
  source.bytes = "0123456789abcdefghij";
  CTransportDataStream* const parts = CTransportDataStream::create();
  ASSERT_TRUE(parts->initialize(&source, 1));
  for (const auto& part : {std::pair<u64, u32>{10, 3}, {2, 4}, {18, 2}}) ASSERT_TRUE(parts->addPart(part.first, part.second));
  IDataStream* const stream = parts->stream();
  char out[9] = {};
  ASSERT_EQ(kcomSuccess, stream->read(out, 9));
  EXPECT_EQ("abc2345ij", std::string(out, 9));
  ASSERT_EQ(kcomSuccess, stream->setPos(2));
  ASSERT_EQ(kcomSuccess, stream->read(out, 3));
  EXPECT_EQ("c23", std::string(out, 3));
  EXPECT_EQ(kcomSuccess, stream->movePos(-4));
  ASSERT_EQ(kcomSuccess, stream->read(out, 2));
  EXPECT_EQ("bc", std::string(out, 2));
  EXPECT_NE(kcomSuccess, stream->setPos(10));
  EXPECT_NE(kcomSuccess, stream->read(out, 8));
  parts->ExternalRelease();

  CTransportDataStream* const none = CTransportDataStream::create();
  ASSERT_TRUE(none->initialize(&source, 0));
  EXPECT_FALSE(none->addPart(0, 1));
  EXPECT_FALSE(none->initialize(nullptr, 1));
  none->ExternalRelease();
}

}  // namespace transport_data_stream_test

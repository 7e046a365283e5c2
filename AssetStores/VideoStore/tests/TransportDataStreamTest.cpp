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
#include "VideoTestFile.h"

namespace transport_data_stream_test {

using mpeg_test::ffmpeg;
using namespace std::string_literals;

// A container of 4 s of the test picture with MP2 audio; `options` choose
// the video coder and the muxer. One thread for the filters and the coders:
// with more, how FFmpeg interleaves the packets follows the machine's cores,
// and with it where a container's size estimate puts the key-frame search.
std::string container(const TestFolder& folder, const std::string& name, const std::string& options) {
  const std::string path = folder.path(name);
  if (!ffmpeg("-filter_threads 1 -f lavfi -i testsrc=size=352x288:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
              "-t 4 -g 25 -threads 1 " +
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


// A memory stream that remembers the lowest and highest container bytes
// asked for since `reset`.
class CWatchedStream : public MemoryStream {
 public:
  int32 setPos(u64 position) override {
    at = position;
    return MemoryStream::setPos(position);
  }
  int32 read(void* buffer, u64 count) override {
    lowest = std::min(lowest, at);
    highest = std::max(highest, at + count);
    at += count;
    return MemoryStream::read(buffer, count);
  }
  void reset() {
    lowest = ~u64(0);
    highest = 0;
  }
  u64 at = 0, lowest = ~u64(0), highest = 0;
};

// An MPEG-1 system stream of `size` bytes made of one 2048-byte unit (a
// pack header and a video packet) repeated, never held in memory.
class CRepeatedProgramStream final : public CWatchedStream {
 public:
  explicit CRepeatedProgramStream(u64 size) : m_size(size) {
    m_unit = mpeg1Pack() + videoPacket("\x0F", std::string(2048 - 12 - 7, 'v'));
  }
  int32 getSize(u64* size) override {
    *size = m_size;
    return kcomSuccess;
  }
  int32 setPos(u64 position) override {
    if (position > m_size) return kcomFailure;
    at = position;
    return kcomSuccess;
  }
  int32 read(void* buffer, u64 count) override {
    if (at > m_size || count > m_size - at) return kcomFailure;
    lowest = std::min(lowest, at);
    highest = std::max(highest, at + count);
    for (u64 i = 0; i < count; ++i) static_cast<char*>(buffer)[i] = m_unit[(at + i) % m_unit.size()];
    at += count;
    return kcomSuccess;
  }

 private:
  u64 m_size;
  std::string m_unit;
};

TEST(TransportDataStream, ParsesOnlyAsFarAsReadsNeed) {
  CRepeatedProgramStream source(200u << 20);
  CTransportDataStream1* const demux = CTransportDataStream1::create();
  ASSERT_TRUE(demux->initialize(&source, 64, 1));
  std::vector<char> buffer(64 << 10);
  ASSERT_EQ(kcomSuccess, demux->stream()->read(buffer.data(), buffer.size()));
  EXPECT_EQ(std::string(buffer.size(), 'v'), std::string(buffer.data(), buffer.size()));
  EXPECT_LE(source.highest, 1u << 20);
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, demux->stream()->getSize(&size));
  EXPECT_GT(size, 190u << 20) << "the estimate counts the bytes not parsed";
  demux->ExternalRelease();
}

TEST(TransportDataStream, ASecondStreamSeeksWithTheRecordedIndex) {
  TestFolder folder;
  const std::string bytes = container(folder, "long.ts", "-c:v mpeg2video -b:v 4M -minrate 4M -maxrate 4M -bufsize 2M -c:a mp2 -f mpegts");
  ASSERT_GT(bytes.size(), 1500000u);
  tDemux first(bytes);
  ASSERT_TRUE(first.open());
  u64 size = 0;
  ASSERT_TRUE(first.stream->getExactlySize(&size));
  const tPackage1* list = nullptr;
  u32 count = 0;
  first.stream->getPackage1(&list, &count);
  ASSERT_GE(count, bytes.size() / CTransportDataStream1::kIndexStep);
  for (u32 k = 0; k < count; ++k) {
    EXPECT_GE(list[k].containerOffset, k * CTransportDataStream1::kIndexStep) << k;
    EXPECT_LT(list[k].containerOffset, k * CTransportDataStream1::kIndexStep + 20000) << k;
  }
  const std::vector<tPackage1> index(list, list + count);

  for (const u64 target : {size * 3 / 4, size / 3, u64(10)}) {
    std::string expected(4096, 0), seen(4096, 0);
    ASSERT_EQ(kcomSuccess, first.data()->setPos(target));
    ASSERT_EQ(kcomSuccess, first.data()->read(expected.data(), expected.size()));

    CWatchedStream source;
    source.bytes = bytes;
    CTransportDataStream1* const second = CTransportDataStream1::create();
    ASSERT_TRUE(second->initialize(&source, 64, 0));
    ASSERT_TRUE(second->setPackage1(index.data(), count, size));
    source.reset();
    ASSERT_EQ(kcomSuccess, second->stream()->setPos(target)) << target;
    ASSERT_EQ(kcomSuccess, second->stream()->read(seen.data(), seen.size()));
    EXPECT_TRUE(seen == expected) << target;
    const auto before = std::find_if(index.rbegin(), index.rend(),
                                     [&](const tPackage1& e) { return e.elementaryOffset <= target; });
    if (before->containerOffset > 0) {
      EXPECT_GE(source.lowest, before->containerOffset) << target;
    }
    second->ExternalRelease();
  }
}

TEST(TransportDataStream, TheTransportTablesNameTheVideo) {
  const std::string payload(184, 'V'), audio(184, 'A');
  const std::string nullPacket = transportPacket(0x1FFF, false, "");
  const struct {
    const char* what;
    std::string bytes;
    unsigned short videoPID;
  } cases[] = {
      {"null packets around the tables, audio between the video", nullPacket + patPacket(0x1000) + nullPacket +
           pmtPacket(2, 0x100) + transportPacket(0x100, true, std::string(9, 0) + payload.substr(9)) +
           transportPacket(0x101, true, audio) + transportPacket(0x100, false, payload),
       0x100},
      {"only H.264 video", patPacket(0x1000) + pmtPacket(0x1B, 0x100) + transportPacket(0x100, false, payload), 0},
      {"a PAT longer than its packet, then a sound one",
       patPacket(0x1000, 400) + patPacket(0x1000) + pmtPacket(2, 0x100) + transportPacket(0x100, false, payload),
       0x100},
      {"no PAT fits", patPacket(0x1000, 400) + pmtPacket(2, 0x100) + transportPacket(0x100, false, payload), 0},
  };
  for (const auto& c : cases) {
    MemoryStream stream;
    stream.bytes = c.bytes;
    unsigned position = 0;
    unsigned short pid = 0;
    ASSERT_TRUE(CMPEGReader::getVideoStreamPID(&stream, &position, &pid)) << c.what;
    EXPECT_EQ(c.videoPID, pid) << c.what;
    tDemux demux(c.bytes);
    EXPECT_EQ(c.videoPID != 0, bool(demux.open())) << c.what;
  }
  tDemux mixed(cases[0].bytes);
  ASSERT_TRUE(mixed.open());
  // The first packet starts a PES packet: 8 bytes and its (empty) header
  // are passed over.
  EXPECT_EQ(payload.substr(9) + payload, mixed.readAll());

  // A map whose descriptors leave the packet is refused.
  MemoryStream broken;
  broken.bytes = pmtPacket(2, 0x100);
  broken.bytes[15] = char(0xF0 | 0x0F);
  broken.bytes[16] = char(0xFF);
  unsigned char used = 4;
  unsigned short video = 0, audioPID = 0;
  ASSERT_EQ(kcomSuccess, broken.setPos(4));
  EXPECT_FALSE(CMPEGReader::readProgramMapSectionShort(&broken, &used, &video, &audioPID));
  EXPECT_EQ(188, used);
}

// A GXF map packet listing `tracks` (type, ID pairs).
std::string gxfMap(const std::vector<std::pair<u8, u8>>& tracks, u8 packetType = 0xBC) {
  std::string list;
  for (const auto& t : tracks) list += std::string{char(t.first), char(t.second)} + be16(0);
  const std::string body = "\xE0\xFF"s + be16(0) + be16(u32(list.size())) + list;
  return "\0\0\0\0\1"s + char(packetType) + be32(u32(16 + body.size())) + "\0\0\0\0\xE1\xE2"s + body;
}

TEST(TransportDataStream, TheGXFMapNamesTheTracks) {
  const struct {
    const char* what;
    std::string map;
    bool accepted;
    int isMPEG2;
    u8 videoTrack, audioType, audioCount;
  } cases[] = {
      {"a DV track", gxfMap({{0x80 + 13, 0xC0}}), false, 0, 0, 0, 0},
      {"time codes only", gxfMap({{0x80 + 7, 0xC0}, {0x80 + 8, 0xC1}}), true, 0, 0, 0, 0},
      {"MPEG-2 video and one PCM track", gxfMap({{0x80 + 11, 0xC1}, {0x80 + 9, 0xC2}}), true, 1, 1, 1, 1},
      {"MPEG-1 video and two AC-3 tracks", gxfMap({{0x80 + 22, 0xC3}, {0x80 + 17, 0xC1}, {0x80 + 17, 0xC2}}), true,
       0, 3, 2, 2},
      {"a type without the top bit", gxfMap({{11, 0xC0}}), false, 0, 0, 0, 0},
      {"a track ID below 0xC0", gxfMap({{0x80 + 11, 0x40}}), false, 0, 0, 0, 0},
      {"a media packet", gxfMap({{0x80 + 11, 0xC0}}, 0xBF), false, 0, 0, 0, 0},
      {"a map whose length leaves the file", gxfMap({{0x80 + 11, 0xC0}}).substr(0, 20), false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    MemoryStream stream;
    stream.bytes = c.map;
    unsigned long long length = 0;
    u8 videoType = 0, videoTrack = 0, audioTrack = 0, audioType = 0, audioCount = 0;
    int isMPEG2 = 0;
    const int accepted = CMPEGReader::checkIfMapHeader(&stream, &length, reinterpret_cast<u8*>(stream.bytes.data()),
                                                       &videoType, &videoTrack, &isMPEG2, &audioTrack, &audioType,
                                                       &audioCount);
    ASSERT_EQ(c.accepted, bool(accepted)) << c.what;
    if (!accepted) continue;
    EXPECT_EQ(c.map.size(), length) << c.what;
    EXPECT_EQ(c.isMPEG2, isMPEG2) << c.what;
    EXPECT_EQ(c.videoTrack, videoTrack) << c.what;
    EXPECT_EQ(c.audioType, audioType) << c.what;
    EXPECT_EQ(c.audioCount, audioCount) << c.what;
  }
}

// A PVA packet of stream `id` with the given flags (time stamp, pre-bytes)
// around `payload`.
std::string pvaPacket(u8 id, u8 counter, bool stamp, u8 preBytes, const std::string& payload) {
  const std::string prefix = std::string(stamp ? 4 : 0, 'T') + std::string(preBytes, 'P');
  return "AV"s + char(id) + char(counter) + "\x55"s + char((stamp ? 0x10 : 0) | preBytes) +
         be16(u32(prefix.size() + payload.size())) + prefix + payload;
}

// `video` in PVA packets of at most 3000 bytes behind two video packets
// that hold no sequence header, with an audio packet after every third.
std::string pvaFile(const std::string& video) {
  const std::string audioFrame = "\xFF\xFD\x84\xC4"s + std::string(200, 'a');
  std::string file = pvaPacket(1, 0, false, 0, std::string(500, 'x')) + pvaPacket(1, 1, true, 0, video.substr(100, 700));
  u8 counter = 2;
  for (size_t at = 0, k = 0; at < video.size(); at += 3000, ++k) {
    file += pvaPacket(1, counter++, k % 2 == 1, u8(k % 4), video.substr(at, 3000));
    if (k % 3 == 0) file += pvaPacket(2, counter++, true, 0, audioFrame);
  }
  return file;
}

TEST(TransportDataStream, PVAVideoStartsAtTheFirstSequenceHeader) {
  TestFolder folder;
  ASSERT_FALSE(container(folder, "v.ts", "-c:v mpeg2video -c:a mp2 -f mpegts").empty());
  const std::string reference = copiedVideo(folder, "v.ts");
  ASSERT_FALSE(reference.empty());
  const std::string file = pvaFile(reference);
  tDemux demux(file);
  ASSERT_TRUE(demux.open());
  EXPECT_EQ(CTransportDataStream1::kPVA, demux.stream->container());
  EXPECT_TRUE(demux.readAll() == reference);
  MemoryStream out;
  u32 hash = 1;
  u64 length = 0;
  ASSERT_TRUE(CMPEGReader::copyElementaryStream(&demux.source, &out, &hash, &length));
  EXPECT_TRUE(out.bytes == reference);

  // A packet without the signature ends the parse; what came before stays.
  // The packet behind the first one copied (the two skipped ones take 508
  // and 712 bytes, the copied one 3008).
  const size_t behind = 508 + 712 + 3008;
  tDemux broken(file.substr(0, behind) + "XX" + file.substr(behind + 2));
  ASSERT_TRUE(broken.open());
  const std::string kept = broken.readAll();
  EXPECT_EQ(3000u, kept.size());
  EXPECT_TRUE(kept == reference.substr(0, 3000));
}

// A reader over a file's bytes, with its stream and user data.
struct tRead {
  explicit tRead(const std::string& bytes) : stream(bytes), reader(&stream) {}
  mpeg_test::CCountedStream stream;
  CMPEGReader reader;
  CUserData userData;
};

TEST(TransportDataStream, TheKeyFrameReadThroughEachContainerIsTheElementaryStreams) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* name;
    const char* options;
    int isPVA, isGXF;
  } cases[] = {
      {"MPEG-1 system", "a.mpg", "-c:v mpeg1video -c:a mp2 -f mpeg", 0, 0},
      {"MPEG-2 program", "a.vob", "-c:v mpeg2video -c:a mp2 -f vob", 0, 0},
      {"transport", "a.ts", "-c:v mpeg2video -c:a mp2 -f mpegts", 0, 0},
      {"GXF", "a.gxf", "-vf scale=720:576 -c:v mpeg2video -c:a pcm_s16le -ar 48000 -ac 1 -f gxf", 0, 1},
      {"PVA", "p.ts", "-c:v mpeg2video -c:a mp2 -f mpegts", 1, 0},
  };
  for (const auto& c : cases) {
    const std::string bytes = container(folder, c.name, c.options);
    const std::string reference = copiedVideo(folder, c.name);
    ASSERT_FALSE(bytes.empty() || reference.empty()) << c.what;
    tRead elementary(reference), packed(c.isPVA ? pvaFile(reference) : bytes);
    ASSERT_TRUE(elementary.reader.readMPEGStream(0, 0, 3, &elementary.userData, 0)) << c.what;
    ASSERT_TRUE(packed.reader.readMPEGStream(c.isPVA, c.isGXF, 3, &packed.userData, 0)) << c.what;
    tMPEGInfo ours{}, theirs{};
    packed.reader.getMPEGInfo(&ours);
    elementary.reader.getMPEGInfo(&theirs);
    ASSERT_EQ(theirs.width, ours.width) << c.what;
    ASSERT_EQ(theirs.height, ours.height) << c.what;
    EXPECT_EQ(theirs.version, ours.version) << c.what;
    EXPECT_EQ(theirs.frameRate, ours.frameRate) << c.what;
    const tMPEGPlanes a = packed.reader.planes(), b = elementary.reader.planes();
    const u64 samples = u64(a.stride) * ours.height;
    EXPECT_TRUE(std::equal(a.luminance, a.luminance + samples, b.luminance)) << c.what;
    if (c.isGXF) {
      EXPECT_EQ(3, ours.audioMode) << c.what;
      EXPECT_EQ(1, ours.gxfAudioType) << c.what;
    }
    if (c.isPVA) {
      EXPECT_EQ(1, ours.audioPresent) << c.what;
      EXPECT_EQ(8, ours.audioBitRateIndex) << c.what;
      EXPECT_EQ(3, ours.audioMode) << c.what;
    }
  }
}


TEST(TransportDataStream, ContainersItCannotReadFailTheirInitialisation) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"MXF without MPEG essence", "\x06\x0E\x2B\x34"s + std::string(200, '\x01')},
      {"a GIF", "GIF89a" + std::string(200, '\x47')},
      {"a transport stream without tables", transportPacket(0x100, false, std::string(184, 'V'))},
      {"a GXF file without a map", "\0\0\0\0\1\xBF"s + be32(40) + std::string(40, '\0')},
      {"anything else", std::string(300, 'z')},
  };
  for (const auto& c : cases) {
    tDemux demux(c.bytes);
    EXPECT_FALSE(demux.open()) << c.what;
  }
  tDemux empty("");
  EXPECT_FALSE(empty.open());
  // A program stream without video opens, with nothing to read.
  tDemux noVideo(mpeg1Pack());
  ASSERT_TRUE(noVideo.open());
  u64 size = 1;
  EXPECT_TRUE(noVideo.stream->getExactlySize(&size));
  EXPECT_EQ(0u, size);
}

TEST(TransportDataStream, PVAAndGXFExtractionsWantTheirFileNames) {
  for (const auto& extract : {CMPEGReader::getMPEGElementaryStreamFileFromPVAFile,
                              CMPEGReader::getMPEGElementaryStreamFileFromGXFFile}) {
    CVideoTestFile file(std::string(100, '\0'), "x.dat");
    CTempFileInfo info;
    EXPECT_EQ(kcomFailure, extract(&file, nullptr, &info, nullptr));
  }
}

}  // namespace transport_data_stream_test

// The MPEG reader over streams FFmpeg writes (elementary, program and
// transport streams from its test sources) and over bytes the tests lay
// out: its lifecycle, the probes, the classification and the previews,
// and the intra picture of each stream decoded through the macroblock
// layer and compared with FFmpeg's decode of the same picture. A small
// walker here reads the headers an intra picture needs and hands each
// slice to the macroblock layer, so that the layer is tried apart from the
// sequence layer (MPEGSequenceTest.cpp reads whole streams).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "IPixmap.h"
#include "MPEGReader.h"
#include "MPEGTestSupport.h"

namespace mpeg_reader_test {

using mpeg_test::CBitWriter;
using mpeg_test::CCountedStream;
using mpeg_test::ffmpegDecode;
using mpeg_test::ffmpegFile;
using mpeg_test::psnr;

// At 16 samples to a macroblock this picture is 22 x 18 macroblocks, the bounds the interlaced
// test below loops over.
const char* const kTestSource = "testsrc=size=352x288:rate=25";

// The reader takes one reference on its stream when built and gives it back when destroyed, so the
// count has to go 0, 1, 0 whether or not planes were allocated.
TEST(MPEGReader, ADeletedReaderReleasesItsStreamAndPlanes) {
  CCountedStream stream(std::string(100, '\0'));
  auto* reader = new CMPEGReader(&stream);
  EXPECT_EQ(1u, stream.references);
  delete reader;
  EXPECT_EQ(0u, stream.references);
  // Planes sized for a picture go too (the address sanitizer's leak check).
  reader = new CMPEGReader(&stream);
  // The counts are set by hand because no header is read here; getHelpInformation sizes the planes
  // from them, 2 x 2 macroblocks being 32 x 32 samples.
  reader->info().macroblockColumns = reader->info().macroblockRows = 2;
  EXPECT_TRUE(reader->getHelpInformation());
  delete reader;
  EXPECT_EQ(0u, stream.references);
}

TEST(MPEGReader, TheInformationStartsCleared) {
  CCountedStream stream(std::string(1000, '\0'));
  CMPEGReader reader(&stream);
  tMPEGInfo info{};
  ASSERT_TRUE(reader.getMPEGInfo(&info));
  EXPECT_EQ(1000u, info.fileSize);
  // Half of the file size, 1000 / 2.
  EXPECT_EQ(500u, info.rememberLimit);
  EXPECT_EQ(1, info.chromaFormat);
  EXPECT_EQ(1, info.audioPresent);
  EXPECT_EQ(1, info.matrixCoefficients);
  EXPECT_EQ(kMPEGUnknownDuration, info.duration);
  // A stream that cannot tell its size: the duration stays unknown.
  CCountedStream sizeless(std::string(1000, '\0'));
  sizeless.failAt = 1;
  CMPEGReader blind(&sizeless);
  ASSERT_TRUE(blind.getMPEGInfo(&info));
  EXPECT_EQ(0u, info.fileSize);
  EXPECT_EQ(kMPEGUnknownDuration, info.duration);
  EXPECT_FALSE(blind.checkIfMPEGFile(0));
  // Fetched again because the failed check has run since: it must not leave a duration computed
  // from a size of 0.
  ASSERT_TRUE(blind.getMPEGInfo(&info));
  EXPECT_EQ(kMPEGUnknownDuration, info.duration);
}

TEST(MPEGReader, ReadingWithoutStreamOrUserDataFails) {
  CMPEGReader none(nullptr);
  EXPECT_FALSE(none.readMPEGStream(0, 0, 0, nullptr, 0));
  EXPECT_FALSE(none.checkIfMPEGFile(0));
  IPixmap* pixmap = nullptr;
  EXPECT_FALSE(none.getMPEGPreview(&pixmap));
  EXPECT_FALSE(none.getH263Preview(&pixmap));
  EXPECT_EQ(nullptr, pixmap);
}

// The RGB pixels of a reader's preview.
std::string previewPixels(CMPEGReader& reader, unsigned* width, unsigned* height) {
  IPixmap* pixmap = nullptr;
  // An empty string stands for a failed preview, which callers test for or notice as a missing
  // size.
  if (!reader.getMPEGPreview(&pixmap)) return "";
  unsigned bits = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, width, height));
  std::string rgb(size_t(pixmapRowBytes(*width, 24) * *height), '\0');
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, *width, *height, unsigned(rgb.size()), rgb.data()));
  // The preview's reference belongs to the caller and is given back here; the pixels are already
  // copied, so the returned string outlives the pixmap.
  pixmap->Release();
  return rgb;
}

// Samples are in video range, luminance 16 to 235: grey 126 becomes (126 - 16) * 255 / 219, about
// 128. The red row tells the matrices apart, since BT.601 weights would give a red near 233
// instead of 255. No header is read, so the matrix is the one the information starts with.
TEST(MPEGReader, PreviewsShowTheDisplayAreaThroughTheColourMatrix) {
  const struct {
    const char* what;
    u16 width, height;
    int16_t y, cb, cr;
    u8 rgb[3];
  } cases[] = {
      {"white", 16, 16, 235, 128, 128, {255, 255, 255}},
      {"black", 16, 16, 16, 128, 128, {0, 0, 0}},
      {"grey, cropped to 20 x 18", 20, 18, 126, 128, 128, {128, 128, 128}},
      {"BT.709 red", 16, 16, 63, 102, 240, {255, 0, 0}},
  };
  for (const auto& c : cases) {
    CMPEGReader reader(nullptr);
    tMPEGInfo& info = reader.info();
    info.width = c.width, info.height = c.height;
    // Rounded up to whole macroblocks: 20 x 18 needs 2 x 2 of them, so the planes hold 32 x 32
    // samples and the preview has to crop.
    info.macroblockColumns = (c.width + 15u) / 16, info.macroblockRows = (c.height + 15u) / 16;
    ASSERT_TRUE(reader.getHelpInformation());
    const tMPEGPlanes planes = reader.planes();
    // One sample count serves all three planes, because the chroma planes are held at luminance
    // size whatever the stream's chroma format.
    const u64 samples = u64(planes.stride) * planes.lines;
    // The fill also covers the samples outside the display area, so cropping shows only in the
    // preview's size, not in its colours.
    std::fill(planes.luminance, planes.luminance + samples, c.y);
    std::fill(planes.blue, planes.blue + samples, c.cb);
    std::fill(planes.red, planes.red + samples, c.cr);
    unsigned width = 0, height = 0;
    const std::string rgb = previewPixels(reader, &width, &height);
    ASSERT_EQ(c.width, width) << c.what;
    ASSERT_EQ(c.height, height) << c.what;
    // Taking the channel as i % 3 works only while rows carry no padding: widths 16 and 20 give
    // rows of 48 and 60 bytes, already multiples of four. Keep that in mind when adding a width.
    for (size_t i = 0; i < rgb.size(); ++i) {
      ASSERT_NEAR(c.rgb[i % 3], u8(rgb[i]), 1) << c.what << " byte " << i;
    }
  }
}

TEST(MPEGReader, TransportStreamProbes) {
  TestFolder folder;
  const std::string ts = ffmpegFile(folder, "a.ts", kTestSource, "-c:v mpeg2video -f mpegts");
  ASSERT_GT(ts.size(), 2000u);
  // The same packets, each behind a 4-byte prefix.
  std::string mts;
  // The prefix needs its explicit length 4, since the literal begins with zero bytes and would
  // otherwise end at once. An incomplete packet at the end is dropped.
  for (size_t at = 0; at + 188 <= ts.size(); at += 188) mts += std::string("\x00\x00\x12\x34", 4) + ts.substr(at, 188);
  std::string shifted = mts;
  // Only the value of the first byte changes; each packet stays at the same offset as in `mts`.
  shifted[0] = '\x01';
  // The transport probe needs 1024 bytes. The 192-byte probe fails on 1024 but accepts 2 * 192 +
  // 800 = 1184 bytes with just two packets, provided that the stream begins with zero; behind a
  // non-zero byte it wants more packets than two. The 0xFF filler holds no sync byte that could
  // pass for a further packet.
  const struct {
    const char* what;
    std::string bytes;
    int transport, mts;
  } cases[] = {
      {"ffmpeg's transport stream", ts, 1, 0},
      {"its first 1000 bytes", ts.substr(0, 1000), 0, 0},
      {"its first 1024 bytes", ts.substr(0, 1024), 1, 0},
      {"192-byte packets", mts, 0, 1},
      {"192-byte packets behind a non-zero byte", shifted, 0, 1},
      {"192-byte packets, 1024 bytes only", mts.substr(0, 1024), 0, 0},
      {"two 192-byte packets behind zeros", mts.substr(0, 192 * 2) + std::string(800, '\xFF'), 0, 1},
      {"two 192-byte packets behind a non-zero byte", shifted.substr(0, 192 * 2) + std::string(800, '\xFF'), 0, 0},
  };
  for (const auto& c : cases) {
    // Both probes run on one stream with no rewind between them, so the second must not depend on
    // where the first leaves the position.
    CCountedStream stream(c.bytes);
    EXPECT_EQ(c.transport, CMPEGReader::isTransportStream(&stream)) << c.what;
    EXPECT_EQ(c.mts, CMPEGReader::isMTS(&stream)) << c.what;
  }
}

TEST(MPEGReader, MPEG2IsToldByTheExtensionBehindTheSequenceHeader) {
  TestFolder folder;
  const std::string mpeg1 = ffmpegFile(folder, "a.m1v", kTestSource, "-f mpeg1video");
  const std::string mpeg2 = ffmpegFile(folder, "a.m2v", kTestSource, "-f mpeg2video");
  ASSERT_FALSE(mpeg1.empty());
  ASSERT_FALSE(mpeg2.empty());
  // The filler has no zero byte, so no start code can appear in it by chance.
  const std::string junk(5000, '\x55');
  // Without search only the code standing at `start` counts. At 0 that is the sequence header's
  // own code, so the answer is 0; at 12 it is the extension's, because a header without matrices
  // takes 4 + 8 bytes.
  const struct {
    const char* what;
    std::string bytes;
    int search;
    u64 start;
    int isMPEG2;
  } cases[] = {
      {"-f mpeg2video", mpeg2, 1, 0, 1},
      {"-f mpeg1video", mpeg1, 1, 0, 0},
      {"-f mpeg2video behind other bytes", junk + mpeg2, 1, 100, 1},
      {"without search, at the header's code", mpeg2, 0, 0, 0},
      {"without search, from behind the header", mpeg2, 0, 12, 1},
      {"no sequence header", junk, 1, 0, 0},
  };
  for (const auto& c : cases) {
    CCountedStream stream(c.bytes);
    EXPECT_EQ(c.isMPEG2, CMPEGReader::isMPEG2(c.search, c.start, &stream, c.bytes.size())) << c.what;
  }
  // The scan stops at `end`.
  CCountedStream stream(mpeg2);
  // An end of 8 falls inside the 12-byte sequence header, before the extension that would give the
  // answer 1.
  EXPECT_FALSE(CMPEGReader::isMPEG2(1, 0, &stream, 8));
}

TEST(MPEGReader, ElementaryStreamsAreClassifiedByTheirSequenceHeader) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* options;
    u8 version;
    u32 skip;
  } cases[] = {
      {"MPEG-1", "-f mpeg1video -b:v 1M", 1, 100},
      {"MPEG-2", "-f mpeg2video -b:v 1M", 2, 1000},
  };
  for (const auto& c : cases) {
    const std::string bytes = ffmpegFile(folder, "a.mpg", kTestSource, c.options);
    CCountedStream stream(bytes);
    CMPEGReader reader(&stream);
    ASSERT_TRUE(reader.checkIfMPEGFile(0)) << c.what;
    tMPEGInfo info{};
    reader.getMPEGInfo(&info);
    EXPECT_EQ(c.version, info.version) << c.what;
    // The skip depends on the version alone here, as both streams are encoded for the same bit
    // rate.
    EXPECT_EQ(c.skip, info.skipAfterNonIntra) << c.what;
    EXPECT_EQ(kMPEGElementaryStream, info.streamKind) << c.what;
    // The flag starts at 1, so classifying an elementary stream has to clear it.
    EXPECT_EQ(0, info.audioPresent) << c.what;
    EXPECT_EQ(352, info.width) << c.what;
    EXPECT_EQ(288, info.height) << c.what;
    EXPECT_DOUBLE_EQ(25.0, info.frameRate) << c.what;
    ASSERT_GT(info.bitRate, 0u) << c.what;
    // bitRate counts units of 400 bit/s, which is 50 bytes per second. At 1 Mbit/s it is 2500, so
    // a file of 250000 bytes would last 250000 / (2500 * 50) = 2 s.
    EXPECT_NEAR(double(bytes.size()) / (info.bitRate * 50.0), info.duration, 1e-9) << c.what;
  }
}

TEST(MPEGReader, TheSequenceHeaderIsLookedForInTheFirstMillionBytes) {
  TestFolder folder;
  const std::string bytes = ffmpegFile(folder, "a.m1v", kTestSource, "-f mpeg1video");
  // Behind other bytes the header is still read, but the stream is none of
  // the kinds read without the system-stream and audio layers.
  const struct {
    size_t before;
    u16 width;
  } cases[] = {{CMPEGReader::kClassificationWindow - 4, 352}, {CMPEGReader::kClassificationWindow - 3, 0}};
  // Placed 4 bytes before the window's end, the header's start code just fits and the width is
  // read, although the fields lie beyond the window. One byte later the code is cut off and the
  // width stays 0.
  for (const auto& c : cases) {
    CCountedStream stream(std::string(c.before, '\xFF') + bytes);
    CMPEGReader reader(&stream);
    EXPECT_FALSE(reader.checkIfMPEGFile(0)) << c.before;
    EXPECT_EQ(c.width, reader.info().width) << c.before;
  }
}

TEST(MPEGReader, ThePictureBehindTheSequenceHeaderMakesMPEG1) {
  // An MPEG-2 pack header ('01' marker bits), then a video packet whose
  // sequence header is followed by a picture start code or by an
  // extension: a program stream of either version, whose video is then
  // read through the demultiplexer.
  const std::string pack("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
  // The length 0x0040 counts 64 bytes: 3 of the packet's own header and 61 of video. The sequence
  // header, the code behind it and the trailing zeros appended below more than fill it; a longer
  // `behind` is fine as long as its code stays within those 61 bytes.
  const std::string packet("\x00\x00\x01\xE0\x00\x40\x81\x80\x00", 9);
  // The fields are 0x160 = 352 wide, 0x120 = 288 high, aspect 1, frame rate code 3, and a bit rate
  // of eighteen ones, the value for a variable rate.
  const std::string sequence("\x00\x00\x01\xB3\x16\x01\x20\x13\xFF\xFF\xE0\x18", 12);
  const struct {
    const char* what;
    std::string behind;
    u8 version;
  } cases[] = {
      {"a picture", std::string("\x00\x00\x01\x00\x00\x0F\xFF\xF8", 8), 1},
      {"an extension", std::string("\x00\x00\x01\xB5\x14\x82\x00\x01\x00\x00", 10), 2},
  };
  for (const auto& c : cases) {
    // The MPEG-2 pack header is the same in both cases, so the version can come only from the code
    // behind the sequence header.
    CCountedStream stream(pack + packet + sequence + c.behind + std::string(64, '\0'));
    CMPEGReader reader(&stream);
    EXPECT_TRUE(reader.checkIfMPEGFile(0)) << c.what;
    EXPECT_EQ(kMPEGProgramStream, reader.info().streamKind) << c.what;
    EXPECT_TRUE(reader.readsDemultiplexedStream()) << c.what;
    EXPECT_EQ(c.version, reader.info().version) << c.what;
    EXPECT_EQ(352, reader.info().width) << c.what;
  }
}

TEST(MPEGReader, SequenceHeadersWithBrokenFieldsAreRefused) {
  // 352 x 288, aspect 1, frame_rate_code 3, bit rate 2500, marker, VBV 20,
  // constrained 0, no matrices.
  auto header = [](u32 rate, u32 marker, bool loadIntra, u8 firstWeight) {
    // The fields add up to 96 bits, or 608 with a matrix. Both are whole bytes, so the picture
    // start code appended below stays byte-aligned; a field added here must keep that.
    CBitWriter bits;
    bits.bytes(std::string("\x00\x00\x01\xB3", 4)).put(352, 12).put(288, 12).put(1, 4).put(rate, 4).put(2500, 18);
    bits.put(marker, 1).put(20, 10).put(0, 1).put(loadIntra, 1);
    if (loadIntra) {
      bits.put(firstWeight, 8);
      for (int i = 1; i < 64; ++i) bits.put(i + 8, 8);
    }
    bits.put(0, 1);
    return bits.data() + std::string("\x00\x00\x01\x00\x00\x0F\xFF\xF8", 8);
  };
  const struct {
    const char* what;
    std::string bytes;
    int read;
  } cases[] = {
      {"a good header", header(3, 1, false, 0), 1},
      {"with an intra matrix", header(3, 1, true, 8), 1},
      {"a matrix weight of 0", header(3, 1, true, 0), 0},
      {"frame_rate_code 0", header(0, 1, false, 0), 0},
      {"frame_rate_code 9", header(9, 1, false, 0), 0},
      {"the marker bit 0", header(3, 0, false, 0), 0},
  };
  for (const auto& c : cases) {
    CCountedStream stream(c.bytes);
    CMPEGReader reader(&stream);
    // readVideoHeaderInformation expects the start code to be consumed already, so reading begins
    // at the width.
    ASSERT_EQ(kcomSuccess, stream.setPos(4));
    EXPECT_EQ(c.read, reader.readVideoHeaderInformation()) << c.what;
    if (c.read) {
      EXPECT_EQ(352, reader.info().width) << c.what;
      u32 code = 0;
      // A good header, with or without a matrix, must leave the stream exactly at the picture
      // start code. getNextBits only looks at the 32 bits and does not consume them.
      ASSERT_TRUE(reader.bits().getNextBits(&code, 0));
      EXPECT_EQ(0x100u, code) << c.what;
    }
  }
  // A loaded intra matrix serves chroma too; the non-intra ones stay 16.
  CCountedStream stream(header(3, 1, true, 8));
  CMPEGReader reader(&stream);
  ASSERT_EQ(kcomSuccess, stream.setPos(4));
  ASSERT_TRUE(reader.readVideoHeaderInformation());
  // Each weight is found at the index at which it was written, so the matrices keep the stream's
  // order rather than the raster order of a block. Index 0 is the intra matrix, 1 the non-intra
  // and 2 the chroma intra one.
  for (int i = 1; i < 64; ++i) {
    EXPECT_EQ(i + 8, reader.info().matrices[0][i]);
    EXPECT_EQ(i + 8, reader.info().matrices[2][i]);
    EXPECT_EQ(16, reader.info().matrices[1][i]);
  }
}

// ---- Intra pictures against FFmpeg's decode

// Reads the headers an intra picture needs from a classified elementary
// stream (the sequence extension, the picture header and coding extension)
// and decodes the picture's slices; false at the first failure.
class CPictureWalker {
 public:
  // The walker keeps references to the reader's own bit reader and information, so each field it
  // stores is what the macroblock layer then decodes with. The reader must outlive it and must
  // have passed checkIfMPEGFile.
  explicit CPictureWalker(CMPEGReader& reader) : m_reader(reader), m_bits(reader.bits()), m_info(reader.info()) {}

  bool decode() {
    // MPEG-1 has no such extension, so its macroblock counts and planes must already be in place
    // from the classification.
    if (m_info.version == 2 && !sequenceExtension()) return false;
    if (!m_bits.findCodeValue(0x100, 0, 0)) return false;
    // The temporal reference, read only to reach the 3-bit picture type behind it, where 1 means
    // intra.
    field(10);
    if (field(3) != 1 || !m_ok || !m_bits.releaseHeaderRegister()) return false;
    if (!m_bits.findNextStartCode()) return false;
    if (m_info.version == 2 && !pictureCodingExtension()) return false;
    // The DC multiplier halves with each added bit of precision: 8 for 8-bit DC (code 0), 2 for
    // 10-bit DC (code 2).
    m_info.intraDCMultiplier = u8(8 >> m_info.intraDCPrecision);
    m_info.pictureCodingType = 1;
    u32 code = 0;
    int slices = 0;
    // Slice codes run from 0x101 to 0x1AF and name the macroblock row, so 0x101 is row 0 and 0x112
    // is row 17, the last of 288 lines. Any other code, such as the next picture's 0x100, ends the
    // picture.
    while (m_bits.findNextStartCode() && m_bits.getNextBits(&code, 0) && code >= 0x101 && code <= 0x1AF) {
      if (!slice(code - 0x101)) return false;
      ++slices;
    }
    // A picture without slices counts as a failure, since the planes would then hold nothing to
    // compare.
    return slices > 0;
  }

 private:
  // Failure sticks: after one failed read m_ok stays false, later calls read nothing and return 0.
  // A run of fields can therefore be checked once at its end, through m_ok.
  u32 field(unsigned n) {
    u32 value = 0;
    m_ok = m_ok && m_bits.readBits32(&value, n);
    return value;
  }
  bool sequenceExtension() {
    // The first extension follows the sequence header.
    if (!m_bits.findCodeValue(0x1B5, 0, 0) || field(4) != 1) return false;
    // Skips the escape bit, the profile and the level.
    field(1), field(3), field(4);
    m_info.progressiveSequence = u8(field(1));
    m_info.chromaFormat = u8(field(2));
    // The extension carries the two bits above the header's 12, so a value of 1 adds 4096. For the
    // sizes tested here they are 0.
    m_info.width = u16(m_info.width + (field(2) << 12));
    m_info.height = u16(m_info.height + (field(2) << 12));
    field(12), field(1), field(8), field(1), field(2), field(5);
    m_info.macroblockColumns = (m_info.width + 15u) / 16;
    // An interlaced sequence rounds up each field, so rows come in pairs: 144 lines take 9 rows
    // when progressive but 2 * (175 / 32) = 10 when interlaced.
    m_info.macroblockRows = m_info.progressiveSequence ? (m_info.height + 15u) / 16 : 2 * ((m_info.height + 31u) / 32);
    // getHelpInformation has to come after the counts above, because it sizes the planes from
    // them.
    return m_ok && m_bits.releaseHeaderRegister() && m_reader.getHelpInformation();
  }
  bool pictureCodingExtension() {
    u32 code = 0;
    // Several extensions may follow the picture header. Only identifier 8 is the picture coding
    // extension; the others are passed over by going on to the next start code.
    while (m_bits.getNextBits(&code, 0) && code == 0x1B5) {
      if (m_bits.stream()->movePos(4) != kcomSuccess) return false;
      if (field(4) == 8) {
        // The comma operator fixes the order of the two reads, horizontal before vertical, as the
        // stream has them.
        for (auto& direction : m_info.fCode) direction[0] = u8(field(4)), direction[1] = u8(field(4));
        m_info.intraDCPrecision = u8(field(2));
        m_info.pictureStructure = u8(field(2));
        m_info.topFieldFirst = u8(field(1));
        m_info.framePredFrameDCT = u8(field(1));
        m_info.concealmentMotionVectors = u8(field(1));
        m_info.qScaleType = u8(field(1));
        m_info.intraVLCFormat = u8(field(1));
        m_info.alternateScan = u8(field(1));
      }
      if (!m_ok || !m_bits.releaseHeaderRegister() || !m_bits.findNextStartCode()) return false;
    }
    // Structure 3 is a frame picture. Single-field pictures are refused, since the walker decodes
    // just one coded picture.
    return m_info.pictureStructure == 3;
  }
  bool slice(u32 row) {
    u32 value = 0, extra = 0;
    // Past the 4-byte slice code, the slice is read through the buffered functions. `value`
    // receives the quantiser scale code, which must survive until startSlice.
    if (m_bits.stream()->movePos(4) != kcomSuccess || !m_bits.prepareBufferedReading() ||
        !m_bits.readBufferedBits32(&value, 5) || !m_bits.readBufferedBits32(&extra, 1)) {
      return false;
    }
    // A set flag announces one extra byte and then another flag. The byte goes into `extra` too,
    // and the flag read next overwrites it.
    while (extra) {
      if (!m_bits.readBufferedBits32(&extra, 8) || !m_bits.readBufferedBits32(&extra, 1)) return false;
    }
    CMPEGMacroblock macroblocks = m_reader.macroblocks();
    if (!macroblocks.startSlice(row, u8(value))) return false;
    // Macroblocks up to the zero bits before the next start code.
    unsigned available = 0;
    // At least 23 zero bits stand before a start code, and no macroblock begins with that many, so
    // 23 zeros end the slice. Fewer than 23 available bits mean the end of the stream. The check
    // follows the decode because a slice holds at least one macroblock.
    do {
      if (!macroblocks.getMacroblockData() || !m_bits.peekBufferedBits(&value, 23, &available)) return false;
    } while (available == 23 && value != 0);
    // Buffered reading may have run ahead of the bits used, so the stream is set to the byte they
    // reached; otherwise the search for the next slice could start too far on.
    return m_bits.stream()->setPos(m_bits.bufferedBytePosition()) == kcomSuccess;
  }

  CMPEGReader& m_reader;
  CMPEGBits& m_bits;
  tMPEGInfo& m_info;
  bool m_ok = true;
};

TEST(MPEGReader, IntraPicturesMatchFFmpegsDecode) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* source;
    const char* options;
    const char* pixelFormat;
    // sx and sy are the chroma subsampling factors, 2 and 2 for 4:2:0 but 2 and 1 for 4:2:2.
    u32 width, height, sx, sy;
  } cases[] = {
      {"MPEG-1, qscale 2", kTestSource, "-f mpeg1video -qscale:v 2", "yuv420p", 352, 288, 2, 2},
      {"MPEG-1, 1 Mbit/s", kTestSource, "-f mpeg1video -b:v 1M", "yuv420p", 352, 288, 2, 2},
      {"MPEG-1, bars at 720 x 576", "smptebars=size=720x576:rate=25", "-f mpeg1video -qscale:v 2", "yuv420p", 720,
       576, 2, 2},
      {"MPEG-2, qscale 2", kTestSource, "-f mpeg2video -qscale:v 2", "yuv420p", 352, 288, 2, 2},
      {"MPEG-2, bars at 720 x 576, 1 Mbit/s", "smptebars=size=720x576:rate=25", "-f mpeg2video -b:v 1M", "yuv420p",
       720, 576, 2, 2},
      {"MPEG-2 4:2:2", kTestSource, "-f mpeg2video -pix_fmt yuv422p -qscale:v 2", "yuv422p", 352, 288, 2, 1},
      {"MPEG-2, intra VLC table, non-linear quantiser, alternate scan, 10-bit DC", kTestSource,
       "-f mpeg2video -qscale:v 2 -qmax 28 -intra_vlc 1 -non_linear_quant 1 -alternate_scan 1 -dc 10", "yuv420p", 352, 288, 2,
       2},
      {"MPEG-2, 200 x 120 (no multiple of 16)", "testsrc=size=200x120:rate=25", "-f mpeg2video -qscale:v 2",
       "yuv420p", 200, 120, 2, 2},
  };
  for (const auto& c : cases) {
    const std::string bytes = ffmpegFile(folder, "a.mpg", c.source, c.options);
    const std::string reference = ffmpegDecode(folder, "a.mpg", c.pixelFormat);
    // For 352 x 288 in 4:2:0 this is 101376 luminance and 25344 samples for each chroma plane. The
    // size check below thus also proves that FFmpeg delivered exactly one picture.
    const size_t luminance = size_t(c.width) * c.height, chroma = luminance / (c.sx * c.sy);
    ASSERT_EQ(luminance + 2 * chroma, reference.size()) << c.what;
    CCountedStream stream(bytes);
    CMPEGReader reader(&stream);
    ASSERT_TRUE(reader.checkIfMPEGFile(0)) << c.what;
    ASSERT_TRUE(CPictureWalker(reader).decode()) << c.what;
    const tMPEGPlanes planes = reader.planes();
    // Inverse transforms may round differently, so the planes are not compared bit by bit. 40 dB
    // allows a mean squared error of about 6.5. The reference stores its three planes one behind
    // the other, hence the offsets below.
    EXPECT_GT(psnr(planes, 0, reference, 0, c.width, c.height, 1, 1), 40) << c.what;
    EXPECT_GT(psnr(planes, 1, reference, luminance, c.width, c.height, c.sx, c.sy), 40) << c.what;
    EXPECT_GT(psnr(planes, 2, reference, luminance + chroma, c.width, c.height, c.sx, c.sy), 40) << c.what;
    unsigned width = 0, height = 0;
    EXPECT_FALSE(previewPixels(reader, &width, &height).empty()) << c.what;
    EXPECT_EQ(c.width, width) << c.what;
    EXPECT_EQ(c.height, height) << c.what;
  }
}

// The PSNR of the luminance of macroblock (column, row) against FFmpeg's
// frame, or (with `topField`) against its top field line-doubled.
double macroblockPSNR(const tMPEGPlanes& planes, const std::string& reference, u32 width, u32 column, u32 row,
                      bool topField) {
  double squares = 0;
  for (u32 y = 0; y < 16; ++y) {
    const u32 line = row * 16 + (topField ? y / 2 * 2 : y);
    for (u32 x = column * 16; x < column * 16 + 16; ++x) {
      // The planes hold 16-bit samples that may leave the range of a byte, so they are clamped as
      // a display would before the comparison.
      const int ours = std::clamp<int>(planes.luminance[u64(row * 16 + y) * planes.stride + x], 0, 255);
      const int theirs = u8(reference[u64(line) * width + x]);
      squares += double(ours - theirs) * (ours - theirs);
    }
  }
  // Equal blocks would divide by zero, so they get 99, above any limit used here. The 256 is the
  // number of samples in the macroblock.
  return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * 256 / squares);
}

TEST(MPEGReader, InterlacedMacroblocksShowTheFrameOrTheTopFieldLineDoubled) {
  TestFolder folder;
  const std::string bytes =
      ffmpegFile(folder, "a.mpg", kTestSource, "-f mpeg2video -qscale:v 2 -flags +ilme+ildct -top 1");
  const std::string reference = ffmpegDecode(folder, "a.mpg", "yuv420p");
  ASSERT_EQ(352u * 288 * 3 / 2, reference.size());
  CCountedStream stream(bytes);
  CMPEGReader reader(&stream);
  ASSERT_TRUE(reader.checkIfMPEGFile(0));
  ASSERT_TRUE(CPictureWalker(reader).decode());
  // Guards the test's premise: in a progressive sequence no macroblock could use field DCT.
  ASSERT_EQ(0, reader.info().progressiveSequence);
  int fieldMacroblocks = 0;
  for (u32 row = 0; row < 18; ++row) {
    for (u32 column = 0; column < 22; ++column) {
      const double frame = macroblockPSNR(reader.planes(), reference, 352, column, row, false);
      const double field = macroblockPSNR(reader.planes(), reference, 352, column, row, true);
      // The test does not know which transform the encoder chose for a macroblock, so the better
      // of the two readings has to match.
      EXPECT_GT(std::max(frame, field), 40) << column << "," << row;
      // The comparison is strict, so flat macroblocks that match both ways equally well, at 99
      // each, are not counted as field ones.
      fieldMacroblocks += field > frame;
    }
  }
  // The encoder chose field DCT for some macroblocks.
  EXPECT_GT(fieldMacroblocks, 0);
}

}  // namespace mpeg_reader_test

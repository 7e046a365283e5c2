// The H.263 layers over streams FFmpeg writes (raw H.263 and H.263+, and
// Sorenson frames inside FLV files, whose tags the test walks itself) and
// over pictures the tests lay out bit by bit for the modes FFmpeg does not
// write, compared with FFmpeg's decode of the same picture.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "H263Decoder.h"
#include "IPixmap.h"
#include "MPEGReader.h"
#include "MPEGTestSupport.h"

namespace h263_decoder_test {

using mpeg_test::CBitWriter;
using mpeg_test::CCountedStream;
using mpeg_test::ffmpeg;
using mpeg_test::psnr;

// ---- FFmpeg's files

// The video tags of an FLV file: where each picture starts and whether it
// is a key frame.
struct tFrame {
  u64 position;
  bool key;
};
std::vector<tFrame> flvVideoFrames(const std::string& flv) {
  std::vector<tFrame> frames;
  auto at = [&](size_t p, unsigned n) {
    u32 value = 0;
    for (unsigned i = 0; i < n; ++i) value = value << 8 | u8(flv[p + i]);
    return value;
  };
  if (flv.size() < 13 || flv.compare(0, 3, "FLV") != 0) return frames;
  for (size_t p = at(5, 4) + 4; p + 11 < flv.size();) {
    const u32 size = at(p + 1, 3);
    if (p + 11 + size > flv.size()) break;
    if (flv[p] == 9 && size > 1) frames.push_back({p + 12, (u8(flv[p + 11]) >> 4) == 1});
    p += 11 + size + 4;
  }
  return frames;
}

// FFmpeg's decode of picture `index` of `file` as yuv420p.
std::string decodedPicture(const TestFolder& folder, const std::string& file, unsigned index, const char* format = "") {
  const std::string out = folder.path(file + ".yuv");
  const std::string select = " -vf 'select=eq(n\\," + std::to_string(index) + ")' -frames:v 1";
  if (!ffmpeg(std::string(format) + " -i " + folder.path(file) + select + " -f rawvideo -pix_fmt yuv420p " + out)) {
    return "";
  }
  return TestFolder::read(out);
}

// The three planes' PSNR against a yuv420p reference, the luminance over
// the first `rows` lines.
void expectMatches(const CMPEGReader& reader, const std::string& reference, u32 width, u32 height, const std::string& what,
                   u32 rows = 0) {
  const tMPEGPlanes planes = reader.planes();
  const size_t luminance = size_t(width) * height;
  ASSERT_EQ(luminance * 3 / 2, reference.size()) << what;
  EXPECT_GT(psnr(planes, 0, reference, 0, width, rows ? rows : height, 1, 1), 40) << what;
  if (rows) return;
  EXPECT_GT(psnr(planes, 1, reference, luminance, width, height, 2, 2), 40) << what;
  EXPECT_GT(psnr(planes, 2, reference, luminance * 5 / 4, width, height, 2, 2), 40) << what;
}

// ---- Sorenson

TEST(H263Decoder, SorensonKeyFramesMatchFFmpegsDecode) {
  TestFolder folder;
  const struct {
    const char* size;
    u32 width, height;
  } cases[] = {
      {"352x288", 352, 288},  // size code 2
      {"176x144", 176, 144},  // 3
      {"128x96", 128, 96},    // 4
      {"320x240", 320, 240},  // 5
      {"160x120", 160, 120},  // 6
      {"200x150", 200, 150},  // custom 8-bit
      {"400x300", 400, 300},  // custom 16-bit
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=" + std::string(c.size) + ":rate=25 -frames:v 1 -c:v flv1 -q:v 3 -f flv " +
                       folder.path("a.flv")))
        << c.size;
    const std::string flv = TestFolder::read(folder.path("a.flv"));
    const std::vector<tFrame> frames = flvVideoFrames(flv);
    ASSERT_FALSE(frames.empty()) << c.size;
    ASSERT_TRUE(frames[0].key) << c.size;
    CCountedStream stream(flv);
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    ASSERT_TRUE(reader.readSorensonH263Frame(frames[0].position, &pixmap)) << c.size;
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.width, width) << c.size;
    EXPECT_EQ(c.height, height) << c.size;
    pixmap->Release();
    tH263Info info{};
    reader.getH263Info(&info);
    EXPECT_EQ((c.width + 15) / 16 * 16, info.codedWidth) << c.size;
    EXPECT_EQ((c.height + 15) / 16 * 16, info.codedHeight) << c.size;
    EXPECT_EQ(info.codedWidth, reader.planes().stride) << c.size;
    expectMatches(reader, decodedPicture(folder, "a.flv", 0), c.width, c.height, c.size);
  }
}

TEST(H263Decoder, ACutSorensonFrameKeepsTheRowsDecodedSoFar) {
  TestFolder folder;
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=176x144:rate=25 -frames:v 1 -c:v flv1 -q:v 3 -f flv " +
                     folder.path("a.flv")));
  const std::string flv = TestFolder::read(folder.path("a.flv"));
  const std::vector<tFrame> frames = flvVideoFrames(flv);
  ASSERT_FALSE(frames.empty());
  const size_t end = flv.size() - 4;  // the last tag's size field
  CCountedStream stream(flv.substr(0, frames[0].position + (end - frames[0].position) / 2));
  CMPEGReader reader(&stream);
  IPixmap* pixmap = nullptr;
  ASSERT_TRUE(reader.readSorensonH263Frame(frames[0].position, &pixmap));
  pixmap->Release();
  expectMatches(reader, decodedPicture(folder, "a.flv", 0), 176, 144, "top rows", 32);
}

// A Sorenson picture header: version, size code (with its custom size),
// picture type, quantiser.
CBitWriter sorensonHeader(u32 version, u32 sizeCode, u32 width, u32 height, u32 type = 0, u32 quant = 4) {
  CBitWriter bits;
  bits.put(1, 17).put(version, 5).put(0, 8).put(sizeCode, 3);
  if (sizeCode < 2) bits.put(width, sizeCode ? 16 : 8).put(height, sizeCode ? 16 : 8);
  bits.put(type, 2).put(0, 1).put(quant, 5).put(0, 1);
  return bits;
}

// An intra macroblock without coefficients, each block's INTRADC `dc`.
void putFlatMacroblock(CBitWriter& bits, u32 dc) {
  bits.put("1").put("0011");
  for (int b = 0; b < 6; ++b) bits.put(dc, 8);
}

TEST(H263Decoder, SorensonHeadersAreCheckedAndIntraDCReconstructed) {
  const struct {
    const char* what;
    u32 version, type, dc;
    bool decodes;
    int sample;  // of the first luminance sample, when it decodes
  } cases[] = {
      {"version 0, INTRADC 255 gives 1024", 0, 0, 255, true, 128},
      {"version 1, INTRADC 16", 1, 0, 16, true, 16},
      {"version 2", 2, 0, 16, false, 0},
      {"an inter picture", 0, 1, 16, false, 0},
  };
  for (const auto& c : cases) {
    CBitWriter bits = sorensonHeader(c.version, 0, 16, 16, c.type);
    putFlatMacroblock(bits, c.dc);
    CCountedStream stream(bits.data() + std::string(8, '\0'));
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    ASSERT_EQ(c.decodes, reader.readSorensonH263Frame(0, &pixmap) == 1) << c.what;
    if (!c.decodes) {
      EXPECT_EQ(nullptr, pixmap) << c.what;
      continue;
    }
    pixmap->Release();
    EXPECT_EQ(c.sample, reader.planes().luminance[0]) << c.what;
    EXPECT_EQ(c.sample, reader.planes().red[15 * 16 + 15]) << c.what;
  }
}

TEST(H263Decoder, AnIntraDCOfZeroFailsTheBlockAndEndsThePicture) {
  // Two macroblocks: the first decodes, the second's first block fails.
  CBitWriter bits = sorensonHeader(0, 0, 32, 16);
  putFlatMacroblock(bits, 40);
  bits.put("1").put("0011").put(0, 8);
  CCountedStream stream(bits.data() + std::string(8, '\0'));
  CMPEGReader reader(&stream);
  IPixmap* pixmap = nullptr;
  ASSERT_TRUE(reader.readSorensonH263Frame(0, &pixmap));
  pixmap->Release();
  EXPECT_EQ(40, reader.planes().luminance[15]);
  tH263Info info{};
  reader.getH263Info(&info);
  EXPECT_EQ(1u, info.macroblockColumn);
}

TEST(H263Decoder, EscapedLevels) {
  const struct {
    const char* what;
    u32 version;
    const char* escape;  // behind the escape code
    bool decodes;
    int level;
  } cases[] = {
      {"version 1, format 1: 11 bits", 1, "1 1 000000 100 0000 0000", true, -1024},
      {"version 1, format 1: 1023", 1, "1 1 000000 011 1111 1111", true, 1023},
      {"version 1, format 0: 7 bits", 1, "0 1 000000 100 0000", true, -64},
      {"version 0: 8 bits", 0, "1 000000 1000 0001", true, -127},
      {"version 0: level 0", 0, "1 000000 0000 0000", false, 0},
      {"version 0: level -128", 0, "1 000000 1000 0000", false, 0},
      {"version 0: a run past the block", 0, "1 111111 0000 0001", false, 0},
  };
  for (const auto& c : cases) {
    CBitWriter bits = sorensonHeader(c.version, 0, 16, 16);
    // CBPY 1000: block 0 has coefficients.
    bits.put("1").put("0001 0").put(16, 8).put("0000 011").put(c.escape);
    for (int b = 1; b < 6; ++b) bits.put(16, 8);
    CCountedStream stream(bits.data() + std::string(8, '\0'));
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    ASSERT_TRUE(reader.readSorensonH263Frame(0, &pixmap)) << c.what;
    pixmap->Release();
    tH263Info info{};
    reader.getH263Info(&info);
    EXPECT_EQ(c.decodes, info.macroblockColumn == 0 && info.macroblockRow == 1) << c.what;
    if (c.decodes) {
      EXPECT_EQ(c.level, info.coefficients[0][1]) << c.what;
    }
  }
}

TEST(H263Decoder, SorensonSizesBeyondThePlanesAreRefused) {
  for (u32 side : {4097u, 65535u}) {
    CBitWriter bits = sorensonHeader(0, 1, side, 16);
    putFlatMacroblock(bits, 16);
    CCountedStream stream(bits.data());
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    EXPECT_FALSE(reader.readSorensonH263Frame(0, &pixmap)) << side;
  }
}

// ---- Arithmetic and tables

TEST(H263Decoder, Quantisation) {
  const struct {
    int level, quant, reconstructed;
  } levels[] = {{1, 4, 11}, {-1, 4, -11}, {1, 5, 15}, {-1, 5, -15}, {0, 5, 0}, {100, 31, 2047}, {-100, 31, -2048}};
  for (const auto& c : levels) EXPECT_EQ(c.reconstructed, CH263Decoder::reconstructLevel(c.level, c.quant)) << c.level;
  const struct {
    int quant;
    u32 code;
    int next;
  } steps[] = {{10, 0, 9}, {10, 1, 8}, {10, 2, 11}, {10, 3, 12}, {1, 1, 1}, {31, 3, 31}, {2, 1, 1}};
  for (const auto& c : steps) EXPECT_EQ(c.next, CH263Decoder::stepQuantiser(c.quant, c.code)) << c.quant;
  const struct {
    int quant, down, up;
  } modified[] = {{1, 3, 2}, {2, 1, 3}, {10, 9, 11}, {11, 9, 13}, {20, 18, 22}, {21, 18, 24},
                  {28, 25, 31}, {29, 26, 31}, {30, 27, 31}, {31, 28, 26}};
  for (const auto& c : modified) {
    EXPECT_EQ(c.down, CH263Decoder::stepModifiedQuantiser(c.quant, 0)) << c.quant;
    EXPECT_EQ(c.up, CH263Decoder::stepModifiedQuantiser(c.quant, 1)) << c.quant;
  }
}

TEST(H263Decoder, CodeTablesArePrefixFreeAndTheScanIsTheZigzag) {
  for (const tVLCTable* table : {&g_h263Table7, &g_h263Table9, &g_h263Table16}) {
    for (u32 i = 0; i < table->count; ++i) {
      for (u32 j = 0; j < table->count; ++j) {
        const tVLC &a = table->entries[i], &b = table->entries[j];
        if (i == j || a.length > b.length) continue;
        EXPECT_NE(a.code, b.code >> (b.length - a.length)) << i << " prefixes " << j;
      }
    }
  }
  EXPECT_EQ(103u, g_h263Table16.count);
  for (unsigned r = 0; r < 64; ++r) EXPECT_EQ(g_pucInverseScan[0][r], g_pucH263Scan[r]) << r;
}

// ---- Plain H.263 from FFmpeg

TEST(H263Decoder, IntraPicturesMatchFFmpegsDecode) {
  TestFolder folder;
  const struct {
    const char* what;
    const char* codec;
    u32 width, height;
  } cases[] = {
      {"sub-QCIF", "h263", 128, 96},
      {"QCIF", "h263", 176, 144},
      {"CIF", "h263", 352, 288},
      {"4CIF", "h263", 704, 576},
      {"GOB headers", "h263 -ps 300", 352, 288},
      {"H.263+ custom 400 x 300", "h263p", 400, 300},
      {"H.263+ UMV", "h263p -umv 1", 176, 144},
      {"H.263+ alternative inter VLC", "h263p -aiv 1", 176, 144},
      {"H.263+ advanced prediction", "h263p -obmc 1", 176, 144},
      {"H.263+ slices", "h263p -structured_slices 1 -ps 300", 352, 288},
      {"H.263+ slices at 400 x 300", "h263p -structured_slices 1 -ps 300", 400, 300},
  };
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=" + size + ":rate=30000/1001 -frames:v 2 -q:v 3 -c:v " +
                       std::string(c.codec) + " -f h263 " + folder.path("a.h263")))
        << c.what;
    CCountedStream stream(TestFolder::read(folder.path("a.h263")));
    CMPEGReader reader(&stream);
    ASSERT_TRUE(reader.findH263IFrame(0, 0)) << c.what;
    expectMatches(reader, decodedPicture(folder, "a.h263", 0, "-f h263"), c.width, c.height, c.what);
    IPixmap* pixmap = nullptr;
    ASSERT_TRUE(reader.getH263Preview(&pixmap)) << c.what;
    pixmap->Release();
  }
}

TEST(H263Decoder, TheIntraPictureNearestTheTimeIsDecoded) {
  TestFolder folder;
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=128x96:rate=30000/1001 -t 10 -c:v h263 -g 60 -sc_threshold 1000000000 "
                     "-f h263 " +
                     folder.path("a.h263")));
  const std::string list = folder.path("frames.txt");
  ASSERT_EQ(0, std::system(("ffprobe -v error -f h263 -show_entries frame=pict_type,pkt_pos -of csv=p=0 " +
                            folder.path("a.h263") + " > " + list)
                               .c_str()));
  // The intra pictures: their index (time) and position.
  std::vector<std::pair<u64, u64>> intra;
  std::istringstream lines(TestFolder::read(list));
  u64 index = 0;
  for (std::string line; std::getline(lines, line); ++index) {
    if (line.find(",I") != std::string::npos) intra.emplace_back(index, std::stoull(line));
  }
  ASSERT_GE(intra.size(), 5u);
  CCountedStream stream(TestFolder::read(folder.path("a.h263")));
  for (unsigned seconds : {0u, 3u, 9u}) {
    // The nearest intra picture, the earlier of two as near.
    const int64_t target = int64_t(seconds) * 30000;
    auto best = intra.front();
    for (const auto& picture : intra) {
      if (std::llabs(int64_t(picture.first) * 1001 - target) < std::llabs(int64_t(best.first) * 1001 - target)) best = picture;
    }
    CMPEGReader reader(&stream);
    ASSERT_TRUE(reader.findH263IFrame(seconds, 0)) << seconds;
    tH263Info info{};
    reader.getH263Info(&info);
    EXPECT_EQ(best.second, info.picturePosition) << seconds;
  }
}

}  // namespace h263_decoder_test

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
using mpeg_test::flvVideoFrames;
using mpeg_test::tFrame;
using mpeg_test::psnr;

// ---- FFmpeg's files

// FFmpeg's decode of picture `index` of `file` as yuv420p.
std::string decodedPicture(const TestFolder& folder, const std::string& file, unsigned index, const char* format = "") {
  // The decode lands beside its source as `file`.yuv. A failed FFmpeg run returns an empty string,
  // which expectMatches then reports as a size mismatch.
  const std::string out = folder.path(file + ".yuv");
  // The comma inside eq() is escaped because FFmpeg would otherwise take it as the end of the
  // filter. Frame 0 gives select=eq(n\,0).
  const std::string select = " -vf 'select=eq(n\\," + std::to_string(index) + ")' -frames:v 1";
  // `format` goes in front of -i, so it names the demuxer of the input and not of the output. Raw
  // H.263 callers pass "-f h263"; FLV callers leave it to FFmpeg.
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
  // yuv420p holds a full luminance plane and two chrominance planes of a quarter each: 176 x 144
  // gives 25344 + 2 x 6336 = 38016 bytes.
  const size_t luminance = size_t(width) * height;
  // A failing ASSERT leaves this helper alone; the calling test runs on. It has to come first, as
  // the comparisons below index into the reference.
  ASSERT_EQ(luminance * 3 / 2, reference.size()) << what;
  EXPECT_GT(psnr(planes, 0, reference, 0, width, rows ? rows : height, 1, 1), 40) << what;
  // With a row limit the chrominance is left out, so callers with a partly decoded picture learn
  // about the luminance alone.
  if (rows) return;
  EXPECT_GT(psnr(planes, 1, reference, luminance, width, height, 2, 2), 40) << what;
  // The third plane starts behind the luminance and one quarter-size plane, at 5/4 of the
  // luminance: 31680 for 176 x 144.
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
  // The planes are compared at the display size, while the reader holds whole macroblocks, so
  // sizes such as 200 x 150 also show that the padding stays out of the picture.
  for (const auto& c : cases) {
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=" + std::string(c.size) + ":rate=25 -frames:v 1 -c:v flv1 -q:v 3 -f flv " +
                       folder.path("a.flv")))
        << c.size;
    const std::string flv = TestFolder::read(folder.path("a.flv"));
    const std::vector<tFrame> frames = flvVideoFrames(flv);
    ASSERT_FALSE(frames.empty()) << c.size;
    // The frame has to be a key frame, since readSorensonH263Frame refuses inter pictures.
    ASSERT_TRUE(frames[0].key) << c.size;
    CCountedStream stream(flv);
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    ASSERT_TRUE(reader.readSorensonH263Frame(frames[0].position, &pixmap)) << c.size;
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.width, width) << c.size;
    EXPECT_EQ(c.height, height) << c.size;
    // The pixmap was needed for its size alone. The samples are compared through the reader's own
    // planes, which are read after this release.
    pixmap->Release();
    tH263Info info{};
    reader.getH263Info(&info);
    // The coded size is rounded up to whole 16 x 16 macroblocks: 200 x 150 becomes 208 x 160, and
    // the planes' stride follows the 208.
    EXPECT_EQ((c.width + 15) / 16 * 16, info.codedWidth) << c.size;
    EXPECT_EQ((c.height + 15) / 16 * 16, info.codedHeight) << c.size;
    EXPECT_EQ(info.codedWidth, reader.planes().stride) << c.size;
    expectMatches(reader, decodedPicture(folder, "a.flv", 0), c.width, c.height, c.size);
  }
}

// Half of the frame's bytes are kept. The read still has to succeed, and the rows decoded before
// the cut have to be right.
TEST(H263Decoder, ACutSorensonFrameKeepsTheRowsDecodedSoFar) {
  TestFolder folder;
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=176x144:rate=25 -frames:v 1 -c:v flv1 -q:v 3 -f flv " +
                     folder.path("a.flv")));
  const std::string flv = TestFolder::read(folder.path("a.flv"));
  const std::vector<tFrame> frames = flvVideoFrames(flv);
  ASSERT_FALSE(frames.empty());
  // Every FLV tag is followed by four bytes giving its size. Leaving them out makes `end` the end
  // of the picture data, so the cut below halves the picture itself.
  const size_t end = flv.size() - 4;  // the last tag's size field
  CCountedStream stream(flv.substr(0, frames[0].position + (end - frames[0].position) / 2));
  CMPEGReader reader(&stream);
  IPixmap* pixmap = nullptr;
  ASSERT_TRUE(reader.readSorensonH263Frame(frames[0].position, &pixmap));
  pixmap->Release();
  // The reference is decoded from the whole file. 32 lines are two of the nine macroblock rows,
  // well above the place where half the data runs out.
  expectMatches(reader, decodedPicture(folder, "a.flv", 0), 176, 144, "top rows", 32);
}

// A Sorenson picture header: version, size code (with its custom size),
// picture type, quantiser.
CBitWriter sorensonHeader(u32 version, u32 sizeCode, u32 width, u32 height, u32 type = 0, u32 quant = 4) {
  // The 17-bit start code is followed by the version, an 8-bit temporal reference and the size
  // code. Codes 0 and 1 carry the width and height in 8 or 16 bits each; for other codes the two
  // arguments are ignored.
  CBitWriter bits;
  bits.put(1, 17).put(version, 5).put(0, 8).put(sizeCode, 3);
  if (sizeCode < 2) bits.put(width, sizeCode ? 16 : 8).put(height, sizeCode ? 16 : 8);
  bits.put(type, 2).put(0, 1).put(quant, 5).put(0, 1);
  return bits;
}

// An intra macroblock without coefficients, each block's INTRADC `dc`.
void putFlatMacroblock(CBitWriter& bits, u32 dc) {
  // "1" is the MCBPC of an intra macroblock without chrominance coefficients and "0011" the CBPY
  // without luminance ones, so six INTRADC bytes follow directly, 53 bits in all. INTRADC is
  // scaled by 8 and the transform of a lone DC divides by 8 again, so a `dc` of 60 gives samples
  // of 60. 255 is the exception and stands for 128.
  bits.put("1").put("0011");
  for (int b = 0; b < 6; ++b) bits.put(dc, 8);
}

// Versions 0 and 1 decode, version 2 and an inter picture are refused. INTRADC 255 is the special
// code for a coefficient of 1024, and 1024 / 8 gives the sample 128.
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
    // Eight zero bytes stand behind the picture so that the stream does not end with its last
    // macroblock.
    CCountedStream stream(bits.data() + std::string(8, '\0'));
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    ASSERT_EQ(c.decodes, reader.readSorensonH263Frame(0, &pixmap) == 1) << c.what;
    if (!c.decodes) {
      // A refused frame must leave the caller's pointer null, so there is nothing to release.
      EXPECT_EQ(nullptr, pixmap) << c.what;
      continue;
    }
    pixmap->Release();
    EXPECT_EQ(c.sample, reader.planes().luminance[0]) << c.what;
    // The last sample of a 16 x 16 plane: red is read at the luminance's size and stride, not as
    // an 8 x 8 block.
    EXPECT_EQ(c.sample, reader.planes().red[15 * 16 + 15]) << c.what;
  }
}

// Zero is a forbidden INTRADC. A Sorenson picture that breaks off is still handed out, so the read
// succeeds and the failure shows in the position the decoder stopped at.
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
  // Column 15 is the last one of the first macroblock, the one that decoded.
  EXPECT_EQ(40, reader.planes().luminance[15]);
  tH263Info info{};
  reader.getH263Info(&info);
  // The column counts from 0 and stays on the macroblock that failed, the second.
  EXPECT_EQ(1u, info.macroblockColumn);
}

// Behind the escape code version 1 has a format bit choosing 11 or 7 bits for the level, while
// version 0 has a fixed 8. Then come the last flag, a 6-bit run and the level in two's complement.
// In the first case the bits read format 1, last 1, run 0 and 100 0000 0000, which is -1024.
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
    // Blocks 1 to 5 carry INTRADC alone, so whether the macroblock completes depends on block 0's
    // escape.
    for (int b = 1; b < 6; ++b) bits.put(16, 8);
    CCountedStream stream(bits.data() + std::string(8, '\0'));
    CMPEGReader reader(&stream);
    IPixmap* pixmap = nullptr;
    // The call succeeds for the bad escapes too, so the outcome has to be read from the position
    // below.
    ASSERT_TRUE(reader.readSorensonH263Frame(0, &pixmap)) << c.what;
    pixmap->Release();
    tH263Info info{};
    reader.getH263Info(&info);
    // The picture is one macroblock wide, so finishing it moves the position to column 0 of row 1.
    // A failed block leaves it at row 0. Run 63 fails because counting starts at coefficient 1 and
    // 1 + 63 = 64 lies past the last index, 63.
    EXPECT_EQ(c.decodes, info.macroblockColumn == 0 && info.macroblockRow == 1) << c.what;
    if (c.decodes) {
      // Run 0 puts the level straight behind the DC, at index 1.
      EXPECT_EQ(c.level, info.coefficients[0][1]) << c.what;
    }
  }
}

// Size code 1 gives the width 16 bits, so 65535 is the greatest width a header can state; 4097 is
// one more than 4096. The height stays at 16, which leaves the width as the reason to refuse.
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
  // The magnitude is quant x (2 x |level| + 1), less 1 when quant is even: level 1 at quant 4
  // gives 12 - 1 = 11, at quant 5 it gives 15. Zero stays zero, and 31 x 201 = 6231 is clipped to
  // 2047, or to -2048 on the negative side.
  const struct {
    int level, quant, reconstructed;
  } levels[] = {{1, 4, 11}, {-1, 4, -11}, {1, 5, 15}, {-1, 5, -15}, {0, 5, 0}, {100, 31, 2047}, {-100, 31, -2048}};
  for (const auto& c : levels) EXPECT_EQ(c.reconstructed, CH263Decoder::reconstructLevel(c.level, c.quant)) << c.level;
  // Codes 0 to 3 step by -1, -2, +1 and +2, and the result is held within 1 to 31: quantiser 1
  // with code 1 stays at 1.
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
  // The modified step grows with the quantiser: up is +1 at 10, +2 at 11 and +3 at 21. At the ends
  // the code bit no longer gives the direction, as 1 with code 0 rises to 3 and 31 with code 1
  // falls to 26.
  for (const auto& c : modified) {
    EXPECT_EQ(c.down, CH263Decoder::stepModifiedQuantiser(c.quant, 0)) << c.quant;
    EXPECT_EQ(c.up, CH263Decoder::stepModifiedQuantiser(c.quant, 1)) << c.quant;
  }
}

// A decoder can take the first code that matches only if no code begins another one.
TEST(H263Decoder, CodeTablesArePrefixFreeAndTheScanIsTheZigzag) {
  for (const tVLCTable* table : {&g_h263Table7, &g_h263Table9, &g_h263Table16}) {
    for (u32 i = 0; i < table->count; ++i) {
      for (u32 j = 0; j < table->count; ++j) {
        const tVLC &a = table->entries[i], &b = table->entries[j];
        // Both orders of a pair come up, so the one with the longer code first can be skipped.
        // Equal lengths stay in, which also catches duplicate codes.
        if (i == j || a.length > b.length) continue;
        // The longer code is cut to the shorter one's length: against a 3-bit code, a 5-bit code
        // is shifted right by 2.
        EXPECT_NE(a.code, b.code >> (b.length - a.length)) << i << " prefixes " << j;
      }
    }
  }
  EXPECT_EQ(103u, g_h263Table16.count);
  // The H.263 scan must agree entry by entry with row 0 of the inverse scan table.
  for (unsigned r = 0; r < 64; ++r) EXPECT_EQ(g_pucInverseScan[0][r], g_pucH263Scan[r]) << r;
}

TEST(H263Decoder, CodeIndexesNameWhatASearchFinds) {
  for (const tVLCTable* table : {&g_h263Table7, &g_h263Table9, &g_h263Table16}) {
    // The helper answers in text, so a failing table prints its disagreement, and the entry count
    // tells which table it was.
    EXPECT_EQ("", mpeg_test::indexDisagreement(*table)) << table->count;
  }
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
      {"16CIF", "h263", 1408, 1152},
      {"GOB headers", "h263 -ps 300", 352, 288},
      {"H.263+ custom 400 x 300", "h263p", 400, 300},
      {"H.263+ UMV", "h263p -umv 1", 176, 144},
      {"H.263+ alternative inter VLC", "h263p -aiv 1", 176, 144},
      {"H.263+ advanced prediction", "h263p -obmc 1", 176, 144},
      {"H.263+ slices", "h263p -structured_slices 1 -ps 300", 352, 288},
      {"H.263+ slices at 400 x 300", "h263p -structured_slices 1 -ps 300", 400, 300},
  };
  // The codec column also carries encoder options, as it is pasted into the command behind -c:v.
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    // Plain H.263 runs on a 30000/1001 Hz picture clock, hence the rate. Two frames are written so
    // that another picture follows the intra one and the decoder has to find where the first ends.
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=" + size + ":rate=30000/1001 -frames:v 2 -q:v 3 -c:v " +
                       std::string(c.codec) + " -f h263 " + folder.path("a.h263")))
        << c.what;
    CCountedStream stream(TestFolder::read(folder.path("a.h263")));
    CMPEGReader reader(&stream);
    // findH263IFrame does the decoding and fills the planes; getH263Preview below then makes a
    // pixmap from that result, so the order matters.
    ASSERT_TRUE(reader.findH263IFrame(0, 0)) << c.what;
    expectMatches(reader, decodedPicture(folder, "a.h263", 0, "-f h263"), c.width, c.height, c.what);
    IPixmap* pixmap = nullptr;
    ASSERT_TRUE(reader.getH263Preview(&pixmap)) << c.what;
    pixmap->Release();
  }
}

TEST(H263Decoder, TheIntraPictureNearestTheTimeIsDecoded) {
  TestFolder folder;
  // An intra picture every 60 frames over 10 seconds gives frames 0, 60, 120, 180 and 240. The
  // huge scene-cut threshold keeps FFmpeg from adding others.
  ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=128x96:rate=30000/1001 -t 10 -c:v h263 -g 60 -sc_threshold 1000000000 "
                     "-f h263 " +
                     folder.path("a.h263")));
  const std::string list = folder.path("frames.txt");
  // ffprobe prints one line per frame, the byte position and then the picture type.
  ASSERT_EQ(0, std::system(("ffprobe -v error -f h263 -show_entries frame=pict_type,pkt_pos -of csv=p=0 " +
                            folder.path("a.h263") + " > " + list)
                               .c_str()));
  // The intra pictures: their index (time) and position.
  std::vector<std::pair<u64, u64>> intra;
  std::istringstream lines(TestFolder::read(list));
  // The index advances for inter pictures as well, as it stands for the time of the frame.
  u64 index = 0;
  for (std::string line; std::getline(lines, line); ++index) {
    // stoull stops at the comma, so it yields the position alone.
    if (line.find(",I") != std::string::npos) intra.emplace_back(index, std::stoull(line));
  }
  ASSERT_GE(intra.size(), 5u);
  CCountedStream stream(TestFolder::read(folder.path("a.h263")));
  for (unsigned seconds : {0u, 3u, 9u}) {
    // The nearest intra picture, the earlier of two as near.
    const int64_t target = int64_t(seconds) * 30000;
    // Times are compared in units of 1/30000 s, where frame n stands at n x 1001. For 3 s the
    // target is 90000: frame 60 at 60060 is 29940 away and frame 120 at 120120 is 30120 away, so
    // frame 60 wins.
    auto best = intra.front();
    for (const auto& picture : intra) {
      // The strict comparison keeps the earlier picture when two are equally near.
      if (std::llabs(int64_t(picture.first) * 1001 - target) < std::llabs(int64_t(best.first) * 1001 - target)) best = picture;
    }
    // Each time gets a new reader over the same stream, so no position or picture carries over
    // from the search before.
    CMPEGReader reader(&stream);
    ASSERT_TRUE(reader.findH263IFrame(seconds, 0)) << seconds;
    tH263Info info{};
    reader.getH263Info(&info);
    EXPECT_EQ(best.second, info.picturePosition) << seconds;
  }
}


// ---- Plain H.263 laid out by the tests

// A PTYPE picture header up to and with PEI: source format, coding type,
// the UMV, SAC, AP and PB bits, the quantiser; `pb` the TRB and DBQUANT
// behind CPM.
CBitWriter plainHeader(u32 format, u32 type = 0, const char* modes = "0000", u32 quant = 4, const char* pb = "") {
  // The 22-bit start code and the 8-bit temporal reference come first, then PTYPE with its leading
  // "10" and three cleared flags. CPM is the "0" in front of `pb` and PEI the one behind it.
  // Without `pb` the header is 50 bits long.
  CBitWriter bits;
  bits.put(0x20, 22).put(0, 8).put("10 000").put(format, 3).put(type, 1).put(modes).put(quant, 5).put("0").put(pb);
  bits.put("0");
  return bits;
}

// A PLUSPTYPE picture header up to CPM: OPPTYPE source format and modes
// (PCF UMV SAC AP AIC DF SS RPS ISD AIV MQ), MPPTYPE. The test adds the
// fields behind CPM and ends it with endPlusHeader.
CBitWriter plusHeader(const char* format, const char* modes, const char* mpptype = "000 000 001", u32 ufep = 1) {
  // Source format 111 announces PLUSPTYPE. OPPTYPE is present for UFEP 1 alone and closes with
  // "1000", so with UFEP 0 `format` and `modes` go unused. The default MPPTYPE is an intra
  // picture; its fourth bit turns on resampling and its fifth the reduced-resolution update.
  CBitWriter bits;
  bits.put(0x20, 22).put(0, 8).put("10 000 111").put(ufep, 3);
  if (ufep == 1) bits.put(format).put(modes).put("1000");
  bits.put(mpptype).put("0");
  return bits;
}
void endPlusHeader(CBitWriter& bits, u32 quant = 4) { bits.put(quant, 5).put("0"); }

void padToByte(CBitWriter& bits) {
  while (bits.bitCount() % 8) bits.put(0, 1);
}

// Decodes a laid-out stream as the intra picture at 0 s.
struct tDecoded {
  bool ok;
  tH263Info info;
  tMPEGPlanes planes;
};
tDecoded decodeLaidOut(CMPEGReader& reader) {
  // The info and planes are taken after a failure as well, which lets tests see how far a refused
  // header was read. The reader stays with the caller and has to outlive the use of the planes.
  tDecoded out{};
  out.ok = reader.findH263IFrame(0, 0);
  reader.getH263Info(&out.info);
  out.planes = reader.planes();
  return out;
}

// Rows are a stride apart, which is the coded width and can exceed the display width. Widening y
// first keeps the product from overflowing 32 bits.
int lumaAt(const tMPEGPlanes& planes, u32 x, u32 y) { return planes.luminance[u64(y) * planes.stride + x]; }

TEST(H263Decoder, OptionalModesAreReadWithoutLosingStep) {
  // QCIF (99 macroblocks) behind each header; the last macroblock's
  // samples tell that the picture data were found where they stand.
  const struct {
    const char* what;
    const char* modes;
    const char* mpptype;
    void (*fields)(CBitWriter&);
  } cases[] = {
      {"UUI 1 with UMV", "01000000000", "000 000 001", [](CBitWriter& b) { b.put("1"); }},
      {"UUI 01 with UMV", "01000000000", "000 000 001", [](CBitWriter& b) { b.put("01"); }},
      {"custom clock", "10000000000", "000 000 001", [](CBitWriter& b) { b.put("1 0000011").put("10"); }},
      {"reference selection with two back-channel messages", "00000001000", "000 000 001",
       [](CBitWriter& b) {
         // A prediction reference follows because its flag bit is set. Each message then begins
         // with "1", and the "01" behind the loop ends the list.
         b.put("000").put("1").put(77, 10);  // RPSMF, TRPI, TRP
         for (int m = 0; m < 2; ++m) {
           b.put("1").put("01 0").put(5, 10).put("0 0 1").put(3, 5).put("1").put(9, 10);
         }
         b.put("01");
         // After messages the fields go on at a byte boundary. The case without messages has no
         // such padding.
         padToByte(b);
       }},
      {"reference selection without messages", "00000001000", "000 000 001",
       [](CBitWriter& b) { b.put("000").put("0").put("01"); }},
      {"resampling with fill mode 0", "00000000000", "000 100 001",
       [](CBitWriter& b) { b.put("00 00").put(16, 8).put("1").put(128, 8).put("1").put(128, 8); }},
      {"deblocking, independent segments, alternative inter VLC", "00000100110", "000 000 001",
       [](CBitWriter&) {}},
  };
  for (const auto& c : cases) {
    CBitWriter bits = plusHeader("010", c.modes, c.mpptype);
    c.fields(bits);
    endPlusHeader(bits);
    // The last macroblock covers columns 160 to 175 of the bottom row. One header bit too many or
    // too few would misalign the codes of all 99, so the 200 there and the 60 to its left appear
    // only if every field had its right length.
    for (int mb = 0; mb < 99; ++mb) putFlatMacroblock(bits, mb == 98 ? 200 : 60);
    CCountedStream stream(bits.data());
    CMPEGReader reader(&stream);
    const tDecoded decoded = decodeLaidOut(reader);
    ASSERT_TRUE(decoded.ok) << c.what;
    EXPECT_EQ(200, lumaAt(decoded.planes, 175, 143)) << c.what;
    EXPECT_EQ(60, lumaAt(decoded.planes, 159, 143)) << c.what;
  }
}

TEST(H263Decoder, TheModesFieldsAreKept) {
  // No macroblocks follow this header, so the test leaves `ok` alone and looks at the stored
  // fields.
  CBitWriter bits = plusHeader("010", "00000001000", "000 100 001");
  bits.put("000").put("1").put(77, 10).put("1").put("01 0").put(5, 10).put("0 0 1").put(3, 5).put("1").put(9, 10);
  bits.put("01");
  padToByte(bits);
  // The fill values stand in 8 bits each with a one bit between them. Three different numbers show
  // that they are kept in order.
  bits.put("00 00").put(16, 8).put("1").put(100, 8).put("1").put(150, 8);
  endPlusHeader(bits);
  CCountedStream stream(bits.data());
  CMPEGReader reader(&stream);
  const tDecoded decoded = decodeLaidOut(reader);
  EXPECT_EQ(77, decoded.info.temporalReferenceForPrediction);
  EXPECT_EQ(1u, decoded.info.backChannelMessages);
  EXPECT_EQ(0, decoded.info.fillMode);
  EXPECT_EQ(16, decoded.info.fill[0]);
  EXPECT_EQ(100, decoded.info.fill[1]);
  EXPECT_EQ(150, decoded.info.fill[2]);
}

TEST(H263Decoder, PBFramesGiveTheirBQuantiserAndAreNotShown) {
  // A QCIF inter picture with the PB bit set and quantiser 8. "101" is the TRB of 5 and "10" the
  // DBQUANT of 2.
  CBitWriter bits = plainHeader(2, 1, "0001", 8, "101 10");
  CCountedStream stream(bits.data() + std::string(16, '\0'));
  CMPEGReader reader(&stream);
  const tDecoded decoded = decodeLaidOut(reader);
  // An inter picture cannot be shown by itself, yet its header fields have to be available
  // afterwards.
  EXPECT_FALSE(decoded.ok);
  EXPECT_EQ(5, decoded.info.trb);
  EXPECT_EQ(2, decoded.info.dbquant);
  EXPECT_EQ(14, decoded.info.bQuantiser);  // 8 x (5 + 2) / 4
}

TEST(H263Decoder, ACustomFormatGivesItsSize) {
  CBitWriter bits = plusHeader("110", "00000000000");
  // The width is stored as a quarter less one and the height as a plain quarter: (99 + 1) x 4 =
  // 400, but 75 x 4 = 300.
  bits.put("0001").put(99, 9).put("1").put(75, 9);  // 400 x 300
  endPlusHeader(bits);
  for (int mb = 0; mb < 25 * 19; ++mb) putFlatMacroblock(bits, 70);
  CCountedStream stream(bits.data());
  CMPEGReader reader(&stream);
  const tDecoded decoded = decodeLaidOut(reader);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(400, decoded.info.displayWidth);
  EXPECT_EQ(300, decoded.info.displayHeight);
  EXPECT_EQ(304, decoded.info.codedHeight);
  EXPECT_EQ(70, lumaAt(decoded.planes, 399, 303));
}

TEST(H263Decoder, PictureHeadersThatCannotBeDecodedAreRefused) {
  const struct {
    const char* what;
    CBitWriter header;
    u8 sourceFormat;  // what the header leaves
  } cases[] = {
      {"source format 0", plainHeader(0), 0},
      {"source format 6 without PLUSPTYPE", plainHeader(6), 0},
      {"arithmetic coding", plainHeader(3, 0, "0100"), 3},
      {"OPPTYPE source format 0", plusHeader("000", "00000000000"), 0},
      {"OPPTYPE source format 7 without a previous picture", plusHeader("111", "00000000000"), 0},
      {"UFEP 0 without a previous picture", plusHeader("", "", "000 000 001", 0), 0},
      {"PLUSPTYPE arithmetic coding", plusHeader("011", "00100000000"), 3},
      {"PLUSPTYPE advanced intra coding", plusHeader("011", "00001000000"), 3},
      {"reduced-resolution update", plusHeader("011", "00000000000", "000 010 001"), 3},
      {"MPPTYPE's fixed bits", plusHeader("011", "00000000000", "000 000 000"), 3},
  };
  // The expected source format tells where reading stopped: 0 where the format itself was refused,
  // 3 where it was accepted and a later field was the reason.
  for (const auto& c : cases) {
    CBitWriter bits = c.header;
    endPlusHeader(bits);
    // A whole CIF picture of 22 x 18 = 396 valid macroblocks follows, so a refusal cannot come
    // from missing data.
    for (int mb = 0; mb < 396; ++mb) putFlatMacroblock(bits, 60);
    CCountedStream stream(bits.data());
    CMPEGReader reader(&stream);
    const tDecoded decoded = decodeLaidOut(reader);
    EXPECT_FALSE(decoded.ok) << c.what;
    EXPECT_EQ(c.sourceFormat, decoded.info.sourceFormat) << c.what;
  }
}

// A QCIF picture with a GOB header before GOBs 1 to 8 behind zero
// stuffing (8 bits where the GOB already ends on a byte), GOB g's
// macroblocks of INTRADC 20 + g; `number` gives the GN of GOB g.
std::string gobPicture(u32 (*number)(u32 gob)) {
  CBitWriter bits = plainHeader(2);
  for (u32 gob = 0; gob < 9; ++gob) {
    if (gob) {
      // Zeros always precede the start code, whether or not the GOB ends on a byte. GOB 0 ends at
      // bit 50 + 11 x 53 = 633, so seven zeros lead to bit 640.
      bits.put(0, bits.bitCount() % 8 ? 0 : 8);
      padToByte(bits);
      // The 17-bit start code, the group number, two bits of frame ID and a quantiser of 6, which
      // differs from the picture header's 4.
      bits.put(1, 17).put(number(gob), 5).put("00").put(6, 5);
    }
    for (int mb = 0; mb < 11; ++mb) putFlatMacroblock(bits, 20 + gob);
  }
  return bits.data();
}

TEST(H263Decoder, GOBHeadersBehindStuffingAreFound) {
  CCountedStream stream(gobPicture([](u32 gob) { return gob; }));
  CMPEGReader reader(&stream);
  const tDecoded decoded = decodeLaidOut(reader);
  ASSERT_TRUE(decoded.ok);
  // Each GOB is one macroblock row with an INTRADC of its own, so a row decoded into the wrong
  // place shows a neighbour's value.
  for (u32 gob = 0; gob < 9; ++gob) EXPECT_EQ(int(20 + gob), lumaAt(decoded.planes, 100, gob * 16 + 3)) << gob;
  // The last quantiser in force comes from the GOB headers and not from the picture header.
  EXPECT_EQ(6, decoded.info.quantiser);
}

TEST(H263Decoder, AGOBNumberPastThePictureOrBackwardsFailsIt) {
  // QCIF has GOBs 0 to 8, so 9 lies past the picture, and 2 comes after GOB 3 was already read.
  // The unary plus turns both lambdas into function pointers, giving the list a single type.
  for (u32 (*number)(u32) : {+[](u32 gob) { return gob == 4 ? 9u : gob; }, +[](u32 gob) { return gob == 4 ? 2u : gob; }}) {
    CCountedStream stream(gobPicture(number));
    CMPEGReader reader(&stream);
    EXPECT_FALSE(decodeLaidOut(reader).ok);
  }
}

TEST(H263Decoder, ASliceStartsAtItsMacroblockAddress) {
  // CIF, 22 x 18 macroblocks: the first slice holds 0 to 24, the second
  // starts at 25, row 1, column 3.
  CBitWriter bits = plusHeader("011", "00000010000");
  bits.put("00");  // SSS
  endPlusHeader(bits);
  // The first slice follows the picture header directly, so it has no start code or quantiser:
  // just its address 0 between two marker bits.
  bits.put("1").put(0, 9).put("1");
  for (int mb = 0; mb < 25; ++mb) putFlatMacroblock(bits, 40);
  padToByte(bits);
  // A later slice has a byte-aligned start code, a marker, its 9-bit address, a quantiser of 5,
  // another marker and two bits of frame ID.
  bits.put(1, 17).put("1").put(25, 9).put(5, 5).put("1").put("00");
  for (int mb = 25; mb < 396; ++mb) putFlatMacroblock(bits, mb == 25 ? 200 : 100);
  CCountedStream stream(bits.data());
  CMPEGReader reader(&stream);
  const tDecoded decoded = decodeLaidOut(reader);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(40, lumaAt(decoded.planes, 47, 16));
  EXPECT_EQ(200, lumaAt(decoded.planes, 48, 16));
  EXPECT_EQ(200, lumaAt(decoded.planes, 63, 31));
  EXPECT_EQ(100, lumaAt(decoded.planes, 64, 16));
  EXPECT_EQ(5, decoded.info.quantiser);
}

TEST(H263Decoder, BrokenMacroblocksFailThePicture) {
  const struct {
    const char* what;
    const char* macroblock;
  } cases[] = {
      {"MCBPC outside table 7", "0000 0000 0000 0000"},
      {"CBPY outside table 9", "1 0000 0011 1111"},
      {"INTRADC 128", "1 0011 1000 0000"},
      {"cut inside a block", "1 0011 0001 0000 0001"},
  };
  for (const auto& c : cases) {
    CBitWriter bits = plainHeader(2);
    // Five good macroblocks come first, so the position has moved when the broken one is met.
    for (int mb = 0; mb < 5; ++mb) putFlatMacroblock(bits, 60);
    bits.put(c.macroblock);
    CCountedStream stream(bits.data());
    CMPEGReader reader(&stream);
    const tDecoded decoded = decodeLaidOut(reader);
    // Unlike a broken Sorenson picture, a plain H.263 one is refused as a whole.
    EXPECT_FALSE(decoded.ok) << c.what;
    // Column 5, counted from 0, is the sixth macroblock, the one that broke.
    EXPECT_EQ(5u, decoded.info.macroblockColumn) << c.what;
  }
}

}  // namespace h263_decoder_test

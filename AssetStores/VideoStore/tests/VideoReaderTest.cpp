// The video reader over files FFmpeg writes (QuickTime, MPEG-4, 3GP, 3G2,
// DV, ASF, SWF) and over atoms and headers laid out here: the format tests
// as one table, the SWF header and its background preview, the inflated
// copy of a CWS file (compressed by Python's zlib module), the placeholder
// preview and the movie layer's abilities. The asset-level operations
// (temporary copies, movies, local files) are tried through a real
// asset-store manager in VideoReaderFilesTest.cpp.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MPEGTestSupport.h"
#include "PreviewPixels.h"
#include "QuickTimeComponents.h"
#include "TmpFileHandling.h"
#include "VideoReader.h"
#include "VideoTestFile.h"

namespace video_reader_test {

using mpeg_test::CBitWriter;
using mpeg_test::ffmpeg;
using namespace std::string_literals;

// Atom sizes are written with the high byte first, while the SWF fields below use the low byte
// first. Swapping the helpers would turn a size of 24 into 0x18000000.
std::string be32(u32 v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string le16(u32 v) { return {char(v), char(v >> 8)}; }
std::string le32(u32 v) { return le16(v) + le16(v >> 16); }
// The size field counts its own eight header bytes, so a one-byte body gives size 9. `type` must
// be four characters without a NUL, or the stated size no longer matches the bytes.
std::string atom(const char* type, const std::string& body) { return be32(u32(body.size() + 8)) + type + body; }

// A file FFmpeg writes of 1 s of the test picture.
std::string ffmpegFile(const TestFolder& folder, const std::string& name, const std::string& options) {
  // `options` follow the input, so they apply to the output file. A failed run yields an empty
  // string, which the tests assert against before they cut the bytes up.
  if (!ffmpeg("-f lavfi -i testsrc=size=176x144:rate=25 -t 1 -threads 1 " + options + " " + folder.path(name))) return "";
  return TestFolder::read(folder.path(name));
}

// `bytes` compressed by Python's zlib module.
std::string pythonDeflate(const TestFolder& folder, const std::string& bytes) {
  const std::string in = folder.path("deflate.in"), out = folder.path("deflate.out");
  std::ofstream(in, std::ios::binary) << bytes;
  // The two paths reach the script as arguments 1 and 2. An exit status other than 0 gives an
  // empty string instead of stale or partial output.
  const std::string command = "python3 -c \"import sys, zlib; open(sys.argv[2], 'wb').write(zlib.compress(open(sys.argv[1], "
                              "'rb').read(), 9))\" " + in + " " + out;
  return std::system(command.c_str()) == 0 ? TestFolder::read(out) : "";
}

// The CWS form of an FWS file.
std::string compressedFlash(const TestFolder& folder, const std::string& fws) {
  // The version byte and the length field (bytes 3 to 7) stay uncompressed and are carried over
  // unchanged, so the length still states the size of the FWS form. Compression starts at byte 8.
  return "CWS"s + fws.substr(3, 5) + pythonDeflate(folder, fws.substr(8));
}

// An FWS file: a rectangle of `bits`-bit fields, the frame rate bytes, the
// frame count, then `tags` and an end tag; the length field holds the size.
std::string flash(unsigned bits, int xMin, int xMax, int yMin, int yMax, const std::string& rate, u16 frames,
                  const std::string& tags) {
  CBitWriter rectangle;
  rectangle.put(bits, 5);
  // Edges go out in the order xMin, xMax, yMin, yMax. The mask keeps the low `bits` bits of the
  // two's complement value: -200 in 16 bits becomes 0xFF38. `bits` must leave room for the sign,
  // as 15 does for 11000.
  for (int edge : {xMin, xMax, yMin, yMax}) rectangle.put(u64(u32(edge)) & ((u64(1) << bits) - 1), bits);
  std::string file = "FWS\x06"s + le32(0) + rectangle.data() + rate + le16(frames) + tags + le16(0);
  // The size is known only once the tags are in place, so four zero bytes hold the field's
  // position until it is overwritten here.
  file.replace(4, 4, le32(u32(file.size())));
  return file;
}

// A tag header packs the code above a six-bit body length: 9 << 6 | 3 is 0x0243, stored as 43 02,
// followed by the three colour bytes. A six-bit length of 0x3F, as in `otherTag`, means that a
// 32-bit length follows.
std::string backgroundTag(u8 red, u8 green, u8 blue) { return le16(9 << 6 | 3) + std::string{char(red), char(green), char(blue)}; }
// A tag of another kind before the colour, with a long length.
std::string otherTag() { return le16(60 << 6 | 0x3F) + le32(4) + "abcd"; }

// Edges are in twentieths of a pixel, so 11000 by 8000 is 550 by 400. The rate is 8.8 fixed point
// with the fraction first, so 00 0C is 12.0, and 600 frames last 50 s. The `s` suffix matters:
// without it the literal would end at its leading zero byte.
const std::string kSWF = flash(15, 0, 11000, 0, 8000, "\x00\x0C"s, 600, otherTag() + backgroundTag(10, 20, 30));

// A new stream for each call keeps the read position of one case from reaching the next. A nonzero
// answer counts as true.
bool run(int (*test)(IDataStream*), const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  return test(&stream);
}

// `is3GP` takes a flag as its second argument, so these two wrappers give it the one-argument
// signature the table needs. In the cases below, flag 1 accepts only the 3g2a file with 'mdat' at
// 24, and flag 0 refuses that one.
int is3GP0(IDataStream* stream) { return CVideoReader::is3GP(stream, 0); }
int is3GP1(IDataStream* stream) { return CVideoReader::is3GP(stream, 1); }

TEST(VideoReader, FormatTests) {
  TestFolder folder;
  const std::string mov = ffmpegFile(folder, "a.mov", "-c:v mpeg4 -f mov");
  const std::string faststart = ffmpegFile(folder, "f.mov", "-c:v mpeg4 -movflags faststart -f mov");
  const std::string mp42 = ffmpegFile(folder, "b.mp4", "-c:v mpeg4 -brand mp42 -movflags faststart -f mp4");
  const std::string gp3 = ffmpegFile(folder, "a.3gp", "-c:v mpeg4 -f 3gp");
  const std::string g32 = ffmpegFile(folder, "a.3g2", "-c:v mpeg4 -f 3g2");
  // DV allows only fixed picture formats, so the small test picture is scaled to the 576-line one.
  const std::string dv = ffmpegFile(folder, "a.dv", "-vf scale=720:576 -pix_fmt yuv420p -c:v dvvideo -f dv");
  const std::string asf = ffmpegFile(folder, "a.asf", "-c:v msmpeg4 -f asf");
  const std::string swf = ffmpegFile(folder, "a.swf", "-c:v flv1 -f swf");
  // This has to come before the cuts below: `substr` with an offset past the end of an empty
  // string throws.
  for (const std::string* file : {&mov, &faststart, &mp42, &gp3, &g32, &dv, &asf, &swf}) ASSERT_FALSE(file->empty());
  // FFmpeg opens a movie with 'ftyp' and 'wide'; without them the media
  // data comes first and the movie atom ends the file.
  ASSERT_EQ("ftyp", mov.substr(4, 4));
  // 28 is a 20-byte 'ftyp' (header, major brand, minor version, one compatible brand) plus the
  // 8-byte 'wide'.
  const std::string mdatFirst = mov.substr(28);
  // The brand stands twice, as the major brand at 8 and as the compatible brand at 16. Both are
  // replaced, and the minor version between them is kept.
  const std::string brand3gp5 = gp3.substr(0, 8) + "3gp5" + gp3.substr(12, 4) + "3gp5" + gp3.substr(20);
  const std::string ftyp3g2a = atom("ftyp", "3g2a"s + be32(0) + "3g2a");
  // 'ftyp' is 8 + 12 = 20 bytes long, so the next atom starts at 20 and its type stands at 24, the
  // offset named in the cases.
  const std::string mdatAt24 = ftyp3g2a + atom("mdat", std::string(40, 'm'));
  // A 32-bit size of 1 means that a 64-bit size follows the type. Here it is 24: 16 bytes of
  // header and 8 of data, which puts 'moov' at offset 24.
  const std::string large = be32(1) + "mdat" + be32(0) + be32(24) + std::string(8, 'd') + atom("moov", "x");

  // The damaged atoms change one size at a time, so a refusal points to that check. The DV cuts
  // follow its 80-byte blocks: 562 is 7 * 80 + 2, which just includes the second byte of the
  // eighth block, and 561 misses it. Offset 400 is the first byte of the sixth block, whose high
  // nibble is the section; offset 161 is the second byte of the third block, whose high nibble is
  // the sequence.
  const struct {
    const char* what;
    int (*test)(IDataStream*);
    std::string bytes;
    bool expected;
  } cases[] = {
      {"mov, media data first", CVideoReader::isQT, mdatFirst, true},
      {"mov with ftyp", CVideoReader::isQT, mov, false},
      {"mov, media data first, one byte more", CVideoReader::isQT, mdatFirst + "x", false},
      {"faststart mov", CVideoReader::isMOV, faststart, true},
      {"mov, media data first", CVideoReader::isMOV, mdatFirst, true},
      {"mov with wide behind ftyp", CVideoReader::isMOV, mov, false},
      {"mp42", CVideoReader::isMPEGQT, mp42, true},
      {"mp42 is no QuickTime movie", CVideoReader::isMOV, mp42, false},
      {"isom", CVideoReader::isMPEGQT, faststart.substr(0, 8) + "isom" + faststart.substr(12, 4) + "isom" + faststart.substr(20), false},
      {"pnot then PICT", CVideoReader::isMOV, atom("pnot", std::string(12, 0)) + atom("PICT", std::string(30, 'p')), true},
      {"pnot then moov", CVideoReader::isMOV, atom("pnot", std::string(12, 0)) + atom("moov", std::string(30, 'p')), false},
      {"a 64-bit first atom size", CVideoReader::isMOV, large, true},
      {"a 64-bit size of 16", CVideoReader::isMOV, be32(1) + "mdat" + be32(0) + be32(16) + atom("moov", "x"), false},
      {"a 64-bit size past 4 GiB", CVideoReader::isMOV, be32(1) + "mdat" + be32(1) + be32(24) + std::string(8, 'd') + atom("moov", "x"), false},
      {"an atom size of 0", CVideoReader::isMOV, be32(0) + "mdat" + std::string(8, 0) + atom("moov", "x"), false},
      {"a first atom past the file", CVideoReader::isMOV, atom("mdat", "dd").replace(0, 4, be32(1000)) + atom("moov", "x"), false},
      {"a second atom past the file", CVideoReader::isMOV, atom("mdat", "dd") + be32(100) + "moov", false},
      {"a second atom of size 4", CVideoReader::isMOV, atom("mdat", "dd") + be32(4) + "moov", false},
      {"3gp4", is3GP0, gp3, true},
      {"3gp5", is3GP0, brand3gp5, true},
      {"3gp4 with a flag", is3GP1, gp3, false},
      {"3g2a, no mdat at 24", is3GP0, g32, true},
      {"3g2a, no mdat at 24, with a flag", is3GP1, g32, false},
      {"3g2a, mdat at 24", is3GP0, mdatAt24, false},
      {"3g2a, mdat at 24, with a flag", is3GP1, mdatAt24, true},
      {"3g2a, ftyp only", is3GP0, ftyp3g2a, true},
      {"dv", CVideoReader::isDV, dv, true},
      {"dv cut to 561 bytes", CVideoReader::isDV, dv.substr(0, 561), false},
      {"dv cut to 562 bytes", CVideoReader::isDV, dv.substr(0, 562), true},
      {"mov is no dv", CVideoReader::isDV, mov, false},
      {"dv with a block of section nibble 0", CVideoReader::isDV, dv.substr(0, 400) + "\x0F"s + dv.substr(401), false},
      {"dv with a block of another sequence", CVideoReader::isDV, dv.substr(0, 161) + "\x17"s + dv.substr(162), false},
      {"FWS", CVideoReader::isSWF, swf, true},
      {"CWS", CVideoReader::isSWF, compressedFlash(folder, swf), true},
      {"FWS alone", CVideoReader::isSWF, "FWS", false},
      {"empty", CVideoReader::isSWF, "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, run(c.test, c.bytes)) << c.what;
  // A null stream has to be answered with 0, not dereferenced.
  for (int (*test)(IDataStream*) : {CVideoReader::isQT, CVideoReader::isMOV, CVideoReader::isMPEGQT, CVideoReader::isDV,
                                     CVideoReader::isSWF, is3GP0}) {
    EXPECT_EQ(0, test(nullptr));
  }

  // `isWMV` takes an asset and not a stream, so it cannot share the table above. The ASF header's
  // identifier is 16 bytes long, and the file must hold at least one byte more.
  const struct {
    const char* what;
    std::string bytes;
    bool expected;
  } assets[] = {
      {"asf", asf, true}, {"asf header alone", asf.substr(0, 16), false}, {"asf header and a byte", asf.substr(0, 17), true},
      {"mov", mov, false}};
  for (const auto& c : assets) {
    CVideoTestFile file(c.bytes);
    EXPECT_EQ(c.expected, CVideoReader::isWMV(&file) != 0) << c.what;
  }
  EXPECT_EQ(0, CVideoReader::isWMV(nullptr));
}

// The -1 defaults cannot pass for a duration or rate the reader has filled in.
struct tSWFInfo {
  int ok = 0;
  double duration = -1, rate = -1;
  u32 width = 0, height = 0;
};

tSWFInfo swfInfo(const std::string& bytes) {
  MemoryStream stream;
  stream.bytes = bytes;
  // The reader works on the stream through a pointer, so the stream is declared first and
  // destroyed last.
  CVideoReader reader(&stream);
  tSWFInfo info;
  info.ok = reader.getSWFInfo(&info.duration, &info.rate, &info.width, &info.height);
  return info;
}

TEST(VideoReader, ReadsTheSWFHeader) {
  TestFolder folder;
  // The rate 80 0C is 12 + 128/256 = 12.5, so 25 frames last 2 s. Negative edges count by their
  // difference: from -2000 to 2000 is 4000 twentieths, or 200 pixels. Fields of 30 bits are
  // accepted, while 0 and 31 are refused. The CWS case with 20 inflated bytes is padded with
  // zeros, so it is the inflated amount that falls short and not the file.
  const struct {
    const char* what;
    std::string bytes;
    int ok;
    double rate, duration;
    u32 width, height;
  } cases[] = {
      {"600 frames at 12", kSWF, 1, 12.0, 50.0, 550, 400},
      {"compressed", compressedFlash(folder, kSWF), 1, 12.0, 50.0, 550, 400},
      {"12.5 frames per second", flash(15, 0, 11000, 0, 8000, "\x80\x0C"s, 25, otherTag()), 1, 12.5, 2.0, 550, 400},
      {"negative edges", flash(16, -2000, 2000, -200, 200, "\x00\x19"s, 50, otherTag()), 1, 25.0, 2.0, 200, 20},
      {"30-bit fields", flash(30, 0, 20 * 70000, 0, 20 * 50000, "\x00\x01"s, 3, otherTag()), 1, 1.0, 3.0, 70000, 50000},
      {"a rectangle of 0 bits", "FWS\x06"s + le32(40) + std::string(1, '\0') + std::string(40, '\x55'), 0, 0, 0, 0, 0},
      {"31-bit fields", flash(31, 0, 20 * 70000, 0, 20 * 50000, "\x00\x01"s, 3, otherTag()), 0, 0, 0, 0, 0},
      {"no width", flash(15, 100, 100, 0, 8000, "\x00\x0C"s, 600, otherTag()), 0, 0, 0, 0, 0},
      {"negative height", flash(15, 0, 100, 10, 0, "\x00\x0C"s, 600, otherTag()), 0, 0, 0, 0, 0},
      {"26 bytes", kSWF.substr(0, 26), 0, 0, 0, 0, 0},
      {"27 bytes", kSWF.substr(0, 27), 1, 12.0, 50.0, 550, 400},
      {"another signature", "GWS"s + kSWF.substr(3), 0, 0, 0, 0, 0},
      {"a CWS body that does not inflate", "CWS\x06"s + le32(100) + std::string(60, '\x13'), 0, 0, 0, 0, 0},
      {"a CWS body of 20 inflated bytes", "CWS\x06"s + le32(100) + pythonDeflate(folder, kSWF.substr(8, 20)) + std::string(20, '\0'), 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const tSWFInfo info = swfInfo(c.bytes);
    ASSERT_EQ(c.ok, info.ok) << c.what;
    // For a refused file only the return value is checked; the outputs are not specified.
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(c.rate, info.rate) << c.what;
    EXPECT_DOUBLE_EQ(c.duration, info.duration) << c.what;
    EXPECT_EQ(c.width, info.width) << c.what;
    EXPECT_EQ(c.height, info.height) << c.what;
  }
  // Every output may be left out.
  MemoryStream stream;
  stream.bytes = kSWF;
  EXPECT_EQ(1, CVideoReader(&stream).getSWFInfo(nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, CVideoReader(nullptr).getSWFInfo(nullptr, nullptr, nullptr, nullptr));
}

TEST(VideoReader, ThePreviewShowsTheFirstBackgroundColour) {
  TestFolder folder;
  const struct {
    const char* what;
    std::string bytes;
    u8 colour[3];
  } cases[] = {
      {"behind another tag", kSWF, {10, 20, 30}},
      {"compressed", compressedFlash(folder, kSWF), {10, 20, 30}},
      {"the first of two",
       flash(15, 0, 11000, 0, 8000, "\x00\x0C"s, 1, backgroundTag(1, 2, 3) + backgroundTag(4, 5, 6)), {1, 2, 3}},
      {"none: white", flash(15, 0, 11000, 0, 8000, "\x00\x0C"s, 1, otherTag()), {255, 255, 255}},
  };
  for (const auto& c : cases) {
    MemoryStream stream;
    stream.bytes = c.bytes;
    CVideoReader reader(&stream);
    // The header is read first, on the same reader that then makes the preview.
    ASSERT_EQ(1, reader.getSWFInfo(nullptr, nullptr, nullptr, nullptr)) << c.what;
    IPixmap* preview = nullptr;
    ASSERT_EQ(1, reader.getSWFPreview(&preview, 7, 3)) << c.what;
    const std::vector<u8> rgb = previewRGB(preview, 7, 3);
    // The pixels come as three bytes each, so `i % 3` selects the channel. A row of 7 pixels is 21
    // bytes, not a multiple of four, so row padding taken for pixels would show as a wrong colour.
    for (size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(c.colour[i % 3], rgb[i]) << c.what << " at " << i;
  }
  IPixmap* none = nullptr;
  EXPECT_EQ(0, CVideoReader(nullptr).getSWFPreview(&none, 7, 3));
  // A failed call must leave the caller's pointer null.
  EXPECT_EQ(nullptr, none);
}

TEST(VideoReader, TheInflatedCopyIsAnUncompressedFileOfItsOwnLength) {
  TestFolder folder;
  const std::string swf = ffmpegFile(folder, "a.swf", "-c:v flv1 -f swf");
  ASSERT_FALSE(swf.empty());
  const std::string cws = compressedFlash(folder, swf);
  MemoryStream source, out;
  source.bytes = cws;
  u32 hash = 1;
  u64 length = 0;
  ASSERT_EQ(1, CVideoReader::inflateFlash(&source, &out, &hash, &length));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
  EXPECT_TRUE(out.bytes == swf);
  EXPECT_EQ(swf.size(), length);
  // The hash covers the inflated body from byte 8 on, not the header. Both sides start from 1; a
  // different start value here would break the comparison.
  u32 expected = 1;
  CTmpFileHandling::hash(reinterpret_cast<const u8*>(swf.data()) + 8, swf.size() - 8, &expected);
  EXPECT_EQ(expected, hash);

  // The length field follows the copy, whatever the source declared.
  std::string shorter = swf;
  // The source now declares 1000 bytes more than its body gives. That is accepted, and the copy
  // states the real size.
  shorter.replace(4, 4, le32(u32(swf.size() + 1000)));
  source.bytes = compressedFlash(folder, shorter);
  MemoryStream fixed;
  length = 0;
  ASSERT_EQ(1, CVideoReader::inflateFlash(&source, &fixed, &hash, &length));
  EXPECT_EQ(le32(u32(swf.size())), fixed.bytes.substr(4, 4));
  EXPECT_EQ("FWS", fixed.bytes.substr(0, 3));

  // Declaring too little is an error, unlike declaring too much: with `swf.size() - 1` the body
  // inflates to one byte more than the header allows.
  const struct {
    const char* what;
    std::string bytes;
  } broken[] = {
      {"a truncated body", cws.substr(0, cws.size() / 2)},
      {"a body that inflates to garbage", "CWS\x06"s + le32(100000) + std::string(500, '\x47')},
      {"more than declared", "CWS\x06"s + le32(u32(swf.size() - 1)) + cws.substr(8)},
      {"eight bytes", cws.substr(0, 8)},
  };
  for (const auto& c : broken) {
    MemoryStream in, copy;
    in.bytes = c.bytes;
    length = 0;
    EXPECT_EQ(0, CVideoReader::inflateFlash(&in, &copy, &hash, &length)) << c.what;
  }
}

TEST(VideoReader, AFileThatIsNoCompressedFlashIsLeftAsItIs) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {{"FWS", kSWF}, {"eight bytes of CWS", "CWS\x06" + le32(9)}, {"anything", std::string(100, 'a')}};
  for (const auto& c : cases) {
    CVideoTestFile file(c.bytes, "a.swf");
    CTempFileInfo info;
    // Starting at -1 shows that the call itself writes the 0.
    int decompressed = -1;
    // Having nothing to inflate counts as success: the flag is 0 and no temporary asset is handed
    // over. A CWS header without a body falls under this too, although `inflateFlash` refuses the
    // same eight bytes.
    EXPECT_EQ(tResultCode(kcomSuccess), CVideoReader::decompressIfCompressedFlash(&file, nullptr, &decompressed, &info))
        << c.what;
    EXPECT_EQ(0, decompressed) << c.what;
    EXPECT_EQ(nullptr, info.peekAssetAccess());
  }
  int decompressed = 0;
  CTempFileInfo info;
  // A missing asset or a missing `CTempFileInfo` is a failure, unlike a file that merely needs no
  // inflating.
  EXPECT_EQ(tResultCode(kcomFailure), CVideoReader::decompressIfCompressedFlash(nullptr, nullptr, &decompressed, &info));
  CVideoTestFile file(kSWF);
  EXPECT_EQ(tResultCode(kcomFailure), CVideoReader::decompressIfCompressedFlash(&file, nullptr, &decompressed, nullptr));
}

TEST(VideoReader, TheEmptyPreviewIsBlack) {
  IPixmap* preview = nullptr;
  ASSERT_EQ(1, CVideoReader::getEmptyPreview(&preview, 4, 2));
  // 4 * 2 pixels of three bytes give the 24 zeros.
  EXPECT_EQ(std::vector<u8>(24, 0), previewRGB(preview, 4, 2));
  EXPECT_EQ(0, CVideoReader::getEmptyPreview(nullptr, 4, 2));
}

TEST(VideoReader, TheMovieLayerOpensMPEG2AndAVI) {
  EXPECT_EQ(1, CQuickTimeComponents::qtSupportsMPEG2());
  EXPECT_EQ(1, CQuickTimeComponents::qtSupportsAVI());
  // Asked again after the AVI query, the answer must be the same as the first time.
  EXPECT_EQ(1, CQuickTimeComponents::qtSupportsMPEG2());
}

}  // namespace video_reader_test

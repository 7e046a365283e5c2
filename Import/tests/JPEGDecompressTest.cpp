// Decoding of the JPEG reader core: rows compared with libjpeg-turbo's own
// decode of the same data at the same scale, the colour conversions, the
// progressive passes, the two-pass retry over damaged data, stop requests
// and the bounds on hostile data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "CCthThread.h"
#include "CPictureDecodeBound.h"
#include "JPEGReader.h"
#include "JPEGTestData.h"
#include "upmColorConversion.h"

namespace {

// Width and height of 0 ask for the image's own size. This entry runs the whole reader, including
// the tolerant second pass that the cut-file test relies on; decodeOnce below stops after one.
int decodeFromPtr(const std::string& jpeg, int convert, TestRowSink* sink, u32 width = 0, u32 height = 0) {
  return jpegDecompressFromPtr(reinterpret_cast<const u8*>(jpeg.data()), u32(jpeg.size()), convert, TestRowSink::take,
                               sink->param(), width, height);
}

// One pass of the engine over a memory block, without a thread.
int decodeOnce(const std::string& jpeg, tJPEGResyncHandler resync, int tolerant, TestRowSink* sink) {
  // The resync handler and the tolerant flag come from the caller, so a test can watch the strict
  // pass (0) fail or succeed before any retry hides its result.
  return JPEGdecompress(reinterpret_cast<const u8*>(jpeg.data()), u32(jpeg.size()), 0, TestRowSink::take, sink->param(),
                        resync, tolerant, 0, 0, nullptr);
}

// Rows compared without printing their bytes: the counts and the first row
// that differs.
::testing::AssertionResult sameRows(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  // The common rows are compared before the counts, so a wrong pixel is reported even when rows
  // are missing as well. Equal prefixes alone do not pass: 23 rows against 20 equal ones fail on
  // the count.
  for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    if (expected[i] != actual[i]) return ::testing::AssertionFailure() << "row " << i << " differs";
  }
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << expected.size() << " rows expected, " << actual.size() << " delivered";
  }
  return ::testing::AssertionSuccess();
}

std::string inverted(std::string bytes) {
  for (char& byte : bytes) byte = char(~byte);
  return bytes;
}

std::vector<std::string> invertedRows(std::vector<std::string> rows) {
  for (std::string& row : rows) row = inverted(row);
  return rows;
}

// The data cut in the middle of the scan data behind the last SOS.
std::string cutInScan(const std::string& jpeg) {
  // The data must hold at least one SOS, since back() needs an element. With the last SOS at 600
  // of 1000 bytes, 800 bytes stay: earlier scans are whole, the last one is broken off and the end
  // marker is gone.
  const size_t scan = markerOffsets(jpeg, 0xDA).back();
  return jpeg.substr(0, scan + (jpeg.size() - scan) / 2);
}

class JPEGDecompress : public ::testing::Test {
 protected:
  void SetUp() override { registerComponentsForStreams(); }

  // Neither side is a multiple of 8 or 16, so the right and bottom blocks are only partly picture.
  // At 4:2:0 the coded area is 48 x 32, and rows that leaked the padding would differ from the
  // library's.
  const std::string m_rgb = encodedImage(37, 23, 24);
};

TEST_F(JPEGDecompress, ScaledRowsMatchTheLibrary) {
  for (u32 bits : {8u, 24u}) {
    const std::string jpeg = encodedImage(37, 23, bits);
    for (u32 denominator : {1u, 2u, 4u, 8u}) {
      SCOPED_TRACE(std::to_string(bits) + " bits at 1/" + std::to_string(denominator));
      // Scaled sizes round up, as libjpeg's do: at 1/8, 37 x 23 becomes 44 / 8 = 5 by 30 / 8 = 3.
      // Rounding down would ask for 4 x 2, which is no scale of this image.
      const u32 width = (37 + denominator - 1) / denominator, height = (23 + denominator - 1) / denominator;
      TestRowSink sink;
      sink.rowBytes = width * bits / 8;
      EXPECT_EQ(0, decodeFromPtr(jpeg, 0, &sink, denominator == 1 ? 0 : width, denominator == 1 ? 0 : height));
      ASSERT_EQ(1u, sink.passes.size());
      EXPECT_TRUE(sameRows(referenceRows(jpeg, denominator), sink.passes[0]));
    }
  }
}

TEST_F(JPEGDecompress, SizeThatIsNoScaleFails) {
  // Each pair misses a real scale of 37 x 23: the half is 19 x 12, the full size 37 x 23 and the
  // eighth 5 x 3, while 1 x 1 lies below the smallest. Both sides have to match, and the refusal
  // comes before any row is delivered.
  const u32 sizes[][2] = {{19, 11}, {36, 23}, {5, 2}, {1, 1}};
  for (const auto& size : sizes) {
    TestRowSink sink;
    sink.rowBytes = size[0] * 3;
    EXPECT_EQ(kjpegReaderFailed, decodeFromPtr(m_rgb, 0, &sink, size[0], size[1]));
    EXPECT_EQ(0u, sink.rowCount());
  }
}

TEST_F(JPEGDecompress, ConvertInvertsGrey) {
  const std::string jpeg = encodedImage(16, 9, 8);
  TestRowSink sink;
  sink.rowBytes = 16;
  ASSERT_EQ(0, decodeFromPtr(jpeg, 1, &sink));
  EXPECT_TRUE(sameRows(invertedRows(referenceRows(jpeg, 1)), sink.passes.at(0)));
}

TEST_F(JPEGDecompress, CMYKUninvertedOrConvertedToRGB) {
  const std::string jpeg = encodedImage(11, 7, 32);
  // The library returns the CMYK samples as the file stores them, which is inverted. Without
  // conversion the reader delivers them turned to normal sense, 11 x 4 = 44 bytes a row.
  const std::vector<std::string> stored = referenceRows(jpeg, 1);
  TestRowSink cmyk;
  cmyk.rowBytes = 44;
  ASSERT_EQ(0, decodeFromPtr(jpeg, 0, &cmyk));
  EXPECT_TRUE(sameRows(invertedRows(stored), cmyk.passes.at(0)));

  std::vector<std::string> expected;
  // The expected RGB is built pixel by pixel from the uninverted samples, because
  // colorConvertPixelToRGB takes CMYK in normal sense. Four bytes go in and three come out, so a
  // converted row has 33 bytes.
  for (const std::string& row : invertedRows(stored)) {
    std::string rgb;
    for (size_t x = 0; x < 11; ++x) {
      char pixel[3] = {};
      colorConvertPixelToRGB(kupmModelCMYK, row.data() + 4 * x, pixel);
      rgb.append(pixel, 3);
    }
    expected.push_back(rgb);
  }
  TestRowSink converted;
  converted.rowBytes = 33;
  ASSERT_EQ(0, decodeFromPtr(jpeg, 1, &converted));
  EXPECT_TRUE(sameRows(expected, converted.passes.at(0)));
}

TEST_F(JPEGDecompress, ArithmeticCodedMatchesTheLibrary) {
  const std::string jpeg = transformed(m_rgb, "-arithmetic");
  TestRowSink sink;
  sink.rowBytes = 37 * 3;
  ASSERT_EQ(0, decodeFromPtr(jpeg, 0, &sink));
  // The rows are compared with those of the Huffman-coded original: changing the entropy coding
  // leaves the coefficients alone, so both files must decode to the same pixels.
  EXPECT_TRUE(sameRows(referenceRows(m_rgb, 1), sink.passes.at(0)));
}

// The scans of a whole progressive image are read first and shown in one
// pass: every row once, the final image.
TEST_F(JPEGDecompress, ProgressiveDeliversEveryRowOnceInOnePass) {
  const std::string jpeg = transformed(m_rgb, "-progressive");
  // Makes sure the data really has several scans; with a single one, the check for one pass
  // further down would prove nothing.
  ASSERT_GT(markerOffsets(jpeg, 0xDA).size(), 2u);
  TestRowSink sink;
  sink.rowBytes = 37 * 3;
  ASSERT_EQ(0, decodeFromPtr(jpeg, 0, &sink));
  ASSERT_EQ(1u, sink.passes.size());
  EXPECT_EQ(23u, sink.passes.front().size());
  EXPECT_TRUE(sameRows(referenceRows(jpeg, 1), sink.passes.front()));
}

// A progressive decode holds its whole image's coefficients while it
// delivers rows, and takes their share of the process's decode bound
// first: 37 x 23 pixels at 4:2:0 are 6 x 4 luminance blocks (rounded up to
// whole MCUs) and 3 x 2 of each chroma, 128 bytes each. A sequential decode
// holds a strip of rows and takes none. Both give everything back.
TEST_F(JPEGDecompress, ProgressiveDecodeTakesItsCoefficientsShareOfTheBound) {
  struct tSharingSink {
    TestRowSink rows;
    // Starts at a value no case expects, so a decode that never delivers row 0 fails the
    // comparison for the sequential image too, whose expected share is 0.
    size_t sharedAtFirstRow = SIZE_MAX;
    static int take(u8* data, u32 row, JPEGParam* param) {
      tSharingSink* sink = reinterpret_cast<tSharingSink*>(param);
      // The share is sampled inside the callback because it exists only while the decode runs;
      // after the call it is already given back. Row 0 is early enough to show that it was taken
      // before delivery began.
      if (row == 0) sink->sharedAtFirstRow = CPictureDecodeBound::process().takenBytes();
      return TestRowSink::take(data, row, sink->rows.param());
    }
  };
  const struct {
    std::string jpeg;
    // For the progressive case this is 24 luminance and 2 x 6 chroma blocks, 36 in all, times 128
    // bytes: 4608. A block is 64 coefficients of two bytes.
    size_t shared;
  } cases[] = {{m_rgb, 0}, {transformed(m_rgb, "-progressive"), (24 + 2 * 6) * 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shared);
    tSharingSink sink;
    sink.rows.rowBytes = 37 * 3;
    ASSERT_EQ(0, jpegDecompressFromPtr(reinterpret_cast<const u8*>(c.jpeg.data()), u32(c.jpeg.size()), 0,
                                       tSharingSink::take, reinterpret_cast<JPEGParam*>(&sink), 0, 0));
    EXPECT_EQ(c.shared, sink.sharedAtFirstRow);
    EXPECT_EQ(0u, CPictureDecodeBound::process().takenBytes());
  }
}

TEST_F(JPEGDecompress, ProgressiveFailureAfterACompletePassSucceeds) {
  // Only the last scan is broken, so the scans before it still make a complete picture. That is
  // why even the strict pass returns 0 here, whereas the sequential cut file further down fails
  // its first pass.
  const std::string jpeg = cutInScan(transformed(m_rgb, "-progressive"));
  TestRowSink sink;
  sink.rowBytes = 37 * 3;
  EXPECT_EQ(0, decodeOnce(jpeg, jpegIgnoreRestartMarker, 0, &sink));
  EXPECT_GE(sink.passes.size(), 1u);
  EXPECT_EQ(23u, sink.passes.at(0).size());
}

TEST_F(JPEGDecompress, PrefixOf128BytesIsFoundInAStream) {
  // The JPEG may start at byte 0 or at byte 128 and nowhere else: 64 bytes in front are not
  // skipped. Finding the start marker behind the prefix is not enough either, as the third case
  // has no frame after it.
  const struct {
    std::string data;
    int result;
  } cases[] = {{m_rgb, 0},
               {std::string(128, 'm') + m_rgb, 0},
               {std::string(128, 'm') + "\xFF\xD8", kjpegReaderFailed},
               {std::string(64, 'm') + m_rgb, kjpegReaderFailed}};
  for (const auto& c : cases) {
    TestRowSink sink;
    sink.rowBytes = 37 * 3;
    CInterfacePtr<IDataStream> stream = memoryStream(c.data);
    EXPECT_EQ(c.result, jpegDecompress(stream, 0, TestRowSink::take, sink.param(), 0, 0));
    if (c.result == 0) {
      EXPECT_TRUE(sameRows(referenceRows(m_rgb, 1), sink.passes.at(0)));
    }
  }
}

TEST_F(JPEGDecompress, FrameComponentsAreTheDecodersOwn) {
  const std::string grey = encodedImage(16, 8, 8);
  // The frame hidden in the grey image claims 8 rows of 16 pixels with 3 components. The decoder
  // passes over it and sees 1 component.
  const std::string hiding = withHiddenFrame(grey, 8, 16, 3);
  const struct {
    const char* what;
    std::string data;
    u32 components;
  } cases[] = {
      {"grey", grey, 1},
      {"two components", encodedImage(16, 8, 16), 2},
      {"RGB", m_rgb, 3},
      {"CMYK", encodedImage(16, 8, 32), 4},
      {"a hidden frame", hiding, 1},
      {"a prefix of 128 bytes", std::string(128, 'm') + m_rgb, 3},
      {"no frame", "\xFF\xD8\xFF\xD9", 0},
      {"not a JPEG", "JPEG", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.components, jpegGetFrameComponents(memoryStream(c.data)));
    // Data that do not begin with 0xFF go through the stream form only, which leaves out the
    // prefixed image and the text that is no JPEG.
    if (c.data[0] == char(0xFF)) {
      EXPECT_EQ(c.components,
                jpegGetFrameComponentsFromPtr(reinterpret_cast<const u8*>(c.data.data()), u32(c.data.size())));
    }
  }
  CJPEGinfo info;
  EXPECT_EQ(0, jpegGetInfo(reinterpret_cast<const u8*>(hiding.data()), u32(hiding.size()), &info));
  // The marker scan of jpegGetInfo believes the hidden frame and reports 3 where the decoder
  // reports 1. Code that sizes buffers from this value must therefore check it against the
  // decoder.
  EXPECT_EQ(3u, info.m_components);
}

TEST_F(JPEGDecompress, LoaderFormMatchesTheLibrary) {
  const std::string jpeg = transformed(m_rgb, "-progressive");
  TestLoader loader(jpeg, 4096);
  ASSERT_TRUE(loader.ok());
  TestRowSink sink;
  sink.rowBytes = 19 * 3;
  ASSERT_EQ(0, jpegDecompressDL(loader.loader(), loader.cursor(), 0, TestRowSink::take, sink.param(), 19, 12));
  // The last pass holds the final picture, so the test does not depend on how many passes the
  // loader form shows. The 19 x 12 asked for is the half size, hence the reference at 1/2.
  EXPECT_TRUE(sameRows(referenceRows(jpeg, 2), sink.passes.back()));
}

TEST_F(JPEGDecompress, CutFileGivesTheDecodableRowsOnTheSecondPass) {
  const std::string big = encodedImage(300, 200, 24);
  const std::string jpeg = cutInScan(big);
  const std::vector<std::string> decodable = referenceRows(jpeg, 1);
  // Both limits matter: with no decodable row the comparisons would be empty, and with all 200 the
  // cut would have damaged nothing.
  ASSERT_GT(decodable.size(), 0u);
  ASSERT_LT(decodable.size(), 200u);

  TestRowSink first;
  first.rowBytes = 900;
  EXPECT_EQ(kjpegReaderFailed, decodeOnce(jpeg, jpegIgnoreRestartMarker, 0, &first));

  TestRowSink memory;
  memory.rowBytes = 900;
  ASSERT_EQ(0, decodeFromPtr(jpeg, 0, &memory));
  // The failed strict pass may have delivered rows as well, and they sit in an earlier entry of
  // passes. The retry's rows are the last entry.
  EXPECT_TRUE(sameRows(decodable, memory.passes.back()));

  TestLoader loader(jpeg, 4096);
  TestRowSink loaded;
  loaded.rowBytes = 900;
  ASSERT_EQ(0, jpegDecompressDL(loader.loader(), loader.cursor(), 0, TestRowSink::take, loaded.param(), 0, 0));
  EXPECT_TRUE(sameRows(decodable, loaded.passes.back()));
}

TEST_F(JPEGDecompress, DamagedRestartMarkerDecodesOnTheFirstPass) {
  std::string jpeg = transformed(encodedImage(64, 64, 24), "-restart 1");
  std::vector<size_t> restarts;
  for (u8 marker = 0xD0; marker <= 0xD7; ++marker) {
    for (size_t at : markerOffsets(jpeg, marker)) restarts.push_back(at);
  }
  ASSERT_GE(restarts.size(), 2u);
  // The offsets were gathered marker by marker, all RST0 first, then RST1. Sorting restores file
  // order, so that restarts[1] is the second marker in the data.
  std::sort(restarts.begin(), restarts.end());
  // Restart markers count up from 0xD0, so the second one is 0xD1. Writing 0xD5 puts it out of
  // sequence while the data around it stay intact.
  jpeg[restarts[1] + 1] = char(0xD5);
  TestRowSink sink;
  sink.rowBytes = 64 * 3;
  EXPECT_EQ(0, decodeOnce(jpeg, jpegIgnoreRestartMarker, 0, &sink));
  EXPECT_EQ(64u, sink.rowCount());
}

// Decodes on a thread of the system, whose stop flag the sink raises.
class DecodingThread : public CCthThread {
 public:
  DecodingThread(const std::string& jpeg, TestRowSink* sink)
      : CCthThread("JPEGDecodingTest"), m_jpeg(jpeg), m_sink(sink) {}
  // Joined here and not left to the base class, because run() uses the members of this class,
  // which are gone once this destructor has finished. The string behind m_jpeg has to outlive the
  // thread too.
  ~DecodingThread() override { join(kcthWaitForever); }
  void run() override { result = decodeFromPtr(m_jpeg, 0, m_sink); }
  // Nonzero from the start, so a run that never happened cannot pass for a success.
  int result = 1;

 private:
  const std::string& m_jpeg;
  TestRowSink* m_sink;
};

TEST_F(JPEGDecompress, StopRequestFailsWithoutSecondPass) {
  const std::string jpeg = encodedImage(300, 200, 24);
  TestRowSink sink;
  sink.rowBytes = 900;
  sink.stopThread = true;
  {
    DecodingThread thread(jpeg, &sink);
    ASSERT_EQ(1, thread.start());
    ASSERT_EQ(1, thread.join(kcthWaitForever));
    EXPECT_EQ(kjpegReaderFailed, thread.result);
  }
  // One pass only: a stop fails the strict pass just as damage does, but must not lead to the
  // tolerant retry. Fewer than 200 rows show that the decode broke off early.
  ASSERT_EQ(1u, sink.passes.size());
  EXPECT_LT(sink.passes[0].size(), 200u);
}

TEST_F(JPEGDecompress, RefusingCallbackFails) {
  TestRowSink sink;
  sink.rowBytes = 37 * 3;
  sink.refuseAt = 3;
  EXPECT_EQ(kjpegReaderFailed, decodeFromPtr(m_rgb, 0, &sink));
  EXPECT_EQ(1u, sink.passes.size());
  // Rows count from 0, so refusing row 3 means that rows 0 to 3 were handed over, four in all. A
  // single pass shows that a refusal is not retried.
  EXPECT_EQ(4u, sink.rowCount());
}

TEST_F(JPEGDecompress, LosslessFrameIsNotDecoded) {
  std::string jpeg = m_rgb;
  const size_t frame = markerOffsets(jpeg, 0xC0).at(0);
  // The byte behind 0xFF is the marker code, so this turns baseline SOF0 into lossless SOF3. The
  // header scan still succeeds and reports 0xC3; only the decode refuses it.
  jpeg[frame + 1] = char(0xC3);
  CJPEGinfo info;
  ASSERT_EQ(0, jpegGetInfo(reinterpret_cast<const u8*>(jpeg.data()), u32(jpeg.size()), &info));
  EXPECT_EQ(0xC3u, info.m_frameMarker);
  TestRowSink sink;
  EXPECT_EQ(kjpegReaderFailed, decodeFromPtr(jpeg, 0, &sink));
  EXPECT_EQ(0u, sink.rowCount());
}

// ---- Hostile data

TEST_F(JPEGDecompress, ProgressiveFrameBeyondTheMemoryBoundFails) {
  std::string jpeg = transformed(m_rgb, "-progressive");
  const size_t frame = markerOffsets(jpeg, 0xC2).at(0);
  // Behind the marker come two bytes of length and one of precision, so height and width start at
  // offset 5. At 4:2:0 the claimed 30000 x 30000 pixels need about 3 bytes each for coefficients,
  // some 2.7 GB, and even the tolerant pass has to refuse.
  jpeg.replace(frame + 5, 4, be16(30000) + be16(30000));
  TestRowSink sink;
  EXPECT_EQ(kjpegReaderFailed, decodeOnce(jpeg, jpegIgnoreRestartMarker, 1, &sink));
  EXPECT_EQ(0u, sink.rowCount());
}

TEST_F(JPEGDecompress, ProgressiveDecodeEndsAfter1000Scans) {
  const std::string jpeg = transformed(encodedImage(8, 8, 8), "-progressive");
  const size_t lastScan = markerOffsets(jpeg, 0xDA).back(), end = jpeg.size() - 2;
  std::string repeated = jpeg.substr(0, end);
  // The last two bytes, the end marker, were left out so that the final scan can be appended 1100
  // times, which passes the bound of 1000. The end marker follows once, behind all of them.
  for (int i = 0; i < 1100; ++i) repeated += jpeg.substr(lastScan, end - lastScan);
  repeated += "\xFF\xD9";
  TestRowSink sink;
  sink.rowBytes = 8;
  // The scans read before the bound make the image, shown whole once; the
  // reading goes no further than one scan past the bound.
  EXPECT_EQ(0, decodeOnce(repeated, jpegIgnoreRestartMarker, 0, &sink));
  ASSERT_GE(sink.passes.size(), 1u);
  EXPECT_LE(sink.passes.size(), 2u);
  EXPECT_EQ(8u, sink.passes.front().size());
}

TEST_F(JPEGDecompress, ScaleFromTheHeader) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  // The error manager has to be in place before jpeg_create_decompress, which already reports its
  // errors through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(m_rgb.data()), m_rgb.size());
  ASSERT_EQ(JPEG_HEADER_OK, jpeg_read_header(&info, TRUE));
  // A quarter of 37 x 23, rounded up, is 10 x 6, so the scale is found and stored as denominator
  // 4. For 10 x 7 the width fits but the height does not, and the result is 0.
  EXPECT_EQ(1, calculateScale(&info, 10, 6));
  EXPECT_EQ(4u, info.scale_denom);
  EXPECT_EQ(0, calculateScale(&info, 10, 7));
  jpeg_destroy_decompress(&info);
}

}  // namespace

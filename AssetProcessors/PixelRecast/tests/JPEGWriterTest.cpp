// The JPEG writer, its files read back with libjpeg-turbo (and exiftool for
// the IPTC resource): sizes and depths refused, quality, density and the
// resolution resource, the IPTC, XMP and profile markers, CMYK as YCCK,
// decoded samples, and a failing stream.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ImageFileReaders.h"
#include "JPEGWriter.h"
#include "Parameters.h"
#include "PhotoshopResources.h"
#include "PixelRecastTestSupport.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// Writes small pixmaps as JPEG into a memory stream, reads them back with readJPEG and compares
// markers, tables and samples with what was put in. Most tests go through writtenJPEG, which
// expects success; the tests of refusal and of a failing stream call the writer themselves.
// Metadata is checked on the raw marker data that markersOf picks out by code. The reference
// quantization table comes from a libjpeg compressor that is set up but never started, so it needs
// no destination.
std::vector<u16> libraryLuminanceTable(int quality) {
  jpeg_compress_struct compressor = {};
  jpeg_error_mgr errors;
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  // Colour space and component count have to be set before jpeg_set_defaults, which chooses its
  // settings from them.
  compressor.in_color_space = JCS_RGB;
  compressor.input_components = 3;
  jpeg_set_defaults(&compressor);
  // TRUE holds the entries to 255, the limit of a baseline table.
  jpeg_set_quality(&compressor, quality, TRUE);
  std::vector<u16> table(compressor.quant_tbl_ptrs[0]->quantval, compressor.quant_tbl_ptrs[0]->quantval + 64);
  jpeg_destroy_compress(&compressor);
  return table;
}

// A null handle stands for metadata that is not given. A failed write marks the test as failed but
// still returns the bytes, so callers check `read` before they rely on the contents.
std::string writtenJPEG(IPixmap* pixmap, const char* parameters, unsigned char** iptc = nullptr,
                        unsigned char** xmp = nullptr, unsigned char** icc = nullptr) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(1, writePixmapToJPEG(pixmap, parametersOf(parameters), iptc, xmp, icc, stream));
  return streamBytes(stream);
}

// The pointers lead into `file`, in file order, and are valid only as long as it lives and its
// marker list is unchanged.
std::vector<const tMarker*> markersOf(const tJPEGFile& file, int code) {
  std::vector<const tMarker*> found;
  for (const tMarker& marker : file.markers) {
    if (marker.code == code) found.push_back(&marker);
  }
  return found;
}

// Smooth pixels, which JPEG at high quality keeps within a few levels.
std::vector<u8> smoothPixels(unsigned components, unsigned width, unsigned height) {
  std::vector<u8> bytes(size_t(components) * width * height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // The values must not wrap at 256, or the sharp edge would spoil the tolerance. The largest
      // use, 4 components at 32 by 24, ends at 40 + 62 + 23 + 90 = 215.
      for (unsigned c = 0; c < components; ++c)
        bytes[(size_t(y) * width + x) * components + c] = u8(40 + x * 2 + y + c * 30);
    }
  }
  return bytes;
}

int largestDifference(const std::vector<u8>& a, const std::vector<u8>& b) {
  EXPECT_EQ(a.size(), b.size());
  int largest = 0;
  // Stops at the shorter length, so a size mismatch is reported above without reading past either
  // vector.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
  return largest;
}

TEST(JPEGWriter, SizesAndDepthsOutsideTheLimitsAreRefused) {
  // 70000 is above libjpeg's limit of 65500 pixels a side. The other pixmap has an acceptable
  // size, so its 16 bits are what is refused.
  const tPixmapRef wide = memoryPixmap(8, 70000, 1, {});
  const tPixmapRef grayAlpha = memoryPixmap(16, 4, 4, {});
  for (IPixmap* pixmap : {static_cast<IPixmap*>(wide), static_cast<IPixmap*>(grayAlpha)}) {
    const tStreamRef stream = memoryStream();
    EXPECT_EQ(0, writePixmapToJPEG(pixmap, parametersOf(""), nullptr, nullptr, nullptr, stream));
    EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
    // An empty stream shows that the refusal comes before the first byte is written.
    EXPECT_EQ("", streamBytes(stream));
  }
}

TEST(JPEGWriter, QualityIsTenTimesJPEGQuality) {
  const tPixmapRef pixmap = memoryPixmap(24, 16, 16, smoothPixels(3, 16, 16));
  const tJPEGFile file = readJPEG(writtenJPEG(pixmap, "JPEGQuality=7"));
  ASSERT_TRUE(file.read);
  EXPECT_EQ(libraryLuminanceTable(70), file.luminanceTable);
  // A neighbouring quality has to give another table; otherwise the match above would prove
  // nothing.
  EXPECT_NE(libraryLuminanceTable(80), file.luminanceTable);
}

TEST(JPEGWriter, ResolutionGoesIntoJFIFAndTheResolutionResource) {
  const tPixmapRef pixmap = memoryPixmap(8, 8, 8, smoothPixels(1, 8, 8));
  const tJPEGFile file = readJPEG(writtenJPEG(pixmap, "Resolution=300"));
  ASSERT_TRUE(file.read);
  // Unit 1 is dots per inch in JFIF, so 300 is stored as it was given.
  EXPECT_EQ(1, file.densityUnit);
  EXPECT_EQ(300u, file.xDensity);
  EXPECT_EQ(300u, file.yDensity);
  const auto app13 = markersOf(file, JPEG_APP0 + 13);
  ASSERT_EQ(1u, app13.size());
  const std::string& data = app13[0]->data;
  // The signature is 14 bytes with its closing zero, hence the explicit length. The resources
  // begin right after it, at offset 14.
  ASSERT_EQ(0, data.compare(0, 14, std::string("Photoshop 3.0\0", 14)));
  tPhotoshopResolution resolution = {};
  ASSERT_TRUE(photoshopGetResInfo(reinterpret_cast<const u8*>(data.data()) + 14, u32(data.size() - 14), &resolution));
  // The resource holds 16.16 fixed point: 300 is stored as 300 * 65536 = 19660800.
  EXPECT_EQ(300u << 16, resolution.horizontal);
  EXPECT_EQ(300u << 16, resolution.vertical);
  EXPECT_EQ(1, resolution.horizontalUnit);
  EXPECT_EQ(5, resolution.widthUnit);
  EXPECT_EQ(1, resolution.verticalUnit);
  EXPECT_EQ(5, resolution.heightUnit);
}

TEST(JPEGWriter, IPTCBecomesResource1028ThatExiftoolReads) {
  // Record 2:120, the caption.
  const std::string iptc("\x1c\x02\x78\x00\x0bhello world", 16);
  // The 16 bytes are a head of five (the 0x1c mark, record 2, data set 0x78 = 120, a two-byte
  // length of 11) and the 11 characters of text. The explicit length keeps the zero byte from
  // ending the string.
  const CTestHandle handle(iptc);
  const tPixmapRef pixmap = memoryPixmap(24, 8, 8, smoothPixels(3, 8, 8));
  const std::string bytes = writtenJPEG(pixmap, "", handle.get());
  const tJPEGFile file = readJPEG(bytes);
  const auto app13 = markersOf(file, JPEG_APP0 + 13);
  ASSERT_EQ(1u, app13.size());
  const u8* block = reinterpret_cast<const u8*>(app13[0]->data.data()) + 14;
  u32 offset = 0, size = 0;
  ASSERT_TRUE(photoshopGetAnpaInfo(block, u32(app13[0]->data.size() - 14), &offset, &size));
  // The offset counts from `block`, after the signature, and not from the start of the marker.
  EXPECT_EQ(iptc, std::string(reinterpret_cast<const char*>(block) + offset, size));

  TestFolder folder;
  const std::string path = folder.writeFile("iptc.jpg", bytes);
  // With -s3 exiftool prints the bare value without a tag name, so the line compared below is the
  // caption and its newline.
  const std::string command = std::string(EXIFTOOL_PROGRAM) + " -s3 -IPTC:Caption-Abstract '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  char line[256] = {};
  const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
  // The pipe is closed before the result is asserted, as a failed ASSERT leaves the function at
  // once.
  pclose(pipe);
  ASSERT_TRUE(got);
  EXPECT_EQ("hello world\n", std::string(line));
}

TEST(JPEGWriter, LongXMPAndProfilesAreCutInto32000ByteMarkers) {
  std::string packet(70000, 'x');
  std::string profile(100000, '\0');
  for (size_t i = 0; i < profile.size(); ++i) profile[i] = char(i * 7);
  const CTestHandle xmp(packet), icc(profile);
  const tPixmapRef pixmap = memoryPixmap(24, 8, 8, smoothPixels(3, 8, 8));
  const tJPEGFile file = readJPEG(writtenJPEG(pixmap, "", nullptr, xmp.get(), icc.get()));
  ASSERT_TRUE(file.read);
  const std::string xmpPrefix("http://ns.adobe.com/xap/1.0/\0", 29);
  const auto app1 = markersOf(file, JPEG_APP0 + 1);
  // 70000 bytes make two full pieces of 32000 and a rest of 6000. Each repeats the 29-byte prefix,
  // so a full marker carries 32029 bytes.
  ASSERT_EQ(3u, app1.size());
  std::string joined;
  const size_t sizes[] = {32000, 32000, 6000};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(xmpPrefix, app1[i]->data.substr(0, 29));
    EXPECT_EQ(29 + sizes[i], app1[i]->data.size());
    joined += app1[i]->data.substr(29);
  }
  EXPECT_EQ(packet, joined);
  const auto app2 = markersOf(file, JPEG_APP0 + 2);
  // 100000 bytes make three pieces of 32000 and one of 4000. Each starts with 14 bytes: the
  // 12-byte name with its zero, the number of the piece counted from 1, and the number of pieces.
  ASSERT_EQ(4u, app2.size());
  joined.clear();
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::string("ICC_PROFILE\0", 12), app2[i]->data.substr(0, 12));
    EXPECT_EQ(i + 1, u8(app2[i]->data[12]));
    EXPECT_EQ(4, app2[i]->data[13]);
    joined += app2[i]->data.substr(14);
  }
  EXPECT_EQ(profile, joined);
}

TEST(JPEGWriter, AProfileNeedingMoreThan255MarkersIsLeftOut) {
  // One byte more than 255 pieces hold: 8160001 bytes would need a 256th, and the count has a
  // single byte in the marker. The picture itself still has to be written.
  const CTestHandle icc(std::string(255 * 32000 + 1, '\x11'));
  const tPixmapRef pixmap = memoryPixmap(24, 8, 8, smoothPixels(3, 8, 8));
  const tJPEGFile file = readJPEG(writtenJPEG(pixmap, "", nullptr, nullptr, icc.get()));
  ASSERT_TRUE(file.read);
  EXPECT_TRUE(markersOf(file, JPEG_APP0 + 2).empty());
}

TEST(JPEGWriter, PixelsDecodeWithinTheToleranceOfQualityTen) {
  const struct {
    unsigned bits;
    J_COLOR_SPACE colorSpace;
    bool adobe;
  } cases[] = {{8, JCS_GRAYSCALE, false}, {24, JCS_YCbCr, false}, {32, JCS_YCCK, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    const std::vector<u8> pixels = smoothPixels(c.bits / 8, 32, 24);
    const tPixmapRef pixmap = memoryPixmap(c.bits, 32, 24, pixels);
    const tJPEGFile file = readJPEG(writtenJPEG(pixmap, ""));
    ASSERT_TRUE(file.read);
    EXPECT_EQ(c.colorSpace, file.colorSpace);
    EXPECT_EQ(c.adobe, file.adobe);
    if (c.adobe) {
      EXPECT_EQ(2, file.adobeTransform);  // YCCK
    }
    EXPECT_EQ(int(c.bits / 8), file.components);
    // libjpeg turns YCbCr back into RGB and YCCK back into CMYK by default, so the decoded samples
    // compare directly with the source. Rounding and quantization account for the few levels
    // allowed.
    EXPECT_LE(largestDifference(pixels, file.pixels), 4);
  }
}

TEST(JPEGWriter, AStreamThatFailsEndsTheWriteKeepingWhatWasWritten) {
  const tPixmapRef pixmap = memoryPixmap(24, 200, 200, gradientPixels(3, 200, 200));
  CFailingStream stream(3);
  EXPECT_EQ(0, writePixmapToJPEG(pixmap, parametersOf(""), nullptr, nullptr, nullptr, &stream));
  // Two pieces of 2048 bytes, 4096 in all, have to remain: the failing write adds nothing, and
  // what went before is not taken back.
  EXPECT_EQ(2u * 2048, stream.bytes().size());
}

}  // namespace

// The TIFF writer, its files read back with libtiff and, for the byte
// layout, entry by entry: layouts of every colour space, tag order and
// types, resolution, premultiplied alpha, metadata tags, padding, Deflate,
// refused compressions, failing and overlong streams.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ImageFileReaders.h"
#include "Parameters.h"
#include "PixelRecastTestSupport.h"
#include "PixmapAccess.h"
#include "TIFFWriter.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"

// Last: libtiff declares int32 and int64 of its own, deprecated, which the
// headers above must not meet.
#include <tiffio.h>

namespace {

u16 le16(const std::string& bytes, size_t at) { return u16(u8(bytes[at]) | u8(bytes[at + 1]) << 8); }
u32 le32(const std::string& bytes, size_t at) { return u32(le16(bytes, at)) | u32(le16(bytes, at + 2)) << 16; }

struct tEntry {
  u16 type;
  u32 count;
  u32 value;  // or offset
};

// The IFD as it lies in the file, tag by tag in file order.
struct tIFD {
  u32 offset = 0;
  std::vector<u16> tags;
  std::map<u16, tEntry> entries;
  u32 next = 1;
};

tIFD parseIFD(const std::string& bytes) {
  tIFD ifd;
  if (bytes.size() < 8 || bytes.compare(0, 2, "II") != 0 || le16(bytes, 2) != 42) return ifd;
  ifd.offset = le32(bytes, 4);
  if (ifd.offset + 2 > bytes.size()) return ifd;
  const u16 count = le16(bytes, ifd.offset);
  if (ifd.offset + 2 + 12 * count + 4 > bytes.size()) return ifd;
  for (u16 i = 0; i < count; ++i) {
    const size_t at = ifd.offset + 2 + 12 * i;
    ifd.tags.push_back(le16(bytes, at));
    ifd.entries[le16(bytes, at)] = {le16(bytes, at + 2), le32(bytes, at + 4), le32(bytes, at + 8)};
  }
  ifd.next = le32(bytes, ifd.offset + 2 + 12 * count);
  return ifd;
}

std::string entryBytes(const std::string& bytes, const tEntry& entry) {
  return entry.count <= 4 ? std::string() : bytes.substr(entry.value, entry.count);
}

std::string writtenTIFF(IPixmap* pixmap, tICCColorSpace colorSpace, const char* parameters = "",
                        unsigned char** iptc = nullptr, unsigned char** xmp = nullptr, unsigned char** icc = nullptr) {
  const tStreamRef stream = memoryStream();
  EXPECT_EQ(1, writePixmapToTIFF(pixmap, colorSpace, parametersOf(parameters), iptc, xmp, icc, stream));
  return streamBytes(stream);
}

std::string asString(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(TIFFWriter, EveryColourSpaceGetsItsLayout) {
  const struct {
    tICCColorSpace colorSpace;
    unsigned bits;
    u16 photometric;
    u16 samples;
    bool extra;
  } cases[] = {
      {kColorSpaceLAB, 24, 8, 3, false},
      {kColorSpaceRGB, 24, 2, 3, false},
      {kColorSpaceGray, 8, 1, 1, false},
      {kColorSpaceCMYK, 32, 5, 4, false},
      {kColorSpaceLineArt, 1, 1, 1, false},
      {kColorSpaceRGBAlpha, 32, 2, 4, true},
      {kColorSpaceGrayAlpha, 16, 1, 2, true},
      {kColorSpaceLinotypeLAB, 24, 32825, 3, false},
      {kColorSpaceLABAlpha, 32, 8, 4, true},
      {kColorSpaceCMYKAlpha, 40, 5, 5, true},
      {kColorSpaceLinotypeLABAlpha, 32, 32825, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colorSpace);
    constexpr unsigned kWidth = 9, kHeight = 4;
    const unsigned rowBytes = unsigned(pixmapRowBytes(kWidth, c.bits));
    std::vector<u8> pixels = gradientPixels(1, rowBytes, kHeight);
    if (c.extra) {
      for (size_t i = c.samples - 1; i < pixels.size(); i += c.samples) pixels[i] = 255;  // opaque
    }
    if (c.bits == 1) {
      for (size_t i = 1; i < pixels.size(); i += 2) pixels[i] &= 0x80;  // padding bits stay 0
    }
    // 40-bit pixels come only from an IICCPixmap.
    CTestICCPixmap pixmap(c.bits, kWidth, kHeight, c.colorSpace, pixels, {}, c.bits == 40);
    const std::string bytes = writtenTIFF(&pixmap, c.colorSpace);
    if (c.colorSpace == kColorSpaceGrayAlpha) {
      for (size_t i = 0; i < pixels.size(); i += 2) pixels[i] = u8(~pixels[i]);  // ink to luminance
    }
    const tIFD ifd = parseIFD(bytes);
    ASSERT_EQ(1u, ifd.entries.count(262));
    EXPECT_EQ(c.photometric, ifd.entries.at(262).value);
    EXPECT_EQ(c.samples, ifd.entries.at(277).value);
    EXPECT_EQ(c.samples, ifd.entries.at(258).count);
    EXPECT_EQ(c.extra ? 1u : 0u, ifd.entries.count(338));
    if (c.extra) {
      EXPECT_EQ(1u, ifd.entries.at(338).value);
    }
    const u32 stripOffset = ifd.entries.at(273).value;
    const u32 stripBytes = ifd.entries.at(279).value;
    EXPECT_EQ(rowBytes * kHeight, stripBytes);
    EXPECT_EQ(asString(pixels), bytes.substr(stripOffset, stripBytes));
    if (c.photometric != 32825) {
      const tTIFFImage image = readTIFF(bytes);
      EXPECT_TRUE(image.read);
      EXPECT_EQ(c.photometric, image.photometric);
      EXPECT_EQ(c.samples, image.samples);
      EXPECT_EQ(c.bits == 1 ? 1 : 8, image.bitsPerSample);
      EXPECT_EQ(c.extra ? 1 : 0, image.extraCount);
      EXPECT_EQ(asString(pixels), image.strip);
    }
  }
}

TEST(TIFFWriter, EntriesAscendWithLongSizesResolutionAndOneStrip) {
  const tPixmapRef pixmap = memoryPixmap(24, 5, 3, gradientPixels(3, 5, 3));
  const std::string bytes = writtenTIFF(pixmap, kColorSpaceRGB, "Resolution=300");
  const tIFD ifd = parseIFD(bytes);
  ASSERT_FALSE(ifd.tags.empty());
  EXPECT_TRUE(std::is_sorted(ifd.tags.begin(), ifd.tags.end()));
  EXPECT_EQ(0u, ifd.next);
  EXPECT_EQ(0u, ifd.offset % 2);
  EXPECT_EQ(4u, ifd.entries.at(256).type);
  EXPECT_EQ(5u, ifd.entries.at(256).value);
  EXPECT_EQ(4u, ifd.entries.at(257).type);
  EXPECT_EQ(3u, ifd.entries.at(257).value);
  EXPECT_EQ(1u, ifd.entries.at(259).value);
  EXPECT_EQ(3u, ifd.entries.at(278).value);
  EXPECT_EQ(1u, ifd.entries.at(284).value);
  EXPECT_EQ(2u, ifd.entries.at(296).value);
  for (u16 tag : {u16(282), u16(283)}) {
    const tEntry& entry = ifd.entries.at(tag);
    EXPECT_EQ(5u, entry.type);
    EXPECT_EQ(3000000u, le32(bytes, entry.value));
    EXPECT_EQ(10000u, le32(bytes, entry.value + 4));
  }
  const tTIFFImage image = readTIFF(bytes);
  EXPECT_TRUE(image.read);
  EXPECT_EQ(1u, image.strips);
  EXPECT_FLOAT_EQ(300, image.xResolution);
  EXPECT_EQ(RESUNIT_INCH, image.resolutionUnit);
}

TEST(TIFFWriter, AlphaIsPremultiplied) {
  const tPixmapRef rgba = memoryPixmap(32, 2, 1, {200, 100, 0, 128, 255, 255, 255, 0});
  EXPECT_EQ(asString({100, 50, 0, 128, 0, 0, 0, 0}), readTIFF(writtenTIFF(rgba, kColorSpaceRGBAlpha)).strip);
  // Gray+alpha holds ink: 200 is luminance 55 before premultiplying.
  const tPixmapRef grayAlpha = memoryPixmap(16, 2, 1, {200, 128, 0, 255});
  EXPECT_EQ(asString({27, 128, 255, 255}), readTIFF(writtenTIFF(grayAlpha, kColorSpaceGrayAlpha)).strip);
}

TEST(TIFFWriter, MetadataGoesUnderItsTagsAsBytes) {
  const std::string iptc("\x1c\x02\x00\x00\x02\x00\x04\x1c\x02\x78\x00\x05hello", 17);
  const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const std::string profile(500, '\x33');
  const CTestHandle iptcHandle(iptc), xmpHandle(xmp), iccHandle(profile);
  const tPixmapRef pixmap = memoryPixmap(8, 4, 4, gradientPixels(1, 4, 4));
  const std::string bytes =
      writtenTIFF(pixmap, kColorSpaceGray, "", iptcHandle.get(), xmpHandle.get(), iccHandle.get());
  const tIFD ifd = parseIFD(bytes);
  for (u16 tag : {u16(700), u16(34152), u16(34377), u16(34675)}) {
    SCOPED_TRACE(tag);
    ASSERT_EQ(1u, ifd.entries.count(tag));
    EXPECT_EQ(1u, ifd.entries.at(tag).type);
  }
  EXPECT_EQ(iptc, entryBytes(bytes, ifd.entries.at(34152)));
  EXPECT_EQ(xmp, entryBytes(bytes, ifd.entries.at(700)));
  EXPECT_EQ(profile, entryBytes(bytes, ifd.entries.at(34675)));
  const std::string resources = entryBytes(bytes, ifd.entries.at(34377));
  ASSERT_GE(resources.size(), 12u);
  EXPECT_EQ("8BIM", resources.substr(0, 4));
  EXPECT_EQ(1028, u8(resources[4]) << 8 | u8(resources[5]));
  EXPECT_NE(std::string::npos, resources.find(iptc));
}

// tiffdump (libtiff-tools) lists the entries as another program sees them.
TEST(TIFFWriter, TiffdumpListsTheEntries) {
  const CTestHandle iptc(std::string("\x1c\x02\x78\x00\x02hi", 7)), xmp("<x/>"), icc(std::string(200, '\x44'));
  const tPixmapRef pixmap = memoryPixmap(32, 5, 3, gradientPixels(4, 5, 3));
  TestFolder folder;
  const std::string path = folder.writeFile(
      "dump.tif", writtenTIFF(pixmap, kColorSpaceRGBAlpha, "Resolution=300", iptc.get(), xmp.get(), icc.get()));
  FILE* pipe = popen((std::string(TIFFDUMP_PROGRAM) + " '" + path + "'").c_str(), "r");
  ASSERT_NE(nullptr, pipe);
  std::string dump;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) dump += buffer;
  pclose(pipe);
  const char* const lines[] = {"ImageWidth (256) LONG (4) 1<5>\n",
                               "ImageLength (257) LONG (4) 1<3>\n",
                               "BitsPerSample (258) SHORT (3) 4<8 8 8 8>\n",
                               "Compression (259) SHORT (3) 1<1>\n",
                               "Photometric (262) SHORT (3) 1<2>\n",
                               "SamplesPerPixel (277) SHORT (3) 1<4>\n",
                               "RowsPerStrip (278) LONG (4) 1<3>\n",
                               "StripByteCounts (279) LONG (4) 1<60>\n",
                               "XResolution (282) RATIONAL (5) 1<300>\n",
                               "YResolution (283) RATIONAL (5) 1<300>\n",
                               "PlanarConfig (284) SHORT (3) 1<1>\n",
                               "ResolutionUnit (296) SHORT (3) 1<2>\n",
                               "ExtraSamples (338) SHORT (3) 1<1>\n",
                               "700 (0x2bc) BYTE (1) 4<",
                               "34152 (0x8568) BYTE (1) 7<",
                               "34377 (0x8649) BYTE (1) ",
                               "ICC Profile (34675) BYTE (1) 200<"};
  size_t at = 0;
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const size_t found = dump.find(line, at);
    ASSERT_NE(std::string::npos, found) << dump;
    at = found;
  }
}

TEST(TIFFWriter, PixelDataEndingAtAnOddOffsetIsPadded) {
  const tPixmapRef pixmap = memoryPixmap(8, 3, 1, {1, 2, 3});
  const std::string bytes = writtenTIFF(pixmap, kColorSpaceGray);
  const tIFD ifd = parseIFD(bytes);
  const u32 stripEnd = ifd.entries.at(273).value + ifd.entries.at(279).value;
  ASSERT_EQ(1u, stripEnd % 2);
  EXPECT_EQ(stripEnd + 1, ifd.offset);
  EXPECT_EQ('\0', bytes[stripEnd]);
}

TEST(TIFFWriter, FlateDeflatesUnlessTheRateIsZero) {
  const std::vector<u8> pixels = gradientPixels(3, 60, 50);
  const tPixmapRef pixmap = memoryPixmap(24, 60, 50, pixels);
  const std::string deflated = writtenTIFF(pixmap, kColorSpaceRGB, "Compression=Flate CompressionRate=6");
  const tIFD ifd = parseIFD(deflated);
  EXPECT_EQ(8u, ifd.entries.at(259).value);
  EXPECT_LT(ifd.entries.at(279).value, pixels.size());
  const tTIFFImage image = readTIFF(deflated);
  EXPECT_TRUE(image.read);
  EXPECT_EQ(COMPRESSION_ADOBE_DEFLATE, image.compression);
  EXPECT_TRUE(asString(pixels) == image.strip);

  const std::string stored = writtenTIFF(pixmap, kColorSpaceRGB, "Compression=Flate CompressionRate=0");
  EXPECT_EQ(1u, parseIFD(stored).entries.at(259).value);
  EXPECT_TRUE(asString(pixels) == readTIFF(stored).strip);
}

TEST(TIFFWriter, RLEAndJPEGCompressionsAndUnfitPixmapsAreRefused) {
  const tPixmapRef pixmap = memoryPixmap(24, 2, 2, gradientPixels(3, 2, 2));
  const struct {
    const char* parameters;
    tICCColorSpace colorSpace;
  } cases[] = {
      {"Compression=RLE", kColorSpaceRGB}, {"Compression=JPEG", kColorSpaceRGB}, {"", kColorSpaceCMYK}, {"", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    const tStreamRef stream = memoryStream();
    EXPECT_EQ(0,
              writePixmapToTIFF(pixmap, c.colorSpace, parametersOf(c.parameters), nullptr, nullptr, nullptr, stream));
    EXPECT_EQ(unsigned(kPixelRecastParameterError), takeError());
  }
}

TEST(TIFFWriter, AStreamThatFailsEndsTheWriteKeepingWhatWasWritten) {
  const tPixmapRef pixmap = memoryPixmap(24, 8, 8, gradientPixels(3, 8, 8));
  CFailingStream stream(3);
  EXPECT_EQ(0, writePixmapToTIFF(pixmap, kColorSpaceRGB, parametersOf(""), nullptr, nullptr, nullptr, &stream));
  EXPECT_EQ(8u + 6u, stream.bytes().size());  // the placeholder and BitsPerSample
}

TEST(TIFFWriter, OffsetsPastFourGigabytesAreRefused) {
  const tPixmapRef pixmap = memoryPixmap(24, 8, 8, gradientPixels(3, 8, 8));
  for (u64 start : {u64(0xFFFFFFF0), u64(0x100000000)}) {
    SCOPED_TRACE(start);
    CPositionStream stream(start);
    EXPECT_EQ(0, writePixmapToTIFF(pixmap, kColorSpaceRGB, parametersOf(""), nullptr, nullptr, nullptr, &stream));
    takeError();
  }
}

}  // namespace

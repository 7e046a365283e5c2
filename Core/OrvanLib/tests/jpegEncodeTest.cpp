// Encoding pixel maps as JPEG into handles and through write functions; the
// results are decoded by the system library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPixelMap.h"
#include "ImageTestSupport.h"
#include "PixelMapTestSupport.h"
#include "TestErrors.h"
#include "jpegUtils.h"

namespace {

// A width of 16 fills whole bytes at the shallow depths too: a row takes 2 bytes at 1 bit, 4 at 2
// bits and 8 at 4 bits.
constexpr u32 kWidth = 16, kHeight = 8;

// A 16 x 8 map whose pixels all hold `pixel` (packed rows of `pixel` bytes;
// 1-, 2- and 4-bit maps take whole bytes of pixels).
struct MapCase {
  const char* name;
  u32 bits;
  upmSampleOrder order;
  int isColor;
  std::string pixel;
};

// The assertion inside ends only this helper, not the calling test; it does mark the test as
// failed.
void makeMap(CPixelMap* map, const MapCase& c, upmAlignment alignment = upmAlign32) {
  ASSERT_EQ(1, map->newPixelMap(kWidth, kHeight, c.bits, c.order, alignment, c.isColor, c.bits <= 8));
  const u32 packed = u32(CPixelMap::calculateRowBytes(kWidth, c.bits, upmAlignByte));
  // The repeat count is bytes over pattern length: at 24 bits a row packs to 48 bytes, so 48 * 8 /
  // 3 = 128 patterns, one for each pixel. At 1 bit it is 2 * 8 / 1 = 16 patterns of eight pixels.
  const std::string rows = repeatedBytes(c.pixel, size_t(packed) * kHeight / c.pixel.size());
  // The packed row length goes along because the map's own rows can be longer: 2 packed bytes at 1
  // bit do not fill a 32-bit unit.
  fillPixelMap(map, std::vector<u8>(rows.begin(), rows.end()), packed);
}

std::string mapBytes(CPixelMap* map) {
  const std::vector<u8> bytes = pixelBytes(map);
  return std::string(bytes.begin(), bytes.end());
}

// Collects the blocks of pixelMapToJPEGStream; fails the write numbered
// `failAt` (0: none).
struct Collector {
  std::string data;
  std::vector<unsigned> blocks;
  // Counted from 1. The count is compared after the block is recorded, so it is at least 1 and a
  // value of 0 matches no write.
  size_t failAt = 0;

  static int write(void* data, unsigned size, void* context) {
    auto* self = static_cast<Collector*>(context);
    // Recorded before the failure check, so `blocks` also counts the refused write while `data`
    // lacks its bytes.
    self->blocks.push_back(size);
    if (self->blocks.size() == self->failAt) return 0;
    self->data.append(static_cast<const char*>(data), size);
    return 1;
  }
};

// The maps have a single colour and quality is 100, which keeps the JPEG loss within 2 per sample.
TEST(JpegEncoding, HandleFormKeepsTheSamples) {
  const struct {
    MapCase map;
    int libraryFormat;
    int colorspace;
    // A gray 0x30 (48) must come back as 0xCF (207), which is 255 - 48. Values with a zero byte
    // need the explicit length, since a plain literal would end there.
    std::string decoded;  // one pixel as the library decodes it
  } cases[] = {
      // Gray maps are written as brightness.
      {{"8-bit gray", 8, upmOrderByte, 0, "\x30"}, TJPF_GRAY, TJCS_GRAY, "\xCF"},
      {{"24-bit RGB", 24, upmOrderRGB, 1, std::string("\xF0\x20\x00", 3)},
       TJPF_RGB,
       TJCS_YCbCr,
       std::string("\xF0\x20\x00", 3)},
      // Four components without colour transform: the library reads them
      // as CMYK and hands them out as they are.
      {{"32-bit RGBA", 32, upmOrderRGBA, 1, "\x10\x80\xF0\x40"}, TJPF_CMYK, TJCS_CMYK, "\x10\x80\xF0\x40"},
      {{"32-bit CMYK", 32, upmOrderCMYK, 1, std::string("\x00\xFF\x80\x20", 4)},
       TJPF_CMYK,
       TJCS_CMYK,
       std::string("\x00\xFF\x80\x20", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map.name);
    CPixelMap map;
    makeMap(&map, c.map);
    const std::string before = mapBytes(&map);
    Handle handle(std::string(5000, 'x'));  // replaced, not appended to
    ASSERT_EQ(1, map.pixelMapToJPEG(100, handle.get()));
    // Gray samples are inverted on their way into the JPEG; this shows that the map's own pixels
    // are not changed by it.
    EXPECT_EQ(before, mapBytes(&map));
    EXPECT_EQ(0, map.lockCount);
    // The requested format also sets the bytes per pixel compared below: 1 for gray, 3 for RGB, 4
    // for CMYK.
    const LibraryImage image = libraryDecode(handle.bytes(), c.libraryFormat);
    ASSERT_TRUE(image.decoded);
    EXPECT_EQ(int(kWidth), image.width);
    EXPECT_EQ(int(kHeight), image.height);
    EXPECT_EQ(c.colorspace, image.colorspace);
    EXPECT_TRUE(bytesNear(repeatedBytes(c.decoded, kWidth * kHeight), image.pixels, 2));
  }
}

TEST(JpegEncoding, HandleFormDepths) {
  // 16 bits: two components; the library reads the header.
  CPixelMap map;
  makeMap(&map, {"16-bit gray", 16, upmOrder16, 0, "\x30\xFF"});
  Handle handle{std::string()};
  ASSERT_EQ(1, map.pixelMapToJPEG(80, handle.get()));
  u32 bits = 0;
  EXPECT_EQ(1,
            jpegGetInfoBuffer(*handle.get(), ommGetHdlSize(handle.get()), nullptr, nullptr, &bits, nullptr, nullptr));
  // Two components of 8 bits each.
  EXPECT_EQ(16u, bits);

  // The handle form refuses these depths and leaves the old contents of the handle alone. The
  // 1-bit map is refused only here; the stream form takes it.
  for (const MapCase& refused :
       {MapCase{"1 bit", 1, upmOrderBits, 0, "\x0F"}, MapCase{"4 bits", 4, upmOrderBits, 0, "\x0F"},
        MapCase{"40 bits", 40, upmOrder40, 1, "\x01\x02\x03\x04\x05"}}) {
    SCOPED_TRACE(refused.name);
    CPixelMap other;
    makeMap(&other, refused);
    Handle untouched(std::string("keep"));
    EXPECT_EQ(0, other.pixelMapToJPEG(80, untouched.get()));
    EXPECT_EQ(1003u, takeError());
    EXPECT_EQ("keep", untouched.bytes());
  }
  // Size and depth are set by hand without newPixelMap, so the map claims 4 x 4 pixels but was
  // given no pixel memory.
  CPixelMap empty;
  empty.width = empty.height = 4;
  empty.bitsPerPixel = 24;
  EXPECT_EQ(0, empty.pixelMapToJPEG(80, handle.get()));
}

// Unlike the handle form, this one converts to RGB or gray first: palettes are resolved, alpha is
// dropped, and CMYK and Lab become RGB. For 1-5-5-5, 0x7C00 has just the five red bits set and
// gives FF 00 00. A 24-bit map flagged as gray is not inverted: 0x70 stays 0x70.
TEST(JpegEncoding, StreamFormGivesRGBOrGray) {
  const struct {
    MapCase map;
    std::string decoded;  // one pixel: 3 bytes RGB or 1 byte gray brightness
    // Colours get 3 instead of 2, as the way to YCbCr and back adds rounding of its own.
    int tolerance;
  } cases[] = {
      {{"1 bit", 1, upmOrderBits, 0, "\xFF"}, std::string("\x00", 1), 2},  // set bits are black
      {{"2 bits", 2, upmOrderBits, 0, "\x55"}, "\xAA", 2},                 // index 1: brightness 170
      {{"8-bit gray", 8, upmOrderByte, 0, "\x30"}, "\xCF", 2},
      {{"8-bit palette", 8, upmOrderByte, 1, "\xD7"}, std::string("\xEE\x00\x00", 3), 3},  // entry 215
      {{"16-bit gray, alpha dropped", 16, upmOrder16, 0, "\x30\x00"}, "\xCF", 2},
      {{"16-bit 1-5-5-5", 16, upmOrder16, 1, std::string("\x7C\x00", 2)}, std::string("\xFF\x00\x00", 3), 3},
      {{"24-bit RGB", 24, upmOrderRGB, 1, std::string("\x00\x80\xF0", 3)}, std::string("\x00\x80\xF0", 3), 3},
      {{"24-bit flagged gray", 24, upmOrderRGB, 0, std::string("\x70\x70\x70", 3)}, "\x70", 2},
      {{"32-bit RGBA, alpha dropped", 32, upmOrderRGBA, 1, std::string("\x00\x80\xF0\x00", 4)},
       std::string("\x00\x80\xF0", 3),
       3},
      {{"CMYK without ink", 32, upmOrderCMYK, 1, std::string(4, '\0')}, "\xFF\xFF\xFF", 2},
      {{"Lab white", 24, upmOrderLab, 1, "\xFF\x80\x80"}, "\xFF\xFF\xFF", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map.name);
    CPixelMap map;
    makeMap(&map, c.map);
    const std::string before = mapBytes(&map);
    Collector collector;
    ASSERT_EQ(1, map.pixelMapToJPEGStream(100, Collector::write, &collector));
    EXPECT_EQ(before, mapBytes(&map));
    EXPECT_EQ(0, map.lockCount);
    // The writer may rely on blocks of at most 1024 bytes.
    for (unsigned block : collector.blocks) EXPECT_LE(block, 1024u);
    // The length of the expected pixel selects both the decoding format and the colour space the
    // header must name.
    const bool rgb = c.decoded.size() == 3;
    const LibraryImage image = libraryDecode(collector.data, rgb ? TJPF_RGB : TJPF_GRAY);
    ASSERT_TRUE(image.decoded);
    EXPECT_EQ(rgb ? TJCS_YCbCr : TJCS_GRAY, image.colorspace);
    EXPECT_TRUE(bytesNear(repeatedBytes(c.decoded, kWidth * kHeight), image.pixels, c.tolerance));
  }
}

TEST(JpegEncoding, StreamFormStopsWhenTheWriterFails) {
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(256, 256, 24, upmOrderRGB, upmAlignByte, 1, 0));
  std::vector<u8> noise(256 * 256 * 3);
  // Noise compresses badly, so the 196608 bytes of pixels cannot fit into one block and a second
  // write, the one that fails, is sure to come.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = u8(i * 7919 >> 3);
  fillPixelMap(&map, noise, 256 * 3);
  Collector collector;
  collector.failAt = 2;
  EXPECT_EQ(0, map.pixelMapToJPEGStream(90, Collector::write, &collector));
  // Exactly 2: the refused write is the last one, with no further call after it.
  EXPECT_EQ(2u, collector.blocks.size());
  EXPECT_EQ(0, map.lockCount);

  CPixelMap wide;
  // The collector already holds two blocks, so its count cannot equal `failAt` again. The failure
  // therefore comes from the depth, as error 1003 confirms.
  makeMap(&wide, {"40 bits", 40, upmOrder40, 1, "\x01\x02\x03\x04\x05"});
  EXPECT_EQ(0, wide.pixelMapToJPEGStream(90, Collector::write, &collector));
  EXPECT_EQ(1003u, takeError());
}

TEST(JpegEncoding, HandleThatCannotGrowFails) {
  CPixelMap map;
  makeMap(&map, {"24-bit RGB", 24, upmOrderRGB, 1, "\x01\x02\x03"});
  Handle handle{std::string()};
  {
    // The scope limits the failing allocations to the encoding itself; map and handle have to be
    // allocated before it.
    AllocationWatch failing(true);
    EXPECT_EQ(0, map.pixelMapToJPEG(80, handle.get()));
  }
  EXPECT_EQ(1000u, takeError());
  // The lock has to be released on the failing path as well.
  EXPECT_EQ(0, map.lockCount);
}

}  // namespace

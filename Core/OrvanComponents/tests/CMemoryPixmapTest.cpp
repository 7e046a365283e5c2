// The memory pixmap, made through the base library's creation functions:
// its states, rectangles and buffers, painting a source in bands, and JPEG
// output and input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPixelMap.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "OrvanComponentsTestSupport.h"
#include "PixelMapTestSupport.h"
#include "PixmapTestSupport.h"
#include "comsComponentsFactory.h"
#include "uthThumbnail.h"

namespace {

// Checks the memory pixmap through the interfaces a client sees. The fixture creates a new,
// pixel-less pixmap for each test and asks it for its operations interface; both references lead
// to the same object, so a size set through one is seen through the other. Tests that need a
// picture build one with the fixture's helper, which sets the size before the pixels. Failures are
// checked twice, by the result code and then by the number of the recorded error, which is taken
// right after the call that raised it. Painting is compared with a fixed colour, with a source
// that logs its requests, or with the pixel map class working on the whole picture.
typedef CInterfacePtr<IPixmap> tPixmapRef;
typedef CInterfacePtr<IPixmapOperations> tOperationsRef;

// These are compared with the number of the recorded error, not with the result code, which is
// plain kcomFailure in both cases.
constexpr unsigned kInvalidArgument = 10;
constexpr unsigned kNoContents = 19;

// Expects rather than asserts, because googletest's fatal assertions need a function returning
// void. After a failed query the test therefore goes on with whatever reference came back.
tOperationsRef operationsOf(IPixmap* pixmap) {
  tOperationsRef operations;
  EXPECT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  return operations;
}

class MemoryPixmap : public OrvanComponentsTest {
 protected:
  void SetUp() override {
    OrvanComponentsTest::SetUp();
    // The result is dropped: an error left over from earlier must not be mistaken for one raised
    // by the test.
    takeErrorDetails();
    // A fatal failure here makes googletest skip the test body, so no test runs with a null
    // pixmap.
    ASSERT_EQ(kcomSuccess, createMemoryPixmapInstance(&pixmap));
    operations = operationsOf(pixmap);
  }

  // A 24-bit pixmap of `width` x `height` filled with `rgb`.
  static tPixmapRef filled(unsigned width, unsigned height, std::vector<u8> rgb) {
    tPixmapRef made;
    EXPECT_EQ(kcomSuccess, createMemoryPixmapInstance(&made));
    const tOperationsRef ops = operationsOf(made);
    // The size has to be set first: on a pixmap without pixels setPixelsInRect fails with
    // kNoContents.
    EXPECT_EQ(kcomSuccess, ops->setInfo(24, width, height));
    std::vector<u8> pixels = repeated(rgb, width * height);
    EXPECT_EQ(kcomSuccess,
              ops->setPixelsInRect(24, width, height, unsigned(pixels.size()), pixels.data(), 0, 0, width, height));
    return made;
  }

  tPixmapRef pixmap;
  tOperationsRef operations;
};

TEST_F(MemoryPixmap, ANewPixmapHasNoPixels) {
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(1, quality);
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  u8 buffer[4] = {};
  const tIPixmapFilterParams blur = {0, 1.0, 1.0};
  // The rectangles here are empty or tiny on purpose. An empty rectangle is accepted by
  // setPixmapInRect once the map has pixels, so its failure here shows that the check for contents
  // comes before the shortcut for nothing to paint.
  const std::pair<const char*, std::function<tResultCode()>> needPixels[] = {
      {"getInfo",
       [&] {
         unsigned b, w, h;
         return pixmap->getInfo(&b, &w, &h);
       }},
      {"getPixelsInRect", [&] { return pixmap->getPixelsInRect(0, 0, 0, 0, 4, buffer); }},
      {"setPixmapInRect", [&] { return operations->setPixmapInRect(pixmap, 0, 0, 0, 0); }},
      {"optimize", [&] { return operations->optimize(); }},
      {"rotate", [&] { return operations->rotate(1); }},
      {"setPixelsInRect", [&] { return operations->setPixelsInRect(8, 1, 1, 1, buffer, 0, 0, 0, 0); }},
      {"compressToJPEG", [&] { return operations->compressToJPEG(0.5, stream); }},
      {"flip", [&] { return operations->flip(1, 0); }},
      {"filter", [&] { return operations->filter(blur); }},
  };
  for (const auto& [name, call] : needPixels) {
    SCOPED_TRACE(name);
    EXPECT_EQ(kcomFailure, call());
    // Taking the error inside the loop ties it to the call just made.
    EXPECT_EQ(kNoContents, takeErrorDetails().number);
  }
  // Measuring is the exception among the operations: it succeeds without pixels and reports zeros.
  // The 9s make sure the zeros were written by the call.
  int mean = 9, deviation = 9;
  EXPECT_EQ(kcomSuccess, operations->measurePixmap(&mean, &deviation));
  EXPECT_EQ(0, mean);
  EXPECT_EQ(0, deviation);
  // Starts out non-null, so the null afterwards proves that a failing conversion clears its
  // output.
  void* bitmap = buffer;
  EXPECT_EQ(kcomFailure, operations->convertToNativeBitmap(&bitmap));
  EXPECT_EQ(nullptr, bitmap);
}

TEST_F(MemoryPixmap, SetInfoMakesBlackPixelsThenResamplesThem) {
  ASSERT_EQ(kcomSuccess, operations->setInfo(24, 100, 50));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(100u, width);
  EXPECT_EQ(50u, height);
  // 15000 bytes, three for each pixel: rows are handed out without padding.
  EXPECT_EQ(std::vector<u8>(100 * 50 * 3, 0), allPixels(pixmap));

  // A second setInfo keeps the picture and converts it, here both in depth (24 to 8 bits) and in
  // size (100 x 50 to 10 x 10).
  ASSERT_EQ(kcomSuccess, operations->setInfo(8, 10, 10));
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(8u, bits);
  EXPECT_EQ(10u, width);
  EXPECT_EQ(10u, height);
  // Black stays black: gray index 255.
  EXPECT_EQ(std::vector<u8>(100, 255), allPixels(pixmap));

  // Run on the 8-bit map left by the resampling; just the result codes are checked.
  ASSERT_EQ(kcomSuccess, operations->rotate(1));
  ASSERT_EQ(kcomSuccess, operations->flip(1, 1));
  ASSERT_EQ(kcomSuccess, operations->optimize());
}

TEST_F(MemoryPixmap, RectanglesMustLieInTheMapAndFitTheBuffer) {
  std::vector<u8> rgb(4 * 3 * 3);
  // The 36 bytes get the values 1 to 36, all different and none zero, so a shifted row, a swapped
  // channel or an unpainted pixel cannot pass for the right one.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = u8(i + 1);
  ASSERT_EQ(kcomSuccess, operations->setInfo(24, 4, 3));
  ASSERT_EQ(kcomSuccess, operations->setPixelsInRect(24, 4, 3, unsigned(rgb.size()), rgb.data(), 0, 0, 4, 3));

  expectRectanglesChecked(pixmap, rgb, kInvalidArgument);

  // A caller buffer is read no further than its size.
  EXPECT_EQ(kcomFailure, operations->setPixelsInRect(24, 4, 3, unsigned(rgb.size() - 1), rgb.data(), 0, 0, 4, 3));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  // The first member, 6, is not a filter the pixmap accepts. The map has pixels at this point, so
  // the error is the invalid argument and not the missing contents.
  const tIPixmapFilterParams unknown = {6, 1.0, 1.0};
  EXPECT_EQ(kcomFailure, operations->filter(unknown));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
}

// Counts the pixels of each colour in and outside the rectangle.
void expectPaintedExactly(IPixmap* target, unsigned left, unsigned top, unsigned right, unsigned bottom,
                          const std::vector<u8>& inside) {
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, target->getInfo(&bits, &width, &height));
  std::vector<u8> pixels(size_t(width) * height * 3);
  ASSERT_EQ(kcomSuccess, target->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data()));
  // Mismatches are summed into one expectation; otherwise a wrong 100 x 100 picture could report
  // up to 10000 failures.
  int wrong = 0;
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      // The right and bottom edges are exclusive: for 10, 20, 60, 45 the columns 10 to 59 and the
      // rows 20 to 44 count as inside, 1250 pixels.
      const bool in = x >= left && x < right && y >= top && y < bottom;
      const std::vector<u8> expected = in ? inside : std::vector<u8>{0, 0, 0};
      if (std::memcmp(pixels.data() + (size_t(y) * width + x) * 3, expected.data(), 3) != 0) ++wrong;
    }
  }
  EXPECT_EQ(0, wrong);
}

TEST_F(MemoryPixmap, ASourceIsPaintedIntoTheRectangleOnly) {
  ASSERT_EQ(kcomSuccess, operations->setInfo(24, 100, 100));
  // The source is four times as wide and high as the 50 x 25 rectangle. Being of one colour, it
  // keeps that colour when averaged, so the result can be compared exactly.
  const tPixmapRef source = filled(200, 100, {200, 100, 50});
  ASSERT_EQ(kcomSuccess, operations->setPixmapInRect(source, 10, 20, 60, 45));
  expectPaintedExactly(pixmap, 10, 20, 60, 45, {200, 100, 50});

  // Outside the map: nothing is painted; empty: nothing to paint.
  const tPixmapRef other = filled(4, 4, {1, 2, 3});
  // A right edge of 101 passes the map's width of 100 by one; the call fails instead of clipping.
  EXPECT_EQ(kcomFailure, operations->setPixmapInRect(other, 90, 0, 101, 10));
  // Left equals right, so the rectangle is empty and the call succeeds although its height is 45.
  EXPECT_EQ(kcomSuccess, operations->setPixmapInRect(other, 5, 5, 5, 50));
  expectPaintedExactly(pixmap, 10, 20, 60, 45, {200, 100, 50});
}

// A large source of one colour that hands out its rows and remembers every
// request.
class SpySource : public IPixmap {
 public:
  struct Request {
    unsigned top, bottom, bufferSize;
  };

  // Offers no other interface, so setPixmapInRect has to manage with getInfo and getPixelsInRect.
  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  // The counts are constant and nothing is deleted, because the spies live on the test's stack. No
  // reference to one may be used after its scope ends.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getInfo(unsigned* bits, unsigned* width, unsigned* height) override {
    *bits = 24, *width = kWidth, *height = kHeight;
    return kcomSuccess;
  }
  tResultCode getPixelsInRect(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned bufferSize,
                              void* buffer) override {
    // Recorded before the check, so that a refused request counts too and failAt can be compared
    // with the number of requests so far.
    requests.push_back({top, bottom, bufferSize});
    // Besides the planned failure, a request is refused if it does not span full rows or if its
    // buffer is too small for them.
    if (failAt == requests.size() || left != 0 || right != kWidth || size_t(bottom - top) * kWidth * 3 > bufferSize) {
      return kcomFailure;
    }
    u8* out = static_cast<u8*>(buffer);
    for (size_t i = 0; i < size_t(bottom - top) * kWidth; ++i)
      out[3 * i] = 30, out[3 * i + 1] = 60, out[3 * i + 2] = 90;
    return kcomSuccess;
  }
  tResultCode getQuality(int* quality) override {
    *quality = 1;
    return kcomSuccess;
  }
  tResultCode setQuality(int) override { return kcomSuccess; }

  // A 24-bit row takes 30000 bytes and the whole picture 60000000, which is more than 50 MiB, so
  // even the larger band limit needs more than one read.
  static constexpr unsigned kWidth = 10000;
  static constexpr unsigned kHeight = 2000;
  std::vector<Request> requests;
  // Counts from 1: with 2 the second request fails. With 0 none is made to fail, as the log
  // already holds at least one entry when it is compared.
  size_t failAt = 0;
};

// A reduction that averages rows in order (same depth, smaller both ways:
// a thumbnail's) and a copy at the source's own size read the source in
// bands of at most 64 KiB, below the blocks the heaps map on their own; any
// other copy (here one to 8 bits) in bands of at most 50 MiB.
TEST_F(MemoryPixmap, ALargeSourceIsReadInBandsOfAtMostFiftyMebibytesOrSixtyFourKibibytes) {
  const struct {
    unsigned depth, width, height, left, top, right, bottom;
    // The upper limit of a band in bytes, and the rows in the first band. With 2000 source rows,
    // bands of 2 rows give 1000 reads; bands of 1747 rows give 2, the second with the remaining
    // 253.
    u32 most, firstBand;
    size_t bands;
  } cases[] = {
      // 65536 / 30000 bytes a row: bands of 2 rows.
      {24, 100, 100, 10, 20, 60, 45, 65536, 2, 1000},
      {24, SpySource::kWidth, SpySource::kHeight, 0, 0, SpySource::kWidth, SpySource::kHeight, 65536, 2, 1000},
      // 52428800 / 30000 bytes a row: bands of 1747 rows.
      {8, 100, 100, 10, 20, 60, 45, 52428800, 1747, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits into " << c.right - c.left << " x " << c.bottom - c.top);
    ASSERT_EQ(kcomSuccess, operations->setInfo(c.depth, c.width, c.height));
    SpySource source;
    ASSERT_EQ(kcomSuccess, operations->setPixmapInRect(&source, c.left, c.top, c.right, c.bottom));
    // The colour check reads three bytes a pixel and uses the small rectangle, so it applies to
    // the first case alone.
    if (c.width == 100 && c.depth == 24) expectPaintedExactly(pixmap, 10, 20, 60, 45, {30, 60, 90});
    ASSERT_EQ(c.bands, source.requests.size());
    // Follows the bands: each must begin where the one before ended, starting at row 0 and ending
    // at 2000, so no row is skipped or read twice.
    unsigned next = 0;
    for (const SpySource::Request& request : source.requests) {
      EXPECT_EQ(next, request.top);
      EXPECT_LE(request.bufferSize, c.most);
      // The announced size is exactly that of the requested rows, also for a shorter last band.
      EXPECT_EQ(size_t(request.bottom - request.top) * SpySource::kWidth * 3, request.bufferSize);
      next = request.bottom;
    }
    EXPECT_EQ(c.firstBand, source.requests[0].bottom);
    EXPECT_EQ(SpySource::kHeight, next);

    // A failing read ends the painting.
    SpySource failing;
    // Each case needs at least two bands, so the second read does take place. Exactly two logged
    // requests show that none follows the failure.
    failing.failAt = 2;
    EXPECT_EQ(kcomFailure, operations->setPixmapInRect(&failing, 0, 0, c.width, c.height));
    EXPECT_EQ(2u, failing.requests.size());
  }
}

// Reduced or copied at its own size in bands, a picture becomes the same
// pixels as reduced or copied whole by the pixel map (many bands; a band
// boundary falls inside most destination rows of a reduction).
TEST_F(MemoryPixmap, ABandedReductionGivesThePixelsOfTheWholeOne) {
  // At 64 KiB a band, 1500 pixels of 24 bits are 4500 bytes a row, hence 14 rows a band and 58
  // bands for 800 rows. The last case keeps the size and tests the plain copy.
  const struct {
    unsigned depth, width, height, toWidth, toHeight;
  } cases[] = {
      {24, 1500, 800, 256, 137}, {32, 1100, 1000, 256, 233}, {8, 3000, 2100, 97, 256}, {32, 1100, 300, 1100, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const u32 rowBytes = c.width * c.depth / 8;
    std::vector<u8> pixels(size_t(rowBytes) * c.height);
    // A repeatable pattern in which neighbouring bytes differ widely, so that a row given the
    // wrong weight or counted in the wrong band changes the result.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u8((i * 2654435761u) >> 13);
    tPixmapRef source;
    ASSERT_EQ(kcomSuccess, createMemoryPixmapInstance(&source));
    ASSERT_EQ(kcomSuccess, operationsOf(source)->setInfo(c.depth, c.width, c.height));
    ASSERT_EQ(kcomSuccess, operationsOf(source)->setPixelsInRect(c.depth, c.width, c.height, unsigned(pixels.size()),
                                                                 pixels.data(), 0, 0, c.width, c.height));
    tPixmapRef reduced;
    ASSERT_EQ(kcomSuccess, createMemoryPixmapInstance(&reduced));
    ASSERT_EQ(kcomSuccess, operationsOf(reduced)->setInfo(c.depth, c.toWidth, c.toHeight));
    ASSERT_EQ(kcomSuccess, operationsOf(reduced)->setPixmapInRect(source, 0, 0, c.toWidth, c.toHeight));

    // The reference: the same bytes go to the pixel map in a single call, with no bands. Byte
    // alignment leaves the rows unpadded, as in the pixmap's own buffers, and the 8-bit map is
    // made gray, not coloured.
    CPixelMap whole;
    ASSERT_TRUE(whole.newPixelMap(c.toWidth, c.toHeight, c.depth, upmOrderDefault, upmAlignByte, c.depth != 8, 0));
    ASSERT_TRUE(whole.setPixelRect(pixels.data(), c.width, c.height, c.depth, rowBytes, 0, 0, c.toWidth, c.toHeight));
    std::vector<u8> expected(size_t(c.toWidth) * c.depth / 8 * c.toHeight), banded(expected.size());
    ASSERT_TRUE(whole.getPixelRect(expected.data(), c.depth, c.toWidth * c.depth / 8, 0, 0, c.toWidth, c.toHeight, 0, 0,
                                   c.toWidth, c.toHeight));
    ASSERT_EQ(kcomSuccess, reduced->getPixelsInRect(0, 0, c.toWidth, c.toHeight, unsigned(banded.size()), banded.data()));
    EXPECT_EQ(expected, banded);
  }
}

// Appends, so output handed over in several pieces is joined in order. The context must point to a
// std::string that outlives the encoding.
int appendToString(void* data, unsigned size, void* context) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
  return 1;
}

// The stream's whole contents.
std::string contentsOf(IDataStream* stream) {
  std::string bytes(sizeOf(stream), '\0');
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), bytes.size()));
  return bytes;
}

TEST_F(MemoryPixmap, CompressToJPEGClampsTheQualityAndLeavesOnlyTheJPEG) {
  const std::vector<u8> pixel = {10, 200, 30};
  const tPixmapRef picture = filled(32, 24, pixel);
  const tOperationsRef ops = operationsOf(picture);
  // The same pixels encoded directly at the two ends of the scale.
  CPixelMap map;
  ASSERT_EQ(1, map.newPixelMap(32, 24, 24, upmOrderDefault, upmAlignByte, 1, 0));
  fillPixelMap(&map, repeated(pixel, 32 * 24), 32 * 3);
  std::string best, worst;
  ASSERT_EQ(1, map.pixelMapToJPEGStream(100, appendToString, &best));
  ASSERT_EQ(1, map.pixelMapToJPEGStream(0, appendToString, &worst));
  // If both ends of the scale gave the same bytes, the table below could not tell a quality
  // clamped upwards from one clamped downwards.
  ASSERT_NE(best, worst);

  const struct {
    // The scale of 0 to 1 corresponds to the encoder's 0 to 100: 2.5 is treated as 1.0 and -1.0 as
    // 0.0, while a NaN, which compares false with any bound, ends up at the best quality.
    double quality;
    const std::string& expected;
  } cases[] = {{2.5, best}, {1.0, best}, {std::nan(""), best}, {-1.0, worst}, {0.0, worst}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    // Much longer than the JPEG, and writing it leaves the position at 100000. The stream must
    // thus be both written from the start and cut to the new length.
    const std::string longer(100000, 'x');
    ASSERT_EQ(kcomSuccess, stream->write(longer.data(), longer.size()));
    ASSERT_EQ(kcomSuccess, ops->compressToJPEG(c.quality, stream));
    EXPECT_EQ(c.expected.size(), sizeOf(stream));
    EXPECT_TRUE(contentsOf(stream) == c.expected);
  }
}

TEST_F(MemoryPixmap, JPEGDataAreDecodedWithinTheLimits) {
  const tPixmapRef picture = filled(64, 48, {10, 200, 30});
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  ASSERT_EQ(kcomSuccess, operationsOf(picture)->compressToJPEG(0.9, stream));
  std::string jpeg = contentsOf(stream);

  // A limit of 0 means none. A maximum width of 16 yields a quarter of 64 x 48; a maximum height
  // of 20 yields half, 32 x 24, so the height may stay above the number asked for.
  const struct {
    unsigned maxWidth, maxHeight, width, height;
  } cases[] = {{0, 0, 64, 48}, {16, 0, 16, 12}, {0, 20, 32, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxWidth << " x " << c.maxHeight);
    tPixmapRef decoded;
    ASSERT_EQ(kcomSuccess, createMemoryPixmapInstanceFromJPEG(jpeg.data(), unsigned(jpeg.size()), c.maxWidth,
                                                              c.maxHeight, &decoded));
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, decoded->getInfo(&bits, &width, &height));
    EXPECT_EQ(24u, bits);
    EXPECT_EQ(c.width, width);
    EXPECT_EQ(c.height, height);
  }

  // Holds a picture beforehand, so the null shows that a failed creation clears the caller's
  // reference.
  tPixmapRef none = picture;
  // Twenty bytes end within the JPEG's headers, before any picture data.
  jpeg.resize(20);
  EXPECT_EQ(kcomFailure, createMemoryPixmapInstanceFromJPEG(jpeg.data(), unsigned(jpeg.size()), 0, 0, &none));
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(none));
  EXPECT_EQ(kcomFailure, createMemoryPixmapInstanceFromJPEG(nullptr, 10, 0, 0, &none));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
}

// A thumbnail pack of a map of `bits` bits, 6 x 4 pixels in a pattern.
tPackRef thumbnailOf(u32 bits, int isColor) {
  CPixelMap map;
  EXPECT_EQ(1, map.newPixelMap(6, 4, bits, upmOrderDefault, upmAlignByte, isColor, bits <= 8));
  fillPattern(&map);
  tPackRef pack;
  EXPECT_EQ(1, uthCompressThumbnail(&map, 1, &pack));
  return pack;
}

TEST_F(MemoryPixmap, ThumbnailPacksAreDecodedToTheDepthsAPixmapServes) {
  // A pixmap serves 1, 8 and 24 bits here: 4-bit gray is widened to 8, and a palette map becomes
  // 24-bit because its colours would be lost as gray.
  const struct {
    const char* name;
    u32 bits;
    int isColor;
    unsigned expectedBits;
  } cases[] = {
      {"1 bit", 1, 0, 1},          {"4-bit gray", 4, 0, 8},      {"8-bit gray", 8, 0, 8},
      {"8-bit palette", 8, 1, 24}, {"24-bit colour", 24, 1, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tPackRef pack = thumbnailOf(c.bits, c.isColor);
    ASSERT_TRUE(pack);
    tPixmapRef decoded;
    ASSERT_EQ(kcomSuccess, createMemoryPixmapFromPackInstance(pack, 0, 0, 0, &decoded));
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, decoded->getInfo(&bits, &width, &height));
    EXPECT_EQ(c.expectedBits, bits);
    EXPECT_EQ(6u, width);
    EXPECT_EQ(4u, height);
  }

  tPixmapRef none = pixmap;
  EXPECT_EQ(kcomFailure, createMemoryPixmapFromPackInstance(nullptr, 0, 0, 0, &none));
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(none));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  // Filled again because the call before has cleared it. The pack is new and holds no entries,
  // unlike the null one, and is refused as well.
  none = pixmap;
  EXPECT_EQ(kcomFailure, createMemoryPixmapFromPackInstance(newPack(), 0, 0, 0, &none));
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(none));
}

TEST_F(MemoryPixmap, CompressToPackAsksForHighQualityByTheQualitysLowByte) {
  const tPixmapRef picture = filled(40, 30, {10, 200, 30});
  const tOperationsRef ops = operationsOf(picture);
  // The low byte decides, not the whole number: 0x100 is not zero but has a low byte of 0, giving
  // 0, and 0x1FF has 0xFF, giving 1.
  const struct {
    int quality;
    int flag;
  } cases[] = {{1, 1}, {0x100, 0}, {0x1FF, 1}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quality);
    // Set through one interface and used by compressToPack through the other, as both belong to
    // the same object.
    ASSERT_EQ(kcomSuccess, picture->setQuality(c.quality));
    tPackRef pack;
    ASSERT_EQ(kcomSuccess, ops->compressToPack(&pack));
    int flag = -1;
    EXPECT_EQ(kcomSuccess, pack->getLong(kuthKeyQuality, &flag));
    EXPECT_EQ(c.flag, flag);
    tPixmapRef back;
    ASSERT_EQ(kcomSuccess, createMemoryPixmapFromPackInstance(pack, 0, 0, 0, &back));
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, back->getInfo(&bits, &width, &height));
    EXPECT_EQ(24u, bits);
    EXPECT_EQ(40u, width);
    EXPECT_EQ(30u, height);
  }
  tPackRef pack;
  // The fixture's own pixmap, which never got a size in this test.
  EXPECT_EQ(kcomFailure, operations->compressToPack(&pack));
  EXPECT_EQ(kNoContents, takeErrorDetails().number);
}

}  // namespace

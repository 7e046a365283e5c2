// The class library's pixmap object (CPixmap.h) over memory pixmaps of
// OrvanComponents and a paged double: rectangles read into arrays, the
// refusals made before the pixmap is asked, pages, and the state after
// reset.

#include "CPixmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestErrors.h"
#include "items/PixmapTestSupport.h"
#include "runtime/ObjectHeapOwner.h"
#include "session/ClassLibraryErrors.h"

namespace {

using tPixmapObject = ObjectHeapOwner<CPixmap>;

tPixmapObject wrap(IPixmap* pixmap) {
  CPixmap* made = nullptr;
  // Making the object adds one reference to the pixmap, which reset or a later initialize gives
  // back.
  EXPECT_EQ(1, CPixmap::newObject(pixmap, &made));
  return tPixmapObject(made);
}

std::vector<u8> rectOf(CPixmap* pixmap, unsigned left, unsigned top, unsigned right, unsigned bottom) {
  CStdArray<unsigned char> pixels;
  EXPECT_EQ(1, pixmap->getPixelsInRect(left, top, right, bottom, &pixels));
  return std::vector<u8>(pixels.elements, pixels.elements + pixels.count);
}

// A picture whose every byte differs from its neighbours': byte i holds i.
std::vector<u8> countingBytes(size_t count) {
  std::vector<u8> bytes(count);
  // The bytes run 3, 10, 17 and so on. A step of 7 repeats only after 256 bytes, and the largest
  // picture here has 96, so a read from a wrong row or column cannot match by chance.
  for (size_t i = 0; i < count; ++i) bytes[i] = u8(i * 7 + 3);
  return bytes;
}

// Right and bottom are exclusive: 0 to 5 by 0 to 2 at 24 bits is 5 * 2 * 3 = 30 bytes.
struct tRect {
  const char* name;
  unsigned depth, width, height;
  unsigned left, top, right, bottom;
  size_t bytes;
};

class PixmapRects : public ::testing::TestWithParam<tRect> {};

TEST_P(PixmapRects, ReadPackedRowsOfTheRectangle) {
  const tRect& c = GetParam();
  // A row is rounded up to whole bytes, which matters below 8 bits a pixel.
  const size_t rowBytes = (size_t(c.width) * c.depth + 7) / 8;
  const tPixmapRef plain = memoryPixmap(c.depth, c.width, c.height, countingBytes(rowBytes * c.height));
  const tPixmapObject pixmap = wrap(plain);

  const std::vector<u8> read = rectOf(pixmap.get(), c.left, c.top, c.right, c.bottom);
  // Each row read is rounded up as well: ten 1-bit pixels take two bytes, although they start at
  // bit 3 of the source row.
  ASSERT_EQ(c.bytes, read.size());
  std::vector<u8> expected(c.bytes);
  // The pixmap's own answer for the same rectangle is the reference. It is given a buffer of just
  // the expected size.
  ASSERT_EQ(kcomSuccess,
            plain->getPixelsInRect(c.left, c.top, c.right, c.bottom, unsigned(expected.size()), expected.data()));
  EXPECT_EQ(expected, read);
}

INSTANTIATE_TEST_SUITE_P(Depths, PixmapRects,
                         ::testing::Values(tRect{"FiveByTwoAt24Bits", 24, 8, 4, 0, 0, 5, 2, 30},
                                           tRect{"TenOneBitPixelsOfOneRow", 1, 16, 3, 3, 1, 13, 2, 2},
                                           tRect{"GreyInTheMiddle", 8, 6, 5, 1, 1, 4, 3, 6},
                                           tRect{"RGBAOneRow", 32, 4, 2, 1, 1, 4, 2, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pixmap, RefusesABadRectangleBeforeReadingPixelsAndRecordsNothing) {
  PagedPixmapDouble paged({memoryPixmap(24, 8, 8)});
  const tPixmapObject pixmap = wrap(&paged);
  CStdArray<unsigned char> pixels;

  EXPECT_EQ(0, pixmap->getPixelsInRect(5, 0, 4, 2, &pixels));
  EXPECT_EQ(0, pixmap->getPixelsInRect(0, 3, 4, 2, &pixels));
  // The order of the corners is checked first; only the limits of the picture need getInfo.
  EXPECT_EQ(0, paged.infoCalls) << "a reversed rectangle needs nothing of the pixmap";
  // One column past the width of 8. The next call goes one row past the height.
  EXPECT_EQ(0, pixmap->getPixelsInRect(0, 0, 9, 8, &pixels));
  EXPECT_EQ(0, pixmap->getPixelsInRect(0, 7, 8, 9, &pixels));

  // 70,000 pixels square at 32 bits: 19.6 GB, past 32 bits.
  paged.reportedSide = 70000;
  // The rectangle fits the reported sides, so only its byte count can refuse it. Cut to 32 bits
  // the count would look like about 2.4 GB, so it has to be worked out in a wider type.
  EXPECT_EQ(0, pixmap->getPixelsInRect(0, 0, 70000, 70000, &pixels));
  EXPECT_EQ(0, paged.pixelCalls);
  // These refusals return 0 without recording an error, unlike the calls after reset further down.
  EXPECT_EQ(0u, takeError());
}

TEST(Pixmap, ReachesThePagesOfAPagedPicture) {
  PagedPixmapDouble paged(
      {solidPixmap(24, 2, 2, {1, 2, 3}), solidPixmap(24, 2, 2, {4, 5, 6}), solidPixmap(24, 3, 1, {7, 8, 9})});
  const tPixmapObject pixmap = wrap(&paged);

  int multiPage = -1;
  ASSERT_EQ(1, pixmap->supportsMultiPage(&multiPage));
  EXPECT_EQ(1, multiPage);
  unsigned count = 0;
  ASSERT_EQ(1, pixmap->getPageCount(&count));
  EXPECT_EQ(3u, count);

  // Pages count from 0, so 2 is the third picture, the only one 3 pixels wide.
  ASSERT_EQ(1, pixmap->setPage(2));
  unsigned width = 0;
  // Outputs that are not wanted may be null.
  ASSERT_EQ(1, pixmap->getInfo(nullptr, &width, nullptr));
  EXPECT_EQ(3u, width);
  EXPECT_EQ((std::vector<u8>{7, 8, 9, 7, 8, 9}), rectOf(pixmap.get(), 0, 0, 2, 1));
  EXPECT_EQ(0, pixmap->setPage(3)) << "the picture's own refusal is passed on";
  EXPECT_EQ(0u, takeError());
}

TEST(Pixmap, APictureOfOnePageHasNoPageCount) {
  const tPixmapObject pixmap = wrap(memoryPixmap(24, 2, 2));
  int multiPage = -1;
  ASSERT_EQ(1, pixmap->supportsMultiPage(&multiPage));
  EXPECT_EQ(0, multiPage);
  // 99 shows that the refused call leaves the caller's count alone.
  unsigned count = 99;
  EXPECT_EQ(0, pixmap->getPageCount(&count));
  // Even page 0 is refused when the pixmap has no pages.
  EXPECT_EQ(0, pixmap->setPage(0));
  EXPECT_EQ(99u, count);
  EXPECT_EQ(0u, takeError());
}

TEST(Pixmap, ForwardsQualityAndHandsOutCountedReferences) {
  PagedPixmapDouble paged({memoryPixmap(24, 2, 2)}, false);
  const tPixmapObject pixmap = wrap(&paged);
  EXPECT_EQ(1u, paged.references);

  ASSERT_EQ(1, pixmap->setQuality(7));
  int quality = 0;
  ASSERT_EQ(1, pixmap->getQuality(&quality));
  EXPECT_EQ(7, quality);

  IPixmap* handed = nullptr;
  // The pixmap handed out carries a reference of its own, so the count goes from 1 to 2 and the
  // caller has to release it.
  ASSERT_EQ(1, pixmap->checkConsistency(&handed));
  EXPECT_EQ(static_cast<IPixmap*>(&paged), handed);
  EXPECT_EQ(2u, paged.references);
  handed->Release();
  // With null only the check is made. Had it taken a reference, the count could not reach 0 below.
  EXPECT_EQ(1, pixmap->checkConsistency(nullptr));

  const tPixmapRef other = memoryPixmap(8, 1, 1);
  ASSERT_EQ(1, pixmap->initialize(other));
  EXPECT_EQ(0u, paged.references) << "the replaced pixmap is released";
  unsigned depth = 0;
  ASSERT_EQ(1, pixmap->getInfo(&depth, nullptr, nullptr));
  EXPECT_EQ(8u, depth);
}

TEST(Pixmap, EveryOperationFailsWithError54AfterReset) {
  PagedPixmapDouble paged({memoryPixmap(24, 2, 2)});
  const tPixmapObject pixmap = wrap(&paged);
  pixmap->reset();
  EXPECT_EQ(0u, paged.references);

  CStdArray<unsigned char> pixels;
  unsigned number = 0;
  int flag = 0;
  IPixmap* handed = nullptr;
  // The calls are kept as functions so that one loop can check the same failure for each of them.
  const std::vector<std::function<int()>> operations = {
      [&] { return pixmap->checkConsistency(&handed); },
      [&] { return pixmap->getInfo(&number, &number, &number); },
      [&] { return pixmap->getPixelsInRect(0, 0, 1, 1, &pixels); },
      [&] { return pixmap->getQuality(&flag); },
      [&] { return pixmap->setQuality(1); },
      [&] { return pixmap->supportsMultiPage(&flag); },
      [&] { return pixmap->getPageCount(&number); },
      [&] { return pixmap->setPage(0); },
  };
  for (size_t i = 0; i < operations.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, operations[i]());
    // Taking the error in each round leaves none behind, so the next operation has to record its
    // own.
    EXPECT_EQ(unsigned(kMissingMember), takeError());
  }
  // The failed checkConsistency must not store a pixmap, or the caller would release one it never
  // received.
  EXPECT_EQ(nullptr, handed);
}

}  // namespace

// The Illustrator thumbnail pixmap: the run-length code, the palette
// lookup, the geometry it accepts and refuses, and its life in the module's
// object count.

#include "AIThumbnailPixmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIThumbnailBuilder.h"
#include "CInterfacePtr.h"
#include "OrvanModule.h"
#include "TestErrors.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace {

const std::string kPalette = aiThumbnailPalette();

// The palette colour of each index in turn.
std::string colours(const std::vector<int>& indexes) {
  std::string bytes;
  for (int index : indexes) bytes += kPalette.substr(3 * index, 3);
  return bytes;
}

CInterfacePtr<IPixmap> thumbnailOf(const std::string& data, u32 width, u32 height, u32 bits = 8) {
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomSuccess, CAIThumbnailPixmap::createPixmap(data.data(), u32(data.size()), width, height, bits, &pixmap));
  return pixmap;
}

// All pixels of a pixmap as RGB bytes.
std::string pixelsOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  std::string bytes(size_t(width) * height * 3, '\0');
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, 0, bytes.data()));
  return bytes;
}

TEST(AIThumbnailPixmap, TheRunLengthCodeDecodesAsTheEscapeRulesSay) {
  struct tCase {
    const char* what;
    std::string code;
    u32 width;
    std::vector<int> indexes;
  };
  const std::vector<tCase> cases = {
      {"a run", "\xFD\x05\x2A", 5, {0x2A, 0x2A, 0x2A, 0x2A, 0x2A}},
      {"an escaped escape", "\xFD\xFD\x01", 2, {0xFD, 0x01}},
      {"plain bytes", "\x01\x02\x03", 3, {1, 2, 3}},
      {"a lone escape at the end", "\x07\xFD", 3, {7, 0xFD, 0}},
      {"an escape and count at the end", "\x07\xFD\x04", 3, {7, 0, 0}},
      {"a run cut at the end of the image", "\xFD\x09\x11\x22", 4, {0x11, 0x11, 0x11, 0x11}},
      {"a run of none", std::string("\xFD\x00\x33\x05", 4), 2, {5, 0}},
      {"rows the data do not reach", "\x09", 2, {9, 0}},
  };
  for (const tCase& c : cases) {
    CInterfacePtr<IPixmap> pixmap = thumbnailOf(aiThumbnail(c.code), c.width, 1);
    ASSERT_TRUE(pixmap) << c.what;
    EXPECT_EQ(colours(c.indexes), pixelsOf(pixmap)) << c.what;
  }
}

TEST(AIThumbnailPixmap, RowsFollowEachOtherAndARectangleIsPacked) {
  // 4 x 3: rows 0 1 2 3 / 4 5 6 7 / a run of eight 9s.
  CInterfacePtr<IPixmap> pixmap = thumbnailOf(aiThumbnail(std::string("\0\1\2\3\4\5\6\7\xFD\x08\x09", 11)), 4, 3);
  ASSERT_TRUE(pixmap);
  for (unsigned rowBytes : {0u, 6u, 1000u}) {
    std::string part(2 * 2 * 3 + 1, '#');
    ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(1, 1, 3, 3, rowBytes, part.data()));
    EXPECT_EQ(colours({5, 6, 9, 9}) + "#", part);
  }
  EXPECT_EQ(colours({0}), kPalette.substr(0, 3));
}

TEST(AIThumbnailPixmap, AnswersItsGeometryAsRGBAndKeepsTheQuality) {
  CInterfacePtr<IPixmap> pixmap = thumbnailOf(aiThumbnail(std::string(1, '\0')), 100, 50);
  ASSERT_TRUE(pixmap);
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ((std::vector<unsigned>{24, 100, 50}), (std::vector<unsigned>{bits, width, height}));
  EXPECT_EQ(colours(std::vector<int>(100 * 50, 0)), pixelsOf(pixmap));
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(1, quality);
  EXPECT_EQ(kcomSuccess, pixmap->setQuality(7));
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(7, quality);
}

TEST(AIThumbnailPixmap, DataThatAreNoThumbnailOfTheGeometryMakeNoPixmap) {
  struct tCase {
    const char* what;
    std::string data;
    u32 width, height, bits;
  };
  const std::vector<tCase> cases = {
      {"the palette alone", kPalette, 2, 2, 8},
      {"a palette cut short", kPalette.substr(0, 700), 2, 2, 8},
      {"another tag", kPalette + "RLX\x01", 2, 2, 8},
      {"the tag alone", kPalette + "RLE", 2, 2, 8},
      {"a width of 0", aiThumbnail("\x01"), 0, 2, 8},
      {"a height of 0", aiThumbnail("\x01"), 2, 0, 8},
      {"4 bits an index", aiThumbnail("\x01"), 2, 2, 4},
      {"1 bit an index", aiThumbnail("\x01"), 2, 2, 1},
      {"more than 2^28 bytes of rows", aiThumbnail("\x01"), 1u << 15, (1u << 13) + 1, 8},
      {"rows of more than 2^32 bytes", aiThumbnail("\x01"), 0xFFFFFFFFu, 0xFFFFFFFFu, 8},
  };
  for (const tCase& c : cases) {
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(kcomFailure, CAIThumbnailPixmap::createPixmap(c.data.data(), u32(c.data.size()), c.width, c.height,
                                                            c.bits, &pixmap))
        << c.what;
    EXPECT_FALSE(pixmap) << c.what;
  }
  EXPECT_TRUE(thumbnailOf(aiThumbnail("\x01"), 1u << 14, 1u << 14));
}

TEST(AIThumbnailPixmap, AHandleServesAsTheData) {
  const std::string data = aiThumbnail("\xFD\x03\x04");
  unsigned char** handle = nullptr;
  ASSERT_TRUE(ummNewHdlFromPtr(data.data(), u32(data.size()), &handle));
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomSuccess, CAIThumbnailPixmap::createPixmap(handle, 3, 1, 8, &pixmap));
  EXPECT_EQ(0, ommGetHdlLock(handle));
  ommDisposeHdl(handle);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(colours({4, 4, 4}), pixelsOf(pixmap));
  EXPECT_EQ(kcomFailure, CAIThumbnailPixmap::createPixmap(static_cast<unsigned char**>(nullptr), 3, 1, 8, &pixmap));
}

TEST(AIThumbnailPixmap, RectanglesOutsideTheImageAndAnUninitialisedPixmapFail) {
  CInterfacePtr<IPixmap> pixmap = thumbnailOf(aiThumbnail("\x01\x02\x03\x04"), 2, 2);
  ASSERT_TRUE(pixmap);
  struct tCase {
    unsigned left, top, right, bottom;
  };
  for (const tCase& c : {tCase{0, 0, 3, 1}, tCase{0, 0, 1, 3}, tCase{2, 0, 1, 1}, tCase{0, 2, 1, 1},
                         tCase{0, 0, 0xFFFFFFFFu, 1}}) {
    std::string out(6, '#');
    EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(c.left, c.top, c.right, c.bottom, 0, out.data()));
    EXPECT_EQ(unsigned(CAIThumbnailPixmap::kErrorPixmapNotReady), takeError());
    EXPECT_EQ(std::string(6, '#'), out);
  }

  CAIThumbnailPixmap* empty = new CAIThumbnailPixmap;
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(0, empty->getInfo(&bits, &width, &height));
  EXPECT_EQ(unsigned(CAIThumbnailPixmap::kErrorPixmapNotReady), takeError());
  EXPECT_EQ(0, empty->initialize(kPalette.data(), u32(kPalette.size()), 2, 2, 8));
  EXPECT_EQ(0, empty->getInfo(&bits, &width, &height));
  uerResetError();
  empty->ExternalRelease();
}

TEST(AIThumbnailPixmapLife, CountsOneLiveObjectUntilTheLastRelease) {
  ASSERT_EQ(0, DllCanUnloadNow());
  CInterfacePtr<IPixmap> pixmap = thumbnailOf(aiThumbnail("\x01"), 2, 2);
  ASSERT_TRUE(pixmap);
  EXPECT_EQ(1, DllCanUnloadNow());
  pixmap = nullptr;
  EXPECT_EQ(0, DllCanUnloadNow());
}

}  // namespace

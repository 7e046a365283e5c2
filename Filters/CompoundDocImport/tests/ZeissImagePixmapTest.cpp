// The image of Zeiss microscope files as a paged pixmap, over "Image"
// storages laid down item by item: the pixel formats as delivered, raw and
// zlib-compressed alike, JPEG items decoded by the base library, pages and
// channels, composed colour pages, the rectangles a caller may ask for, the
// temporary files, and the damage that must fail cleanly.

#include "ZeissImagePixmap.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <dirent.h>

#include <set>
#include <string>
#include <vector>

#include "CompoundFileBuilder.h"
#include "CompoundFileInMemory.h"
#include "ZeissFileBuilder.h"
#include "ZeissReader.h"
#include "comsComponentsFactory.h"
#include "uerErrors.h"

namespace {

using zeiss_test::imageStorage;
using zeiss_test::itemHeader;
using zeiss_test::tImageItem;
using zeiss_test::tItemHeader;
using zeiss_test::zlibPixels;

// compressBound gives the most room the output could need, compress2 then writes the true length
// back into size, and the resize cuts the string to it. Without that cut, zero bytes would trail
// the stream and be counted in the compressed size that zlibPixels stores.
std::string zeissDeflated(const std::string& bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  EXPECT_EQ(Z_OK, compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                            reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 9));
  out.resize(size);
  return out;
}

// The depth and rawWidth of the header keep their defaults, so the raw words repeat the width
// given here. A test that wants the two to disagree sets rawWidth on the result.
tItemHeader zeissItem(u32 width, u32 height, u32 format, u32 bits, u32 page = 0, u32 channel = 0) {
  tItemHeader h;
  h.width = width;
  h.height = height;
  h.pixelFormat = format;
  h.bitsPerPixel = bits;
  h.pageKey = page;
  h.channelKey = channel;
  return h;
}

// The root of the file built here holds nothing but the "Image" storage. With validBits at 0 that
// storage gets no tag data of its own, which is how the tests state that all bits are valid.
CInterfacePtr<IStructStorage> zeissImageRoot(const std::vector<tImageItem>& items, u32 validBits = 0) {
  return compoundRootOf(CompoundFileBuilder().build({imageStorage(items, validBits)}));
}

// A failed creation is recorded here but does not end the calling test, because ASSERT macros
// cannot be used in a function that returns a value. Callers therefore assert the returned pointer
// before they use it.
CInterfacePtr<IPixmap> zeissPixmapOf(IStructStorage* root) {
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_TRUE(CZeissVisionImagePixmap::newObject(nullptr, root, &pixmap));
  return pixmap;
}

// Fetches the whole image in one call, into a buffer of exactly the bytes its rows need. Rows
// carry no padding: three grey pixels of 8 bits come back as 3 bytes. The depth is passed back
// through bits, so it must be looked at after this call and not before.
std::string zeissRows(IPixmap* pixmap, unsigned* bits) {
  unsigned width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(bits, &width, &height));
  std::string rows(pixmapRowBytes(width, *bits) * height, '\0');
  EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(rows.size()), rows.data()));
  return rows;
}

// Takes a snapshot of the names, for comparing the folder before and after a step. A folder that
// cannot be opened gives an empty set.
std::set<std::string> zeissTemporaryFiles() {
  std::set<std::string> names;
  DIR* folder = opendir("/tmp");
  if (!folder) return names;
  while (const dirent* entry = readdir(folder)) {
    const std::string name(entry->d_name);
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    if (name.rfind("ZeissImage", 0) == 0) names.insert(name);
  }
  closedir(folder);
  return names;
}

// Grey is delivered inverted, colour as red, green, blue, and 16-bit samples are reduced to their
// top 8 valid bits. With 12 valid bits the little-endian word 0x0FFF loses its low 4 bits, gives
// 0xFF and is inverted to 0x00, while 0x0800 gives 0x80 and then 0x7F. With all bits valid 0x1234
// gives 0x12, inverted 0xED. The 36 valid bits of a 48-bit pixel are 12 for each of its three
// samples, so blue 0x0FFF, green 0x0800 and red 0x0010 arrive as 01 80 FF.
TEST(ZeissImagePixmap, DeliversEachPixelFormatRawAndInflated) {
  const struct {
    const char* name;
    tItemHeader header;
    std::string stored;
    u32 validBits;
    unsigned bits;
    std::string delivered;
  } rows[] = {
      {"BGR", zeissItem(2, 1, 1, 24), "\x01\x02\x03\x04\x05\x06", 0, 24, "\x03\x02\x01\x06\x05\x04"},
      {"BGRA", zeissItem(1, 1, 2, 32), "\x01\x02\x03\x04", 0, 32, "\x03\x02\x01\x04"},
      {"grey", zeissItem(3, 1, 3, 8), std::string("\x00\x10\xFF", 3), 0, 8, std::string("\xFF\xEF\x00", 3)},
      {"grey 16, 12 valid", zeissItem(3, 1, 4, 16), std::string("\xFF\x0F\x00\x00\x00\x08", 6), 12, 8,
       std::string("\x00\xFF\x7F", 3)},
      {"grey 16, all valid", zeissItem(1, 1, 4, 16), "\x34\x12", 0, 8, "\xED"},
      {"BGR 48, 36 valid", zeissItem(1, 1, 8, 48), std::string("\xFF\x0F\x00\x08\x10\x00", 6), 36, 24,
       "\x01\x80\xFF"},
      {"BGR 48, all valid", zeissItem(1, 1, 8, 48), std::string("\xFF\x0F\x00\x08\x10\x00", 6), 0, 24,
       std::string("\x00\x08\x0F", 3)},
  };
  for (const auto& row : rows) {
    // Both rounds share one expected result, since compression may change how the bytes are stored
    // but not what is delivered.
    for (const bool compressed : {false, true}) {
      SCOPED_TRACE(testing::Message() << row.name << (compressed ? ", zlib" : ", raw"));
      const std::string pixels = compressed ? zlibPixels(zeissDeflated(row.stored)) : row.stored;
      // The storage root is a temporary that goes away at the end of this statement. The rows are
      // fetched later, so the pixmap itself has to keep what it still needs.
      CInterfacePtr<IPixmap> pixmap = zeissPixmapOf(zeissImageRoot({{itemHeader(row.header) + pixels}}, row.validBits));
      ASSERT_TRUE(pixmap);
      unsigned bits = 0;
      EXPECT_EQ(row.delivered, zeissRows(pixmap, &bits));
      EXPECT_EQ(row.bits, bits);
    }
  }
}

TEST(ZeissImagePixmap, InflatesItemsOfManyParts) {
  // Bytes that barely compress, so that input and output take many parts.
  std::string stored, inverted;
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  u32 state = 12345;
  for (int i = 0; i < 300 * 97; ++i) {
    // The multiplication wraps at 32 bits, which is well defined for unsigned numbers and part of
    // the generator.
    state = state * 1103515245 + 12345;
    // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after a few steps
    // and would compress well.
    stored += char(state >> 16);
    inverted += char(~(state >> 16));
  }
  const std::string compressed = zeissDeflated(stored);
  // Guards the premise of the test: the 29100 bytes of pixels must still take more than 12288
  // bytes when compressed, or the case of many parts would go untested.
  ASSERT_GT(compressed.size(), 3 * 4096u);
  CInterfacePtr<IPixmap> pixmap =
      zeissPixmapOf(zeissImageRoot({{itemHeader(zeissItem(300, 97, 3, 8)) + zlibPixels(compressed)}}));
  ASSERT_TRUE(pixmap);
  unsigned bits = 0;
  EXPECT_EQ(inverted, zeissRows(pixmap, &bits));
}

TEST(ZeissImagePixmap, GroupsItemsIntoPagesByTheirKeys) {
  CInterfacePtr<IPixmap> pixmap = zeissPixmapOf(zeissImageRoot({{itemHeader(zeissItem(4, 2, 3, 8, 0)) + std::string(8, '\0')},
                                                      {itemHeader(zeissItem(3, 1, 3, 8, 1)) + std::string(3, '\0')},
                                                      {itemHeader(zeissItem(5, 1, 3, 8, 1)) + std::string(5, '\0')}}));
  ASSERT_TRUE(pixmap);
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0, bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pages->getPageCount(&count));
  // Three items carry the page keys 0, 1 and 1, which makes two pages.
  EXPECT_EQ(2u, count);
  // Pages count from 0, so 2 is the first number past the end.
  EXPECT_EQ(kcomFailure, pages->setPage(2));
  EXPECT_EQ(kcomFailure, pages->getMaxSizes(&width, &height));
  // The later item of page 1, channel 0 replaced the earlier.
  ASSERT_EQ(kcomSuccess, pages->setPage(1));
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(5u, width);
  // Going back to page 0 shows that pages can be chosen in any order and that the replacement on
  // page 1 left this one alone.
  ASSERT_EQ(kcomSuccess, pages->setPage(0));
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(4u, width);
  EXPECT_EQ(2u, height);
  int quality = 0;
  EXPECT_EQ(kcomSuccess, pixmap->setQuality(3));
  EXPECT_EQ(kcomSuccess, pixmap->getQuality(&quality));
  EXPECT_EQ(3, quality);
}

TEST(ZeissImagePixmap, AnswersRectanglesWithinTheImageAndTheBuffer) {
  std::string stored;
  // The values run from 0 to 255 and then start again, so neighbouring bytes differ and a wrong
  // offset shows up. One row takes 32 * 3 = 96 bytes.
  for (int i = 0; i < 32 * 4 * 3; ++i) stored += char(i);
  CInterfacePtr<IPixmap> pixmap = zeissPixmapOf(zeissImageRoot({{itemHeader(zeissItem(32, 4, 1, 24)) + stored}}));
  ASSERT_TRUE(pixmap);
  std::string buffer(200, '\xAA');
  // Rows follow each other at the delivered length, whatever room is given.
  ASSERT_EQ(kcomSuccess, pixmap->getPixelsInRect(10, 1, 20, 3, unsigned(buffer.size()), buffer.data()));
  // Row 1 starts at byte 96 and pixel 10 lies 30 bytes into it. The 2 picks the red byte of the
  // stored blue, green, red, which is delivered first.
  EXPECT_EQ(char(stored[96 + 30 + 2]), buffer[0]);
  // The second delivered row starts at byte 30, since 10 pixels of 3 bytes make a row, and it
  // comes from row 2 of the image.
  EXPECT_EQ(char(stored[2 * 96 + 30 + 2]), buffer[30]);
  // Two rows of 30 bytes end here, and the spare room behind them must keep its fill.
  EXPECT_EQ('\xAA', buffer[60]);
  // Right and bottom are exclusive. The rows are a right edge past the width of 32, a bottom past
  // the height of 4, an empty width, an empty height, and a buffer of 59 bytes for a rectangle
  // that needs 60.
  const struct {
    unsigned left, top, right, bottom, size;
  } refused[] = {{0, 0, 33, 1, 200}, {0, 3, 1, 5, 200}, {5, 0, 5, 1, 200}, {0, 2, 1, 2, 200}, {10, 1, 20, 3, 59}};
  for (const auto& rect : refused) {
    SCOPED_TRACE(testing::Message() << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom);
    // A fresh pattern for each rectangle shows that a refusal comes before a single byte is
    // written.
    std::string untouched(200, '\x55');
    EXPECT_EQ(kcomFailure,
              pixmap->getPixelsInRect(rect.left, rect.top, rect.right, rect.bottom, rect.size, untouched.data()));
    EXPECT_EQ(std::string(200, '\x55'), untouched);
  }
}

TEST(ZeissImagePixmap, ComposesTheChannelsOfAPageInTheirColours) {
  // Both items have page key 0 and differ in their channel key, so they belong to one page instead
  // of replacing each other.
  const std::string first = itemHeader(zeissItem(2, 1, 3, 8, 0, 0)) + std::string("\xFF\x00", 2);
  const std::string second = itemHeader(zeissItem(2, 1, 3, 8, 0, 1)) + std::string("\x00\xFF", 2);
  CInterfacePtr<IPixmap> pixmap = zeissPixmapOf(zeissImageRoot({{first, 0x0000FF}, {second, 0x00FF00}}));
  ASSERT_TRUE(pixmap);
  unsigned bits = 0;
  // Here a stored 0xFF means full intensity and is not inverted as in a lone grey image. The first
  // pixel has 0xFF in the channel coloured 0x0000FF, which is red in the 0x00BBGGRR order, and 0
  // in the green one, so it becomes FF 00 00. The second pixel is the other way round.
  EXPECT_EQ(std::string("\xFF\x00\x00\x00\xFF\x00", 6), zeissRows(pixmap, &bits));
  EXPECT_EQ(24u, bits);
  // A channel of another size leaves channel 0 alone.
  const std::string wider = itemHeader(zeissItem(3, 1, 3, 8, 0, 1)) + std::string(3, '\0');
  pixmap = zeissPixmapOf(zeissImageRoot({{first, 0x0000FF}, {wider, 0x00FF00}}));
  ASSERT_TRUE(pixmap);
  // With one channel left the page is plain grey again: the stored FF 00 is delivered inverted and
  // at 8 bits, and the channel's colour is not applied.
  EXPECT_EQ(std::string("\x00\xFF", 2), zeissRows(pixmap, &bits));
  EXPECT_EQ(8u, bits);
}

// The weight t runs from 0, which keeps the old value, to 255, which gives the colour. Halfway,
// 255 over 0 at 128 gives 255 * 128 / 255 = 128.
TEST(ZeissImagePixmap, BlendsAColourByItsIntensity) {
  const struct {
    u8 colour, old, t, blended;
  } rows[] = {{200, 100, 0, 100}, {200, 100, 255, 200}, {255, 255, 128, 255}, {0, 0, 77, 0}, {255, 0, 128, 128}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << int(row.colour) << " over " << int(row.old) << " at " << int(row.t));
    // A difference of 1 is allowed, so the test does not depend on how the blend rounds.
    EXPECT_NEAR(row.blended, precalculateAlpha(row.colour, row.old, row.t), 1);
  }
}

TEST(ZeissImagePixmap, RemovesItsTemporaryFilesWithTheLastRelease) {
  // Taken before the pixmap exists, so that files already lying in the folder are not blamed on
  // it.
  const std::set<std::string> before = zeissTemporaryFiles();
  // One compressed and one raw item in a coloured page bring inflating and composing into the same
  // pixmap.
  const std::string first = itemHeader(zeissItem(2, 1, 3, 8, 0, 0)) + zlibPixels(zeissDeflated(std::string("\xFF\x00", 2)));
  const std::string second = itemHeader(zeissItem(2, 1, 3, 8, 0, 1)) + std::string("\x00\xFF", 2);
  CInterfacePtr<IPixmap> pixmap = zeissPixmapOf(zeissImageRoot({{first, 0x0000FF}, {second, 0x00FF00}}));
  ASSERT_TRUE(pixmap);
  std::set<std::string> made;
  for (const std::string& name : zeissTemporaryFiles()) {
    if (!before.count(name)) made.insert(name);
  }
  // Without this check the loop at the end would pass even if no file had ever been found.
  EXPECT_FALSE(made.empty());
  // Drops the one reference this test holds, which has to be the last for the files to go.
  pixmap = nullptr;
  for (const std::string& name : zeissTemporaryFiles()) EXPECT_EQ(0u, made.count(name)) << name;
}

TEST(ZeissImagePixmap, DecodesJPEGItemsThroughTheBaseLibrary) {
  CInterfacePtr<IPixmap> source;
  CInterfacePtr<IPixmapOperations> operations;
  CInterfacePtr<IDataStream> jpeg;
  ASSERT_EQ(kcomSuccess, createMemoryPixmapInstance(&source));
  ASSERT_EQ(kcomSuccess, source->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&operations)));
  ASSERT_EQ(kcomSuccess, operations->setInfo(24, 24, 16));
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&jpeg));
  ASSERT_EQ(kcomSuccess, operations->compressToJPEG(0.9, jpeg));
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, jpeg->getSize(&size));
  std::string bytes(size, '\0');
  // Reading starts at the stream's current position, so it is set back to the start after the
  // writing.
  ASSERT_EQ(kcomSuccess, jpeg->setPos(0));
  ASSERT_EQ(kcomSuccess, jpeg->read(bytes.data(), size));
  // The JPEG bytes follow the item header directly, without the marker and size that go before
  // zlib data.
  CInterfacePtr<IPixmap> pixmap = zeissPixmapOf(zeissImageRoot({{itemHeader(zeissItem(24, 16, 1, 24)) + bytes}}));
  ASSERT_TRUE(pixmap);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, width);
  EXPECT_EQ(16u, height);
  // JPEG is lossy, so the amount of data is compared and not the pixel values. The depth is the
  // one the pixmap reports, which leaves its choice open.
  EXPECT_EQ(pixmapRowBytes(24, bits) * 16, zeissRows(pixmap, &bits).size());
}

TEST(ZeissImagePixmap, IsTheReadersImageThumbnail) {
  CInterfacePtr<IStructStorage> root = zeissImageRoot({{itemHeader(zeissItem(2, 1, 3, 8)) + std::string(2, '\0')}});
  CInterfacePtr<IPixmap> pixmap;
  // Source 0 asks for the image itself. It is given although it is just 2 pixels wide and 256 are
  // asked for.
  ASSERT_TRUE(CZeissReader::getPixmap(nullptr, root, 0, 256, &pixmap));
  unsigned bits = 0;
  EXPECT_EQ(std::string("\xFF\xFF", 2), zeissRows(pixmap, &bits));
}

TEST(ZeissImagePixmap, RefusesDamagedImagesCleanly) {
  // The header fields will say a width of 2 while the raw words behind them say 3.
  tItemHeader moved = zeissItem(2, 1, 3, 8);
  moved.rawWidth = 3;
  const std::string grey = std::string(2, '\0');
  // The size field promises 1000 compressed bytes, but far fewer follow before the stream ends.
  const std::string declaredLonger = std::string("\0WZL", 4) + propertyset::le32(1000) + zeissDeflated(grey);
  // Two rows look alike but fail at different points. An image of 4096 x 4096 needs 16777216
  // bytes, which a few compressed bytes cannot give, as deflate gains about 1032 to 1 at most. An
  // image of 64 x 64 needs 4096 bytes, which is within that ratio, so the shortfall shows only
  // when the data is inflated.
  const struct {
    const char* name;
    std::vector<CompoundNode> file;
  } rows[] = {
      {"no image storage", {compoundStream(u"Tags", "")}},
      {"no items", {imageStorage({})}},
      {"empty contents", {imageStorage({{""}})}},
      {"raw words disagree", {imageStorage({{itemHeader(moved) + grey}})}},
      {"header cut short", {imageStorage({{itemHeader(zeissItem(2, 1, 3, 8)).substr(0, 40)}})}},
      {"format outside the table", {imageStorage({{itemHeader(zeissItem(2, 1, 5, 8)) + grey}})}},
      {"depth not the format's", {imageStorage({{itemHeader(zeissItem(2, 1, 4, 8)) + grey}})}},
      {"depth not whole bytes", {imageStorage({{itemHeader(zeissItem(2, 1, 3, 12)) + grey}})}},
      {"inflating beyond deflate's ratio",
       {imageStorage({{itemHeader(zeissItem(4096, 4096, 3, 8)) + zlibPixels(zeissDeflated(grey))}})}},
      {"compressed size beyond the stream", {imageStorage({{itemHeader(zeissItem(64, 64, 3, 8)) + declaredLonger}})}},
      {"inflating to less than the image", {imageStorage({{itemHeader(zeissItem(64, 64, 3, 8)) + zlibPixels(zeissDeflated(grey))}})}},
      {"broken deflate data", {imageStorage({{itemHeader(zeissItem(2, 1, 3, 8)) + zlibPixels("\x78\x9C\xFF\xFF\xFF")}})}},
      {"broken JPEG", {imageStorage({{itemHeader(zeissItem(2, 1, 3, 8)) + "\xFF\xD8\xFF\xE0junk"}})}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CInterfacePtr<IStructStorage> root = compoundRootOf(CompoundFileBuilder().build(row.file));
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_FALSE(CZeissVisionImagePixmap::newObject(nullptr, root, &pixmap));
    EXPECT_FALSE(pixmap);
    unsigned error = 0;
    uerGetError(&error);
    // The error is cleared after each row. Otherwise the number left by one row would let the next
    // pass without having set any.
    uerResetError();
    EXPECT_EQ(51012u, error);
  }
  // Pixel data shorter than the header says fails the rows it lacks.
  CInterfacePtr<IPixmap> shortData = zeissPixmapOf(zeissImageRoot({{itemHeader(zeissItem(2, 2, 3, 8)) + grey}}));
  // The header asks for 4 bytes and 2 are there, yet the pixmap is created. The lack counts only
  // when a rectangle reaches the second row.
  ASSERT_TRUE(shortData);
  std::string delivered(4, '\0');
  EXPECT_EQ(kcomSuccess, shortData->getPixelsInRect(0, 0, 2, 1, 2, delivered.data()));
  EXPECT_EQ(kcomFailure, shortData->getPixelsInRect(0, 0, 2, 2, 4, delivered.data()));
}

}  // namespace

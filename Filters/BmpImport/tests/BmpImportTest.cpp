// The bitmap filter plug-in, built as every filter is and created through
// the component registry by class ID: the formats it accepts by index, the
// fields it reads into a memory information, its colour modes, and the
// pictures of its previews: bitmaps, icons and cursors of one image, and
// files of several images as pages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BitmapFileBuilder.h"
#include "BmpCompressionNames.h"
#include "BytesAsset.h"
#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comRegistry.h"

namespace bmp_import_test {

using namespace bitmap_test;

// {7C3FE861-EE18-11D4-B4F3-0050BAEBA6C7}
constexpr _GUID kBmpImportClass = {0x7C3FE861, 0xEE18, 0x11D4, {0xB4, 0xF3, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// Copies by iterator range, so zero bytes are kept and do not end the string.
std::string bytes(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

// The bytes of one delivered pixel: red, green, blue, and alpha as a fourth when the picture has
// 32 bits.
typedef std::vector<u8> tPixel;

// A 1-bit icon image of 2 x 2: index 1 (blue, reserved 5) on the top row,
// index 0 (red) below; the AND mask hides the top right pixel.
std::string oneBitIconData(u8 width = 2, u8 height = 2) {
  // The reserved 5 comes back in the delivered alpha of visible pixels, which the cases expect as
  // 255 - 5 = 250.
  const std::string table = colorTable({{255, 0, 0}, {0, 0, 255}}, false, 5);
  // 0xC0 is 11000000 in binary, so both pixels of the top row take index 1; the zero byte gives
  // the lower row index 0.
  const std::string xorRows = storedRows({bytes({0xC0}), bytes({0x00})});
  // 0x40 is 01000000 in binary: only the second pixel from the left is masked.
  const std::string andRows = storedRows({bytes({0x40}), bytes({0x00})});
  return iconImageData(width, height, 1, table, xorRows, andRows);
}

// The assets are declared before the filter and the pictures of a case,
// which hold them: they go last.
class BmpImport : public InstalledLocales {
 protected:
  void SetUp() override {
    // The base set-up runs first, and the module must be registered before the framework can
    // create its class. A failed ASSERT here keeps the case from running with a null filter.
    InstalledLocales::SetUp();
    const osFileSpec plugIn(BMP_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kBmpImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
  }

  CInterfacePtr<IAssetInformation> information() {
    CStdSet<_GUID> fields;
    // The same fields as in the plug-in's own table, so whatever it sets has a place to go.
    for (const _GUID* field : {&g_fidFileFormat, &g_fidFormatIdentifier, &g_fidThumbnail, &g_fidWidth, &g_fidHeight,
                               &g_fidHorizontalResolution, &g_fidVerticalResolution, &g_fidColorMode,
                               &g_fidCompression})
      fields.add(*field);
    CInterfacePtr<IAssetInformation> info;
    EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
    return info;
  }

  tResultCode read(const std::string& file, unsigned formatIndex, IAssetInformation* info) {
    CBytesAsset asset(file);
    return filter->readAssetInformation(&asset, formatIndex, info);
  }

  int colorModeOf(const std::string& file) {
    const CInterfacePtr<IAssetInformation> info = information();
    EXPECT_EQ(kcomSuccess, read(file, 0, info));
    // -1 is none of the modes, so a value that was never written cannot pass for mode 0.
    int mode = -1;
    EXPECT_EQ(kcomSuccess, info->getFieldEnumValue(g_fidColorMode, &mode));
    return mode;
  }

  // The preview of `file` as a picture; null when refused. The preview
  // keeps its asset: the fixture keeps the assets until the case ends.
  CInterfacePtr<IPixmap> preview(const std::string& file, unsigned formatIndex, tResultCode expected = kcomSuccess) {
    CBytesAsset* asset = assets.emplace_back(std::make_unique<CBytesAsset>(file)).get();
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(asset, formatIndex, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    // The smart pointer holds a reference of its own, so the one handed out by getPreview is given
    // back here; otherwise each preview would leak.
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }

  // Asks for a rectangle of one pixel, with right and bottom exclusive. The buffer takes its size
  // from the reported depth, so comparing with a tPixel also checks the number of channels.
  static tPixel pixelAt(IPixmap* pixmap, unsigned x, unsigned y) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    tPixel pixel(bits / 8);
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(x, y, x + 1, y + 1, 4, pixel.data()));
    return pixel;
  }

  // Held through pointers, so that growing the vector does not move an asset that an earlier
  // preview still uses.
  std::vector<std::unique_ptr<CBytesAsset>> assets;
  CInterfacePtr<IFilter1> filter;
};

TEST_F(BmpImport, EachFormatIndexAcceptsItsOwnFilesOnly) {
  const std::string bmp = bitmapFile({});
  const std::string ico = iconFile(1, {{2, 2, 0, 0, 1, 1, 0, oneBitIconData()}});
  const std::string cur = iconFile(2, {{2, 2, 0, 0, 0, 0, 0, oneBitIconData()}});
  struct tCase {
    const std::string* file;
    unsigned index;
    tResultCode expected;
  };
  // Each misses in one respect: the first has the right letters but is one byte too short, the
  // second has the length but the letters swapped.
  const std::string twoBytes = "BM", notBmp = "MB" + bmp.substr(2);
  // Icon and cursor files have the same layout and differ in the type number, so each is also
  // tried under the other's index. Index 3 belongs to no format.
  const tCase cases[] = {{&bmp, 0, kcomSuccess}, {&ico, 1, kcomSuccess},   {&cur, 2, kcomSuccess},
                         {&ico, 2, kcomFailure}, {&cur, 1, kcomFailure},   {&bmp, 1, kcomFailure},
                         {&twoBytes, 0, kcomFailure}, {&notBmp, 0, kcomFailure}, {&bmp, 3, kcomFailure}};
  for (const tCase& c : cases) {
    const CInterfacePtr<IAssetInformation> info = information();
    EXPECT_EQ(c.expected, read(*c.file, c.index, info)) << c.index << " " << c.file->size();
    int isSet = 0;
    ASSERT_EQ(kcomSuccess, info->isFieldValueSet(g_fidWidth, &isSet));
    // The width must be set exactly when the read succeeds; a refusal may leave no partial result.
    EXPECT_EQ(c.expected == kcomSuccess, isSet != 0);
  }
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  for (unsigned index : {0u, 1u, 2u}) {
    // Starts from a value other than the expected 0, so a call that writes nothing is noticed.
    int priority = -1;
    ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(0, priority);
  }
}

TEST_F(BmpImport, AHeaderThatCannotBeDescribedFailsAndSetsNothing) {
  tBitmapLayout layout;
  // The file still begins with the bitmap letters, so it passes quickTest and is refused only when
  // its header is described.
  layout.headerSize = 33;
  const CInterfacePtr<IAssetInformation> info = information();
  EXPECT_EQ(kcomFailure, read(bitmapFile(layout), 0, info));
  // Starts as set, so the call has to write the 0 itself.
  int isSet = 1;
  ASSERT_EQ(kcomSuccess, info->isFieldValueSet(g_fidColorMode, &isSet));
  EXPECT_EQ(0, isSet);
}

TEST_F(BmpImport, TheColourModeFollowsTheDepthAndTheTable) {
  std::vector<std::vector<u8>> greys;
  for (int i = 0; i < 256; ++i) greys.push_back({u8(i), u8(i), u8(i)});
  struct tCase {
    const char* name;
    u16 bits;
    std::vector<std::vector<u8>> table;
    int mode;
  };
  // The last number is the expected mode: 0 bitmap, 1 grey, 2 colour. The dark grey pair shows
  // that two greys alone do not make a bitmap, and the cases without a table leave the decision to
  // the depth.
  const tCase cases[] = {{"256 greys", 8, greys, 1},
                         {"black and white", 1, {{0, 0, 0}, {255, 255, 255}}, 0},
                         {"dark grey and white", 1, {{40, 40, 40}, {255, 255, 255}}, 1},
                         {"red and white", 1, {{255, 0, 0}, {255, 255, 255}}, 2},
                         {"24 bits", 24, {}, 2},
                         {"1 bit without table", 1, {}, 0},
                         {"4 bits without table", 4, {}, 1}};
  for (const tCase& c : cases) {
    tBitmapLayout layout;
    layout.bits = c.bits;
    // For the cases without a table this is 0, in step with the empty table below.
    layout.colorsUsed = u32(c.table.size());
    layout.table = colorTable(c.table);
    layout.pixels = std::string(4, '\0');
    EXPECT_EQ(c.mode, colorModeOf(bitmapFile(layout))) << c.name;
  }
  // A table that the file does not hold.
  tBitmapLayout truncated;
  truncated.bits = 8;
  // Two entries are announced and none is stored, so reading the table fails. The import still
  // succeeds and reports colour.
  truncated.colorsUsed = 2;
  EXPECT_EQ(2, colorModeOf(bitmapFile(truncated)));
}

TEST_F(BmpImport, WidthAndHeightAreInchesAtTheResolution) {
  tBitmapLayout layout;
  layout.width = 100;
  // A negative height must come out as a positive 50 / 72 inches.
  layout.height = -50;
  layout.bits = 8;
  // 2835 pixels per metre x 0.0254 is 72.009, which is expected as exactly 72 per inch.
  layout.pixelsPerMeter = 2835;
  const CInterfacePtr<IAssetInformation> info = information();
  ASSERT_EQ(kcomSuccess, read(bitmapFile(layout), 0, info));
  double value = 0;
  for (const auto& [field, expected] : {std::pair{&g_fidHorizontalResolution, 72.0},
                                        {&g_fidVerticalResolution, 72.0},
                                        {&g_fidWidth, 100.0 / 72},
                                        {&g_fidHeight, 50.0 / 72}}) {
    ASSERT_EQ(kcomSuccess, info->getFieldRealValue(*field, &value));
    EXPECT_DOUBLE_EQ(expected, value);
  }
}

TEST_F(BmpImport, EachCompressionCodeHasItsName) {
  // Ordered by compression code, where RLE8 comes before RLE4 although its string number is the
  // higher one. The last entry is code 6, the first past the table.
  const u32 expected[] = {1047, 1054, 1053, 1055, 1056, 1057, 0};
  for (u32 code = 0; code < 7; ++code) EXPECT_EQ(expected[code], bmpCompressionNameString(code)) << code;
}

TEST_F(BmpImport, OffersOnlyAPictureAndDoesNotReadForAnotherInterface) {
  CBytesAsset asset(bitmapFile({}));
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IMultiPage, 0, 0, &out));
  // The interface is checked before the asset's data are requested, so the asset counts no
  // opening.
  EXPECT_EQ(0, asset.opens);
  EXPECT_EQ(nullptr, out);
}

TEST_F(BmpImport, AOneBitIconsMaskedPixelsAreWhiteAndTransparent) {
  const CInterfacePtr<IPixmap> icon = preview(iconFile(1, {{2, 2, 2, 0, 1, 1, 0, oneBitIconData()}}), 1);
  ASSERT_NE(nullptr, static_cast<IPixmap*>(icon));
  CInterfacePtr<IMultiPage> pages;
  // With a single image the preview is a plain bitmap picture, which offers no pages.
  EXPECT_NE(kcomSuccess, icon->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages))) << "one image";
  EXPECT_EQ((tPixel{0, 0, 255, 250}), pixelAt(icon, 0, 0));
  // Its index is 1, like the blue pixel beside it, but the mask bit turns it into white with alpha
  // 0.
  EXPECT_EQ((tPixel{255, 255, 255, 0}), pixelAt(icon, 1, 0));
  EXPECT_EQ((tPixel{255, 0, 0, 250}), pixelAt(icon, 1, 1));
}

// The alpha rules a 32-bit image, whose mask writers often leave out.
TEST_F(BmpImport, AThirtyTwoBitIconKeepsItsStoredAlphaWithOrWithoutItsMask) {
  // The file stores blue, green, red, alpha, so these bytes are expected back as 3, 2, 1, 200.
  const std::string xorRows = storedRows({bytes({1, 2, 3, 200})});
  // The first mask would hide the only pixel and the second is absent; both must give the stored
  // alpha of 200.
  for (const std::string& andRows : {storedRows({bytes({0x80})}), std::string()}) {
    SCOPED_TRACE(andRows.size());
    // The second image makes this a file of pages, so the 32-bit image is reached through the
    // pages object as well.
    const std::string file = iconFile(1, {{1, 1, 0, 0, 1, 32, 0, iconImageData(1, 1, 32, "", xorRows, andRows)},
                                          {2, 2, 2, 0, 1, 1, 0, oneBitIconData()}});
    const CInterfacePtr<IAssetInformation> info = information();
    ASSERT_EQ(kcomSuccess, read(file, 1, info));
    double width = 0;
    ASSERT_EQ(kcomSuccess, info->getFieldRealValue(g_fidWidth, &width));
    // The fields describe the first image: 1 pixel at 72 per inch. The second image would give 2 /
    // 72.
    EXPECT_DOUBLE_EQ(1.0 / 72, width);
    const CInterfacePtr<IPixmap> icon = preview(file, 1);
    ASSERT_NE(nullptr, static_cast<IPixmap*>(icon));
    EXPECT_EQ((tPixel{3, 2, 1, 200}), pixelAt(icon, 0, 0));
  }
}

TEST_F(BmpImport, AOneBitCursorWithAWrongEntrySizeStillFindsItsPixels) {
  // The entry claims 9999 bytes, more than the image data hold, and the preview must still
  // succeed.
  const CInterfacePtr<IPixmap> cursor = preview(iconFile(2, {{2, 2, 2, 0, 0, 0, 9999, oneBitIconData()}}), 2);
  ASSERT_NE(nullptr, static_cast<IPixmap*>(cursor));
  EXPECT_EQ((tPixel{0, 0, 255, 250}), pixelAt(cursor, 0, 0));
  // The lower row has index 0 and no mask bit, so it is red and visible.
  EXPECT_EQ((tPixel{255, 0, 0, 250}), pixelAt(cursor, 0, 1));
}

TEST_F(BmpImport, SeveralImagesArePagesAndAPagePastThemKeepsTheCurrentOne) {
  const std::string small = oneBitIconData(2, 2);
  // Each pixel is stored as 9, 8, 7 from blue to red and read back as 7, 8, 9. The zero mask hides
  // nothing.
  const std::string large = iconImageData(3, 5, 24, "", storedRows(std::vector<std::string>(5, bytes({9, 8, 7, 9, 8, 7, 9, 8, 7}))),
                                          storedRows(std::vector<std::string>(5, bytes({0}))));
  const std::string wide = iconImageData(4, 1, 24, "", storedRows({std::string(12, '\x10')}),
                                         storedRows({bytes({0})}));
  // The largest width belongs to the third image and the largest height to the second, so the
  // maxima 4 and 5 fit no single image and must be gathered over the whole directory.
  const CInterfacePtr<IPixmap> icon =
      preview(iconFile(1, {{2, 2, 2, 0, 1, 1, 0, small}, {3, 5, 0, 0, 1, 24, 0, large}, {4, 1, 0, 0, 1, 24, 0, wide}}),
              1);
  ASSERT_NE(nullptr, static_cast<IPixmap*>(icon));
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, icon->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0, width = 0, height = 0, bits = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(kcomSuccess, pages->getMaxSizes(&width, &height));
  EXPECT_EQ(4u, width);
  EXPECT_EQ(5u, height);
  EXPECT_EQ((tPixel{0, 0, 255, 250}), pixelAt(icon, 0, 0)) << "image 0 at first";

  ASSERT_EQ(kcomSuccess, pages->setPage(1));
  // The last pixel of the 3 x 5 page; it lies outside the 2 x 2 first image, so the page must
  // really have changed.
  EXPECT_EQ((tPixel{7, 8, 9}), pixelAt(icon, 2, 4));
  // With three images, 3 is the first index past the end.
  EXPECT_EQ(kcomFailure, pages->setPage(3));
  EXPECT_EQ(8000u, takeError());
  // The refused page must leave page 1 in place, with its depth and size.
  ASSERT_EQ(kcomSuccess, icon->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(3u, width);
  EXPECT_EQ(5u, height);
}

TEST_F(BmpImport, APNGCompressedImageFailsItsPage) {
  // Only the PNG signature followed by zeros, with no picture behind it.
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(40, '\0');
  // As the only image it fails the whole preview; the helper checks the expected result itself.
  preview(iconFile(1, {{16, 16, 0, 0, 1, 32, 0, png}}), 1, kcomFailure);
  // Placed second, the same image does not disturb the set-up, which reads both directory entries
  // but describes only image 0.
  const CInterfacePtr<IPixmap> icon = preview(iconFile(1, {{2, 2, 2, 0, 1, 1, 0, oneBitIconData()},
                                                           {16, 16, 0, 0, 1, 32, 0, png}}),
                                              1);
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, icon->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  EXPECT_EQ(kcomFailure, pages->setPage(1));
  // The failed page change must leave image 0 readable, since setPage replaces its image only on
  // success.
  EXPECT_EQ((tPixel{0, 0, 255, 250}), pixelAt(icon, 0, 0));
}

}  // namespace bmp_import_test

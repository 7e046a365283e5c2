// The GIF filter plug-in, built as every filter is and created through the
// component registry by class ID: the versions it accepts, the fields it
// reads into a memory information (which keeps no pictures: the thumbnail
// is page 0, tested as a page), and the pages of its preview (placed
// images, transparency, interlace, colour tables and the background).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BytesAsset.h"
#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "GifFileBuilder.h"
#include "IAssetInformation.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "TestPaths.h"
#include "comRegistry.h"

namespace {

// {2E15A8C1-1AED-11D6-B60B-0050BAEBA6C7}
constexpr _GUID kGifImportClass = {0x2E15A8C1, 0x1AED, 0x11D6, {0xB6, 0x0B, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// Red, green, blue, then white: a four-entry table.
const std::vector<u8> kColors = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

// Index data of one colour for an image; `count` has to be the image's width times its height, as
// 600 for 30 x 20 or 20 for 5 x 4.
std::vector<u8> filled(unsigned count, u8 index) { return std::vector<u8>(count, index); }

// Bytes in the order red, green, blue, alpha. Drawn pixels carry alpha 255, background ones alpha
// 0, so a background of the same colour as the picture can still be told apart.
typedef std::vector<u8> tPixel;

// The assets are declared before the filter and the pictures of a case,
// which hold them: they go last.
class GifImport : public InstalledLocales {
 protected:
  // The module is registered before the instance is asked for, as the class ID is looked up in the
  // registry. The assertions are fatal: gtest skips the body of a case whose SetUp failed, so no
  // case runs with a null filter.
  void SetUp() override {
    InstalledLocales::SetUp();
    const osFileSpec plugIn(GIF_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kGifImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
  }

  // An empty information for the nine fields listed, the number that the last case expects the
  // filter itself to count.
  CInterfacePtr<IAssetInformation> information() {
    CStdSet<_GUID> fields;
    for (const _GUID* field :
         {&g_fidFileFormat, &g_fidFormatIdentifier, &g_fidThumbnail, &g_fidWidth, &g_fidHeight,
          &g_fidHorizontalResolution, &g_fidVerticalResolution, &g_fidColorMode, &g_fidNumberOfPages})
      fields.add(*field);
    CInterfacePtr<IAssetInformation> info;
    // EXPECT and not ASSERT: gtest's fatal assertions return without a value, so they do not
    // compile in a function that returns one.
    EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
    return info;
  }

  // The preview of `file` as a picture; null when refused. The preview
  // keeps its asset: the fixture keeps the assets until the case ends.
  CInterfacePtr<IPixmap> preview(const std::string& file, tResultCode expected = kcomSuccess) {
    CBytesAsset* asset = assets.emplace_back(std::make_unique<CBytesAsset>(file)).get();
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(asset, 0, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    // The reference that getPreview handed out is given back only after `pixmap` has taken its
    // own; the other way round, the picture could be destroyed before it is returned.
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }

  // Right and bottom are exclusive, so the rectangle (x, y, x + 1, y + 1) is a single pixel, and
  // its 32 bits fill the four bytes. It reads whichever page is current.
  static tPixel pixelAt(IPixmap* pixmap, unsigned x, unsigned y) {
    tPixel pixel(4);
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(x, y, x + 1, y + 1, 4, pixel.data()));
    return pixel;
  }

  // A second interface of the same picture, not a copy: setPage through the result changes what
  // pixelAt reads from `pixmap`.
  static CInterfacePtr<IMultiPage> pagesOf(IPixmap* pixmap) {
    CInterfacePtr<IMultiPage> pages;
    EXPECT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
    return pages;
  }

  // Each asset is allocated on its own, so the pointer given to the filter stays good when a later
  // preview() makes the vector grow.
  std::vector<std::unique_ptr<CBytesAsset>> assets;
  CInterfacePtr<IFilter1> filter;
};

TEST_F(GifImport, AcceptsTheTwoVersionsOnly) {
  for (const char* version : {"GIF87a", "GIF89a", "GIF88a", "GIF89b"}) {
    const bool known = std::string(version) == "GIF87a" || std::string(version) == "GIF89a";
    CBytesAsset asset(GifFileBuilder(version, 2, 2, kColors).image(0, 0, 2, 2, filled(4, 1)).file());
    const CInterfacePtr<IAssetInformation> info = information();
    EXPECT_EQ(known ? kcomSuccess : kcomFailure, filter->readAssetInformation(&asset, 0, info)) << version;
  }
}

// Width and height are expected as pixels over resolution: 144 / 72 = 2.0 and 72 / 72 = 1.0. The
// screen has a size unlike any of the images, so a size taken from the first image (4 x 4) would
// fail here.
TEST_F(GifImport, ReadsTheScreenSizeResolutionColourModeAndPages) {
  CBytesAsset asset(GifFileBuilder("GIF89a", 144, 72, kColors)
                        .image(0, 0, 4, 4, filled(16, 1))
                        .image(0, 0, 2, 2, filled(4, 2))
                        .image(0, 0, 2, 2, filled(4, 3))
                        .file());
  const CInterfacePtr<IAssetInformation> info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
  double value = 0;
  for (const auto& [field, expected] : {std::pair{&g_fidHorizontalResolution, 72.0},
                                        {&g_fidVerticalResolution, 72.0},
                                        {&g_fidWidth, 2.0},
                                        {&g_fidHeight, 1.0}}) {
    ASSERT_EQ(kcomSuccess, info->getFieldRealValue(*field, &value));
    EXPECT_DOUBLE_EQ(expected, value);
  }
  int number = 0;
  ASSERT_EQ(kcomSuccess, info->getFieldEnumValue(g_fidColorMode, &number));
  // 2 stands for colour, the value HeifImport names kColorModeColor.
  EXPECT_EQ(2, number);
  ASSERT_EQ(kcomSuccess, info->getFieldIntegerValue(g_fidNumberOfPages, &number));
  EXPECT_EQ(3, number);
}

// The two entry points differ on such a file: reading still succeeds but leaves the width unset,
// while the preview is refused.
TEST_F(GifImport, AFileWithoutItsTrailerGivesNoImageFieldsAndNoPreview) {
  const std::string file = GifFileBuilder("GIF89a", 2, 2, kColors).image(0, 0, 2, 2, filled(4, 1)).file(false);
  CBytesAsset asset(file);
  const CInterfacePtr<IAssetInformation> info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
  int isSet = 0;
  ASSERT_EQ(kcomSuccess, info->isFieldValueSet(g_fidWidth, &isSet));
  EXPECT_EQ(0, isSet);
  EXPECT_EQ(nullptr, static_cast<IPixmap*>(preview(file, kcomFailure)));
}

// The third image covers columns 10 to 14 and rows 10 to 13, so (10, 10) and (14, 13) are its
// opposite corners and (9, 10), (15, 13) and (10, 14) lie just outside. Page 1 is green all over,
// yet page 2 shows no green there: a page holds its own image on the background, not the images
// before it.
TEST_F(GifImport, EveryImageIsAPageOfTheScreensSize) {
  const CInterfacePtr<IPixmap> pixmap = preview(GifFileBuilder("GIF89a", 30, 20, kColors)
                                                    .image(0, 0, 30, 20, filled(600, 0))
                                                    .image(0, 0, 30, 20, filled(600, 1))
                                                    .image(10, 10, 5, 4, filled(20, 2))
                                                    .file());
  ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap));
  const CInterfacePtr<IMultiPage> pages = pagesOf(pixmap);
  unsigned count = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(kcomSuccess, pages->getMaxSizes(&width, &height));
  EXPECT_EQ(30u, width);
  EXPECT_EQ(20u, height);
  EXPECT_EQ((tPixel{255, 0, 0, 255}), pixelAt(pixmap, 0, 0)) << "page 0 at first";

  ASSERT_EQ(kcomSuccess, pages->setPage(2));
  unsigned depth = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&depth, &width, &height));
  EXPECT_EQ(32u, depth);
  EXPECT_EQ(30u, width);
  EXPECT_EQ((tPixel{0, 0, 255, 255}), pixelAt(pixmap, 10, 10));
  EXPECT_EQ((tPixel{0, 0, 255, 255}), pixelAt(pixmap, 14, 13));
  // Around the image, the background (entry 0, red) with alpha 0.
  for (const auto& [x, y] : {std::pair{9u, 10u}, {15u, 13u}, {10u, 14u}, {0u, 0u}})
    EXPECT_EQ((tPixel{255, 0, 0, 0}), pixelAt(pixmap, x, y)) << x << "," << y;
  // Pages count from 0, so 3 is the first number past the end.
  EXPECT_EQ(kcomFailure, pages->setPage(3));
}

// Background entry 3 is white. The first control block makes index 1 transparent for page 0 alone;
// page 1 has no block, and page 2 has one that names index 1 with transparency off. Both must
// therefore show index 1 as opaque green.
TEST_F(GifImport, TransparencyHoldsForTheNextImageOnly) {
  const CInterfacePtr<IPixmap> pixmap = preview(GifFileBuilder("GIF89a", 2, 1, kColors, 3)
                                                    .control(true, 1)
                                                    .image(0, 0, 2, 1, {1, 2})
                                                    .image(0, 0, 2, 1, {1, 2})
                                                    .control(false, 1)
                                                    .image(0, 0, 2, 1, {1, 2})
                                                    .file());
  const CInterfacePtr<IMultiPage> pages = pagesOf(pixmap);
  EXPECT_EQ((tPixel{255, 255, 255, 0}), pixelAt(pixmap, 0, 0)) << "transparent: the white background";
  EXPECT_EQ((tPixel{0, 0, 255, 255}), pixelAt(pixmap, 1, 0));
  for (unsigned page : {1u, 2u}) {
    ASSERT_EQ(kcomSuccess, pages->setPage(page));
    EXPECT_EQ((tPixel{0, 255, 0, 255}), pixelAt(pixmap, 0, 0)) << page;
  }
}

TEST_F(GifImport, AnInterlacedImageComesOutInDisplayOrder) {
  // Stored rows hold the display row they belong to: 0, 8, 4, 2, 6, 1, 3,
  // 5, 7, 9; a table of ten greys tells them apart.
  std::vector<u8> greys;
  // Sixteen entries although ten are used, as a GIF colour table's length is a power of two. The
  // highest value, 150, still fits a byte.
  for (u8 i = 0; i < 16; ++i) greys.insert(greys.end(), {u8(i * 10), u8(i * 10), u8(i * 10)});
  std::vector<u8> stored;
  // The four passes of a GIF for ten rows: every 8th from 0 (0, 8), every 8th from 4 (4), every
  // 4th from 2 (2, 6), every 2nd from 1 (1, 3, 5, 7, 9).
  for (u8 row : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9}) stored.insert(stored.end(), 3, row);
  const CInterfacePtr<IPixmap> pixmap =
      preview(GifFileBuilder("GIF89a", 3, 10, greys).image(0, 0, 3, 10, stored, true).file());
  // Row y must show grey y * 10. Left in stored order, row 1 would show 80 instead of 10.
  for (unsigned y = 0; y < 10; ++y) EXPECT_EQ(u8(y * 10), pixelAt(pixmap, 1, y)[0]) << y;
}

TEST_F(GifImport, IndicesBeyondTheTableShowTheBackgroundAndABackgroundBeyondItWhite) {
  // Two colours in the global table; index 3 lies beyond it.
  const std::vector<u8> two = {255, 0, 0, 0, 255, 0};
  const CInterfacePtr<IPixmap> inTable =
      preview(GifFileBuilder("GIF89a", 2, 1, two, 1).image(0, 0, 2, 1, {0, 3}).file());
  // Background entry 1 is green, and alpha 0 tells the background from a pixel drawn with index 1.
  EXPECT_EQ((tPixel{0, 255, 0, 0}), pixelAt(inTable, 1, 0));
  const CInterfacePtr<IPixmap> beyond =
      preview(GifFileBuilder("GIF89a", 2, 1, two, 7).image(0, 0, 2, 1, {0, 3}).file());
  // Background entry 7 is outside the two-entry table as well, so white stands in, again with
  // alpha 0.
  EXPECT_EQ((tPixel{255, 255, 255, 0}), pixelAt(beyond, 1, 0));
  // A local table takes the global one's place.
  const CInterfacePtr<IPixmap> local =
      preview(GifFileBuilder("GIF89a", 2, 1, two).image(0, 0, 2, 1, {1, 1}, false, {9, 9, 9, 7, 7, 7}).file());
  // Index 1 is 7, 7, 7 in the local table; the global one would have given green.
  EXPECT_EQ((tPixel{7, 7, 7, 255}), pixelAt(local, 0, 0));
}

TEST_F(GifImport, OffersOnlyAPictureAsPreview) {
  CBytesAsset asset(GifFileBuilder("GIF89a", 2, 2, kColors).image(0, 0, 2, 2, filled(4, 1)).file());
  void* out = nullptr;
  // The pages are reached by querying the picture, as pagesOf does, not by asking the filter for
  // them.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IMultiPage, 0, 0, &out));
  unsigned count = 0;
  CInterfacePtr<IFieldSupport> fields;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(9u, count);
}

}  // namespace

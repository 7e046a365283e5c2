// The layers of documents built byte by byte: their records (names, IDs,
// masks, rectangles off the canvas and the limits of damaged records) and
// their pages through the merged-image pixmap (placement, clipping,
// transparency, CMYK, grey, opacity and the page selection).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CBaseDL.h"
#include "PhotoshopLayers.h"
#include "PhotoshopPixmap.h"
#include "PsdComponents.h"
#include "PsdFileBuilder.h"
#include "PsdTestSupport.h"
#include "upmColorConversion.h"

namespace {

using psd_file::u16be;
using psd_file::u32be;
using psd_file::tDocument;
using psd_file::tLayer;

// A plane of `count` samples counting up from `first`.
std::string ramp(size_t count, int first = 0) {
  std::string plane;
  // The conversion to char wraps past 255, and the expectations wrap the same way through u8.
  for (size_t i = 0; i < count; ++i) plane += char(first + int(i));
  return plane;
}

// Each channel starts 50 above the one before, so that a swapped channel shows. With first = 1, ID
// -1 starts at 1, ID 0 at 51, ID 1 at 101 and ID 2 at 151. The bounds must be in order here,
// because a negative height or width would become a huge size_t; tests that want a bad rectangle
// change the fields afterwards.
tLayer layer(int32_t top, int32_t left, int32_t bottom, int32_t right, const std::vector<int16_t>& ids,
             u8 first = 1) {
  tLayer result;
  result.top = top, result.left = left, result.bottom = bottom, result.right = right;
  const size_t samples = size_t(bottom - top) * size_t(right - left);
  for (int16_t id : ids) result.channels.emplace_back(id, ramp(samples, first + 50 * (id + 1)));
  return result;
}

// The merged image is 0x40 in every sample, which tells page 0 apart from the layer pages. The psb
// flag has to reach both the version and layerSection, since the lengths inside the section are
// wider in a PSB.
tDocument canvas(u16 mode, u16 channels, u32 width, u32 height, const std::vector<tLayer>& layers,
                 bool psb = false) {
  tDocument doc;
  doc.version = psb ? 2 : 1;
  doc.mode = mode, doc.channels = channels, doc.width = width, doc.height = height;
  doc.layers = psd_file::layerSection(layers, psb);
  doc.image(std::vector<std::string>(channels, std::string(size_t(width) * height, '\x40')));
  return doc;
}

// A page that could not be selected keeps shown false and has no pixels, so tests assert shown
// before they call at(), which checks no bounds. at() expects interleaved pixels of whole bytes:
// with 24 bits and width 20, (9, 9) byte 2 is (9 * 20 + 9) * 3 + 2 = 569.
struct tPage {
  bool shown = false;
  unsigned bits = 0, width = 0, height = 0;
  std::vector<u8> pixels;
  u8 at(unsigned x, unsigned y, unsigned byte) const { return pixels[(size_t(y) * width + x) * (bits / 8) + byte]; }
};

// The document's pixmap with its layer pages.
class CLayeredDocument {
 public:
  explicit CLayeredDocument(const tDocument& doc) : described(doc.bytes(), {}, doc.psb() ? 1 : 0) {
    EXPECT_TRUE(described.ok());
    EXPECT_EQ(kcomSuccess, CPhotoshopPixmap::createPixmap(described.info, 1, &pixmap));
    if (pixmap) {
      // Both pointers lead to one object: a page selected through pages changes what pixmap
      // reports and reads.
      EXPECT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
    }
  }

  unsigned pageCount() {
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, pages->getPageCount(&count));
    return count;
  }

  tPage page(unsigned index) {
    tPage shown;
    // Selecting must come first, because the size and depth read below are those of the page now
    // shown.
    if (pages->setPage(index) != kcomSuccess) return shown;
    shown.shown = pixmap->getInfo(&shown.bits, &shown.width, &shown.height) == kcomSuccess;
    shown.pixels = pixelsOf(static_cast<IPixmap*>(pixmap), shown.bits, 0, 0, shown.width, shown.height);
    return shown;
  }

  // First, so that it goes last: the pixmap holds its asset.
  tDescribed described;
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IMultiPage> pages;
};

class PhotoshopLayers : public ::testing::Test {
 protected:
  void SetUp() override { registerPsdTestComponents(); }
};

TEST_F(PhotoshopLayers, TheLayerCountGivesThePages) {
  tDocument noLayerInfo = canvas(3, 3, 2, 2, {});
  // Two zero lengths: a section that is present but holds no layer information.
  noLayerInfo.layers = u32be(0) + u32be(0);
  tDocument countZero = canvas(3, 3, 2, 2, {});
  tDocument negative = canvas(3, 3, 2, 2, {});
  // A negative count stands for its absolute value: -2 gives the merged image and two layers,
  // three pages.
  negative.layers = psd_file::layerSection({layer(0, 0, 1, 1, {0, 1, 2}), layer(0, 0, 2, 2, {0, 1, 2})}, false, -2);
  tDocument psbNegative = canvas(3, 3, 2, 2, {}, true);
  psbNegative.layers = psd_file::layerSection({layer(0, 0, 1, 1, {0, 1, 2}), layer(0, 0, 2, 2, {0, 1, 2})}, true, -2);
  tDocument noSection = canvas(3, 3, 2, 2, {});
  // canvas() writes a section even for an empty layer list, so it is removed by hand here.
  noSection.layers.clear();
  const struct {
    const char* label;
    tDocument doc;
    unsigned pages;
  } cases[] = {
      {"no section", noSection, 1},
      {"layer info length 0", noLayerInfo, 1},
      {"count 0", countZero, 1},
      {"count -2", negative, 3},
      {"PSB count -2", psbNegative, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CLayeredDocument document(c.doc);
    EXPECT_EQ(c.pages, document.pageCount());
  }
}

TEST_F(PhotoshopLayers, PagesPlaceEachLayerOnTheCanvas) {
  // Clipped at the top-left corner: layer pixel (10, 10) is canvas (0, 0).
  CLayeredDocument clipped(canvas(3, 3, 20, 20, {layer(-10, -10, 10, 10, {0, 1, 2})}));
  const tPage corner = clipped.page(1);
  ASSERT_TRUE(corner.shown);
  EXPECT_EQ(24u, corner.bits);
  EXPECT_EQ(20u, corner.width);
  // Sample 210 of the red plane: 51 + 210 = 261, which wraps to 5.
  EXPECT_EQ(u8(51 + 10 * 20 + 10), corner.at(0, 0, 0));
  EXPECT_EQ(u8(101 + 10 * 20 + 10), corner.at(0, 0, 1));
  // Canvas (9, 9) is the layer's last pixel (19, 19): 151 + 399 = 550, which wraps to 38.
  EXPECT_EQ(u8(151 + 19 * 20 + 19), corner.at(9, 9, 2));
  // The layer covers canvas columns and rows 0 to 9. The first column and the first row beyond it
  // must be white, which catches a clip that is off by one.
  for (unsigned byte = 0; byte < 3; ++byte) {
    EXPECT_EQ(255, corner.at(10, 9, byte));
    EXPECT_EQ(255, corner.at(9, 10, byte));
  }

  // Wholly right of the canvas: a canvas of its own.
  CLayeredDocument offCanvas(canvas(3, 3, 10, 10, {layer(0, 20, 2, 23, {0, 1, 2})}));
  const tPage own = offCanvas.page(1);
  ASSERT_TRUE(own.shown);
  EXPECT_EQ(3u, own.width);
  EXPECT_EQ(2u, own.height);
  // The page is 3 x 2, the layer's own size, and all six pixels come from the layer with no white
  // around them.
  EXPECT_EQ(std::vector<u8>({51, 101, 151, 52, 102, 152, 53, 103, 153, 54, 104, 154, 55, 105, 155, 56, 106, 156}),
            own.pixels);
}

TEST_F(PhotoshopLayers, PagesTakeTheirDepthFromTheLayersChannels) {
  const u8 ink[4] = {10, 20, 30, 40};
  tLayer cmykLayer = layer(0, 0, 1, 1, {});
  // CMYK samples are stored inverted, so ink 10 is written as 245. The converter below gets the
  // true ink values.
  for (int16_t id = 0; id < 4; ++id) cmykLayer.channels.emplace_back(id, std::string(1, char(255 - ink[id])));
  cmykLayer.channels.emplace_back(-1, "\x99");
  std::vector<u8> cmykExpected(3);
  colorConvertPixelToRGB(kupmModelCMYK, reinterpret_cast<const char*>(ink), reinterpret_cast<char*>(cmykExpected.data()));
  // The transparency is not converted: it follows the three RGB bytes as it was stored.
  cmykExpected.push_back(0x99);

  tLayer faded = layer(0, 0, 1, 1, {0, 1, 2});
  // Without a transparency channel the opacity is blended into the colour and the page stays at 24
  // bits. Red is (51 * 128 + 255 * 127) / 255 = 152, the division dropping the remainder.
  faded.opacity = 128;
  tLayer packed = layer(0, 0, 2, 3, {0, 1, 2});
  packed.compression = 1;
  // Grey pages are inverted: 51 becomes 204, and the white outside the layer is therefore 0 and
  // not 255.
  tLayer gray = layer(0, 0, 1, 1, {0});

  const struct {
    const char* label;
    tDocument doc;
    unsigned bits;
    std::vector<u8> pixels;
  } cases[] = {
      {"RGB with transparency", canvas(3, 3, 2, 1, {layer(0, 0, 1, 1, {-1, 0, 1, 2})}), 32, {51, 101, 151, 1, 0, 0, 0, 0}},
      {"RGB", canvas(3, 3, 2, 1, {layer(0, 0, 1, 1, {0, 1, 2})}), 24, {51, 101, 151, 255, 255, 255}},
      {"CMYK with transparency", canvas(4, 4, 1, 1, {cmykLayer}), 32, cmykExpected},
      {"opacity 128 goes half way to white", canvas(3, 3, 1, 1, {faded}), 24,
       {u8((51 * 128 + 255 * 127) / 255), u8((101 * 128 + 255 * 127) / 255), u8((151 * 128 + 255 * 127) / 255)}},
      {"grey is inverted, white outside", canvas(1, 1, 2, 1, {gray}), 8, {255 - 51, 0}},
      {"PackBits rows", canvas(3, 3, 3, 2, {packed}), 24,
       {51, 101, 151, 52, 102, 152, 53, 103, 153, 54, 104, 154, 55, 105, 155, 56, 106, 156}},
      {"PSB PackBits rows", canvas(3, 3, 3, 2, {packed}, true), 24,
       {51, 101, 151, 52, 102, 152, 53, 103, 153, 54, 104, 154, 55, 105, 155, 56, 106, 156}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    CLayeredDocument document(c.doc);
    // Page 0 is the merged image, so page 1 is the first layer. In the first case channel -1 comes
    // first in the record but last in the pixel, and the pixel outside the layer is zero in all
    // four bytes. Without transparency the outside is white.
    const tPage shown = document.page(1);
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(c.bits, shown.bits);
    EXPECT_EQ(c.pixels, shown.pixels);
  }
}

TEST_F(PhotoshopLayers, AMissingPageKeepsThePageShownAndAPageIsBuiltOnce) {
  const tDocument doc = canvas(3, 3, 2, 1, {layer(0, 0, 1, 1, {0, 1, 2}), layer(0, 1, 1, 2, {0, 1, 2})});
  CLayeredDocument document(doc);
  ASSERT_EQ(3u, document.pageCount());
  // Three pages are numbered 0 to 2, so 3 is the first index out of range.
  EXPECT_EQ(kcomFailure, document.pages->setPage(3));
  const tPage merged = document.page(0);
  EXPECT_EQ(std::vector<u8>(6, 0x40), merged.pixels);
  // Asked again now that page 0 is shown: the failed call must leave its size, depth and pixels as
  // they were.
  EXPECT_EQ(kcomFailure, document.pages->setPage(3));
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, document.pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(24u, bits);
  EXPECT_EQ(std::vector<u8>(6, 0x40), pixelsOf(static_cast<IPixmap*>(document.pixmap), 24, 0, 0, 2, 1));
  unsigned maxWidth = 0, maxHeight = 0;
  EXPECT_EQ(kcomNotImplemented, document.pages->getMaxSizes(&maxWidth, &maxHeight));

  tDescribed described(doc.bytes());
  // The layer list is used directly here. Its indexes leave out the merged image, so index 1 is
  // the second layer, which the pages interface calls page 2.
  CLayerAndMaskInfo* layers = new CLayerAndMaskInfo;
  ASSERT_TRUE(layers->initialize(described.info));
  EXPECT_EQ(2, layers->getNumLayers());
  CInterfacePtr<IPixmap> first, again, beyond;
  ASSERT_TRUE(layers->getIndPixmap(1, &first));
  ASSERT_TRUE(layers->getIndPixmap(1, &again));
  // The same pointer twice shows that the second call returned the pixmap already built.
  EXPECT_EQ(static_cast<IPixmap*>(first), static_cast<IPixmap*>(again));
  // The second layer covers only column 1, so column 0 is white.
  EXPECT_EQ(std::vector<u8>({255, 255, 255, 51, 101, 151}), pixelsOf(static_cast<IPixmap*>(first), 24, 0, 0, 2, 1));
  EXPECT_FALSE(layers->getIndPixmap(2, &beyond));
  // first and again still hold their pixmap here and let go of it at the end of the scope, after
  // the list has been released.
  layers->ExternalRelease();
}

// One record read from its bytes, for a canvas of 100 x 100.
struct tReadRecord {
  // cut drops that many bytes from the end of the finished record, to imitate a truncated file.
  // The record learns the canvas size, mode and version from initialize(), which therefore comes
  // before read(): the canvas decides whether the rectangle is moved, and the version how wide the
  // channel lengths are.
  explicit tReadRecord(const tLayer& source, bool psb = false, size_t cut = 0) {
    tPhotoshopInfo info;
    info.width = info.height = 100;
    info.colorMode = 3;
    info.channels = 3;
    info.version = psb ? 2 : 1;
    record.initialize(info);
    bytes = psd_file::layerRecord(source, psb);
    bytes.resize(bytes.size() - cut);
    CBaseDL* dl = new CBaseDL;
    dl->setData(reinterpret_cast<unsigned char*>(bytes.data()), unsigned(bytes.size()), 0);
    ok = record.read(*dl, 1);
    dl->ExternalRelease();
  }

  std::string bytes;
  CLayerRecord record;
  bool ok = false;
};

TEST_F(PhotoshopLayers, RecordsTakeTheirNamesIDsAndMasks) {
  tLayer named = layer(1, 2, 3, 4, {0, 1, 2});
  named.name = "Pascal";
  // The Unicode name wins over the Pascal one. The unknown block comes last and has to be stepped
  // over by its length.
  named.blocks = psd_file::block("lyid", u32be(77)) + psd_file::block("luni", psd_file::unicodeName(u"Unicod\u00E9")) +
                 psd_file::block("lfx2", "skipped!");
  tReadRecord read(named);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ("Unicod\u00E9", read.record.name.getUTF8String());
  EXPECT_EQ(77, read.record.layerID);
  EXPECT_EQ(3u, read.record.channels.size());
  // Each channel has a 2-byte compression code and 2 x 2 samples, 6 bytes, so the three together
  // take 18.
  EXPECT_EQ(3 * (2 + 2 * 2u), read.record.getChannelsDataSize());

  tLayer pascal = layer(0, 0, 1, 1, {0});
  pascal.name = "abc";  // 4 bytes with its length: no padding
  EXPECT_EQ("abc", tReadRecord(pascal).record.name.getUTF8String());

  // Size 20: the rectangle, colour and flags, then 2 bytes skipped.
  tLayer shortMask = layer(0, 0, 1, 1, {0});
  shortMask.maskData = u32be(20) + u32be(1) + u32be(2) + u32be(3) + u32be(4) + "\x07\x02" + "xx";
  tReadRecord shortRead(shortMask);
  ASSERT_TRUE(shortRead.ok);
  // The rectangle is stored as top, left, bottom, right, so right is the fourth value. The flags
  // byte 0x02 is what disables the mask.
  EXPECT_EQ(4, shortRead.record.mask.right);
  EXPECT_TRUE(shortRead.record.mask.isDisabled());
  // The name is stored behind the mask data, so a mask read to the wrong length would spoil it.
  EXPECT_EQ("Layer", shortRead.record.name.getUTF8String());
  // Size 36: the real flags, colour and rectangle replace the first.
  tLayer fullMask = layer(0, 0, 1, 1, {0});
  // 16 + 2 + 2 + 16 = 36 bytes. The explicit length 2 is needed because the real flags are a zero
  // byte, at which a plain literal would end.
  fullMask.maskData = u32be(36) + u32be(1) + u32be(2) + u32be(3) + u32be(4) + "\x07\x02" + std::string("\x00\x09", 2) + u32be(5) +
                      u32be(6) + u32be(7) + u32be(8);
  tReadRecord fullRead(fullMask);
  ASSERT_TRUE(fullRead.ok);
  EXPECT_EQ(5, fullRead.record.mask.top);
  EXPECT_EQ(8, fullRead.record.mask.right);
  EXPECT_EQ(9, fullRead.record.mask.defaultColor);
  // The first flags, 0x02, would disable the mask; the real flags, 0, replace them.
  EXPECT_FALSE(fullRead.record.mask.isDisabled());
  EXPECT_EQ("Layer", fullRead.record.name.getUTF8String());
}

TEST_F(PhotoshopLayers, RecordsOffTheCanvasGetACanvasOfTheirOwn) {
  const struct {
    int32_t top, left, bottom, right;
    bool own;
  } cases[] = {
      {-10, -10, 10, 10, false}, {0, 101, 5, 120, true}, {101, 0, 120, 5, true},
      {-20, 0, -5, 5, true},     {0, -9, 5, -1, true},   {95, 95, 105, 105, false},
  };
  // A rectangle wholly beyond one side of the 100 x 100 canvas is moved to the origin and gets a
  // canvas of its own size: {0, 101, 5, 120} becomes 19 wide and 5 high. One that overlaps the
  // canvas, even by a corner such as {95, 95, 105, 105}, keeps its place.
  for (const auto& c : cases) {
    tReadRecord read(layer(c.top, c.left, c.bottom, c.right, {0}));
    ASSERT_TRUE(read.ok);
    const CLayerRecord& r = read.record;
    if (c.own) {
      EXPECT_EQ(0, r.top);
      EXPECT_EQ(0, r.left);
      EXPECT_EQ(c.bottom - c.top, r.canvasHeight);
      EXPECT_EQ(c.right - c.left, r.canvasWidth);
    } else {
      EXPECT_EQ(c.top, r.top);
      EXPECT_EQ(100, r.canvasWidth);
    }
  }
}

TEST_F(PhotoshopLayers, DamagedRecordsFailTheLayerList) {
  tLayer tooWide = layer(0, 0, 1, 1, {0});
  // One more than the widest layer accepted, 300000, which is checked at the end of this test.
  tooWide.right = 300001;
  tLayer overflowing = layer(0, 0, 1, 1, {0});
  // The width would be 4294967295, which a 32-bit subtraction cannot hold, so the check must not
  // rely on one.
  overflowing.left = INT32_MIN, overflowing.right = INT32_MAX;
  tLayer inverted = layer(0, 0, 1, 1, {0});
  // Top 2 lies below bottom 1, a height of -1.
  inverted.top = 2;
  tLayer noChannels = layer(0, 0, 1, 1, {0});
  noChannels.storedChannelCount = -1;
  tLayer longName = layer(0, 0, 1, 1, {0});
  // The block has room for its character count alone, and the count claims 0x7FFFFFFF characters
  // of two bytes each.
  longName.blocks = "8BIMluni" + u32be(4) + u32be(0x7FFFFFFF);
  tLayer blockPastSection = layer(0, 0, 1, 1, {0});
  blockPastSection.blocks = "8BIMlfx2" + u32be(1000) + "short";
  for (const tLayer& damaged : {tooWide, overflowing, inverted, noChannels, longName, blockPastSection}) {
    EXPECT_FALSE(tReadRecord(damaged).ok);
    CLayeredDocument document(canvas(3, 3, 2, 2, {layer(0, 0, 1, 1, {0, 1, 2}), damaged}));
    // One damaged record costs the whole list: the good layer before it is dropped too, and only
    // the merged image is left.
    EXPECT_EQ(1u, document.pageCount());
  }
  EXPECT_TRUE(tReadRecord(layer(0, 0, 1, 300000, {0})).ok);
  EXPECT_FALSE(tReadRecord(layer(0, 0, 1, 1, {0}), false, 3).ok);
}

TEST_F(PhotoshopLayers, ChannelsThatCannotBeReadFailTheirPage) {
  tLayer zip = layer(0, 0, 2, 2, {0, 1, 2});
  zip.compression = 2;
  // A row table that claims a row longer than the channel holds.
  tLayer longRow = layer(0, 0, 1, 1, {0});
  longRow.compression = 1;
  tDocument longRowDoc = canvas(1, 1, 1, 1, {longRow});
  const std::string table = u16be(u32(psd_file::packBits("\x33").size()));
  // Looks for the compression code 1 followed by the row's length. The layer's one sample is 51,
  // or 0x33, so packing that byte gives the same length. The last match is taken because the
  // channel data come after the records.
  const size_t at = longRowDoc.layers.rfind(u16be(1) + table);
  ASSERT_NE(std::string::npos, at);
  // at + 2 steps over the compression code, so only the row's length changes.
  longRowDoc.layers.replace(at + 2, 2, u16be(60000));
  // In PSB, a channel that claims far more than the section holds, with a
  // row to match.
  tDocument hugeChannelDoc = canvas(1, 1, 1, 1, {longRow}, true);
  const std::string psbRow = u16be(1) + u32be(u32(psd_file::packBits("\x33").size()));
  const size_t rowAt = hugeChannelDoc.layers.rfind(psbRow);
  // The channel's entry in the record is its ID, 0, and an 8-byte length: 2 for the packed row and
  // psbRow.size() for the compression code and the row table, 8 in all.
  const size_t lengthAt = hugeChannelDoc.layers.find(u16be(0) + psd_file::u64be(2 + psbRow.size()));
  ASSERT_NE(std::string::npos, rowAt);
  ASSERT_NE(std::string::npos, lengthAt);
  hugeChannelDoc.layers.replace(rowAt + 2, 4, u32be(0xF0000000u));
  // The shift needs the u64, as a 32-bit value cannot be shifted by 40. Both replacements keep the
  // section's size, so the positions found above stay valid.
  hugeChannelDoc.layers.replace(lengthAt + 2, 8, psd_file::u64be(u64(1) << 40));
  // CMYK and Lab layers converted from fewer colours than their mode has
  // (with transparency, as the overflow found by fuzzing had).
  const tDocument missingColours[] = {canvas(4, 4, 3, 2, {layer(0, 0, 2, 3, {0, 1})}),
                                      canvas(4, 4, 3, 2, {layer(0, 0, 2, 3, {0, 1, 2, -1, -2})}),
                                      canvas(9, 3, 3, 2, {layer(0, 0, 2, 3, {0, -1})})};
  for (const tDocument& doc : {canvas(3, 3, 2, 2, {zip}), longRowDoc, hugeChannelDoc, missingColours[0],
                               missingColours[1], missingColours[2]}) {
    CLayeredDocument document(doc);
    // The records themselves are sound, so the layer is still counted; its channels fail only when
    // the page is asked for.
    EXPECT_EQ(2u, document.pageCount());
    EXPECT_EQ(kcomFailure, document.pages->setPage(1));
  }
}

TEST(PhotoshopUtils, AlphaNeedsMoreChannelsThanTheModesColours) {
  const struct {
    u16 mode;
    u32 channels;
    bool alpha;
  } cases[] = {{1, 1, false}, {1, 2, true}, {8, 2, true}, {3, 3, false}, {3, 4, true}, {9, 4, true},
               {4, 4, false}, {4, 5, true}, {2, 2, false}, {7, 6, false}, {5, 4, false}};
  // Grey and duotone need more than 1 channel, RGB and Lab more than 3, CMYK more than 4. The
  // indexed, multichannel and HSL cases get no alpha even with channels to spare.
  for (const auto& c : cases) EXPECT_EQ(c.alpha, CPhotoshopUtils::supportsAlphaChannel(c.mode, c.channels));
}

}  // namespace

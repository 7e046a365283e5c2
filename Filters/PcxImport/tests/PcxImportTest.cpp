// The PCX filter plug-in, made by class ID as the filter manager makes it,
// over files the tests lay out: which files each format takes, the fields,
// the run-length code, each layout's output and palettes, DCX pages, the
// fork's IPTC record, and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppleDoubleBuilder.h"
#include "AssetAccessStub.h"
#include "CAppleDoubleUtils.h"
#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "IPixmap.h"
#include "PcxFile.h"
#include "RasterFilterTest.h"
#include "ResourceForkBuilder.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace pcx_import_test {

using namespace pcx_test;

// {30875071-CADF-11D6-B6AE-0050BAEBA6C7}
constexpr _GUID kPcxImportClass = {0x30875071, 0xCADF, 0x11D6, {0xB6, 0xAE, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

// A 2 x 1 RGB page, run-length encoded: red then blue.
tPcx rgbPage(u16 width = 2, u16 height = 1) {
  tPcx pcx;
  // The header's maxima are inclusive, so a width of 2 is stored as xMax 1. A plane row takes one
  // byte a pixel and is not padded, also for odd widths.
  pcx.xMax = u16(width - 1), pcx.yMax = u16(height - 1), pcx.bytesPerLine = width;
  for (unsigned y = 0; y < height; ++y) {
    // Each row is stored plane after plane, so every pixel of the page comes out as 200, 20, 100,
    // whatever its size.
    for (const u8 value : {200, 20, 100}) {
      for (unsigned left = width; left > 0;) {
        // A run keeps its count in the low six bits, so 63 is the longest. A width of 300 becomes
        // four runs of 63 and one of 48, five pairs of bytes for each plane row.
        const unsigned run = std::min(left, 63u);
        pcx.data += bytes({u8(0xC0 | run), value});
        left -= run;
      }
    }
  }
  return pcx;
}

class PcxImport : public RasterFilterTest {
 protected:
  PcxImport() : RasterFilterTest(PCX_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kPcxImportClass) {}

  tRasterPicture pictureOf(const tPcx& pcx) { return picture(preview(pcx.file())); }
  CInterfacePtr<IMultiPage> pagesOf(IPixmap* pixmap) {
    CInterfacePtr<IMultiPage> pages;
    // A null pixmap leaves the pointer empty, so that the test can assert on the result instead of
    // calling through null.
    if (pixmap) pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages));
    return pages;
  }
};

TEST_F(PcxImport, ReadsTheFieldsOfTheFirstImage) {
  tPcx pcx = rgbPage(300, 2);
  pcx.xResolution = 150, pcx.yResolution = 0;  // 0 is taken as 72
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readBytes(pcx.file(), info));
  EXPECT_EQ("PCX Image", info->text(g_fidFileFormat));
  EXPECT_EQ("image/pcx", info->text(g_fidFormatIdentifier));
  // Sizes are recorded in inches: 300 pixels at 150 make 2.0 across, and 2 rows at the substituted
  // 72 make 2 / 72 down.
  EXPECT_DOUBLE_EQ(150.0, info->real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  EXPECT_DOUBLE_EQ(2.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(2 / 72.0, info->real(g_fidHeight));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  EXPECT_EQ(1, info->integer(g_fidNumberOfPages));
  EXPECT_NE(nullptr, static_cast<IPixmap*>(info->pixmap(g_fidThumbnail)));
  EXPECT_FALSE(info->has(g_fidReadProblems));

  tPcx mono;
  // Eight pixels need one byte, but the line is two bytes long: the run 0xC2 writes 0x0F twice,
  // and the second byte is padding.
  mono.bitsPerPlane = 1, mono.planes = 1, mono.xMax = 7, mono.bytesPerLine = 2, mono.data = bytes({0xC2, 0x0F});
  info = information();
  ASSERT_EQ(kcomSuccess, readBytes(mono.file(), info));
  EXPECT_EQ(0, info->integer(g_fidColorMode));

  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  int priority = 0;
  // Index 2 is the DCX format, the same index the other tests pass to read DCX files.
  ASSERT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(2, &priority));
  EXPECT_EQ(1, priority);
}

TEST_F(PcxImport, EachFormatTakesItsOwnFilesOnly) {
  tPcx pcx = rgbPage(), screen = rgbPage(), encoding2 = rgbPage();
  // Each variant differs from the plain page in a single header byte, so a refusal can only come
  // from that byte.
  screen.manufacturer = 205;
  encoding2.encoding = 2;
  const struct {
    const char* what;
    std::string file;
    bool taken[3];
  } cases[] = {
      {"PCX", pcx.file(), {true, false, false}},
      {"screen capture", screen.file(), {false, true, false}},
      {"DCX", dcxFile({pcx.file()}), {false, false, true}},
      {"encoding 2", encoding2.file(), {false, false, false}},
  };
  for (const auto& c : cases) {
    // Each file is offered to all three formats in turn: 0 for PCX, 1 for the screen capture, 2
    // for DCX. A format that refuses a file must also leave no width in the record.
    for (unsigned index = 0; index < 3; ++index) {
      CRecordingAssetInformation* info = information();
      EXPECT_EQ(c.taken[index] ? kcomSuccess : kcomFailure, readBytes(c.file, info, index)) << c.what << index;
      EXPECT_EQ(c.taken[index], info->has(g_fidWidth)) << c.what << index;
    }
  }
}

TEST_F(PcxImport, RunsWriteTheirCountAndEndAtTheRowsEnd) {
  tPcx grey;
  // A single plane of 8 bits without a palette is read as grey, so each decoded byte shows up
  // three times in the output, twelve bytes for a row of four pixels.
  grey.planes = 1, grey.xMax = 3, grey.yMax = 1, grey.bytesPerLine = 4;
  // 0xC3 0x55 writes three 0x55; 0xC5 0x11 would write five, but the row
  // has one byte left: the second row starts with a code of its own.
  grey.data = bytes({0xC3, 0x55, 0xC5, 0x11, 0xC4, 0x22});
  EXPECT_EQ((tBytes{0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x11, 0x11, 0x11,
                    0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22}),
            pictureOf(grey).pixels);
  // A byte of 0xC0 and above is written through a run of one.
  grey.yMax = 0, grey.data = bytes({0xC1, 0xC7, 0x10, 0xC2, 0x20});
  // 0x10 has its top two bits clear and stands for itself, so the row decodes to 0xC7, 0x10, 0x20,
  // 0x20.
  EXPECT_EQ((tBytes{0xC7, 0xC7, 0xC7, 0x10, 0x10, 0x10, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}), pictureOf(grey).pixels);
}

TEST_F(PcxImport, EachLayoutHasItsOutput) {
  std::string palette16;
  // The three components of an entry follow different formulas, so that a wrong index or swapped
  // channels change the expected bytes. Entry 5, for example, is 5, 80, 250.
  for (unsigned i = 0; i < 16; ++i) palette16 += bytes({u8(i), u8(16 * i), u8(255 - i)});
  std::string palette256;
  for (unsigned i = 0; i < 256; ++i) palette256 += bytes({u8(i), u8(i / 2), u8(255 - i)});
  const auto raw = [&](u8 bits, u8 planes, u16 width, u16 line, std::string data) {
    tPcx pcx;
    // Encoding 0 stores the rows as they are, so the bytes given for a case are the row itself.
    // yMax stays 0, which makes each case one row high.
    pcx.encoding = 0, pcx.bitsPerPlane = bits, pcx.planes = planes, pcx.xMax = u16(width - 1);
    pcx.bytesPerLine = line, pcx.palette16 = palette16, pcx.data = std::move(data);
    return pcx;
  };
  // In the four-plane case each byte is one plane's row, plane n gives bit n of the index, and the
  // leftmost pixel is the top bit. 0x80, 0x40, 0xC0, 0x40 therefore give pixel 0 the planes 0 and
  // 2, index 5, and pixel 1 the planes 1, 2 and 3, index 14.
  tPcx mono = raw(1, 1, 10, 2, bytes({0xF0, 0x80})), planes4 = raw(1, 4, 2, 1, bytes({0x80, 0x40, 0xC0, 0x40}));
  // 0x1B is 00 01 10 11 in binary: the three pixels take indexes 0, 1 and 2 from the top down, and
  // the last pair is padding that must not appear in the output.
  tPcx planes3 = raw(1, 3, 2, 1, bytes({0x40, 0xC0, 0x80})), twoBits = raw(2, 1, 3, 1, bytes({0x1B}));
  // The high half of a byte is the left pixel, so 0x5F gives entry 5 and then entry 15.
  tPcx fourBits = raw(4, 1, 2, 1, bytes({0x5F})), greyed = raw(8, 1, 2, 2, bytes({7, 200}));
  // The planes are 1 2, 3 4 and 5 6, which interleave to the pixels 1 3 5 and 2 4 6.
  tPcx paletted = greyed, rgb = raw(8, 3, 2, 2, bytes({1, 2, 3, 4, 5, 6}));
  paletted.palette256 = palette256;
  tPcx blankPalette = fourBits;
  blankPalette.palette16 = std::string(48, '\0');
  const auto entry = [&](unsigned i) { return tBytes{u8(i), u8(16 * i), u8(255 - i)}; };
  const auto two = [](tBytes a, const tBytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* what;
    tPcx pcx;
    unsigned bits;
    tBytes pixels;
  } cases[] = {
      {"monochrome, inverted", mono, 1, {0x0F, 0x7F}},
      {"1 bit x 4 planes", planes4, 24, two(entry(1 + 4), entry(2 + 4 + 8))},
      {"1 bit x 3 planes", planes3, 24, two(entry(2 + 4), entry(1 + 2))},
      {"2 bits", twoBits, 24, two(two(entry(0), entry(1)), entry(2))},
      {"4 bits", fourBits, 24, two(entry(5), entry(15))},
      {"all-zero 16-colour palette: the system map", blankPalette, 24, {128, 0, 128, 255, 255, 255}},
      {"8 bits without the mark: grey", greyed, 24, {7, 7, 7, 200, 200, 200}},
      {"8 bits with the palette", paletted, 24, {7, 3, 248, 200, 100, 55}},
      {"8 bits x 3 planes", rgb, 24, {1, 3, 5, 2, 4, 6}},
  };
  for (const auto& c : cases) {
    const tRasterPicture got = pictureOf(c.pcx);
    EXPECT_EQ(c.bits, got.bits) << c.what;
    EXPECT_EQ(c.pixels, got.pixels) << c.what;
  }
}

TEST_F(PcxImport, ADcxHasItsPagesAndTheLargestSizes) {
  // The widest and the tallest page are different ones, so the largest sizes, 5 by 4, belong to no
  // single page and must be gathered over all of them.
  tPcx wide = rgbPage(5, 1), tall = rgbPage(2, 4), small = rgbPage(1, 1);
  // The directory takes 4 + 4 * 4 = 20 bytes, and each page here is 128 + 6 = 134 bytes long, so
  // the pages start at 20, 154 and 288.
  const std::string file = dcxFile({small.file(), wide.file(), tall.file()});
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, readBytes(file, info, 2));
  EXPECT_EQ("DCX Image", info->text(g_fidFileFormat));
  EXPECT_EQ(3, info->integer(g_fidNumberOfPages));
  // The record describes the first page, one pixel wide at 72, and not the largest one.
  EXPECT_DOUBLE_EQ(1 / 72.0, info->real(g_fidWidth));

  const CInterfacePtr<IPixmap> pixmap = preview(file, 2);
  const CInterfacePtr<IMultiPage> pages = pagesOf(pixmap);
  ASSERT_NE(nullptr, static_cast<IMultiPage*>(pages));
  unsigned count = 0, width = 0, height = 0, bits = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(kcomSuccess, pages->getMaxSizes(&width, &height));
  EXPECT_EQ(5u, width);
  EXPECT_EQ(4u, height);
  // Pages count from 0, so this is the tall page; the pixmap then reports that page's sizes and
  // pixels.
  ASSERT_EQ(kcomSuccess, pages->setPage(2));
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(2u, width);
  EXPECT_EQ(4u, height);
  EXPECT_EQ((tBytes{200, 20, 100}), pixelAt(pixmap, 1, 3));
  // Past the last page: refused, and the page is unloaded.
  EXPECT_EQ(kcomFailure, pages->setPage(3));
  EXPECT_EQ(8000u, takeError());
  // A refused page does not spoil the pixmap: a valid page can be selected again afterwards.
  ASSERT_EQ(kcomSuccess, pages->setPage(1));
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(5u, width);
}

// A file whose resource fork lies in its AppleDouble companion ("._name"
// beside it), as the POSIX file store's accesses serve it on this
// platform. It lives on the test's stack: references are not counted.
class CCompanionForkAsset final : public CAssetAccessStub {
 public:
  CCompanionForkAsset(std::string path, std::string companion)
      : m_path(std::move(path)), m_companion(std::move(companion)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    osFileSpec file(m_path.c_str());
    return createFileStreamInstance(&file, 0, 0, out);
  }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = nullptr;
    CInterfacePtr<IDataStream> companion;
    osFileSpec file(m_companion.c_str());
    CAppleDoubleUtils reader;
    // The steps run in order and stop at the first failure, so a companion that does not exist
    // ends here as a missing fork, with the output already null.
    if (comFailed(createFileStreamInstance(&file, 0, 0, &companion)) || !reader.init(companion) ||
        !reader.getRsrcStream(out)) {
      return kcomFailure;
    }
    return kcomSuccess;
  }

 private:
  const std::string m_path, m_companion;
};

TEST_F(PcxImport, TheForksIptcRecordInAnAppleDoubleCompanionReachesTheIptcSubFilter) {
  // The length is given because the bytes contain a zero, at which a plain literal would end. Its
  // last two bytes, 0 and 7, are the length of the text. The text is a literal of its own because
  // the hex escape would otherwise take in the C and the a.
  const std::string iptc = std::string("\x1C\x02\x78\x00\x07", 5) + "Caption";
  const std::string fork = rsrc_builder::forkBytes({{"ANPA", 10000, "", iptc}});
  const std::string path = folder.writeFile("scan.pcx", rgbPage().file());
  const std::string companion = folder.writeFile(
      "._scan.pcx",
      appleDoubleBytes({{kAppleEntryFinderInfo, finderInfoBytes("PCX ", "8BIM", 0) + std::string(16, '\0')},
                        {kAppleEntryResourceFork, fork}}));
  CCompanionForkAsset asset(path, companion);
  CRecordingAssetInformation* info = information();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, info));
  EXPECT_TRUE(info->has(g_fidWidth));
  const std::vector<CRecordingSubFilter::tCall> calls = host.iptc().calls();
  ASSERT_EQ(1u, calls.size());
  // The sub-filter receives the fork's record behind four bytes that the resource itself does not
  // hold.
  EXPECT_EQ(std::string("\x1C\x01\x3C\x00", 4) + iptc, calls[0].data);

  // Without a companion nothing reaches it.
  CCompanionForkAsset alone(path, folder.path("._none"));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&alone, 0, information()));
  // The calls add up over the test, so a count still at 1 means that the second reading passed
  // nothing on.
  EXPECT_EQ(1u, host.iptc().calls().size());
}

TEST_F(PcxImport, DamagedFilesFailWithAnErrorAndReadNothingOutsideTheStream) {
  tPcx whole = rgbPage(4, 3);
  tPcx inverted = whole;
  // x max is 3 here, so the width would come out as 3 - 5 + 1 = -1. No sizes are recorded for such
  // a header.
  inverted.xMin = 5;
  tPcx shortLines = whole;
  shortLines.bytesPerLine = 3;
  tPcx huge = whole;
  huge.xMax = huge.yMax = 65534, huge.bytesPerLine = 65535, huge.planes = 3;  // 12.9 GB
  tPcx cutRuns = whole;
  // The page has 3 rows of 3 planes at 2 bytes each, 18 in all. The 15 left are seven whole runs
  // and a count byte without its value.
  cutRuns.data.resize(cutRuns.data.size() - 3);
  tPcx unknownLayout = whole;
  unknownLayout.bitsPerPlane = 4, unknownLayout.planes = 3;
  tPcx zeroBits = whole;
  zeroBits.bitsPerPlane = 0, zeroBits.planes = 20;
  tPcx encoding2 = whole;
  encoding2.encoding = 2;
  tPcx cutRaw = whole;
  // One byte short of the 36 that the page needs, so only the last row is incomplete.
  cutRaw.encoding = 0, cutRaw.data = std::string(4 * 3 * 3 - 1, '\x22');
  std::string noDirectoryEnd = le32(0x3ADE68B1);
  for (int i = 0; i < 40; ++i) noDirectoryEnd += le32(8);
  std::string longDirectory = le32(0x3ADE68B1);
  // 4 + 4 * 1025 = 4104 is the first byte behind the directory and its end, so each entry points
  // at a real page and only their number is at issue.
  for (int i = 0; i < 1024; ++i) longDirectory += le32(4 + 4 * 1025);
  longDirectory += le32(0) + whole.file();
  const struct {
    const char* what;
    std::string file;
    unsigned formatIndex;
    bool described;  // whether the record gets the sizes of the header
  } cases[] = {
      {"a header cut short", whole.file().substr(0, 100), 0, false},
      {"a DCX directory without its end", noDirectoryEnd, 2, false},
      {"a DCX directory of 1024 pages", longDirectory, 2, false},
      {"x max below x min", inverted.file(), 0, false},
      {"lines shorter than a plane row", shortLines.file(), 0, true},
      {"a page size past 32 bits", huge.file(), 0, true},
      {"run-length data cut short", cutRuns.file(), 0, true},
      {"4 bits x 3 planes", unknownLayout.file(), 0, true},
      {"0 bits x 20 planes", zeroBits.file(), 0, true},
      {"encoding 2 in a DCX", dcxFile({encoding2.file()}), 2, true},
  };
  for (const auto& c : cases) {
    tResultCode result = kcomSuccess;
    const CInterfacePtr<IPixmap> pixmap = preview(c.file, c.formatIndex, &result);
    unsigned bits = 0, width = 0, height = 0;
    // A damaged file may give no pixmap at all or one whose calls fail; both are accepted, as long
    // as an error is left behind.
    if (pixmap) {
      EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height)) << c.what;
      u8 pixel[3];
      EXPECT_EQ(kcomFailure, pixmap->getPixelsInRect(0, 0, 1, 1, 3, pixel)) << c.what;
    } else {
      EXPECT_EQ(kcomFailure, result) << c.what;
    }
    // The preview's error is taken before the fields are read, so that the check for 0 below
    // speaks of that reading alone.
    EXPECT_EQ(8000u, takeError()) << c.what;
    CRecordingAssetInformation* info = information();
    // Reading the fields succeeds even for a damaged file. The format is always named, while the
    // sizes and the note of read problems appear together or not at all.
    EXPECT_EQ(kcomSuccess, readBytes(c.file, info, c.formatIndex)) << c.what;
    EXPECT_TRUE(info->has(g_fidFileFormat)) << c.what;
    EXPECT_EQ(c.described, info->has(g_fidWidth)) << c.what;
    EXPECT_FALSE(info->has(g_fidThumbnail)) << c.what;
    EXPECT_EQ(c.described, info->has(g_fidReadProblems)) << c.what;
    EXPECT_EQ(0u, takeError()) << c.what;
  }
  // Uncompressed rows cut short: the rows the stream holds are delivered.
  const CInterfacePtr<IPixmap> pixmap = preview(cutRaw.file());
  ASSERT_NE(nullptr, static_cast<IPixmap*>(pixmap));
  EXPECT_EQ((tBytes{0x22, 0x22, 0x22}), pixelAt(pixmap, 0, 1));
  // The last row starts at byte 24 and has 11 of its 12 bytes. It is refused as a whole, although
  // the three bytes of its first pixel are present.
  EXPECT_TRUE(pixelAt(pixmap, 0, 2).empty());
  EXPECT_EQ(8000u, takeError());
}

}  // namespace pcx_import_test

// The Macintosh icon filter plug-in created through the component
// registry by class ID, with a host whose filter manager serves the built
// PNG and JPEG filters: icon families that png2icns writes, compared with
// the PNG files it was given; elements built here of every depth, with
// and without masks; embedded PNG, JPEG and JPEG 2000 images; and damaged
// files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IconTestHost.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "comRegistry.h"

namespace {

// {8DF0CD1F-3094-4F24-A517-2DED3F140982}
constexpr _GUID kIcnsImportClass = {0x8DF0CD1F, 0x3094, 0x4F24, {0xA5, 0x17, 0x2D, 0xED, 0x3F, 0x14, 0x09, 0x82}};
// {FF23B391-3671-11D6-B624-0050BAEBA6C7}
constexpr _GUID kPngImportClass = {0xFF23B391, 0x3671, 0x11D6, {0xB6, 0x24, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {2B2F4C50-C28B-11D3-8FE3-0080AD80C556}
constexpr _GUID kJpegImportClass = {0x2B2F4C50, 0xC28B, 0x11D3, {0x8F, 0xE3, 0x00, 0x80, 0xAD, 0x80, 0xC5, 0x56}};

// Built from four chars, not from a C string, so zero bytes stay in the result: be32(20) is 00 00
// 00 14.
std::string be32(u32 v) { return {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)}; }
// The length counts the type and itself, 8 bytes: 768 bytes of data give 776. The type must have
// four characters for the head to come out right.
std::string element(const std::string& type, const std::string& data) {
  return type + be32(u32(data.size() + 8)) + data;
}
// The total counts the file's own 8-byte head too, so a single element of 776 bytes gives 784. The
// elements keep the order given, which the tests use to put masks before or after their icons.
std::string icnsFile(const std::vector<std::string>& elements) {
  std::string body;
  for (const std::string& e : elements) body += e;
  return "icns" + be32(u32(body.size() + 8)) + body;
}

// A file that cannot be opened gives an empty string and no error, so callers check first that the
// program writing it succeeded.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
// True only for exit status 0; the program's output is dropped. The line goes through the shell,
// so callers quote arguments such as 'i/w' themselves.
bool run(const std::string& program, const std::string& arguments) {
  return std::system((program + " " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Sets up a filter with a host that offers PNG and JPEG filters, then drives it in two ways:
// readIcons records what the filter reports about a file, and preview returns the pixmap, whose
// pages are turned through pagesOf and read through expectInfo and pixelsOf. The host is shared by
// all cases and reset around each one, while the assets belong to one case.
class IcnsImportTest : public FilterPlugInTest {
 protected:
  IcnsImportTest() : FilterPlugInTest(ICNS_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kIcnsImportClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    // The host is static and outlasts the cases, so it is reset before this case offers its
    // filters. Cases that expect an exact number of general previews rely on counting from zero.
    iconHost.reset();
    offer(PNG_IMPORT_MODULE, kPngImportClass);
    offer(JPEG_IMPORT_MODULE, kJpegImportClass);
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    // Comes after both offers, so the filter under test gets a host that already has its image
    // filters. It shares the fixture's options with them.
    ASSERT_EQ(kcomSuccess, module->initialize(iconHost.unknown(), &options));
  }
  // The offered filters hold the fixture's options: they go first.
  void TearDown() override {
    iconHost.reset();
    FilterPlugInTest::TearDown();
  }

  // Returns the record after a failed read as well, so a case can check which fields were left
  // unset. It uses EXPECT because the fatal ASSERT macros work only in functions returning void.
  CRecordingAssetInformation* readIcons(const std::string& bytes, tResultCode expected = kcomSuccess) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(expected, read("icons.icns", bytes, info));
    return info;
  }
  // The preview keeps its asset: the fixture keeps the assets until the
  // case ends.
  CInterfacePtr<IPixmap> preview(const std::string& bytes, tResultCode expected = kcomSuccess) {
    // The number of kept assets makes the name unique: preview0.icns, then preview1.icns. Two
    // previews alive in one case therefore do not write over each other's file.
    CTestFileAsset* asset = keptAsset(folder.writeFile("preview" + std::to_string(assets.size()) + ".icns", bytes));
    void* out = nullptr;
    EXPECT_EQ(expected, filter->getPreview(asset, 0, IID_IPixmap, 0, 0, &out));
    CInterfacePtr<IPixmap> pixmap(static_cast<IPixmap*>(out));
    // Gives back the reference getPreview handed out; the returned pointer lives on the one the
    // smart pointer holds. Without this the reader would never be freed.
    if (out) static_cast<IPixmap*>(out)->Release();
    return pixmap;
  }
  // The result is a second interface of the same reader, not a copy: after setPage on it, the
  // pixmap passed in shows the new page.
  static CInterfacePtr<IMultiPage> pagesOf(IPixmap* pixmap) {
    CInterfacePtr<IMultiPage> pages;
    EXPECT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
    return pages;
  }
  // A failed ASSERT leaves only this helper, not the test that called it. A null pixmap is
  // reported here instead of being used.
  static void expectInfo(IPixmap* pixmap, unsigned bits, unsigned width, unsigned height) {
    ASSERT_TRUE(pixmap);
    unsigned b = 0, w = 0, h = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&b, &w, &h));
    EXPECT_EQ(bits, b);
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
  }
  // Reads the whole current page. Right and bottom are exclusive and rows have no padding, so a 16
  // x 12 page of 24 bits is 576 bytes. The pixmap must not be null.
  static std::string pixelsOf(IPixmap* pixmap) {
    unsigned bits = 0, width = 0, height = 0;
    EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    std::string out(size_t(width) * height * bits / 8, '\0');
    EXPECT_EQ(kcomSuccess, pixmap->getPixelsInRect(0, 0, width, height, unsigned(out.size()), out.data()));
    return out;
  }

  // Each asset is allocated on its own, so its address stays valid when the vector grows; pixmaps
  // from earlier previews may still use it.
  CTestFileAsset* keptAsset(const std::string& path) {
    return assets.emplace_back(std::make_unique<CTestFileAsset>(path)).get();
  }

  // Declared before the pictures of a case, which hold them.
  std::vector<std::unique_ptr<CTestFileAsset>> assets;
  // Readers hold the host; pictures recorded in an information outlive
  // the fixture's own members.
  static inline CIconTestHost iconHost;

 private:
  // Registering the module comes first, because CoCreateInstance finds the class by its ID. The
  // filter is initialized with the same host it is then offered to. A failed ASSERT ends this
  // helper only, so SetUp would go on without that filter.
  void offer(const char* path, const _GUID& classID) {
    const osFileSpec plugIn(path);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(classID, IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(iconHost.unknown(), &options));
    iconHost.offerModule(classID, module);
  }
};

TEST_F(IcnsImportTest, AFamilyThatPng2icnsWritesGivesThePixelsAndAlphaOfItsPngFiles) {
  std::vector<std::string> pngs;
  // The fixed seed makes the picture repeatable. Alpha is the column divided by the width, so at
  // 16 pixels it climbs from 0 to 15/16 along each row, and a mask that is shifted or belongs to
  // another size shows up in the comparison. The png32: prefix keeps the alpha channel in the
  // file.
  for (unsigned size : {16, 32, 48, 128}) {
    const std::string png = folder.path("icon" + std::to_string(size) + ".png");
    ASSERT_TRUE(run(CONVERT_PROGRAM, "-size " + std::to_string(size) + "x" + std::to_string(size) +
                                         " -seed 5 plasma:fractal -alpha set -channel A -fx 'i/w' +channel png32:" +
                                         png));
    pngs.push_back(png);
  }
  const std::string icns = folder.path("family.icns");
  ASSERT_TRUE(run(PNG2ICNS_PROGRAM, icns + " " + pngs[0] + " " + pngs[1] + " " + pngs[2] + " " + pngs[3]));
  const std::string file = fileBytes(icns);
  CRecordingAssetInformation* info = readIcons(file);
  EXPECT_EQ("Macintosh Icon Family", info->text(g_fidFileFormat));
  EXPECT_EQ("image/icns", info->text(g_fidFormatIdentifier));
  // 128 pixels at 72 per inch, about 1.78 inches: the size is that of the best page.
  EXPECT_DOUBLE_EQ(128 / 72.0, info->real(g_fidWidth));
  EXPECT_DOUBLE_EQ(72.0, info->real(g_fidVerticalResolution));
  EXPECT_EQ(2, info->integer(g_fidColorMode));
  expectInfo(info->pixmap(g_fidThumbnail), 32, 128, 128);

  const CInterfacePtr<IPixmap> pixmap = preview(file);
  const CInterfacePtr<IMultiPage> pages = pagesOf(pixmap);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  ASSERT_EQ(4u, count);
  // The order of preference, it32, ih32, il32, is32, gives falling sizes here. The PNG list rises,
  // so page 0 is compared with pngs[3], the 128-pixel one.
  const unsigned sizes[] = {128, 48, 32, 16};
  for (unsigned page = 0; page < count; ++page) {
    SCOPED_TRACE(sizes[page]);
    ASSERT_EQ(kcomSuccess, pages->setPage(page));
    expectInfo(pixmap, 32, sizes[page], sizes[page]);
    const std::string expected = folder.path("expected.rgba");
    // Writes the PNG as bare RGBA bytes without a header, the layout pixelsOf returns, so the two
    // compare byte for byte. Each page overwrites the file of the one before.
    ASSERT_TRUE(run(CONVERT_PROGRAM, pngs[3 - page] + " -depth 8 rgba:" + expected));
    EXPECT_EQ(fileBytes(expected), pixelsOf(pixmap));
  }
}

TEST_F(IcnsImportTest, PagesComeBestFirstWithoutMasks) {
  const std::string rgb16(16 * 16 * 3, '\x11'), rgb32(32 * 32 * 3, '\x22');
  // The 128-pixel element: four zero bytes, then three planes of 16384
  // bytes, each 126 runs of 130 and one of 4.
  std::string it32(4, '\0');
  // A code of 0x80 or more repeats the next byte code - 125 times: 0xFF gives 130 and 0x81 gives
  // 4, so 126 x 130 + 4 = 16384, one plane of 128 x 128.
  for (int channel = 0; channel < 3; ++channel) {
    for (int i = 0; i < 126; ++i) it32 += std::string("\xFF\x40", 2);
    it32 += std::string("\x81\x40", 2);
  }
  // The icons stand worst first, so the page order can only come from their rank. Of the five
  // elements, the mask and the unknown "zzzz" are no pages, which leaves three. The is32 and il32
  // data have the raw size, width x height x 3.
  const std::string file = icnsFile({element("is32", rgb16), element("s8mk", std::string(256, '\x80')),
                                     element("il32", rgb32), element("it32", it32), element("zzzz", "skip")});
  const CInterfacePtr<IPixmap> pixmap = preview(file);
  const CInterfacePtr<IMultiPage> pages = pagesOf(pixmap);
  unsigned count = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(3u, count);
  ASSERT_EQ(kcomSuccess, pages->getMaxSizes(&width, &height));
  EXPECT_EQ(128u, width);
  EXPECT_EQ(128u, height);
  // Only the 16-pixel icon has a mask of its size, so only the last page has 32 bits and ends its
  // first pixel with alpha 0x80.
  const struct {
    unsigned bits, size;
    std::string first;
  } expected[] = {{24, 128, std::string(3, '\x40')}, {24, 32, std::string(3, '\x22')},
                  {32, 16, std::string("\x11\x11\x11\x80", 4)}};
  for (unsigned page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    ASSERT_EQ(kcomSuccess, pages->setPage(page));
    expectInfo(pixmap, expected[page].bits, expected[page].size, expected[page].size);
    EXPECT_EQ(expected[page].first, pixelsOf(pixmap).substr(0, expected[page].bits / 8));
  }
  // Pages count from 0, so 3 is the first index past the end.
  EXPECT_EQ(kcomFailure, pages->setPage(3));
}

TEST_F(IcnsImportTest, RunLengthRepeatsAndCopiesWithinEachPlane) {
  // 256 pixels a plane: 0x80 repeats 7 three times, 0x7F copies 128 bytes,
  // then 0xFF repeats 9 130 times, cut to the 125 still missing.
  std::string plane = std::string("\x80\x07", 2) + '\x7F';
  for (int i = 0; i < 128; ++i) plane += char(i);
  plane += std::string("\xFF\x09", 2);
  const std::string data = plane + plane + plane;
  const std::string pixels = pixelsOf(preview(icnsFile({element("is32", data)})));
  ASSERT_EQ(size_t(16 * 16 * 3), pixels.size());
  // The planes are stored one after another but come out interleaved, so three pixels of value 7
  // are nine equal bytes. The copied bytes 0 to 127 fill pixels 3 to 130, and pixel 255 is the end
  // of the cut run.
  EXPECT_EQ(std::string(9, '\x07'), pixels.substr(0, 9));
  EXPECT_EQ(std::string(3, '\x00'), pixels.substr(9, 3));
  EXPECT_EQ(std::string(3, '\x7F'), pixels.substr((3 + 127) * 3, 3));
  EXPECT_EQ(std::string(3, '\x09'), pixels.substr(255 * 3, 3));
  // Data that end before the planes are whole fail the page.
  preview(icnsFile({element("is32", plane + plane)}), kcomFailure);
}

TEST_F(IcnsImportTest, OneBitIconsAreGreyWithTheirMaskAsAlpha) {
  std::string bitmap(128, '\0'), mask(128, '\0');
  bitmap[0] = '\x80';  // the top left pixel set
  mask[0] = '\xC0';    // the two top left pixels opaque
  // A mask follows the bitmap inside the same element: ICN# has 32 x 32 / 8 = 128 bytes of each,
  // ics# 32 of each. With it a pixel is grey then alpha, 16 bits; without it grey alone, 8 bits.
  // The first pixel is set and opaque, FF FF, the second clear and opaque, 00 FF.
  const struct {
    const char* type;
    std::string data;
    unsigned bits, width, height;
    std::string firstTwo;
  } cases[] = {
      {"ICN#", bitmap + mask, 16, 32, 32, std::string("\xFF\xFF\x00\xFF", 4)},
      {"ICN#", bitmap, 8, 32, 32, std::string("\xFF\x00", 2)},
      {"ics#", bitmap.substr(0, 32) + mask.substr(0, 32), 16, 16, 16, std::string("\xFF\xFF\x00\xFF", 4)},
      {"ich#", std::string(288, '\0'), 8, 48, 48, std::string(2, '\0')},
  };
  for (const auto& c : cases) {
    // The data size tells the two ICN# cases apart, 256 bytes with the mask and 128 without.
    SCOPED_TRACE(c.type + std::to_string(c.data.size()));
    const CInterfacePtr<IPixmap> pixmap = preview(icnsFile({element(c.type, c.data)}));
    expectInfo(pixmap, c.bits, c.width, c.height);
    EXPECT_EQ(c.firstTwo, pixelsOf(pixmap).substr(0, c.firstTwo.size()));
  }
  // A bitmap shorter than its size fails.
  preview(icnsFile({element("ICN#", bitmap.substr(0, 100))}), kcomFailure);
}

TEST_F(IcnsImportTest, FourAndEightBitIconsUseTheStandardPalettes) {
  // In the 8-bit rows, index 0xD7 (215) is the first red of the ramps, EE 00 00; 0x24 (36) is the
  // first cube entry with red CC; 0xFE (254) is the darkest grey, 11 11 11. Four-bit icons hold
  // two pixels a byte, high half first: 0x6C is colour 6, 00 00 D4, then colour 12, C0 C0 C0. Zero
  // filler gives white. The 16 x 12 types also show width and height confused.
  const struct {
    const char* type;
    std::string data;
    unsigned width, height;
    std::string firstThree;  // of pixels 0, 1 and 2
  } cases[] = {
      {"icl8", std::string("\x00\xD7\xFF", 3) + std::string(32 * 32 - 3, '\0'), 32, 32,
       std::string("\xFF\xFF\xFF\xEE\x00\x00\x00\x00\x00", 9)},
      {"icm8", std::string("\x01\x24\xFE", 3) + std::string(16 * 12 - 3, '\0'), 16, 12,
       std::string("\xFF\xFF\xCC\xCC\xFF\xFF\x11\x11\x11", 9)},
      {"icl4", std::string("\x01\xF0", 2) + std::string(32 * 32 / 2 - 2, '\0'), 32, 32,
       std::string("\xFF\xFF\xFF\xFC\xF3\x05\x00\x00\x00", 9)},
      {"icm4", std::string("\x6C", 1) + std::string(16 * 12 / 2 - 1, '\0'), 16, 12,
       std::string("\x00\x00\xD4\xC0\xC0\xC0\xFF\xFF\xFF", 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const CInterfacePtr<IPixmap> pixmap = preview(icnsFile({element(c.type, c.data)}));
    expectInfo(pixmap, 24, c.width, c.height);
    EXPECT_EQ(c.firstThree, pixelsOf(pixmap).substr(0, 9));
  }
}

TEST_F(IcnsImportTest, AMaskOfTheIconsSizeGivesItsAlpha) {
  const std::string rgb(32 * 32 * 3, '\x50');
  std::string alpha(32 * 32, '\x33');
  // The mask stands before its icon here and after it further down: matching goes by size, not by
  // place in the file.
  const CInterfacePtr<IPixmap> masked = preview(icnsFile({element("l8mk", alpha), element("il32", rgb)}));
  expectInfo(masked, 32, 32, 32);
  EXPECT_EQ(std::string("\x50\x50\x50\x33", 4), pixelsOf(masked).substr(0, 4));
  // A 16-pixel mask does not fit a 32-pixel icon, which therefore stays at 24 bits instead of
  // taking wrong alpha.
  expectInfo(preview(icnsFile({element("s8mk", std::string(256, '\x33')), element("il32", rgb)})), 24, 32, 32);
  // A mask the file cuts short gives alpha to the rows it holds.
  std::string file = icnsFile({element("il32", rgb), element("l8mk", alpha)});
  // The mask is the last element, so dropping 31 of its 32 rows leaves 32 bytes, one row. The
  // lengths in the heads still claim all of it.
  file = file.substr(0, file.size() - 32 * 31);
  const std::string cut = pixelsOf(preview(file));
  // Byte 3 is the alpha of the first pixel, covered by the row that is left. Byte 32 x 4 + 3 is
  // that of the first pixel one row down, which has no mask byte and comes out opaque.
  EXPECT_EQ('\x33', cut[3]);
  EXPECT_EQ('\xFF', cut[32 * 4 + 3]);
}

TEST_F(IcnsImportTest, EmbeddedPngAndJpegImagesAreDecodedByTheirFilters) {
  const std::string png = folder.path("embedded.png"), jpeg = folder.path("embedded.jpg");
  // No icon type measures 40 x 30, so that size can only come from the embedded image's own
  // pixmap.
  ASSERT_TRUE(run(CONVERT_PROGRAM, "-size 40x30 xc:'#204060' -strip PNG24:" + png));
  ASSERT_TRUE(run(CONVERT_PROGRAM, "-size 40x30 xc:'#204060' -quality 95 " + jpeg));
  for (const std::string& image : {png, jpeg}) {
    SCOPED_TRACE(image);
    const std::string file = icnsFile({element("ic08", fileBytes(image))});
    CRecordingAssetInformation* info = readIcons(file);
    // The type ic08 has no known size and there is no other icon to take one from, so the width
    // stays unset although the thumbnail can be decoded.
    EXPECT_FALSE(info->has(g_fidWidth));
    const CInterfacePtr<IPixmap> thumbnail = info->pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail);
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    EXPECT_EQ(40u, width);
    EXPECT_EQ(30u, height);
    const std::string first = pixelsOf(thumbnail).substr(0, 3);
    // The tolerance is for JPEG, which does not keep colours exactly. Checking red and blue, 0x20
    // and 0x60, would reveal swapped channels.
    EXPECT_NEAR(0x20, u8(first[0]), 3);
    EXPECT_NEAR(0x60, u8(first[2]), 3);
  }
  // Both images went to their own filters; the general preview was not asked.
  EXPECT_EQ(0u, iconHost.generalPreviews);
}

TEST_F(IcnsImportTest, AJpeg2000ImageFallsBackToTheGeneralPreviewAndElseTheNextPageServes) {
  const std::string png = folder.path("source.png"), j2k = folder.path("embedded.j2k");
  ASSERT_TRUE(run(CONVERT_PROGRAM, "-size 20x10 xc:red " + png));
  ASSERT_TRUE(run(OPJ_COMPRESS_PROGRAM, "-n 1 -i " + png + " -o " + j2k));
  const std::string codestream = fileBytes(j2k);
  // Makes sure the program wrote a bare codestream, which starts with these marker bytes, and not
  // a JP2 container. The rest of the case depends on that signature.
  ASSERT_EQ(std::string("\xFF\x4F\xFF", 3), codestream.substr(0, 3));
  const std::string file = icnsFile({element("ic08", codestream), element("is32", std::string(768, '\x11'))});
  // No filter for it: the page fails and the icon serves the thumbnail.
  expectInfo(readIcons(file)->pixmap(g_fidThumbnail), 24, 16, 16);
  EXPECT_EQ(1u, iconHost.generalPreviews);
  // A preview does not move on to the next icon as the thumbnail does: it fails when the best
  // page, the ic08, cannot be decoded.
  preview(file, kcomFailure);
  // The filter manager's preview, when it makes one, is the page.
  const std::string other = folder.writeFile("other.icns", icnsFile({element("is32", std::string(768, '\x22'))}));
  // Stands in for the manager by previewing a second icon file with the same filter. The asset is
  // kept because the resulting pixmap goes on using it. The function refers to locals of this
  // case, so it may be called only while the case runs.
  iconHost.generalPreview = [&](IAssetAccess*, void** out) {
    return filter->getPreview(keptAsset(other), 0, IID_IPixmap, 0, 0, out);
  };
  // 0x22 is the colour of the other file; the is32 beside the ic08 is 0x11, so the pixels must
  // come from the general preview.
  EXPECT_EQ(std::string(3, '\x22'), pixelsOf(preview(file)).substr(0, 3));
}

TEST_F(IcnsImportTest, EmbeddedIconFamiliesAreNotReadAgainWithoutEnd) {
  // An icon family inside an "ic08" is not handed to the general preview.
  const std::string inner = icnsFile({element("ic08", "no known signature here")});
  preview(icnsFile({element("ic08", inner)}), kcomFailure);
  EXPECT_EQ(0u, iconHost.generalPreviews);
  // A manager that reads each embedded image as an icon family again ends
  // after four levels.
  const std::string looping =
      folder.writeFile("loop.icns", icnsFile({element("ic08", std::string("\xFF\x4F\xFF", 3) + std::string(20, 'x'))}));
  // The file's ic08 carries the JPEG 2000 signature, so each level turns to the general preview,
  // which opens the same file again.
  iconHost.generalPreview = [&](IAssetAccess*, void** out) {
    return filter->getPreview(keptAsset(looping), 0, IID_IPixmap, 0, 0, out);
  };
  CTestFileAsset asset(looping);
  void* out = nullptr;
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out));
  // Each of the four permitted levels asks once and the next is refused, so the failure passes
  // back up through all of them. Without the limit the calls would recurse until the stack ran
  // out.
  EXPECT_EQ(4u, iconHost.generalPreviews);
}

TEST_F(IcnsImportTest, DamagedFilesGiveAnErrorOrAFailingPage) {
  const std::string good = icnsFile({element("is32", std::string(768, '\x11'))});
  // A length of 7 is less than the 8-byte head it has to count, so no data size can be derived
  // from it.
  const std::string shortHead = "icns" + be32(20) + "is32" + be32(7) + std::string(8, '\0');
  std::string pastEnd = good;
  // Bytes 8 to 11 are the element's type and 12 to 15 its length, the field replaced here.
  pastEnd.replace(12, 4, be32(5000));  // cut to the bytes left: the page is short
  // Leaves 668 of the 768 bytes of pixels, while both lengths still claim them all.
  const std::string lengthPastFile = good.substr(0, good.size() - 100);
  // The columns are the results of reading and of previewing, and whether a width is recorded.
  // Reading succeeds once the signature is right, even with no usable element. In "element past
  // the total" the length is cut to the 768 bytes that follow, exactly a whole 16-pixel icon, so
  // its preview works.
  const struct {
    const char* name;
    std::string file;
    tResultCode read, preview;
    bool sized;
  } cases[] = {
      {"not icns", "icnx" + good.substr(4), kcomFailure, kcomFailure, false},
      {"three bytes", "icn", kcomFailure, kcomFailure, false},
      {"total below 8", "icns" + be32(7), kcomSuccess, kcomFailure, false},
      {"cut element head", good.substr(0, 12), kcomSuccess, kcomFailure, false},
      {"element length 7", shortHead, kcomSuccess, kcomFailure, false},
      {"element past the total", pastEnd, kcomSuccess, kcomSuccess, true},
      {"element past the file", lengthPastFile, kcomSuccess, kcomFailure, true},
      {"coded data ending early", icnsFile({element("is32", std::string("\x80\x07", 2))}), kcomSuccess, kcomFailure,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = readIcons(c.file, c.read);
    if (c.read == kcomSuccess) {
      EXPECT_EQ("Macintosh Icon Family", info->text(g_fidFileFormat));
    }
    // The width follows from the element's type, not from its pixels, so it is set even for the
    // two files whose icon cannot be decoded.
    EXPECT_EQ(c.sized, info->has(g_fidWidth));
    preview(c.file, c.preview);
  }
}

TEST_F(IcnsImportTest, WithoutAHostOnlyTheFileFormatIsSet) {
  // A second filter made directly from the class ID. SetUp initialized only the fixture's filter,
  // so this one has no host.
  CInterfacePtr<IFilter1> bare;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(kIcnsImportClass, IID_IFilter1, reinterpret_cast<void**>(&bare)));
  CTestFileAsset asset(folder.writeFile("bare.icns", icnsFile({element("is32", std::string(768, '\x11'))})));
  CRecordingAssetInformation* info = fresh();
  EXPECT_EQ(kcomSuccess, bare->readAssetInformation(&asset, 0, info));
  EXPECT_EQ("Macintosh Icon Family", info->text(g_fidFileFormat));
  EXPECT_FALSE(info->has(g_fidWidth));
  EXPECT_FALSE(info->pixmap(g_fidThumbnail));
  void* out = nullptr;
  EXPECT_EQ(kcomFailure, bare->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out));
  // Asking for an interface other than a pixmap is answered differently from a preview that
  // failed.
  EXPECT_EQ(kcomNotImplemented, bare->getPreview(&asset, 0, IID_IUnknown, 0, 0, &out));
}

}  // namespace

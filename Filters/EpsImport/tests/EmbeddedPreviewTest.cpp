// The previews a file carries beside its PostScript: the TIFF section of
// a DOS EPS (written by epstool, or by the test's own 28-byte header)
// rendered by the built TIFF filter through the host's managers, and the
// JPEG that one page-layout program embeds in a binary section.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "COrvanCOM.h"
#include "EpsPreview.h"
#include "EpsPreviewHost.h"
#include "EpsPreviewSupport.h"
#include "SubFilterClassIDs.h"

namespace {

std::string le32(u32 v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// A DOS EPS of `postScript` with `tiff` behind it.
std::string dosEpsWithTiff(const std::string& postScript, const std::string& tiff) {
  const u32 postScriptOffset = 30, tiffOffset = postScriptOffset + u32(postScript.size());
  return "\xC5\xD0\xD3\xC6" + le32(postScriptOffset) + le32(u32(postScript.size())) + le32(0) + le32(0) +
         le32(tiffOffset) + le32(u32(tiff.size())) + std::string("\xFF\xFF", 2) + postScript + tiff;
}

const char kPostScript[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Test\n%%BoundingBox: 0 0 40 30\n%%EndComments\n"
    "1 0 0 setrgbcolor 0 0 20 30 rectfill\n0 0 1 setrgbcolor 20 0 20 30 rectfill\nshowpage\n%%EOF\n";

class EmbeddedPreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerPreviewComponents();
    const osFileSpec plugIn(TIFF_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
  }
  void SetUp() override {
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_TiffImport, IID_IPlugInModule,
                                                               reinterpret_cast<void**>(&m_tiffFilter)));
    m_host.filterClassID = CLSID_TiffImport;
    m_host.filter = m_tiffFilter;
  }

  void hostFile(PreviewFile& file) {
    file.info()->filterMgr = static_cast<IFilterMgr*>(&m_host);
    file.info()->assetStoreMgr = static_cast<IAssetStoreMgr*>(&m_host);
  }
  static tResultCode fullImage(PreviewFile& file, tPixels* pixels) {
    CInterfacePtr<IPixmap> pixmap;
    const tResultCode result = epsGetPixmap(file.info(), file.reader(), kepsPreviewFull, 64, 64, 0, &pixmap);
    *pixels = pixelsOf(pixmap);
    return result;
  }
  // The TIFF filter's preview of the TIFF alone.
  tPixels tiffPreview(const std::string& tiff) {
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(0, createMemoryStreamInstance(&stream));
    stream->write(tiff.data(), tiff.size());
    CTestStreamAsset* asset = CTestStreamAsset::create(stream, nullptr);
    CInterfacePtr<IFilter1> filter;
    EXPECT_EQ(0, m_tiffFilter->QueryInterface(IID_IFilter1, reinterpret_cast<void**>(&filter)));
    void* pixmap = nullptr;
    EXPECT_EQ(0, filter->getPreview(asset, 0, IID_IPixmap, 64, 64, &pixmap));
    asset->Release();
    const tPixels pixels = pixelsOf(static_cast<IPixmap*>(pixmap));
    if (pixmap) static_cast<IPixmap*>(pixmap)->Release();
    return pixels;
  }

  TestFolder m_folder;
  CPreviewHost m_host;
  CInterfacePtr<IPlugInModule> m_tiffFilter;
};

TEST_F(EmbeddedPreviewTest, TheTiffSectionGoesThroughTheTiffFilter) {
  writeWholeFile(m_folder.path("in.eps"), kPostScript);
  const std::string command = std::string(EPSTOOL_PROGRAM) + " --quiet --add-tiff-preview --device tiff24nc " +
                              m_folder.path("in.eps") + " " + m_folder.path("out.eps") + " >/dev/null 2>&1";
  ASSERT_EQ(0, std::system(command.c_str()));
  const std::string fromEpstool = readWholeFile(m_folder.path("out.eps"));
  ASSERT_GT(fromEpstool.size(), 30u);
  // The TIFF section as the header names it.
  const u32 tiffOffset = u8(fromEpstool[20]) | u8(fromEpstool[21]) << 8 | u8(fromEpstool[22]) << 16;
  const u32 tiffLength = u8(fromEpstool[24]) | u8(fromEpstool[25]) << 8 | u8(fromEpstool[26]) << 16;
  ASSERT_LE(u64(tiffOffset) + tiffLength, fromEpstool.size());
  const std::string tiff = fromEpstool.substr(tiffOffset, tiffLength);
  const tPixels expected = tiffPreview(tiff);
  ASSERT_EQ(40u, expected.width);
  ASSERT_EQ(30u, expected.height);

  const struct {
    const char* name;
    std::string file;
  } cases[] = {{"epstool's", fromEpstool}, {"the test's own header", dosEpsWithTiff(kPostScript, tiff)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewFile file(c.file);
    ASSERT_TRUE(file.parsed());
    hostFile(file);
    tPixels pixels;
    ASSERT_EQ(0, fullImage(file, &pixels));
    EXPECT_EQ(expected.bytes, pixels.bytes);
    // Left red, right blue.
    EXPECT_GT(pixels.bytes[(15 * 40 + 5) * 3], 200);
    EXPECT_GT(pixels.bytes[(15 * 40 + 35) * 3 + 2], 200);
    EXPECT_EQ(1u, m_host.temporaryAssets);
    m_host.temporaryAssets = 0;
    // The temporary asset and its sub-stream are gone.
    EXPECT_EQ(0u, file.extraStreamReferences());
  }
}

TEST_F(EmbeddedPreviewTest, WithoutTheManagersTheTiffStepIsSkipped) {
  const std::string tiff = "II*\0garbage";
  PreviewFile file(dosEpsWithTiff(kPostScript, tiff));
  ASSERT_TRUE(file.parsed());
  tPixels pixels;
  EXPECT_NE(0, fullImage(file, &pixels));
  EXPECT_EQ(0u, m_host.temporaryAssets);
  EXPECT_TRUE(pixels.bytes.empty());

  // A TIFF the filter cannot read gives no pixmap either.
  hostFile(file);
  EXPECT_NE(0, fullImage(file, &pixels));
  EXPECT_EQ(1u, m_host.temporaryAssets);
  EXPECT_EQ(0u, file.extraStreamReferences());
}

// ---- The page-layout program's JPEG

std::string stormFile(const std::string& creator, const std::string& count, const std::string& binary) {
  return std::string(eps_builder::kFirstLine) + "%%Creator: " + creator + "\n%%BoundingBox: 0 0 24 16\n" +
         "%%EndComments\n%%BeginSetup\n%%EndSetup\n%%BeginBinary: " + count + "\n" + binary + "\n%%EndBinary\n";
}

TEST_F(EmbeddedPreviewTest, AStormFileGivesItsJpeg) {
  for (const u32 components : {3u, 4u}) {
    SCOPED_TRACE(components);
    const std::string jpeg = jpegOf(m_folder, 24, 16, components, gradient(24, 16, components));
    ASSERT_FALSE(jpeg.empty());
    const std::string binary = "leading bytes" + jpeg;
    PreviewFile file(stormFile("  Storm Software 1.0", "(" + std::to_string(binary.size()), binary));
    tPixels pixels;
    ASSERT_EQ(0, fullImage(file, &pixels));
    EXPECT_EQ(24u, pixels.bits);
    EXPECT_EQ(24u, pixels.width);
    EXPECT_EQ(16u, pixels.height);
    EXPECT_EQ(decodedForDisplay(jpeg, 24 * 3), pixels.bytes);
  }
}

TEST_F(EmbeddedPreviewTest, OtherStormFilesGiveNone) {
  const std::string jpeg = jpegOf(m_folder, 24, 16, 3, gradient(24, 16, 3));
  const std::string size = std::to_string(jpeg.size());
  const struct {
    const char* name;
    std::string file;
    tResultCode result;
  } cases[] = {
      {"another creator", stormFile("Other 1.0", size, jpeg), kcomFailure},
      {"a count of 0", stormFile("Storm", "0", jpeg), kcomNotImplemented},
      {"no marker inside the count", stormFile("Storm", "10", "0123456789" + jpeg), kcomFailure},
      {"a damaged JPEG", stormFile("Storm", size, jpeg.substr(0, 60)), kcomFailure},
      {"no binary section", std::string(eps_builder::kFirstLine) + "%%Creator: Storm\n%%EndComments\n", kcomFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewFile file(c.file);
    tPixels pixels;
    EXPECT_EQ(c.result, fullImage(file, &pixels));
    EXPECT_TRUE(pixels.bytes.empty());
  }
}

}  // namespace

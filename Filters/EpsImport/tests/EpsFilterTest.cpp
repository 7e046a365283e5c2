// The EPS filter plug-in as the application runs it: loaded by class ID,
// initialised with the filter tests' host (FilterTestHost.h), whose format
// list leads its IPTC and XMP calls to recording doubles, reading files on
// disk with resource forks kept in side files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "EpsHeaderBuilder.h"
#include "EpsPreviewHost.h"
#include "EpsPreviewSupport.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "FilterTestHost.h"
#include "IPixmap.h"
#include "IReferencedAssets.h"
#include "PictBuilder.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "SubFilterClassIDs.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestUnknown.h"
#include "uerErrors.h"

namespace {

// {098021E9-8F63-11D2-8E16-008048FDADA5}
constexpr _GUID kEpsImportClass = {0x098021E9, 0x8F63, 0x11D2, {0x8E, 0x16, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
// {828BF809-AA29-11D2-8E57-008048FDADA5} and its neighbours: the text settings.
constexpr _GUID kAddText = {0x828BF809, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};
constexpr _GUID kReadAllText = {0xC49C2553, 0xE15D, 0x4432, {0xB3, 0xE5, 0xE0, 0xC2, 0xA5, 0x74, 0x84, 0xC5}};
constexpr _GUID kMaxText = {0x828BF80A, 0xAA29, 0x11D2, {0x8E, 0x57, 0x00, 0x80, 0x48, 0xFD, 0xAD, 0xA5}};

const std::string kHeader("\x1C\x01\x3C\x00", 4);
const std::string kIPTC = std::string("\x1C\x02\x78\x00\x07", 5) + "Caption";

// A plain EPS of `width` x `height` points with `comments` after the
// first line.
std::string plainEps(int width, int height, const std::string& comments = "") {
  return std::string(eps_builder::kFirstLine) + "%%BoundingBox: 0 0 " + std::to_string(width) + " " +
         std::to_string(height) + "\n" + comments + "%%EndComments\n" + eps_builder::bodyLines(3);
}

std::string illustratorAt(size_t offset) {
  std::string file = "%!PS-Adobe-3.0\n";
  if (offset > file.size()) file += std::string(offset - file.size() - 1, '%') + "\n";
  return file + "%%Creator: Adobe Illustrator(R) 11\n%%BoundingBox: 0 0 72 72\n" + eps_builder::bodyLines(3);
}

std::string pictOfSide(int side) {
  return pict_builder::PictBuilder(2, {0, 0, side, side})
      .op(0x1A)
      .color(0xFFFF, 0, 0)
      .op(0x31)
      .rect({0, 0, side, side})
      .finish();
}

u32 widthOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&bits, &width, &height) == kcomSuccess ? width : 0;
}

// The information's IReferencedAssets: keeps the number of assets of each
// collection handed over.
class CReferencedAssetsRecorder final : public CTestCounted<IReferencedAssets> {
 public:
  CReferencedAssetsRecorder() : CTestCounted(IID_IReferencedAssets) {}
  std::vector<unsigned> collectionSizes;

  unsigned held() const { return count() - 1; }

  tResultCode setReferencedAssets(IAssetAccessCollection* assets) override {
    unsigned size = 0;
    if (!assets || assets->getCount(&size) != kcomSuccess) return kcomFailure;
    collectionSizes.push_back(size);
    return kcomSuccess;
  }
  tResultCode setReferencedRecords(IPack*) override { return kcomNotImplemented; }
  tResultCode addReferencedAsset(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode addReferencedRecord(unsigned short*, void*, unsigned, int) override { return kcomNotImplemented; }

 private:
  void released(u32) override {}
};

// A folder of the test: finds the files it contains by name. The assets
// it hands out live as long as it does.
class CFolderDouble final : public CTestCounted<CAssetAccessStub> {
 public:
  explicit CFolderDouble(std::string path) : CTestCounted(IID_IAssetAccess), m_path(std::move(path)) {}

  int hasDataStream() override { return 0; }

  tResultCode findRelatedAssetByName(_GUID, unsigned short* name, IAssetAccess*, IAssetAccess** found) override {
    *found = nullptr;
    const std::string path = m_path + "/" + CXString(name).getUTF8String();
    if (!std::ifstream(path)) return kcomFailure;
    m_found.push_back(std::make_unique<CTestFileAsset>(path));
    m_found.back()->AddRef();
    *found = m_found.back().get();
    return kcomSuccess;
  }

 private:
  const std::string m_path;
  std::vector<std::unique_ptr<CTestFileAsset>> m_found;
  void released(u32) override {}
};

// A file in a folder that knows its container.
class CDocumentInFolder final : public CTestCounted<CAssetAccessStub> {
 public:
  CDocumentInFolder(const std::string& folder, const std::string& path)
      : CTestCounted(IID_IAssetAccess), m_folder(folder), m_file(path) {}

  unsigned held() const { return count() - 1; }

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** stream) override { return m_file.getDataStream(mode, stream); }
  tResultCode getRsrcStream(int mode, IDataStream** stream) override { return m_file.getRsrcStream(mode, stream); }
  tResultCode getContainer(IAssetAccess** container) override {
    m_folder.AddRef();
    *container = &m_folder;
    return kcomSuccess;
  }

 private:
  CFolderDouble m_folder;
  CTestFileAsset m_file;
  void released(u32) override {}
};

IDataStream* memoryStreamOf(const std::string& bytes) {
  IDataStream* stream = nullptr;
  if (createMemoryStreamInstance(&stream) != 0) return nullptr;
  if (stream->write(bytes.data(), bytes.size()) != 0 || stream->setPos(0) != 0) {
    stream->Release();
    return nullptr;
  }
  return stream;
}

class EpsFilter : public FilterPlugInTest {
 protected:
  EpsFilter() : FilterPlugInTest(EPS_IMPORT_MODULE, kEpsImportClass) {}

  void SetUp() override {
    FilterPlugInTest::SetUp();
    ASSERT_TRUE(folder.ok());
    useThumbnails(0, 256, testHost.unknown());
  }
  void TearDown() override {
    FilterPlugInTest::TearDown();
    EXPECT_EQ(0u, testHost.held()) << "the filter gives its host back";
  }

  std::string file(const std::string& name, const std::string& bytes, const std::string& fork = "") {
    const std::string path = folder.writeFile(name, bytes);
    if (!fork.empty()) folder.writeFile(name + ".rsrc", fork);
    return path;
  }

  tResultCode read(const std::string& path, CRecordingAssetInformation* information, unsigned format = 0) {
    CTestFileAsset asset(path);
    const tResultCode result = filter->readAssetInformation(&asset, format, information);
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }

  CRecordingAssetInformation* newInformation() {
    m_informations.emplace_back(
        std::make_unique<CRecordingAssetInformation>(CRecordingAssetInformation::fieldsOf(filter)));
    return m_informations.back().get();
  }

  TestFolder folder;
  CFilterTestHost testHost;

 private:
  std::vector<std::unique_ptr<CRecordingAssetInformation>> m_informations;
};

TEST_F(EpsFilter, TheQuickTestTellsEpsFromIllustratorAndPostScriptAndRefusesSilently) {
  const std::string dosWithoutSection = eps_builder::dosEps(plainEps(72, 72)).replace(4, 4, std::string(4, '\0'));
  // The format each file is taken as; -1 for none.
  const struct {
    const char* name;
    std::string bytes;
    int format;
  } kCases[] = {
      {"a plain EPS", plainEps(72, 72), 0},
      {"Illustrator's creator at offset 15", illustratorAt(15), 1},
      {"Illustrator's creator at offset 479", illustratorAt(479), 1},
      {"Illustrator's creator at offset 480", illustratorAt(480), 2},
      {"a DOS EPS", eps_builder::dosEps(plainEps(72, 72)), 0},
      {"a PostScript document", "%!PS-Adobe-3.0\n%%Pages: 2\n%%EndComments\n", 2},
      {"EPSF named on the second line only", "%!PS-Adobe-3.0\n%%Title: EPSF-3.0\n", 2},
      {"four bytes", "%!PS", -1},
      {"a DOS EPS header naming offset 0", dosWithoutSection, -1},
      {"no PostScript", "%!PDF-1.4 and more bytes\n", -1},
  };
  const char* const kNames[] = {"Encapsulated PostScript", "Illustrator Document", "PostScript Document"};
  for (const auto& c : kCases) {
    const std::string path = file("case.eps", c.bytes);
    for (unsigned format : {0u, 1u, 2u}) {
      SCOPED_TRACE(std::string(c.name) + " as " + kNames[format]);
      uerResetError();
      CRecordingAssetInformation* const information = newInformation();
      const bool taken = c.format == int(format);
      EXPECT_EQ(taken ? kcomSuccess : kcomFailure, read(path, information, format));
      unsigned number = 0;
      uerGetError(&number);
      if (!taken) {
        EXPECT_EQ(0u, number) << "a refusal records no error";
        EXPECT_EQ(0u, information->count());
      } else {
        EXPECT_EQ(kNames[format], information->text(g_fidFileFormat));
      }
    }
  }
}

TEST_F(EpsFilter, TheHeaderFieldsOfAPhotoshopCmykFile) {
  const std::string resources = eps_builder::hundredBytesOfResources() + eps_builder::photoshopResource(1028, kIPTC);
  const std::string comments =
      "%%Creator: Adobe Photoshop Version 7.0\n%%Copyright: Test Owner\n"
      "%ImageData: 900 600 8 4 0 1 1 \"beginimage\"\n%%DocumentFonts: Times-Roman\n%%+ Helvetica\n"
      "%%DocumentCustomColors: (Gold)\n%%+ (Silver)\n" +
      eps_builder::photoshopBlock(u32(resources.size()), resources);
  CRecordingAssetInformation& information = *newInformation();
  ASSERT_EQ(kcomSuccess, read(file("photo.eps", plainEps(216, 144, comments)), &information));
  EXPECT_DOUBLE_EQ(3.0, information.real(g_fidWidth));
  EXPECT_DOUBLE_EQ(2.0, information.real(g_fidHeight));
  EXPECT_DOUBLE_EQ(300.0, information.real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(300.0, information.real(g_fidVerticalResolution));
  EXPECT_EQ(3, information.integer(g_fidColorModel));
  EXPECT_EQ(2, information.integer(g_fidColorMode));
  EXPECT_EQ(0, information.integer(g_fidEPSType));
  EXPECT_EQ("Times-Roman\rHelvetica", information.text(g_fidFontNames));
  EXPECT_EQ("Gold\rSilver", information.text(g_fidColorNames));
  EXPECT_EQ("Adobe Photoshop Version 7.0", information.text(g_fidCreatingSoftware));
  EXPECT_EQ("Test Owner", information.text(g_fidCopyright));
  EXPECT_EQ("3.0", information.text(g_fidPostScriptVersion));
  EXPECT_EQ("3.0", information.text(g_fidEPSFVersion));
  const std::vector<CRecordingSubFilter::tCall> iptc = testHost.iptc().calls();
  ASSERT_EQ(1u, iptc.size());
  EXPECT_EQ(kHeader + kIPTC, iptc[0].data) << "the Photoshop record behind the envelope header";
  EXPECT_EQ(0, iptc[0].write);
  EXPECT_TRUE(testHost.xmp().calls().empty());
}

TEST_F(EpsFilter, TheProfileNameComesFromTheEmbeddedProfileThenTheResourcesThenTheLine) {
  const std::string rgb = readWholeFile("/usr/share/color/icc/ghostscript/default_rgb.icc");
  const std::string gray = readWholeFile("/usr/share/color/icc/ghostscript/default_gray.icc");
  ASSERT_FALSE(rgb.empty());
  ASSERT_FALSE(gray.empty());
  const std::string junk(64, '\x11');
  // The descriptions as exiftool reads them.
  const struct {
    const char* name;
    std::string embedded, resource;
    const char* expected;
  } kCases[] = {
      {"both", rgb, gray, "Artifex Software sRGB ICC Profile"},
      {"an unreadable embedded profile", junk, gray, "Artifex Software sGray ICC Profile"},
      {"no profile to read", junk, "", "test"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    tEpsImage image{4, 3, 8, 3, 0, 1, 1, std::string(36, '\x40')};
    image.profile = c.embedded;
    if (!c.resource.empty()) image.resources = eps_builder::photoshopResource(1039, c.resource);
    CRecordingAssetInformation& information = *newInformation();
    ASSERT_EQ(kcomSuccess, read(file("profile.eps", photoshopEps(image)), &information));
    EXPECT_EQ(c.expected, information.text(g_fidICCProfileName));
  }
}

// The sub-filters run first, so a text the header sets replaces theirs,
// and one it lacks must not be set at all, or it would blank theirs.
TEST_F(EpsFilter, EmptyTextsAreNotSetAndTheFilesTextsAre) {
  const struct {
    const char* comments;
    size_t copyrightSets;
  } kCases[] = {{"", 0}, {"%%Copyright: From the comments\n", 1}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.comments);
    CRecordingAssetInformation& information = *newInformation();
    ASSERT_EQ(kcomSuccess, read(file("texts.eps", plainEps(72, 72, c.comments)), &information));
    const std::vector<_GUID> calls = information.setCalls();
    EXPECT_EQ(c.copyrightSets, size_t(std::count(calls.begin(), calls.end(), g_fidCopyright)));
    EXPECT_EQ(0, std::count(calls.begin(), calls.end(), g_fidCreatingSoftware));
  }
}

TEST_F(EpsFilter, APageWithoutSizeGetsASquareThumbnailAndNoComputedResolution) {
  const std::string file_ = std::string(eps_builder::kFirstLine) + "%%Creator: No Box\n" +
                            imageDataLine(tEpsImage{4, 3, 8, 3, 0, 1, 1}) +
                            "%%EndComments\ngsave\n40 dict begin\nbeginimage\n" + std::string(36, '\x40');
  CRecordingAssetInformation& information = *newInformation();
  ASSERT_EQ(kcomSuccess, read(file("nobox.eps", file_), &information));
  EXPECT_DOUBLE_EQ(0.0, information.real(g_fidWidth));
  EXPECT_DOUBLE_EQ(72.0, information.real(g_fidHorizontalResolution));
  EXPECT_EQ(4u, widthOf(information.pixmap(g_fidThumbnail)));
  CTestFileAsset asset(folder.path("nobox.eps"));
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &out));
  static_cast<IPixmap*>(out)->Release();
}

TEST_F(EpsFilter, WithoutResourcesTheForkGivesTheIptcAndTheXmpPacketGoesAsItIs) {
  const std::string packet = "<?xpacket begin=\"\"?>\n<x:xmpmeta/>\n<?xpacket end=\"w\"?>";
  const std::string fork = rsrc_builder::forkBytes({{"ANPA", 10000, "", kIPTC}});
  CRecordingAssetInformation& information = *newInformation();
  ASSERT_EQ(
      kcomSuccess,
      read(file("xmp.eps",
                plainEps(72, 72, "%ADO_ContainsXMP: MainFirst\n") + packet + "\n" + eps_builder::bodyLines(2), fork),
           &information));
  const std::vector<CRecordingSubFilter::tCall> iptc = testHost.iptc().calls(), xmp = testHost.xmp().calls();
  ASSERT_EQ(1u, iptc.size());
  EXPECT_EQ(kHeader + kIPTC, iptc[0].data);
  ASSERT_EQ(1u, xmp.size());
  EXPECT_NE(std::string::npos, xmp[0].data.find("<x:xmpmeta/>"));
  EXPECT_EQ(0, xmp[0].write);
}

TEST_F(EpsFilter, AFileWithoutResolutionGetsSeventyTwoDpi) {
  CRecordingAssetInformation& information = *newInformation();
  ASSERT_EQ(kcomSuccess, read(file("plain.eps", plainEps(288, 216)), &information));
  EXPECT_DOUBLE_EQ(72.0, information.real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, information.real(g_fidVerticalResolution));
  EXPECT_DOUBLE_EQ(4.0, information.real(g_fidWidth));
  EXPECT_FALSE(information.has(g_fidCreatingSoftware)) << "an empty text sets nothing";
  EXPECT_FALSE(information.pixmap(g_fidThumbnail)) << "no source, no default picture: no thumbnail";
}

TEST_F(EpsFilter, TheThumbnailSourceOptionOrdersTheSources) {
  const std::string image = photoshopEps(tEpsImage{4, 3, 8, 3, 0, 1, 1, std::string(36, '\x40')});
  const std::string fork = rsrc_builder::forkBytes({{"PICT", 256, "", pictOfSide(8)}});
  const std::string path = file("both.eps", image, fork);
  const struct {
    int source;
    u32 width;
  } kCases[] = {{0, 4}, {1, 8}, {2, 4}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    useThumbnails(c.source, 256, testHost.unknown());
    CRecordingAssetInformation& information = *newInformation();
    ASSERT_EQ(kcomSuccess, read(path, &information));
    EXPECT_EQ(c.width, widthOf(information.pixmap(g_fidThumbnail)));
    unsigned number = 0;
    uerGetError(&number);
    EXPECT_EQ(0u, number) << "failed attempts leave no error behind";
  }
}

TEST_F(EpsFilter, WithoutAnySourceTheDefaultPictureIsTheThumbnail) {
  const std::string fork = rsrc_builder::forkBytes({{"PICT", 9080, "", pictOfSide(16)}});
  const std::string path = file("default.eps", plainEps(72, 72), fork);
  CRecordingAssetInformation& information = *newInformation();
  ASSERT_EQ(kcomSuccess, read(path, &information));
  EXPECT_EQ(16u, widthOf(information.pixmap(g_fidThumbnail)));

  CRecordingAssetInformation& refusing = *newInformation();
  refusing.refuse(g_fidThumbnail);
  ASSERT_EQ(kcomSuccess, read(path, &refusing));
  EXPECT_FALSE(refusing.pixmap(g_fidThumbnail)) << "a refused thumbnail makes no picture";
}

TEST_F(EpsFilter, TheTextResourceBecomesTheDocumentTextAsTheSettingsSay) {
  const std::string fork = rsrc_builder::forkBytes({{"TEXT", 128, "", "Caf\x8E notes"}, {"TEXT", 129, "", "other"}});
  const std::string path = file("text.eps", plainEps(72, 72), fork);
  const struct {
    int add, all, max;
    const char* text;
  } kCases[] = {
      {0, 0, 16000, ""}, {1, 0, 16000, "Caf\xC3\xA9 notes"}, {1, 0, 4, "Caf\xC3\xA9"}, {1, 1, 4, "Caf\xC3\xA9 notes"},
      {1, 0, 0, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.add) + std::to_string(c.all) + " " + std::to_string(c.max));
    options.setInteger(kAddText, c.add);
    options.setInteger(kReadAllText, c.all);
    options.setInteger(kMaxText, c.max);
    CRecordingAssetInformation& information = *newInformation();
    ASSERT_EQ(kcomSuccess, read(path, &information));
    EXPECT_EQ(c.text, information.text(g_fidDocumentText));
  }
}

TEST_F(EpsFilter, MissingSettingsAreWrittenBackWithTheirDefaults) {
  CRecordingAssetInformation& information = *newInformation();
  ASSERT_EQ(kcomSuccess, read(file("plain.eps", plainEps(72, 72)), &information));
  int value = -1;
  ASSERT_EQ(kcomSuccess, options.getOptionIntegerValue(kMaxText, &value));
  EXPECT_EQ(16000, value);
  ASSERT_EQ(kcomSuccess, options.getOptionIntegerValue(kAddText, &value));
  EXPECT_EQ(0, value);
}

TEST_F(EpsFilter, PreviewsServeThePixmapAndTheColourManagedPixmapOnly) {
  std::string cmyk;
  for (int i = 0; i < 4 * 3 * 4; ++i) cmyk += char(i * 5);
  tEpsImage image{4, 3, 8, 4, 0, 1, 1, cmyk};
  image.profile = std::string(128, '\x11');
  CTestFileAsset asset(file("cmyk.eps", photoshopEps(image)));
  void* out = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IPixmapOperations, 0, 0, &out));
  EXPECT_EQ(nullptr, out);

  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IPixmap, 512, 512, &out));
  CInterfacePtr<IPixmap> pixmap;
  pixmap = static_cast<IPixmap*>(out);
  static_cast<IPixmap*>(out)->Release();
  EXPECT_EQ(4u, widthOf(pixmap));

  ASSERT_EQ(kcomSuccess, filter->getPreview(&asset, 0, IID_IColorSyncPixmap, 0, 0, &out));
  IColorSyncPixmap* const colorSync = static_cast<IColorSyncPixmap*>(out);
  CInterfacePtr<IICCPixmap> icc;
  ASSERT_EQ(kcomSuccess, colorSync->QueryInterface(IID_IICCPixmap, reinterpret_cast<void**>(&icc)));
  unsigned size = 0;
  EXPECT_EQ(kcomSuccess, icc->getProfileSize(&size));
  EXPECT_EQ(128u, size) << "a copy of the embedded profile";
  unsigned bits = 0, width = 0, height = 0;
  tICCColorSpace space{};
  EXPECT_EQ(kcomSuccess, icc->getInfo(&bits, &width, &height, &space));
  EXPECT_EQ(32u, bits);
  EXPECT_EQ(4u, width);
  std::string pixels(4 * 3 * 4, '\0');
  EXPECT_EQ(kcomSuccess, icc->getPixelsInRect(0, 0, 4, 3, u32(pixels.size()), pixels.data()));
  EXPECT_EQ(cmyk, pixels) << "the inks as the file holds them";
  icc = nullptr;
  colorSync->Release();
  EXPECT_EQ(0u, asset.held());
}

TEST_F(EpsFilter, BrokenInputGivesTheFieldsReadSoFar) {
  const std::string whole = plainEps(216, 144, "%%Creator: Cut Writer\n%%DocumentFonts: Times-Roman\n");
  const std::string resources = eps_builder::photoshopResource(1028, kIPTC);
  std::string longIptc = resources;
  longIptc[11] = char(0x7F);  // a record length far past the block
  const struct {
    const char* name;
    std::string bytes, fork;
  } kCases[] = {
      {"cut inside its comments", whole.substr(0, whole.find("%%DocumentFonts") + 20), ""},
      {"a DOS EPS whose sections lie past the file",
       eps_builder::dosEps(whole).replace(4, 4, std::string("\x00\x00\x10\x00", 4)), ""},
      {"an IPTC record longer than its block",
       plainEps(72, 72, eps_builder::photoshopBlock(u32(longIptc.size()), longIptc)), ""},
      {"a fork with a damaged map", whole, std::string(300, '\xFF')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation& information = *newInformation();
    const tResultCode result = read(file("broken.eps", c.bytes, c.fork), &information);
    if (result == kcomSuccess) {
      EXPECT_TRUE(information.has(g_fidFileFormat));
    }
  }
}

TEST_F(EpsFilter, TheRequiredFilesReachTheReferencedAssetsAsOneCollection) {
  file("a.tif", "II*");
  const std::string path =
      file("layout.eps", plainEps(72, 72, "%%DocumentFiles: (Disk:Layout:a.tif)\n%%+ (Disk:Layout:missing.tif)\n"));
  CReferencedAssetsRecorder referenced;
  CRecordingAssetInformation& information = *newInformation();
  information.offerReferencedAssets(&referenced);
  {
    CDocumentInFolder document(folder.path(), path);
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&document, 0, &information));
    EXPECT_EQ(0u, document.held());
  }
  EXPECT_EQ("Disk:Layout:a.tif\rDisk:Layout:missing.tif", information.text(g_fidRequiredFiles));
  ASSERT_EQ(1u, referenced.collectionSizes.size());
  EXPECT_EQ(1u, referenced.collectionSizes[0]) << "the file beside the document; the missing one is left out";
  EXPECT_EQ(0u, referenced.held());
}

// The fuzz target's seeds, as files and as the resource fork of a plain
// file, as the fuzz target offers them.
TEST_F(EpsFilter, TheFuzzSeedsReadCleanly) {
  options.setInteger(kAddText, 1);
  unsigned seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(EPS_FILTER_FUZZ_INPUTS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = readWholeFile(entry.path().string());
    CRecordingAssetInformation& asFile = *newInformation();
    read(file("seed.eps", bytes), &asFile);
    std::filesystem::remove(folder.path("seed.eps"));
    CRecordingAssetInformation& asFork = *newInformation();
    EXPECT_EQ(kcomSuccess, read(file("seed.eps", plainEps(72, 54), bytes), &asFork));
    std::filesystem::remove(folder.path("seed.eps.rsrc"));
    ++seeds;
  }
  EXPECT_GE(seeds, 10u);

  const size_t iptcCalls = testHost.iptc().calls().size();
  CRecordingAssetInformation& information = *newInformation();
  const std::string fork = readWholeFile(std::string(EPS_FILTER_FUZZ_INPUTS_DIR) + "/fork-pict-text-anpa");
  ASSERT_EQ(kcomSuccess, read(file("forked.eps", plainEps(72, 54), fork), &information));
  EXPECT_EQ(8u, widthOf(information.pixmap(g_fidThumbnail))) << "the seed's 'PICT' 256";
  EXPECT_EQ("Caf\xC3\xA9 notes", information.text(g_fidDocumentText));
  ASSERT_EQ(iptcCalls + 1, testHost.iptc().calls().size());
  EXPECT_EQ(kHeader + kIPTC, testHost.iptc().calls().back().data) << "the seed's 'ANPA' resource";
}

// The DCS 1.0 set through the plate processor's stand-in of the preview
// tests' host.
class EpsFilterDcs : public EpsFilter {
 protected:
  void SetUp() override {
    EpsFilter::SetUp();
    registerPreviewComponents();
    useThumbnails(0, 64, static_cast<IAssetStoreMgr*>(&previewHost));
  }
  void TearDown() override {
    for (auto& plate : previewHost.plateProcessor.plates) plate.second->Release();
    EpsFilter::TearDown();
    EXPECT_EQ(0u, previewHost.held());
  }

  CPreviewHost previewHost;
};

TEST_F(EpsFilterDcs, APlateIsRefusedWithTheModulesError) {
  previewHost.plateProcessor.plates["GetMain"] = memoryStreamOf(plainEps(72, 72));
  uerResetError();
  CRecordingAssetInformation& information = *newInformation();
  EXPECT_EQ(kcomFailure, read(file("photo.C", plainEps(72, 72)), &information));
  unsigned number = 0;
  uerGetError(&number);
  EXPECT_EQ(2000u, number);
  EXPECT_FALSE(information.has(g_fidWidth));
  uerResetError();
}

TEST_F(EpsFilterDcs, TheMainFileTakesItsResolutionFromTheCyanPlate) {
  previewHost.plateProcessor.plates["GetCyan"] =
      memoryStreamOf(plainEps(216, 144, "%ImageData: 600 400 8 1 0 1 1 \"beginimage\"\n"));
  const std::string main = plainEps(216, 144,
                                    "%%CyanPlate: (photo.C)\n%%MagentaPlate: (photo.M)\n"
                                    "%%YellowPlate: (photo.Y)\n%%BlackPlate: (photo.K)\n");
  CRecordingAssetInformation& information = *newInformation();
  ASSERT_EQ(kcomSuccess, read(file("photo.eps", main), &information));
  EXPECT_EQ(1, information.integer(g_fidEPSType));
  EXPECT_EQ(3, information.integer(g_fidColorModel)) << "a set without colour usage is CMYK";
  EXPECT_DOUBLE_EQ(200.0, information.real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(200.0, information.real(g_fidVerticalResolution));
  EXPECT_EQ(2, information.integer(g_fidColorMode));
}

}  // namespace

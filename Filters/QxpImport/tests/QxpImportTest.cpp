// The QuarkXPress filter plug-in as the filter manager drives it: created
// by class ID through the component registry and initialised with the
// filter tests' host. Documents are files the tests write, with resource
// forks in side files; job jackets are XML files; pages of page stores and
// layouts and pages of a document server are doubles that answer the
// stores' interfaces, the server's information packs made with the core
// components' packs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "FilterPlugInTest.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IMultiPageAssetAccess.h"
#include "IPack.h"
#include "IPixmap.h"
#include "IQXPAssetAccess.h"
#include "IQXPDocument.h"
#include "IQuarkDDSAssetAccess.h"
#include "PictBuilder.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "RecordingReferencedAssets.h"
#include "ResourceForkBuilder.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "updProductInfo.h"

namespace {

// {ACBD8941-AFE7-11D4-B4C1-0050BAEBA6C7}
constexpr _GUID kQxpImportClass = {0xACBD8941, 0xAFE7, 0x11D4, {0xB4, 0xC1, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {895DDD31-5F38-11D5-B564-0050BAEBA6C7}
constexpr _GUID kAddText = {0x895DDD31, 0x5F38, 0x11D5, {0xB5, 0x64, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {07043FCF-251A-4B37-AD84-9F53A6A2E480}
constexpr _GUID kAllText = {0x07043FCF, 0x251A, 0x4B37, {0xAD, 0x84, 0x9F, 0x53, 0xA6, 0xA2, 0xE4, 0x80}};
// {895DDD32-5F38-11D5-B564-0050BAEBA6C7}
constexpr _GUID kMaxText = {0x895DDD32, 0x5F38, 0x11D5, {0xB5, 0x64, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {3515A111-C118-11D4-B4D2-0050BAEBA6C7}
constexpr _GUID kUseApplication = {0x3515A111, 0xC118, 0x11D4, {0xB4, 0xD2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

enum tFormat : unsigned { kDocument, kJobJacket, kPage, kServerLayout, kFormatCount };
constexpr unsigned kWholeLayout = 0xFFFFFFFF;
// A document without a picture of its own gets the desktop's icon of its
// file type (CFilterModule::getSystemIcon), which is drawn at this side.
constexpr unsigned kFileTypeIconSide = CFilterModule::kSystemIconSize;

// The first bytes of a document in `order` ("MM" or "II"), `size` bytes
// long.
std::string documentBytes(const std::string& order = "MM", size_t size = 64) {
  std::string bytes = std::string(2, '\0') + order + "XPR3" + std::string(4, ' ') + "QC";
  bytes.resize(size, '\x20');
  return bytes.substr(0, size);
}

std::string pictOfSide(int side) {
  return pict_builder::PictBuilder(2, {0, 0, int16_t(side), int16_t(side)})
      .op(0x1A)
      .color(0, 0xFFFF, 0)
      .op(0x31)
      .rect({0, 0, int16_t(side), int16_t(side)})
      .finish();
}

std::string pascal(const std::string& text) { return char(text.size()) + text; }

std::string stringList(const std::vector<std::string>& strings) {
  std::string list = rsrc_builder::u16be(uint32_t(strings.size()));
  for (const std::string& text : strings) list += pascal(text);
  return list;
}

unsigned sideOf(IPixmap* pixmap) {
  unsigned depth = 0, width = 0, height = 0;
  return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? std::max(width, height) : 0;
}

CInterfacePtr<IPack> newPack() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createPackInstance(&pack));
  return pack;
}

CInterfacePtr<IPack> stringListPack(const std::vector<std::string>& items) {
  CInterfacePtr<IPack> list = newPack();
  list->initList();
  for (const std::string& item : items) EXPECT_EQ(kcomSuccess, list->appendString(CXString(item.c_str())));
  return list;
}

CInterfacePtr<IPack> sizePack(int width, int height, int xResolution, int yResolution, bool withVertical = true) {
  CInterfacePtr<IPack> size = newPack();
  size->initRec();
  size->putLong("WIDT"_4cc, width);
  size->putLong("HEIG"_4cc, height);
  size->putLong("HRES"_4cc, xResolution);
  if (withVertical) size->putLong("VRES"_4cc, yResolution);
  return size;
}

// A layout or page of a page store or a document server, as its store
// makes it: the interfaces it answers are chosen by the test.
class CPageDouble final : public CAssetAccessStub,
                          public IMultiPageAssetAccess,
                          public IAssetAccessInAsset,
                          public IQuarkDDSAssetAccess,
                          public IQXPAssetAccess {
 public:
  explicit CPageDouble(std::string path = "") : m_file(path.empty() ? "/nonexistent" : std::move(path)) {}

  bool multiPage = true, inAsset = false, server = false, qxpPage = false;
  unsigned pageIndex = 1, layoutIndex = 1;
  IAssetAccess* host = nullptr;
  CInterfacePtr<IPack> information;
  CInterfacePtr<IPixmap> picture;  // the page's picture of kind 1
  CInterfacePtr<IQXPDocument> document;
  std::string text, fonts, links;
  bool hasImageInformation = false;
  double width = 0, height = 0, xResolution = 0, yResolution = 0;
  int colourMode = 0;
  std::vector<std::pair<int, int>> pixmapCalls;

  unsigned held() const { return m_references - 1; }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IMultiPageAssetAccess && multiPage) *out = static_cast<IMultiPageAssetAccess*>(this);
    if (iid == IID_IAssetAccessInAsset && inAsset) *out = static_cast<IAssetAccessInAsset*>(this);
    if (iid == IID_IQuarkDDSAssetAccess && server) *out = static_cast<IQuarkDDSAssetAccess*>(this);
    if (iid == IID_IQXPAssetAccess && qxpPage) *out = static_cast<IQXPAssetAccess*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** stream) override { return m_file.getDataStream(mode, stream); }
  tResultCode getRsrcStream(int mode, IDataStream** stream) override { return m_file.getRsrcStream(mode, stream); }

  tResultCode getPageIndex(unsigned* index) override {
    *index = pageIndex;
    return kcomSuccess;
  }
  tResultCode getDocumentText(unsigned short** out) override { return handOut(text, out); }
  tResultCode getImageInformation(double* w, double* h, double* x, double* y, int* mode) override {
    if (!hasImageInformation) return kcomFailure;
    *w = width, *h = height, *x = xResolution, *y = yResolution, *mode = colourMode;
    return kcomSuccess;
  }
  tResultCode getPixmap(int kind, int size, IPixmap** out) override {
    pixmapCalls.emplace_back(kind, size);
    *out = nullptr;
    if (kind != 1 || !picture) return kcomFailure;
    picture->AddRef();
    *out = picture;
    return kcomSuccess;
  }
  tResultCode getImageLinks(unsigned short** out) override { return handOut(links, out); }
  tResultCode getFontNames(unsigned short** out) override { return handOut(fonts, out); }

  tResultCode getHostAssetAccess(IAssetAccess** out) override {
    *out = host;
    if (!host) return kcomFailure;
    host->AddRef();
    return kcomSuccess;
  }

  tResultCode getQuarkDDSDocument(CQuarkDDSDocument**) override { return kcomNotImplemented; }
  tResultCode getInformation(IPack** out) override {
    *out = information;
    if (!information) return kcomFailure;
    information->AddRef();
    return kcomSuccess;
  }
  tResultCode getLayoutName(CXString*) override { return kcomNotImplemented; }
  tResultCode getLayoutIndex(unsigned* layout) override {
    *layout = layoutIndex;
    return kcomSuccess;
  }
  tResultCode getQXPDocument(IQXPDocument** out) override {
    *out = document;
    if (!document) return kcomFailure;
    document->AddRef();
    return kcomSuccess;
  }

 private:
  static tResultCode handOut(const std::string& text, unsigned short** out) {
    *out = nullptr;
    if (text.empty()) return kcomFailure;
    return CXString(text.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  CTestFileAsset m_file;
  u32 m_references = 1;
};

// A document object as a store's page access hands it out: it answers its
// information pack and records what it is asked.
class CDocumentDouble final : public IQXPDocument {
 public:
  CInterfacePtr<IPack> information;
  bool showsPages = false;
  IAssetAccess* file = nullptr;  // the document file's asset
  std::vector<std::string> calls;
  unsigned lastTextLimit = 99;

  unsigned held() const { return m_references - 1; }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IQXPDocument ? this : nullptr;
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }
  tResultCode getNumLayouts(unsigned*) override { return kcomNotImplemented; }
  tResultCode getLayoutName(unsigned, CXString*) override { return kcomNotImplemented; }
  tResultCode getNumPages(unsigned, unsigned*) override { return kcomNotImplemented; }
  tResultCode deletePage(unsigned, unsigned) override { return kcomNotImplemented; }
  tResultCode showPage(unsigned layout, unsigned page) override {
    calls.push_back("show " + std::to_string(layout) + " " + std::to_string(page));
    return showsPages ? kcomSuccess : kcomFailure;
  }
  tResultCode savePage(unsigned, unsigned, const osFileSpec&) override { return kcomNotImplemented; }
  tResultCode getHostAsset(IAssetAccess**) override { return kcomNotImplemented; }
  tResultCode getFileAsset(IAssetAccess** out) override {
    *out = file;
    if (!file) return kcomFailure;
    file->AddRef();
    return kcomSuccess;
  }
  tResultCode getFileSpec(osFileSpec*) override { return kcomNotImplemented; }
  tResultCode savePageEPS(unsigned layout, unsigned page, const osFileSpec&) override {
    calls.push_back("eps " + std::to_string(layout) + " " + std::to_string(page));
    return kcomFailure;
  }
  tResultCode getInformation(int, unsigned limit, IPack** out) override {
    calls.push_back("information");
    return handOut(limit, out);
  }
  tResultCode getPageInformation(unsigned layout, unsigned page, int, unsigned limit, IPack** out) override {
    calls.push_back("page information " + std::to_string(layout) + " " + std::to_string(page));
    return handOut(limit, out);
  }

 private:
  tResultCode handOut(unsigned limit, IPack** out) {
    lastTextLimit = limit;
    *out = information;
    if (!information) return kcomFailure;
    information->AddRef();
    return kcomSuccess;
  }
  u32 m_references = 1;
};

class QxpImport : public FilterPlugInTest {
 protected:
  QxpImport() : FilterPlugInTest(QXP_IMPORT_MODULE, ORVANCOMPONENTS_MODULE_PATH, kQxpImportClass) {}

  void setOption(const _GUID& option, int value) { options.integers[CMemoryOptions::key(option)] = value; }
  bool hasOption(const _GUID& option, int* value) {
    const auto found = options.integers.find(CMemoryOptions::key(option));
    if (found == options.integers.end()) return false;
    *value = found->second;
    return true;
  }

  std::string file(const std::string& bytes, const std::vector<rsrc_builder::tResource>& resources = {},
                   const std::string& extension = ".qxd") {
    const std::string name = "document" + std::to_string(m_files++) + extension;
    const std::string path = folder.writeFile(name, bytes);
    if (!resources.empty()) folder.writeFile(name + ".rsrc", rsrc_builder::forkBytes(resources));
    return path;
  }
  tResultCode readAs(IAssetAccess* asset, unsigned format, CRecordingAssetInformation* info) {
    uerResetError();
    const tResultCode result = filter->readAssetInformation(asset, format, info);
    EXPECT_EQ(0u, takeError()) << "the filter reads silently";
    return result;
  }
  tResultCode readFileAs(const std::string& path, unsigned format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(path);
    const tResultCode result = readAs(&asset, format, info);
    EXPECT_EQ(0u, asset.held()) << "the filter gives the asset back";
    return result;
  }
  CRecordingAssetInformation* readDocument(const std::vector<rsrc_builder::tResource>& resources) {
    CRecordingAssetInformation* info = fresh();
    EXPECT_EQ(kcomSuccess, readFileAs(file(documentBytes(), resources), kDocument, info));
    return info;
  }
  tResultCode previewOf(IAssetAccess* asset, unsigned format, CInterfacePtr<IPixmap>& pixmap,
                        const _GUID& type = IID_IPixmap) {
    void* out = nullptr;
    const tResultCode result = filter->getPreview(asset, format, type, 0, 0, &out);
    pixmap = static_cast<IPixmap*>(out);
    if (out) static_cast<IPixmap*>(out)->Release();
    return result;
  }

 private:
  unsigned m_files = 0;
};

TEST_F(QxpImport, TheFormatTableListsDocumentsJobJacketsPagesAndServerLayouts) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(unsigned(kFormatCount), count);
  unsigned fields = 0;
  CInterfacePtr<IFieldSupport> support;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&support)));
  ASSERT_EQ(kcomSuccess, support->countFields(&fields));
  EXPECT_EQ(14u, fields);
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(1, filter->hasSetup(kJobJacket));
  EXPECT_EQ(1, filter->hasSetup(kDocument)) << "no user interface can be shown here";
  int changed = 7;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(kDocument, &changed));
  EXPECT_EQ(0, changed);
}

TEST_F(QxpImport, DocumentsAreKnownByTheirFirstFifteenBytes) {
  const struct {
    const char* name;
    std::string bytes;
    bool accepted;
  } kCases[] = {
      {"big-endian", documentBytes("MM"), true},
      {"little-endian", documentBytes("II"), true},
      {"15 bytes", documentBytes("II", 15), true},
      {"14 bytes", documentBytes("MM", 14), false},
      {"a byte order of neither kind", documentBytes("MI"), false},
      {"no leading zero bytes", "\x01" + documentBytes().substr(1), false},
      {"another signature", std::string(2, '\0') + "MMXPQ" + std::string(20, ' '), false},
      {"empty", "", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(c.accepted ? kcomSuccess : kcomFailure, readFileAs(file(c.bytes), kDocument, info));
    if (!c.accepted) {
      EXPECT_EQ(0u, info->count()) << "a refusal writes nothing";
      continue;
    }
    EXPECT_EQ("QuarkXPress Document", info->text(g_fidFileFormat));
    EXPECT_EQ("application/qxp", info->text(g_fidFormatIdentifier));
  }
}

TEST_F(QxpImport, TheResourceForkGivesKeywordsWithoutEmptyOnes) {
  CRecordingAssetInformation* info = readDocument({{"STR#", 20000, "", stringList({"first", "", "third"})}});
  EXPECT_EQ("first\rthird", info->text(g_fidKeywords));
}

TEST_F(QxpImport, APageSizeIsReadInItsUnitAtSeventyTwoPixelsAnInch) {
  const struct {
    const char* width;
    const char* height;
    bool sized;
    double inchesWide, inchesHigh;
  } kCases[] = {
      {"21.0 cm", "29.7 cm", true, 21.0 / 2.54, 29.7 / 2.54},
      {"8.5\"", "11\"", true, 8.5, 11.0},
      {"210 mm", "297 MM", true, 210 / 25.4, 297 / 25.4},
      {"21.0 CM", "10\"", true, 21.0 / 2.54, 10.0},
      {"8.5", "11\"", false, 0, 0},
      {"8,5\"", "11\"", false, 0, 0},
      {"cm", "11\"", false, 0, 0},
      {"", "11\"", false, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    CRecordingAssetInformation* info = readDocument(
        {{"STR ", 10000, "", pascal(c.width)}, {"STR ", 10001, "", pascal(c.height)}});
    ASSERT_EQ(c.sized, info->has(g_fidWidth));
    EXPECT_EQ(c.sized, info->has(g_fidHeight));
    if (!c.sized) continue;
    EXPECT_NEAR(c.inchesWide, info->real(g_fidWidth), 1e-9);
    EXPECT_NEAR(c.inchesHigh, info->real(g_fidHeight), 1e-9);
    EXPECT_EQ(72.0, info->real(g_fidHorizontalResolution));
    EXPECT_EQ(72.0, info->real(g_fidVerticalResolution));
  }
}

TEST_F(QxpImport, TheDocumentTextFollowsTheTextSettings) {
  const std::string text = "Headline and body text";
  const struct {
    const char* name;
    int addText, allText, maxText;
    const char* expected;
  } kCases[] = {
      {"defaults", -1, -1, -1, ""},
      {"add text, default limit", 1, -1, -1, "Headline and body text"},
      {"add text, cut", 1, 0, 8, "Headline"},
      {"all text ignores the limit", 1, 1, 8, "Headline and body text"},
      {"limit 0 takes none", 1, 0, 0, ""},
      {"all text without add text", 0, 1, 8, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    options.integers.clear();
    if (c.addText >= 0) setOption(kAddText, c.addText);
    if (c.allText >= 0) setOption(kAllText, c.allText);
    if (c.maxText >= 0) setOption(kMaxText, c.maxText);
    CRecordingAssetInformation* info = readDocument({{"TEXT", 20000, "", "ignored"}, {"TEXT", 1000, "", text}});
    EXPECT_EQ(c.expected, info->text(g_fidDocumentText));
  }
}

TEST_F(QxpImport, MissingSettingsGetTheirDefaultsWrittenBack) {
  setOption(kMaxText, 40);
  readDocument({});
  const struct {
    const _GUID* option;
    int expected;
  } kCases[] = {{&kUseApplication, 0}, {&kAddText, 0}, {&kAllText, 0}, {&kMaxText, 40}};
  for (const auto& c : kCases) {
    int value = -1;
    ASSERT_TRUE(hasOption(*c.option, &value));
    EXPECT_EQ(c.expected, value);
  }
}

TEST_F(QxpImport, TheThumbnailIsThePreviewPictureByItsSourceAndSize) {
  const struct {
    const char* name;
    int source, size;
    std::vector<rsrc_builder::tResource> fork;
    unsigned side;
  } kCases[] = {
      {"source 1 takes a small picture", 1, 256, {{"PICT", 256, "", pictOfSide(100)}}, 100},
      {"source 2 refuses a picture below the size, then source 1 takes it", 2, 256,
       {{"PICT", 256, "", pictOfSide(100)}}, 100},
      {"source 2 takes a picture of the size", 2, 32, {{"PICT", 256, "", pictOfSide(40)}}, 40},
      {"source 0 without a document falls back to the picture", 0, 256, {{"PICT", 300, "", pictOfSide(20)}}, 20},
      {"the preferred number comes first", 1, 256,
       {{"PICT", 256, "", pictOfSide(30)}, {"PICT", 4000, "", pictOfSide(50)}}, 50},
      {"no picture gives the file type's icon", 1, 256, {{"STR#", 20000, "", stringList({"k"})}}, kFileTypeIconSide},
      {"an empty picture gives the file type's icon", 1, 256, {{"PICT", 256, "", ""}}, kFileTypeIconSide},
      {"no fork gives the file type's icon", 1, 256, {}, kFileTypeIconSide},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    setOption(thSrcOptionID, c.source);
    setOption(thSizeOptionID, c.size);
    CRecordingAssetInformation* info = readDocument(c.fork);
    EXPECT_EQ(c.side, sideOf(info->pixmap(g_fidThumbnail)));
  }
}

TEST_F(QxpImport, ARefusedThumbnailFieldIsNotDrawn) {
  CRecordingAssetInformation* info = fresh();
  info->refuse(g_fidThumbnail);
  ASSERT_EQ(kcomSuccess, readFileAs(file(documentBytes(), {{"PICT", 256, "", pictOfSide(10)}}), kDocument, info));
  EXPECT_FALSE(info->pixmap(g_fidThumbnail));
}

TEST_F(QxpImport, PreviewsComeFromTheForkAndRefuseOtherKinds) {
  const std::string document = file(documentBytes(), {{"PICT", 20000, "", pictOfSide(24)}});
  const std::string bare = file(documentBytes());
  const std::string other = file("not a document at all");
  const struct {
    const char* name;
    std::string path;
    unsigned format;
    _GUID type;
    tResultCode expected;
    unsigned side;
  } kCases[] = {
      {"a document's picture", document, kDocument, IID_IPixmap, kcomSuccess, 24},
      {"another preview type", document, kDocument, IID_IUnknown, kcomNotImplemented, 0},
      {"a job jacket", document, kJobJacket, IID_IPixmap, kcomNotImplemented, 0},
      {"a document without a picture", bare, kDocument, IID_IPixmap, kcomFailure, 0},
      {"another file", other, kDocument, IID_IPixmap, kcomFailure, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CTestFileAsset asset(c.path);
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(c.expected, previewOf(&asset, c.format, pixmap, c.type));
    EXPECT_EQ(c.side, sideOf(pixmap));
    EXPECT_EQ(0u, asset.held());
  }
}

std::string jobJacket(const std::string& root, const std::string& attributes, const std::string& children) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " " + attributes + ">" + children + "</" + root +
         ">";
}

TEST_F(QxpImport, JobJacketsAreJDFRootsWithVersionAndType) {
  const struct {
    const char* name;
    std::string bytes;
    bool accepted;
  } kCases[] = {
      {"JDF", jobJacket("JDF", "Version=\"1.3\" Type=\"Product\"", ""), true},
      {"jdf in lower case", jobJacket("jdf", "Version=\"1.3\" Type=\"Product\"", ""), true},
      {"without Type", jobJacket("JDF", "Version=\"1.3\"", ""), false},
      {"without Version", jobJacket("JDF", "Type=\"Product\"", ""), false},
      {"another root", jobJacket("JDFX", "Version=\"1.3\" Type=\"Product\"", ""), false},
      {"not XML", "JDF Version Type", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(c.accepted ? kcomSuccess : kcomFailure, readFileAs(file(c.bytes, {}, ".xml"), kJobJacket, info));
    if (c.accepted) {
      EXPECT_EQ("QuarkXPress Job Jacket", info->text(g_fidFileFormat));
    }
  }
}

// Text stored from bytes has CR as its one line separator.
std::string withCarriageReturns(std::string text) {
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

TEST_F(QxpImport, AJobJacketGivesItsTemplatesAndItsWholeText) {
  const std::string children =
      "<JobTicketTemplate Name=\"A\"/><Other Name=\"X\"/><jobtickettemplate Name=\"Y\"/>"
      "<JobTicketTemplate Name=\"B\"><JobTicketTemplate Name=\"Nested\"/></JobTicketTemplate>";
  const std::string xml = jobJacket("JDF", "Version=\"1.3\" Type=\"Product\"", children);
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readFileAs(file(xml, {}, ".xml"), kJobJacket, info));
  EXPECT_EQ("A\rB", info->text(g_fidJobTicketTemplates));
  EXPECT_EQ(withCarriageReturns(xml), info->text(g_fidDocumentText));
  EXPECT_FALSE(info->has(g_fidThumbnail)) << "job jackets get no thumbnail";
}

// The UTF-16 units (`unitSize` 2) or the characters (4) of `text` (UTF-8).
std::vector<u32> unitsOf(const std::string& text, unsigned unitSize) {
  const icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(text);
  std::vector<u32> units;
  for (int32_t i = 0; i < utf16.length(); i = unitSize == 2 ? i + 1 : utf16.moveIndex32(i, 1)) {
    units.push_back(unitSize == 2 ? u32(utf16.charAt(i)) : u32(utf16.char32At(i)));
  }
  return units;
}

// `units` of `unitSize` bytes each behind a byte-order mark.
std::string marked(const std::vector<u32>& units, unsigned unitSize, bool bigEndian) {
  std::string bytes;
  auto put = [&](u32 unit) {
    for (unsigned i = 0; i < unitSize; ++i) bytes += char(unit >> (8 * (bigEndian ? unitSize - 1 - i : i)) & 0xFF);
  };
  put(0xFEFF);
  for (const u32 unit : units) put(unit);
  return bytes;
}

TEST_F(QxpImport, AJobJacketsTextIsDecodedByItsByteOrderMark) {
  const std::string xml = "<?xml version=\"1.0\"?>\n<JDF Version=\"1.3\" Type=\"Product\"/>";
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + xml},
      {"UTF-8 without a mark", xml},
      {"UTF-16 big-endian", marked(unitsOf(xml, 2), 2, true)},
      {"UTF-16 little-endian", marked(unitsOf(xml, 2), 2, false)},
      {"UTF-32 big-endian", marked(unitsOf(xml, 4), 4, true)},
      {"UTF-32 little-endian", marked(unitsOf(xml, 4), 4, false)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFileAs(file(c.bytes, {}, ".xml"), kJobJacket, info));
    EXPECT_EQ(withCarriageReturns(xml), info->text(g_fidDocumentText));
  }
}

TEST_F(QxpImport, CharactersPastTheBasicPlaneStayWholeInEveryEncoding) {
  const std::string ideograph = "\xF0\xA0\x80\x8B";  // U+2000B
  const std::string camera = "\xF0\x9F\x93\xB7";     // U+1F4F7
  const auto jacket = [&](const char* encoding) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
           "\"?>\n<JDF Version=\"1.3\" Type=\"Product\"><!-- shot by " + camera + " --><JobTicketTemplate Name=\"" +
           ideograph + " poster\"/></JDF>";
  };
  const struct {
    const char* encoding;
    unsigned unitSize;
    bool bigEndian;
  } kCases[] = {
      {"UTF-8", 1, false}, {"UTF-16", 2, true}, {"UTF-16", 2, false}, {"UTF-32", 4, true}, {"UTF-32", 4, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.encoding) + (c.bigEndian ? " big-endian" : ""));
    const std::string xml = jacket(c.encoding);
    const std::string bytes = c.unitSize == 1 ? xml : marked(unitsOf(xml, c.unitSize), c.unitSize, c.bigEndian);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFileAs(file(bytes, {}, ".xml"), kJobJacket, info));
    EXPECT_EQ(ideograph + " poster", info->text(g_fidJobTicketTemplates));
    EXPECT_EQ(withCarriageReturns(xml), info->text(g_fidDocumentText));
    const CXString text(info->text(g_fidDocumentText).c_str());
    EXPECT_GE(text.indexOf(CXString(camera.c_str())), 0) << "a contains search finds it";
    EXPECT_GE(text.indexOf(CXString(ideograph.c_str())), 0);
  }
}

TEST_F(QxpImport, UTF32ValuesThatAreNoCharactersBecomeReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  for (const bool bigEndian : {true, false}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    const std::string open = "<?xml version=\"1.0\"?><JDF Version=\"1.3\" Type=\"Product\">";
    std::vector<u32> units = unitsOf(open, 4);
    // A high and a low surrogate alone, and values past U+10FFFF.
    for (const u32 value : {0xD83Du, 0xDCF7u, 0x110000u, 0xFFFFFFFFu, u32('x')}) units.push_back(value);
    for (const u32 unit : unitsOf("</JDF>", 4)) units.push_back(unit);
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readFileAs(file(marked(units, 4, bigEndian), {}, ".xml"), kJobJacket, info));
    EXPECT_EQ(open + replacement + replacement + replacement + replacement + "x</JDF>", info->text(g_fidDocumentText));
  }
}

// A pack of two layouts: fonts at the top (and a decoy inside a layout),
// each layout with its own size, colours, keywords, text, pages and files.
CInterfacePtr<IPack> twoLayouts(const std::string& placed, const std::string& onPage2) {
  CInterfacePtr<IPack> top = newPack();
  top->initRec();
  top->putPack("FONT"_4cc, stringListPack({"Helvetica", "", "Times"}));
  CInterfacePtr<IPack> layouts = newPack();
  layouts->initList();
  for (int n = 1; n <= 2; ++n) {
    CInterfacePtr<IPack> layout = newPack();
    layout->initRec();
    layout->putPack("SIZE"_4cc, sizePack(5100 * n, 6600, 600, 600));
    layout->putPack("CLRS"_4cc, stringListPack({"Cyan " + std::to_string(n), "Black"}));
    layout->putPack("KWRD"_4cc, stringListPack({"layout " + std::to_string(n)}));
    layout->putPack("FONT"_4cc, stringListPack({"Decoy"}));
    layout->putString("TEXT"_4cc, CXString(("text " + std::to_string(n)).c_str()));
    layout->putLong("NPag"_4cc, 3 * n);
    CInterfacePtr<IPack> files = newPack();
    files->initList();
    files->appendString(CXString(placed.c_str()));
    CInterfacePtr<IPack> record = newPack();
    record->initRec();
    record->putString("Path"_4cc, CXString(onPage2.c_str()));
    record->putLong("Page"_4cc, 2);
    files->appendPack(record);
    layout->putPack("CFIL"_4cc, files);
    layouts->appendPack(layout);
  }
  top->putPack("LAYS"_4cc, layouts);
  return top;
}

TEST_F(QxpImport, AServerLayoutOrPageReadsItsLayoutOfTheInformationPack) {
  host.opensNativeFiles = true;
  const std::string placed = file("placed"), onPage2 = file("on page 2");
  const struct {
    const char* name;
    unsigned layout, page, format;
    double inchesWide;
    const char* colours;
    std::vector<std::string> files;
  } kCases[] = {
      {"layout 2", 2, kWholeLayout, kServerLayout, 17.0, "Cyan 2\rBlack", {placed}},
      {"layout 3 of two takes the first", 3, kWholeLayout, kServerLayout, 8.5, "Cyan 1\rBlack", {placed}},
      {"page 2 of layout 1", 1, 2, kPage, 8.5, "Cyan 1\rBlack", {placed, onPage2}},
      {"page 1 of layout 2", 2, 1, kPage, 17.0, "Cyan 2\rBlack", {placed}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CPageDouble access;
    access.server = true;
    access.layoutIndex = c.layout;
    access.pageIndex = c.page;
    access.information = twoLayouts(placed, onPage2);
    CRecordingReferencedAssets referenced;
    CRecordingAssetInformation* info = fresh();
    info->offerReferencedAssets(&referenced);
    const unsigned other = c.format == kPage ? kServerLayout : kPage;
    EXPECT_EQ(kcomFailure, readAs(&access, other, fresh()));
    ASSERT_EQ(kcomSuccess, readAs(&access, c.format, info));
    EXPECT_NEAR(c.inchesWide, info->real(g_fidWidth), 1e-9);
    EXPECT_NEAR(11.0, info->real(g_fidHeight), 1e-9);
    EXPECT_EQ(600.0, info->real(g_fidHorizontalResolution));
    EXPECT_EQ("Helvetica\rTimes", info->text(g_fidFontNames)) << "fonts come from the top only";
    EXPECT_EQ(c.colours, info->text(g_fidColorNames));
    EXPECT_EQ(1, info->integersOffered(g_fidNumberOfPages).front()) << "one page before the pack's count";
    ASSERT_EQ(1u, referenced.collections.size());
    EXPECT_EQ(c.files.size(), referenced.collections[0].size());
    EXPECT_EQ(0u, access.held());
  }
}

// A list of a colour name and a long, which no text list holds.
CInterfacePtr<IPack> listWithALong() {
  CInterfacePtr<IPack> list = stringListPack({"Cyan"});
  const int value = 7;
  list->appendPtr("Long"_4cc, reinterpret_cast<const unsigned char*>(&value), sizeof value);
  return list;
}

TEST_F(QxpImport, AStepThatCannotBeReadStopsTheStepsAfterIt) {
  const struct {
    const char* name;
    bool goodSize, goodColours, layouts;
    bool sized, coloured;
  } kCases[] = {
      {"a size without VRES", false, true, false, false, false},
      {"a colour list holding a long", true, false, false, true, false},
      {"layouts that are no records", true, true, true, false, false},
      {"all readable", true, true, false, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPack> top = newPack();
    top->initRec();
    top->putPack("SIZE"_4cc, sizePack(5100, 6600, 600, 600, c.goodSize));
    top->putPack("CLRS"_4cc, c.goodColours ? stringListPack({"Cyan"}) : listWithALong());
    top->putPack("KWRD"_4cc, stringListPack({"keyword"}));
    top->putLong("NPag"_4cc, 9);
    if (c.layouts) top->putPack("LAYS"_4cc, stringListPack({"not a record"}));
    CPageDouble access;
    access.server = true;
    access.pageIndex = kWholeLayout;
    access.information = top;
    CRecordingAssetInformation* info = fresh();
    ASSERT_EQ(kcomSuccess, readAs(&access, kServerLayout, info));
    EXPECT_EQ(c.sized, info->has(g_fidWidth));
    EXPECT_EQ(c.coloured, info->has(g_fidColorNames));
    EXPECT_EQ(c.coloured, info->has(g_fidKeywords));
    const std::vector<int> pages = c.coloured ? std::vector<int>{1, 9} : std::vector<int>{1};
    EXPECT_EQ(pages, info->integersOffered(g_fidNumberOfPages));
  }
}

TEST_F(QxpImport, APageStorePageGivesItsOwnSizeTextFontsAndPictureCalls) {
  const std::string document = file(documentBytes());
  CTestFileAsset hostFile(document);
  setOption(kAddText, 1);
  setOption(kMaxText, 5);
  setOption(thSrcOptionID, 2);
  setOption(thSizeOptionID, 128);
  CPageDouble page;
  page.inAsset = true;
  page.host = &hostFile;
  page.text = "Page text";
  page.fonts = "Futura\rGaramond";
  page.hasImageInformation = true;
  page.width = 8.5, page.height = 11, page.xResolution = 300, page.yResolution = 150, page.colourMode = 3;
  CRecordingAssetInformation* info = fresh();
  ASSERT_EQ(kcomSuccess, readAs(&page, kPage, info));
  EXPECT_EQ("QuarkXPress Page", info->text(g_fidFileFormat));
  EXPECT_EQ(8.5, info->real(g_fidWidth));
  EXPECT_EQ(150.0, info->real(g_fidVerticalResolution));
  const std::vector<_GUID> calls = info->setCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), g_fidColorMode), calls.end()) << "the colour mode is offered";
  EXPECT_EQ(1, info->integer(g_fidNumberOfPages));
  EXPECT_EQ("Page ", info->text(g_fidDocumentText));
  EXPECT_EQ("Futura\rGaramond", info->text(g_fidFontNames));
  const std::vector<std::pair<int, int>> expected = {{2, 128}, {0, 0}, {1, 0}};
  EXPECT_EQ(expected, page.pixmapCalls) << "the asked source, then the others at size 0";
  EXPECT_EQ(kFileTypeIconSide, sideOf(info->pixmap(g_fidThumbnail)));
  EXPECT_EQ(0u, page.held());
  EXPECT_EQ(0u, hostFile.held());
}

TEST_F(QxpImport, APageIsOnlyAPageOfAQuarkXPressHost) {
  const std::string document = file(documentBytes()), other = file("other bytes, not a document");
  CTestFileAsset documentFile(document), otherFile(other);
  const struct {
    const char* name;
    IAssetAccess* host;
    bool inAsset;
    bool accepted;
  } kCases[] = {
      {"a document's page", &documentFile, true, true},
      {"a page of another file", &otherFile, true, false},
      {"a page without a host", nullptr, true, false},
      {"a page that is in no asset", &documentFile, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CPageDouble page;
    page.inAsset = c.inAsset;
    page.host = c.host;
    EXPECT_EQ(c.accepted ? kcomSuccess : kcomFailure, readAs(&page, kPage, fresh()));
  }
}

TEST_F(QxpImport, APagePreviewIsThePageStoresPicture) {
  CPageDouble page;
  page.inAsset = true;
  CTestFileAsset hostFile(file(documentBytes()));
  page.host = &hostFile;
  CInterfacePtr<IPixmap> picture;
  ASSERT_EQ(kcomSuccess, createMemoryPixmapInstance(&picture));
  page.picture = picture;
  CInterfacePtr<IPixmap> preview;
  ASSERT_EQ(kcomSuccess, previewOf(&page, kPage, preview));
  EXPECT_EQ(static_cast<IPixmap*>(picture), static_cast<IPixmap*>(preview));
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}};
  EXPECT_EQ(expected, page.pixmapCalls);
}

TEST_F(QxpImport, ADocumentPageReadsItsDocumentsPageInformation) {
  CDocumentDouble document;
  CInterfacePtr<IPack> pack = newPack();
  pack->initRec();
  pack->putPack("CLRS"_4cc, stringListPack({"Spot"}));
  document.information = pack;
  setOption(kAddText, 1);
  setOption(kMaxText, 300);
  CPageDouble page(file(documentBytes(), {{"STR#", 20000, "", stringList({"from the fork"})}}));
  page.multiPage = false;
  page.qxpPage = true;
  page.layoutIndex = 2;
  page.pageIndex = 3;
  page.document = CInterfacePtr<IQXPDocument>(&document);
  CRecordingAssetInformation* info = fresh();
  EXPECT_EQ(kcomFailure, readAs(&page, kDocument, fresh())) << "a page is not the document file";
  ASSERT_EQ(kcomSuccess, readAs(&page, kPage, info));
  ASSERT_FALSE(document.calls.empty());
  EXPECT_EQ("page information 2 3", document.calls.front());
  EXPECT_EQ(300u, document.lastTextLimit);
  EXPECT_EQ("Spot", info->text(g_fidColorNames));
  EXPECT_EQ("from the fork", info->text(g_fidKeywords)) << "the fork is read after the pack";
  EXPECT_NE(std::find(document.calls.begin(), document.calls.end(), "eps 2 3"), document.calls.end())
      << "the rendering is asked for the page's own layout and page";
  page.document = nullptr;
  EXPECT_EQ(0u, document.held());
}

// The process's product information for one test: interactive or not.
// Errors are kept pending, not shown, so that the test reads them.
class CProductScope {
 public:
  explicit CProductScope(bool interactive) : m_show(uerSetShow(kuerShowNever)) { set(interactive); }
  ~CProductScope() {
    set(false);
    uerSetShow(m_show);
  }

 private:
  static void set(bool interactive) {
    tProductInfo info{};
    info.hasUI = interactive ? 1 : 0;
    updSetInfo(&info);
  }
  const int m_show;
};

TEST_F(QxpImport, AnInteractivePreviewShowsThePageInTheApplication) {
  const std::string path = file(documentBytes(), {{"PICT", 256, "", pictOfSide(12)}});
  const struct {
    const char* name;
    int useApplication;
    bool interactive, shows;
    tResultCode expected;
    unsigned error, side;
  } kCases[] = {
      {"shown", 1, true, true, kcomFailure, 1, 0},
      {"the application refuses the page", 1, true, false, kcomSuccess, 0, 12},
      {"no interactive process", 1, false, true, kcomSuccess, 0, 12},
      {"the setting off", 0, true, true, kcomSuccess, 0, 12},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const CProductScope product(c.interactive);
    setOption(kUseApplication, c.useApplication);
    CTestFileAsset documentFile(path);
    CDocumentDouble document;
    document.showsPages = c.shows;
    document.file = &documentFile;
    {
      CPageDouble page(path);
      page.multiPage = false;
      page.qxpPage = true;
      page.document = CInterfacePtr<IQXPDocument>(&document);
      CInterfacePtr<IPixmap> pixmap;
      uerResetError();
      EXPECT_EQ(c.expected, previewOf(&page, kPage, pixmap));
      EXPECT_EQ(c.error, takeError());
      EXPECT_EQ(c.side, sideOf(pixmap));
      page.document = nullptr;
    }
    const bool kept = c.shows && c.useApplication && c.interactive;
    EXPECT_EQ(kept ? 1u : 0u, documentFile.held()) << "a shown document's file is kept while the filter lives";
    filter = nullptr;  // the filter lets go of what it kept
    EXPECT_EQ(0u, documentFile.held());
    EXPECT_EQ(0u, document.held());
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kQxpImportClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &options));
  }
}

TEST_F(QxpImport, AHostWithoutAStoreManagerIsRefused) {
  CInterfacePtr<IFilter1> other;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(kQxpImportClass, IID_IFilter1, reinterpret_cast<void**>(&other)));
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, other->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  CDocumentDouble notAHost;
  EXPECT_EQ(kcomNoInterface, module->initialize(&notAHost, &options));
}

TEST_F(QxpImport, TheFuzzSeedsReadCleanly) {
  unsigned seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QXP_FUZZ_INPUTS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++seeds;
    const std::string path = entry.path().string();
    for (unsigned format = 0; format < kFormatCount; ++format) readFileAs(path, format, fresh());
  }
  EXPECT_GT(seeds, 0u);
}

}  // namespace

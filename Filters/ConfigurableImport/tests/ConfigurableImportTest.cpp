// The configurable filter plug-in created through the component registry
// by class ID, as the filter manager creates it, initialised with the
// filter tests' host and definitions stored in a private option set; its
// assets are files of a private folder with their resource forks beside
// them, and assets of a name and a Macintosh type only.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CPackOwner.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "FilterTestHost.h"
#include "FourCharCode.h"
#include "GenericFormat.h"
#include "IAssetStore.h"
#include "IFilterMgr.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MemoryCategoryList.h"
#include "MemoryOptions.h"
#include "RecordingAssetInformation.h"
#include "ResourceForkBuilder.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "PosixFileAsset.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace {

// An asset of a name extension and a Macintosh type, without data or fork.
class CTypedAsset final : public CAssetAccessStub {
 public:
  // The extension and type are kept as bare pointers, so the caller's strings must outlive the
  // asset. The name alone is copied.
  CTypedAsset(const char* extension, const char* type, std::string name = "")
      : m_extension(extension), m_type(type), m_name(std::move(name)) {}
  // Any interface but the two named clears `*out` and fails. No reference is added, since the
  // counts below are fixed.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The count is a constant 1 and Release deletes nothing: the asset lives as long as the stack
  // frame or `unique_ptr` that holds it, whatever the filter does with its references.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  // An empty extension is answered as a failure, not as an empty string, so a test can offer the
  // filter an asset that has no extension at all.
  tResultCode getFileNameExtension(unsigned short** extension) override {
    if (!*m_extension) return kcomFailure;
    return CXString(m_extension).getNewUString(extension) ? kcomSuccess : kcomFailure;
  }
  tResultCode getNameInContainer(unsigned short** name) override {
    return !m_name.empty() && CXString(m_name.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  // An empty type fails before either output is written. On success the creator is null, so a
  // caller must be ready for a type without a creator.
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    if (!*m_type || !CXString(m_type).getNewUString(type)) return kcomFailure;
    *creator = nullptr;
    return kcomSuccess;
  }

 private:
  const char* m_extension;
  const char* m_type;
  std::string m_name;
};

// The asset-store manager of a filter that runs external commands: native
// files of the POSIX file store, and templates of a name and extension for
// the temporary files made from them.
class CPreviewHost final : public CPosixFileManager {
 public:
  // Keeps the name and extension and ignores the streams and the other arguments. The asset handed
  // out is borrowed: `m_templates` owns it until the manager goes, and its Release frees nothing.
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream*, IDataStream*, unsigned short**,
                                            unsigned short**, unsigned short** extension, unsigned int*, unsigned int*,
                                            IAssetAccess** access) override {
    m_extensions.push_back(CXString(*extension).getUTF8String());
    m_templates.push_back(
        std::make_unique<CTypedAsset>(m_extensions.back().c_str(), "", CXString(*name).getUTF8String()));
    *access = m_templates.back().get();
    return kcomSuccess;
  }
  // One entry for each call of createTempAssetAccessFromData, in call order, returned as a copy.
  std::vector<std::string> extensions() const { return m_extensions; }

 private:
  std::vector<std::string> m_extensions;
  std::vector<std::unique_ptr<CTypedAsset>> m_templates;
};

// The IDs differ in their first part only, so a small number is enough to name a definition in a
// test.
_GUID idOf(u32 first) { return {first, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}}; }

// Each test gets its own options, host and folder. Tests that need definitions call define() for
// each of them first and then start(), which hands the filter the options. The order of the
// define() calls is the format order, so the first definition is format 0.
class ConfigurableImportTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    const osFileSpec plugIn(CONFIGURABLE_IMPORT_MODULE), components(ORVANCOMPONENTS_MODULE_PATH);
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    // mkdtemp replaces the six X's in place, so it needs a writable buffer and not a literal.
    // `pattern` then holds the real path.
    std::string pattern = std::string(::testing::TempDir()) + "genericXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    folder = pattern;
  }
  void TearDown() override {
    // The filter goes first, while the options and host it was initialised with still exist:
    // releasing it writes the list flag into the options.
    filter = nullptr;
    std::system(("rm -rf '" + folder + "'").c_str());
    InstalledLocales::TearDown();
  }

  // Stores a definition and appends its ID to the list.
  void define(u32 id, const char* name, const char* extension, const char* type, const std::string& command = "") {
    CPackOwner pack;
    ASSERT_EQ(1, upkNewRec(&pack.pack));
    upkRecPutCXString(pack.pack, "name"_4cc, CXString(name));
    upkRecPutCXString(pack.pack, "extn"_4cc, CXString(extension));
    upkRecPutCXString(pack.pack, "type"_4cc, CXString(type));
    upkRecPutCXString(pack.pack, "FFID"_4cc, CXString("application/x-generic"));
    // Without a command neither the 'eapp' flag nor a command key is stored, so the format has no
    // external application. With one, the command goes under 'cmdL', which is the key of Linux.
    if (!command.empty()) {
      upkRecPutBool(pack.pack, "eapp"_4cc, 1);
      upkRecPutCXString(pack.pack, "cmdL"_4cc, CXString(command.c_str()));
    }
    // The definition's bytes are assigned, replacing whatever the ID held, while its ID is
    // appended to the list. After define(1) and define(2) the list is 32 bytes, ID 1 in the first
    // 16. Defining one ID twice would list it twice.
    options.binaries[CMemoryOptions::key(idOf(id))].assign(reinterpret_cast<const char*>(*pack.pack),
                                                           ommGetHdlSize(pack.pack));
    const _GUID guid = idOf(id);
    options.binaries[CMemoryOptions::key(kGenericFormatIDListOption)].append(reinterpret_cast<const char*>(&guid),
                                                                             sizeof guid);
  }
  // Creates the filter by class ID and initialises it through its IPlugInModule interface. A test
  // that runs external commands passes its own manager as `withHost`, which must then outlive the
  // filter.
  void start(IUnknown* withHost = nullptr) {
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_ConfigurableImport, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(withHost ? withHost : host.unknown(), &options));
  }
  // Calls one of the indexed text queries through a member pointer. "<failed>" keeps a failed call
  // apart from one that succeeds with an empty text, which the signature query does.
  std::string text(tResultCode (IFilter1::*query)(unsigned, unsigned short**), unsigned index) {
    unsigned short* units = nullptr;
    if ((filter->*query)(index, &units) != kcomSuccess) return "<failed>";
    CXString value(units);
    uStringDispose(units);
    return value.getUTF8String();
  }
  // A file of the folder with `resources` as its fork.
  std::string file(const char* name, const std::vector<rsrc_builder::tResource>& resources) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << "data";
    // With an empty list no fork file is written, so the asset has a data file of four bytes and
    // nothing beside it.
    if (!resources.empty()) {
      std::ofstream(CTestFileAsset::forkPathOf(path), std::ios::binary) << rsrc_builder::forkBytes(resources);
    }
    return path;
  }

  // Tests reach into its `integers` and `binaries` maps directly, by the key of a GUID, to plant
  // definitions and to see what the filter wrote.
  CMemoryOptions options;
  CFilterTestHost host;
  // Declared after the options and host, so it is also destroyed before them.
  CInterfacePtr<IFilter1> filter;
  std::string folder;
};

TEST_F(ConfigurableImportTest, FormatsAreTheDefinitions) {
  define(1, "Layouts", "lay", "LAY ");
  define(2, "Sheets", "sht", "SHT ");
  start();
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(2u, count);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(1, 0, &name));
  EXPECT_EQ("Sheets", CXString(name).getUTF8String());
  uStringDispose(name);
  EXPECT_EQ("lay", text(&IFilter1::getIndDefaultExtension, 0));
  EXPECT_EQ("SHT ", text(&IFilter1::getIndDefaultMacType, 1));
  EXPECT_EQ("", text(&IFilter1::getIndDefaultMacSignature, 1));
  // With two formats the valid indices are 0 and 1. Index 2 must give the out-of-range code, not
  // the general failure.
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndDefaultExtension(2, &name));
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndSupportedFormat(2, 0, &name));
  // The test never sets the flag, so the 1 comes from the filter's reading of the list.
  EXPECT_EQ(1, options.integers[CMemoryOptions::key(kGenericFormatListReadOption)]);
}

TEST_F(ConfigurableImportTest, AssetsMatchByExtensionOrExactMacType) {
  define(1, "Tiffs", "tif", "");
  define(2, "Texts", "", "TEXT");
  define(3, "Nothing", "", "");
  start();
  // Extensions match whatever their case ("TIF" for "tif"), types only exactly ("text" is not
  // "TEXT"), and either one is enough. An empty text in a definition matches nothing, so format 2
  // rejects every asset. Format 0xFFFFFFFF stands for no format: the read succeeds without any
  // match.
  const struct {
    unsigned format;
    const char* extension;
    const char* type;
    tResultCode result;
  } cases[] = {
      {0, "TIF", "", kcomSuccess},        {0, "jpg", "TIF ", kcomFailure}, {1, "", "TEXT", kcomSuccess},
      {1, "", "text", kcomFailure},       {1, "txt", "TEXT", kcomSuccess},  // the definition has no extension
      {2, "tif", "TEXT", kcomFailure},    {3, "tif", "", kcomFailure},      // past the list
      {0xFFFFFFFFu, "", "", kcomSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.format) + " " + c.extension + "/" + c.type);
    CTypedAsset asset(c.extension, c.type);
    CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
    EXPECT_EQ(c.result, filter->readAssetInformation(&asset, c.format, &info));
    if (c.result == kcomSuccess) {
      // Without a picture of its own, the desktop's icon of its file type.
      CInterfacePtr<IPixmap> icon = info.pixmap(g_fidThumbnail);
      unsigned bits = 0, width = 0, height = 0;
      // The null check comes first in the condition, so getInfo is not called on a missing icon.
      ASSERT_TRUE(icon && icon->getInfo(&bits, &width, &height) == kcomSuccess) << "a thumbnail whatever the sources";
      EXPECT_EQ(CFilterModule::kSystemIconSize, width);
      EXPECT_EQ(CFilterModule::kSystemIconSize, height);
      // The file format field is offered for a matched definition and left out when the asset is
      // read without a format.
      EXPECT_EQ(c.format != 0xFFFFFFFFu, info.has(g_fidFileFormat));
    }
    // Takes whatever error the case recorded, so that it does not carry over into the next one.
    takeError();
  }
}

TEST_F(ConfigurableImportTest, TheForkGivesNotesAndCreatingSoftware) {
  start();
  // The notes are Mac Roman, where 0x8E is an e with an acute accent, expected below as the UTF-8
  // bytes C3 A9. The 'STR ' texts start with a length byte, and the one of ID -16396 must win over
  // ID 1. The 'STR#' claims two strings but ends after its count, so no category may come of it.
  const std::string path = file("a.xyz", {{"TEXT", 128, "", "Caf\x8e notes"},
                                          {"STR ", 1, "", "\x05Other"},
                                          {"STR ", -16396, "", "\x06Writer"},
                                          {"STR#", 128, "", std::string("\0\2", 2)}});
  CTestFileAsset asset(path);
  CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
  // No definition is stored here: the fork is read even when the asset has no format.
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0xFFFFFFFFu, &info));
  EXPECT_EQ("Caf\xC3\xA9 notes", info.text(g_fidNotes));
  EXPECT_EQ("Writer", info.text(g_fidCreatingSoftware));
  EXPECT_FALSE(info.has(g_fidFileFormat));
  EXPECT_FALSE(info.has(g_fidCategories));
  EXPECT_TRUE(info.pixmap(g_fidThumbnail));
}

// The 'STR#' strings run to the resource's end whatever its count says;
// each names a category under the root, found when the tree has it and
// added otherwise, then assigned. Empty strings are skipped, and a string
// that runs past the end ends the list.
TEST_F(ConfigurableImportTest, TheForksStringListFindsOrAddsCategories) {
  start();
  // Each list is a two-byte count followed by strings with a length byte. The first is 2 + 6 + 5 +
  // 5 = 18 bytes. The explicit sizes are needed because the literals contain zero bytes. In the
  // fourth, \11 is octal for 9 while three bytes remain, so "Gam" is dropped. Categories are
  // numbered from 1 in the order they were added, which makes "Beta" 2 beside "Alpha".
  const struct {
    const char* what;
    std::string list;
    std::vector<std::string> names;  // the tree afterwards, "Alpha" (1) there before
    std::vector<int> assigned;
  } cases[] = {
      {"found, added and decoded",
       std::string("\0\3\5Alpha\4Beta\4Caf\216", 18),
       {"Alpha", "Beta", "Caf\xC3\xA9"},
       {1, 2, 3}},
      {"the count is not trusted", std::string("\0\1\4Beta\5Gamma", 13), {"Alpha", "Beta", "Gamma"}, {2, 3}},
      {"empty strings are skipped", std::string("\0\3\0\4Beta\0", 9), {"Alpha", "Beta"}, {2}},
      {"a string past the end ends the list", std::string("\0\2\4Beta\11Gam", 11), {"Alpha", "Beta"}, {2}},
      {"the same name twice is one category", std::string("\0\2\4Beta\4Beta", 12), {"Alpha", "Beta"}, {2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case writes the same path. Opening the stream truncates the file, so nothing of the
    // previous list remains.
    const std::string path = file("a.xyz", {{"STR#", 128, "", c.list}});
    CTestFileAsset asset(path);
    // A new tree for each case, since the filter adds to it and later cases count on "Alpha" being
    // alone.
    CMemoryCategoryList tree;
    tree.add("Alpha");
    CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
    info.offerCategories(&tree);
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0xFFFFFFFFu, &info));
    EXPECT_EQ(c.names, tree.names());
    // Assignments are compared as offered, repeats included: "Beta" twice adds one category but
    // assigns 2 twice.
    EXPECT_EQ(c.assigned, info.integersOffered(g_fidCategories));
  }
}

TEST_F(ConfigurableImportTest, PreviewsArePixmapsOnly) {
  define(1, "Tiffs", "tif", "");
  start();
  CTypedAsset asset("tif", "");
  void* preview = nullptr;
  // The asset matches format 0, so the refusal is due to the interface asked for. It has a code of
  // its own, distinct from the failure of a pixmap request that finds no picture.
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(&asset, 0, IID_IPlugInModule, 0, 0, &preview));
  EXPECT_EQ(nullptr, preview);
  EXPECT_EQ(kcomFailure, filter->getPreview(&asset, 0, IID_IPixmap, 0, 0, &preview))
      << "no external application and no 'PICT' that decodes";
  CTypedAsset other("jpg", "");
  EXPECT_EQ(kcomFailure, filter->getPreview(&other, 0, IID_IPixmap, 0, 0, &preview));
  takeError();
}

TEST_F(ConfigurableImportTest, TheExternalCommandsPreviewIsTheThumbnail) {
  // Needs ImageMagick's `convert` on the path. The width of 8 is what later tells the command's
  // picture from a fallback icon.
  ASSERT_EQ(0, std::system(("convert -size 8x6 xc:red '" + folder + "/red.jpg'").c_str()));
  // The first command succeeds only if `$INPUT` reaches the shell as one word, as its file name
  // has a space. The second exits with 1 when its input exists; if the input were missing it would
  // go on to `:` and succeed. Its `$PREVIEW.jpg` is there to name a preview type.
  define(1, "Previewed", "tif", "", "cp '" + folder + "/red.jpg' $PREVIEW.jpg && test -e $INPUT");
  define(2, "Failing", "eps", "", "test -e $INPUT && exit 1; : $PREVIEW.jpg");
  CPreviewHost manager;
  start(&manager);
  const struct {
    const char* name;
    unsigned format;
    unsigned width;
  } cases[] = {{"a b.tif", 0, 8}, {"x.eps", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IAssetAccess> asset = fileAsset(file(c.name, {}));
    ASSERT_TRUE(asset);
    CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(asset, c.format, &info));
    CInterfacePtr<IPixmap> thumbnail = info.pixmap(g_fidThumbnail);
    ASSERT_TRUE(thumbnail) << "a failing command falls back to the chain";
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
    // A width of 0 in the table marks the failing command: its thumbnail must come from elsewhere,
    // and the run must leave error 19.
    if (c.width) {
      EXPECT_EQ(c.width, width);
    } else {
      EXPECT_NE(8u, width);
      EXPECT_EQ(19u, takeError());
    }
  }
  // The "jpg" comes from the text after `$PREVIEW` in each command. The check stands before the
  // getPreview call below, so that call's files are not in the list.
  EXPECT_EQ((std::vector<std::string>{"jpg", "xml", "jpg", "xml"}), manager.extensions())
      << "a preview and a metadata file for each run";
  void* preview = nullptr;
  CInterfacePtr<IAssetAccess> asset = fileAsset(file("c.tif", {}));
  ASSERT_EQ(kcomSuccess, filter->getPreview(asset, 0, IID_IPixmap, 0, 0, &preview));
  // getPreview hands the caller a reference, which has to be released here.
  static_cast<IPixmap*>(preview)->Release();
  // `filter` belongs to the fixture and `manager` to this function, so without this line the
  // filter would outlive the manager until TearDown.
  filter = nullptr;  // before the manager it holds
}

TEST_F(ConfigurableImportTest, ReleasingTheFilterMarksTheListToBeReadAgain) {
  define(1, "Tiffs", "tif", "");
  start();
  // start() may already have left the flag at 1, so it is put back to 0: the 1 found afterwards
  // can then come only from the release.
  options.integers[CMemoryOptions::key(kGenericFormatListReadOption)] = 0;
  filter = nullptr;
  EXPECT_EQ(1, options.integers[CMemoryOptions::key(kGenericFormatListReadOption)]);
}

}  // namespace

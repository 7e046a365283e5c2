// The ZIP filter plug-in, created through the component registry by class
// ID and initialised with the filter tests' host, which hands out the
// built ZIP store plug-in (initialised with the same host) and, where a
// case wants it, the stand-in camera raw filter under the camera raw class
// ID. Archives are made in the test folder by Info-ZIP zip, Python's
// zipfile and python3-docx; the filter reads them as files on disk.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FilterTestHost.h"
#include "IArchiveAssetStore.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OptionsDouble.h"
#include "ReadingFilterInterfaces.h"
#include "RecordingAssetInformation.h"
#include "RecordingZipInformation.h"
#include "StandInRawFilter.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "ZipFilter.h"
#include "ZipTestSupport.h"
#include "comRegistry.h"
#include "uStringUtils.h"

namespace zip_filter_test {

constexpr unsigned kZip = CZipFilter::kFormatZip;
constexpr unsigned kEip = CZipFilter::kFormatEip;

// A source a record names before the filter reads into it.
constexpr _GUID kFormerSource = {0x5EED0253, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

const char kRawBytes[] = "the bytes of a camera raw image";
const char kRawPath[] = "raw/photo.nef";

std::string manifestNaming(const std::string& path) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Manifest><Version>1</Version><RawPath>" + path +
         "</RawPath></Manifest>";
}

std::string takeUTF8(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

class ZipFilter : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    // The plug-ins' texts load through the DOM of the core components.
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    for (const char* path : {ERROR_CLASSES_MODULE, ZIP_STORE_MODULE, ZIP_IMPORT_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module)) << path;
    }
    CInterfacePtr<IPlugInModule> store;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, store->initialize(host.unknown(), &storeOptions));
    host.offerModule(CLSID_ZipStore, store);
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CZipFilter::guid, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &filterOptions));
  }
  void TearDown() override {
    filter = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Lists the stand-in under the camera raw class ID.
  CStandInRawFilter& offerRawFilter() {
    host.offerModule(CLSID_CameraRawFilter, rawFilter->plugIn());
    return *rawFilter;
  }

  // "name": one text file archived by zip, with `comment` unless empty.
  bool zipArchive(const std::string& name, const std::string& comment = "") {
    folder.writeFile("a.txt", "alpha");
    folder.writeFile("comment.src", comment);
    return runIn(folder, "zip -q " + std::string(comment.empty() ? "" : "-z ") + "'" + name + "' a.txt < comment.src");
  }
  // "name": a package of Python's zipfile holding "manifest.xml" with
  // `manifest` (none when null) and the raw image kRawPath, with `comment`.
  bool package(const std::string& name, const char* manifest, const std::string& comment = "",
               const std::string& manifestBytes = "") {
    folder.writeFile("manifest.src", manifest ? std::string(manifest) : manifestBytes);
    folder.writeFile("raw.src", kRawBytes);
    folder.writeFile("comment.src", comment);
    const bool withManifest = manifest || !manifestBytes.empty();
    return pythonIn(folder, "z = zipfile.ZipFile('" + name + "', 'w', zipfile.ZIP_DEFLATED)\n" +
                                (withManifest ? "z.write('manifest.src', 'manifest.xml')\n" : "") +
                                "z.write('raw.src', '" + kRawPath +
                                "')\n"
                                "z.comment = open('comment.src', 'rb').read()\n"
                                "z.close()\n");
  }
  bool packageWith(const std::string& name, const std::string& manifestBytes, const std::string& comment = "") {
    return package(name, nullptr, comment, manifestBytes);
  }

  // Points the end record of "name" past the file's end.
  bool damageDirectoryOffset(const std::string& name) {
    std::string bytes = fileBytes(folder.path(name));
    const size_t end = bytes.rfind("PK\x05\x06");
    if (end == std::string::npos || end + 20 > bytes.size()) return false;
    bytes.replace(end + 16, 4, "\xff\xff\xff\x7f");
    folder.writeFile(name, bytes);
    return true;
  }

  // A record that takes the filter's fields and the stand-in's camera
  // texts.
  static std::unique_ptr<CRecordingAssetInformation> information(IUnknown* of) {
    CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(of);
    for (const _GUID& field : {g_fidCameraModel, g_fidCameraManufacturer}) fields.add(field);
    return std::make_unique<CRecordingAssetInformation>(fields);
  }
  std::unique_ptr<CRecordingAssetInformation> information() { return information(filter); }

  tResultCode read(const std::string& name, unsigned format, CRecordingAssetInformation* info) {
    CTestFileAsset asset(folder.path(name));
    return filter->readAssetInformation(&asset, format, info);
  }
  // The preview goes to *out with the filter's reference.
  tResultCode preview(const std::string& name, unsigned format, const _GUID& type, IPixmap** out) {
    CTestFileAsset asset(folder.path(name));
    void* made = nullptr;
    const tResultCode result = filter->getPreview(&asset, format, type, 64, 64, &made);
    *out = static_cast<IPixmap*>(made);
    return result;
  }

  TestFolder folder;
  // Before the host, which holds the store that holds its options.
  COptionsDouble storeOptions, filterOptions;
  CFilterTestHost host;
  CStandInRawFilter* const rawFilter = new CStandInRawFilter;
  std::unique_ptr<CStandInRawFilter, void (*)(CStandInRawFilter*)> rawFilterOwner{
      rawFilter, [](CStandInRawFilter* made) { made->ExternalRelease(); }};
  CInterfacePtr<IFilter1> filter;
};

TEST_F(ZipFilter, AnswersTheFilterInterfacesOfItsKindOnly) {
  expectReadingFilterInterfacesOnly(filter);
}

TEST_F(ZipFilter, ListsZipAndEipWithTheirNamesAndIdentifiers) {
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(2u, count);
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  const char* const extensions[] = {"zip", "eip"};
  const char* const names[] = {"ZIP Archive", "EIP Package"};
  const char* const mimeTypes[] = {"application/zip", "image/eip"};
  for (unsigned i = 0; i < count; ++i) {
    unsigned short* text = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(i, &text));
    EXPECT_EQ(extensions[i], takeUTF8(text));
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(i, 0, &text));
    EXPECT_EQ(names[i], takeUTF8(text));
    ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(i, &text));
    EXPECT_EQ(mimeTypes[i], takeUTF8(text));
  }
  // Both comment fields and the archive's counts are listed: a catalog
  // takes no field a filter does not list.
  const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  EXPECT_EQ(6u, fields.size());
  for (const _GUID& field : {g_fidFileFormat, g_fidFormatIdentifier, g_fidComments, g_fidComment,
                             g_fidNumberOfEntries, g_fidAssetSizeDecompressed}) {
    EXPECT_TRUE(fields.contains(field)) << CXString(field).getUTF8String();
  }
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("ZIP Archives and EIP Packages", takeUTF8(name));
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
}

// Which files each format takes: the name extension tells a package from
// an archive, whatever the file holds; Open Packaging files, programs
// carrying an archive and files that are no archive are taken by neither.
TEST_F(ZipFilter, TheQuickTestTakesEachFormatByContentAndName) {
  ASSERT_TRUE(zipArchive("photo.EIP"));
  ASSERT_TRUE(package("photo.zip", manifestNaming(kRawPath).c_str()));
  ASSERT_TRUE(zipArchive("plain.zip"));
  ASSERT_TRUE(package("photo.eip", manifestNaming(kRawPath).c_str()));
  std::string program(4096, '\0');
  program.replace(0, 2, "MZ");
  program.replace(608, 8, "_winzip_");
  folder.writeFile("setup.exe", program);
  ASSERT_TRUE(pythonIn(folder, "z = zipfile.ZipFile('setup.exe', 'a')\nz.writestr('a.txt', 'alpha')\nz.close()\n"));
  ASSERT_TRUE(pythonIn(folder, "import docx\ndocx.Document().save('letter.docx')\n"));
  folder.writeFile("notes.zip", "just some text that is not an archive");
  // An OpenDocument package, and an archive that only shares its manifest's
  // name.
  ASSERT_TRUE(pythonIn(folder, "z = zipfile.ZipFile('report.odt', 'w')\nz.writestr('mimetype', "
                               "'application/vnd.oasis.opendocument.text')\nz.writestr('META-INF/manifest.xml', "
                               "'<manifest/>')\nz.writestr('content.xml', '<c/>')\nz.close()\n"
                               "z = zipfile.ZipFile('manifest.zip', 'w')\nz.writestr('META-INF/manifest.xml', "
                               "'<manifest/>')\nz.close()\n"));

  struct tCase {
    const char* name;
    bool zip, eip;
  };
  const tCase cases[] = {
      {"photo.EIP", false, true}, {"photo.zip", true, false},    {"plain.zip", true, false},
      {"photo.eip", false, true}, {"setup.exe", false, false},   {"letter.docx", false, false},
      {"notes.zip", false, false}, {"report.odt", false, false}, {"manifest.zip", true, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const unsigned format : {kZip, kEip}) {
      const bool taken = format == kZip ? c.zip : c.eip;
      EXPECT_EQ(taken ? kcomSuccess : kcomFailure, read(c.name, format, information().get())) << "format " << format;
    }
    EXPECT_EQ(kcomFailure, read(c.name, 2, information().get()));
  }

  // The store itself opens the self-extracting archive.
  CInterfacePtr<IPlugInModule> store;
  IAssetStoreMgr* const manager = &host;
  ASSERT_EQ(kcomSuccess, manager->getModule(CLSID_ZipStore, &store));
  CInterfacePtr<IArchiveAssetStore> archives;
  ASSERT_EQ(kcomSuccess, store->QueryInterface(IID_IArchiveAssetStore, reinterpret_cast<void**>(&archives)));
  CTestFileAsset programAsset(folder.path("setup.exe"));
  CInterfacePtr<IAssetAccess> archive;
  EXPECT_EQ(kcomSuccess, archives->getArchiveAccess(&programAsset, &archive));
}

TEST_F(ZipFilter, AZipArchiveGetsItsFormatAndItsSingularComment) {
  ASSERT_TRUE(zipArchive("commented.zip", "Holiday pictures, 2026"));
  ASSERT_TRUE(zipArchive("bare.zip"));

  const auto commented = information();
  ASSERT_EQ(kcomSuccess, read("commented.zip", kZip, commented.get()));
  EXPECT_EQ("Holiday pictures, 2026", commented->text(g_fidComment));
  EXPECT_FALSE(commented->has(g_fidComments));
  EXPECT_EQ("ZIP Archive", commented->text(g_fidFileFormat));
  EXPECT_EQ("application/zip", commented->text(g_fidFormatIdentifier));
  // And the entry count; this record takes no 64-bit size.
  EXPECT_EQ(4u, commented->count());

  const auto bare = information();
  ASSERT_EQ(kcomSuccess, read("bare.zip", kZip, bare.get()));
  EXPECT_FALSE(bare->has(g_fidComment));
  EXPECT_FALSE(bare->has(g_fidComments));
  EXPECT_EQ("application/zip", bare->text(g_fidFormatIdentifier));
  EXPECT_EQ(3u, bare->count());
}

// The entry count and decoded size agree with Python's zipfile over the
// same archive (folders are no entries): a tree zip made, a stored and a
// deflated member beside a folder entry, and an archive with nothing in
// it.
TEST_F(ZipFilter, AZipArchiveCountsItsEntriesAndTheirDecodedSize) {
  folder.makeFolder("tree");
  folder.makeFolder("tree/sub");
  folder.writeFile("tree/a.txt", "alpha");
  folder.writeFile("tree/empty.txt", "");
  folder.writeFile("tree/sub/big.txt", std::string(300000, 'x'));
  ASSERT_TRUE(runIn(folder, "cd tree && zip -qr ../tree.zip ."));
  ASSERT_TRUE(pythonIn(folder,
                       "z = zipfile.ZipFile('mixed.zip', 'w')\n"
                       "z.writestr('pictures/', b'')\n"
                       "z.writestr('pictures/one.raw', b'1' * 4000, zipfile.ZIP_STORED)\n"
                       "z.writestr('notes.txt', b'the notes ' * 900, zipfile.ZIP_DEFLATED)\n"
                       "z.close()\n"
                       "zipfile.ZipFile('nothing.zip', 'w').close()\n"
                       "with open('expected.txt', 'w') as out:\n"
                       "    for name in ('tree.zip', 'mixed.zip', 'nothing.zip'):\n"
                       "        files = [i for i in zipfile.ZipFile(name).infolist() if not i.is_dir()]\n"
                       "        out.write('%s int %d int64 %d\\n' % (name, len(files), sum(i.file_size for i in files)))\n"));
  std::istringstream expected(fileBytes(folder.path("expected.txt")));
  std::string name, entries, size, intTag, wideTag;
  int archives = 0;
  while (expected >> name >> intTag >> entries >> wideTag >> size) {
    ++archives;
    RecordingZipInformation info;
    CTestFileAsset asset(folder.path(name));
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, kZip, &info)) << name;
    EXPECT_EQ("int " + entries, info.value(g_fidNumberOfEntries)) << name;
    EXPECT_EQ("int64 " + size, info.value(g_fidAssetSizeDecompressed)) << name;
  }
  EXPECT_EQ(3, archives);
}

// The camera raw filter reads the raw image under each of its formats in
// order, whatever each read answers, credited to itself on the record;
// afterwards the record names its former source again.
TEST_F(ZipFilter, APackageGetsItsCommentAndTheCameraRawFiltersFields) {
  CStandInRawFilter& raw = offerRawFilter();
  raw.cameraTexts[1] = {"D850", "Nikon"};
  ASSERT_TRUE(package("photo.eip", manifestNaming(kRawPath).c_str(), "Shot at dawn"));

  const auto info = information();
  CInterfacePtr<IAssetInformationSrc2> sources;
  ASSERT_EQ(kcomSuccess, info->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&sources)));
  ASSERT_EQ(kcomSuccess, sources->setInformationSource(kFormerSource, nullptr));
  ASSERT_EQ(kcomSuccess, read("photo.eip", kEip, info.get()));

  EXPECT_EQ("Shot at dawn", info->text(g_fidComments));
  EXPECT_FALSE(info->has(g_fidComment));
  EXPECT_EQ("EIP Package", info->text(g_fidFileFormat));
  EXPECT_EQ("image/eip", info->text(g_fidFormatIdentifier));
  EXPECT_EQ("D850", info->text(g_fidCameraModel));
  EXPECT_EQ("Nikon", info->text(g_fidCameraManufacturer));

  const std::vector<CStandInRawFilter::tRead> reads = raw.reads();
  ASSERT_EQ(3u, reads.size());
  for (unsigned i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(i, reads[i].format);
    EXPECT_EQ(kRawBytes, reads[i].data);
    EXPECT_TRUE(reads[i].source == CLSID_CameraRawFilter);
    EXPECT_TRUE(reads[i].sourceHasFields);
  }
  _GUID source = NULL_GUID;
  CInterfacePtr<IFieldSupport> support;
  ASSERT_EQ(kcomSuccess, sources->getInformationSource(&source, &support));
  EXPECT_TRUE(source == kFormerSource);
  EXPECT_FALSE(support);
}

// Manifests the camera raw filter is not called for, and packages whose
// directory is damaged: the package keeps what could be read and has no
// preview.
TEST_F(ZipFilter, PackagesWithoutAReadableRawImageKeepTheirZipFields) {
  CStandInRawFilter& raw = offerRawFilter();
  raw.cameraTexts[0] = {"D850", "Nikon"};
  raw.previewWidths[0] = 5;
  struct tCase {
    const char* what;
    std::string manifest;  // none: no manifest member
    bool readable;         // whether the filter takes the file at all
  };
  const tCase cases[] = {
      {"no RawPath element", "<Manifest><Version>1</Version></Manifest>", true},
      {"no manifest", "", true},
      {"RawPath names no member", manifestNaming("raw/missing.nef"), true},
      {"not well-formed", "<Manifest><RawPath>" + std::string(kRawPath) + "</Manifest>", true},
      {"damaged directory", manifestNaming(kRawPath), false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(packageWith("photo.eip", c.manifest, "Shot at dawn"));
    if (!c.readable) {
      ASSERT_TRUE(damageDirectoryOffset("photo.eip"));
    }
    const auto info = information();
    ASSERT_EQ(c.readable ? kcomSuccess : kcomFailure, read("photo.eip", kEip, info.get()));
    EXPECT_EQ(c.readable ? "Shot at dawn" : "", info->text(g_fidComments));
    EXPECT_EQ(c.readable ? "image/eip" : "", info->text(g_fidFormatIdentifier));
    EXPECT_FALSE(info->has(g_fidCameraModel));
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(kcomFailure, preview("photo.eip", kEip, IID_IPixmap, &pixmap));
    EXPECT_FALSE(pixmap);
  }
  EXPECT_TRUE(raw.reads().empty());
  EXPECT_TRUE(raw.previewsAsked().empty());
}

TEST_F(ZipFilter, ManifestsPaddedOrLongerThanAChunkNameTheirRawImage) {
  CStandInRawFilter& raw = offerRawFilter();
  raw.cameraTexts[2] = {"EOS R5", "Canon"};
  std::string padded = manifestNaming(kRawPath);
  padded.resize(3000, '\0');
  const std::string longer = "<Manifest><!--" + std::string(2100, 'x') + "--><RawPath>" + kRawPath + "</RawPath></Manifest>";
  for (const std::string& manifest : {padded, longer}) {
    ASSERT_TRUE(packageWith("photo.eip", manifest));
    const auto info = information();
    ASSERT_EQ(kcomSuccess, read("photo.eip", kEip, info.get()));
    EXPECT_EQ("EOS R5", info->text(g_fidCameraModel));
  }
}

TEST_F(ZipFilter, WithoutACameraRawFilterAPackageKeepsItsZipFields) {
  ASSERT_TRUE(package("photo.eip", manifestNaming(kRawPath).c_str(), "Shot at dawn"));
  const auto info = information();
  ASSERT_EQ(kcomSuccess, read("photo.eip", kEip, info.get()));
  EXPECT_EQ("Shot at dawn", info->text(g_fidComments));
  EXPECT_EQ("EIP Package", info->text(g_fidFileFormat));
  EXPECT_EQ(3u, info->count());
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomFailure, preview("photo.eip", kEip, IID_IPixmap, &pixmap));
}

TEST_F(ZipFilter, APackagesPreviewIsTheFirstTheCameraRawFilterMakes) {
  CStandInRawFilter& raw = offerRawFilter();
  ASSERT_TRUE(package("photo.eip", manifestNaming(kRawPath).c_str()));
  ASSERT_TRUE(zipArchive("plain.zip"));

  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(kcomFailure, preview("photo.eip", kEip, IID_IPixmap, &pixmap));
  EXPECT_EQ((std::vector<unsigned>{0, 1, 2}), raw.previewsAsked());

  raw.previewWidths = {{1, 5}, {2, 7}};
  ASSERT_EQ(kcomSuccess, preview("photo.eip", kEip, IID_IPixmap, &pixmap));
  ASSERT_TRUE(pixmap);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(5u, width);
  EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 0, 1}), raw.previewsAsked());

  // Other formats and other kinds of preview are not made at all.
  struct tCase {
    const char* name;
    unsigned format;
    const _GUID* type;
  };
  const tCase cases[] = {{"plain.zip", kZip, &IID_IPixmap}, {"photo.eip", kZip, &IID_IPixmap},
                         {"photo.eip", kEip, &IID_IFilter1}, {"photo.eip", 2, &IID_IPixmap}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CInterfacePtr<IPixmap> none;
    EXPECT_EQ(kcomNotImplemented, preview(c.name, c.format, *c.type, &none));
    EXPECT_FALSE(none);
  }
  EXPECT_EQ(5u, raw.previewsAsked().size());
}

}  // namespace zip_filter_test

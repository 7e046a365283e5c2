// The SCORM filter, created through the component registry from the built
// ScormStore plug-in and initialised with the filter tests' host, which
// hands out the built ZIP store. Packages are folders and ZIP files the
// tests write, delivered by the built POSIX file store; items inside them
// come from the built store's parser. Records are the filter tests'
// recording information with its recording referenced assets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetStore.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "ISCORMAssetAccess.h"
#include "JPEGTestImages.h"
#include "RecordingAssetInformation.h"
#include "RecordingReferencedAssets.h"
#include "ScormAssetRef.h"
#include "ScormFilter.h"
#include "ScormTestSupport.h"

namespace scorm_filter_test {
namespace {

using scorm_test::interfaceOf;
using scorm_test::kCourseResource;
using scorm_test::kFailed;
using scorm_test::manifestXml;
using scorm_test::tAccessRef;
using scorm_test::tMembers;
using scorm_test::utf8Of;

// The smallest course used here: a manifest stating the version "2004 4th Edition" and the two
// files its resource R1 lists. It has no ims_xml.xsd, so it counts as a package when zipped but
// not as a folder until bundleOf() adds that file.
tMembers course() {
  return {{"imsmanifest.xml", manifestXml(kCourseResource, "2004 4th Edition")},
          {"index.html", "<html>lesson</html>"},
          {"img/a.png", "png bytes"}};
}

// Takes the map by value, so the caller's members stay unchanged and only the returned copy gains
// the schema file that marks a folder as a package.
tMembers bundleOf(tMembers members) {
  members["ims_xml.xsd"] = "<schema/>";
  return members;
}

// A record of the filter's fields that takes contained assets.
struct tReading {
  // The record is built from the fields the filter itself reports, then given the address of the
  // sibling member, so the object has to stay where it was constructed.
  explicit tReading(IUnknown* filter) : record(CRecordingAssetInformation::fieldsOf(filter)) {
    record.offerReferencedAssets(&referenced);
  }
  // Must stay declared before the record: members are destroyed in reverse order, so the record,
  // which was handed this address, goes first.
  CRecordingReferencedAssets referenced;
  CRecordingAssetInformation record;
};

class ScormFilter : public scorm_test::ScormStoreTest {
 protected:
  // The base set-up runs first because both initialize() calls use the inherited host. An ASSERT
  // that fails here ends the set-up, and the test body is then skipped.
  void SetUp() override {
    ScormStoreTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CSCORM_Filter::guid, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IPlugInModule>(filter, IID_IPlugInModule)->initialize(host.unknown(), &filterOptions));
    // A store instance of the fixture's own, apart from the one the filter gets through its host.
    // Only itemOf() uses it, to list the items of a package.
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_SCORMAssetStore, IID_IAssetStoreInAsset,
                                                               reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IPlugInModule>(store, IID_IPlugInModule)->initialize(host.unknown(), &storeOptions));
  }
  // Both objects were initialised with the host and with option objects, so they are released
  // before the base class takes its part down.
  void TearDown() override {
    store = nullptr;
    filter = nullptr;
    ScormStoreTest::TearDown();
  }

  // Whether the filter takes `asset` as of the format `index`.
  bool passes(IAssetAccess* asset, unsigned index) {
    // A fresh record for each call, so that nothing from an earlier format or asset can affect the
    // outcome.
    tReading reading(filter);
    const tResultCode result = filter->readAssetInformation(asset, index, &reading.record);
    // A refusal has to be exactly kFailed. Any other error code fails the test here, even though
    // the caller still just gets false.
    EXPECT_TRUE(result == kcomSuccess || result == kFailed) << result;
    return result == kcomSuccess;
  }
  // The item of `package` named `name` in its container.
  tAccessRef itemOf(IAssetAccess* package, const std::string& name) {
    // Walks the package's items in parser order and returns the first whose name matches exactly.
    // Resources go by their identifier, such as "R1", and files by their path in the package, such
    // as "pages/group.xml".
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, store->openAssetParser(package, &parser));
    for (;;) {
      tAccessRef item;
      // The first result other than success ends the walk, as does a parser that could not be
      // opened, so the loop cannot run on without an item.
      if (!parser || parser->getNextRelatedAsset(&item, nullptr) != kcomSuccess) break;
      unsigned short* units = nullptr;
      item->getNameInContainer(&units);
      if (utf8Of(units) == name) return item;
    }
    // This failure does not stop the test: the caller goes on with an empty reference, and its
    // later checks are likely to fail as well.
    ADD_FAILURE() << "no item " << name;
    return tAccessRef();
  }
  // "name in container" of each contained asset handed over, and whether
  // each is an item of the package.
  static std::vector<std::string> contained(const CRecordingReferencedAssets& referenced) {
    // Flattens the collections in the order they were handed over, so the comparisons in the tests
    // check order as well as names.
    std::vector<std::string> out;
    for (const auto& collection : referenced.collections) {
      for (const CInterfacePtr<IAssetAccess>& asset : collection) {
        unsigned short* units = nullptr;
        asset->getNameInContainer(&units);
        // The suffix depends on whether the asset answers to ISCORMAssetAccess. A file inside a
        // package reads "index.html (item)", while a loose file from the file store is just
        // "x.jpg".
        out.push_back(utf8Of(units) + (interfaceOf<ISCORMAssetAccess>(asset, IID_ISCORMAssetAccess) ? " (item)" : ""));
      }
    }
    return out;
  }

  // Declared before the filter that is given its address, so it is also destroyed after it.
  COptionsDouble filterOptions;
  CInterfacePtr<IFilter1> filter;
  CInterfacePtr<IAssetStoreInAsset> store;
};

TEST_F(ScormFilter, TheFilterNamesItselfItsFormatsAndItsFields) {
  const CInterfacePtr<IPlugInModule> module = interfaceOf<IPlugInModule>(filter, IID_IPlugInModule);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("SCORM Filter", utf8Of(name));
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(4u, count);
  const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  // The size check together with the ten lookups below pins the set exactly: a missing field fails
  // its lookup and an additional one fails the count.
  EXPECT_EQ(10u, fields.size());
  for (const _GUID& field : {g_fidFileFormat, g_fidFormatIdentifier, g_fidWidth, g_fidHeight, g_fidContainedAssets,
                             g_fidCreatingSoftware, g_fidTitle, g_fidKeywords, g_fidThumbnail, g_fidFormatVersion}) {
    EXPECT_TRUE(fields.contains(field)) << CXString(field).getUTF8String();
  }
}

// Rows one to three show the rule: the same course() members are refused as a folder but accepted
// as a ZIP, so the schema file matters only for folders. The later rows show that the manifest
// must lie at the root of the ZIP, must not be a metadata document, and is not itself the package.
TEST_F(ScormFilter, APackageIsAFolderBundleOrAZipWithAManifestAtItsRoot) {
  const struct {
    const char* name;
    tAccessRef asset;
    bool package;
  } rows[] = {
      {"folder bundle", folderPackage("bundle", bundleOf(course())), true},
      {"folder without the schema", folderPackage("noschema", course()), false},
      {"zip with a manifest", zipPackage("course.zip", course()), true},
      {"zip with the manifest in a folder", zipPackage("nested.zip", {{"course/imsmanifest.xml", manifestXml("")}}),
       false},
      {"zip with metadata as manifest", zipPackage("lom.zip", {{"imsmanifest.xml", "<lom/>"}}), false},
      {"manifest file itself", fileOf(writeFolder("loose", course()) + "/imsmanifest.xml"), false},
      {"plain file", fileOf(folder.writeFile("plain.txt", "text")), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.package, passes(row.asset, kScormFormatPackage));
  }
}

TEST_F(ScormFilter, APackageGetsItsFormatAndTheManifestsVersion) {
  tReading reading(filter);
  ASSERT_EQ(kcomSuccess,
            filter->readAssetInformation(zipPackage("course.zip", course()), kScormFormatPackage, &reading.record));
  EXPECT_EQ("SCORM Package", reading.record.text(g_fidFileFormat));
  EXPECT_EQ("application/scorm", reading.record.text(g_fidFormatIdentifier));
  EXPECT_EQ("2004 4th Edition", reading.record.text(g_fidFormatVersion));
  // The package's own items are the store's, not contained assets.
  EXPECT_TRUE(reading.referenced.collections.empty());
  // course() has no preview.jpg, so the thumbnail stays unset while the reading still succeeds.
  EXPECT_FALSE(reading.record.pixmap(g_fidThumbnail));
  // Without a record the test alone decides.
  EXPECT_EQ(kcomSuccess, filter->readAssetInformation(zipPackage("again.zip", course()), kScormFormatPackage, nullptr));
}

TEST_F(ScormFilter, AFolderPackagesPreviewIsItsThumbnailAndItsPreview) {
  const std::string jpeg = encodedImage(16, 8, 24);
  // Stops at once if no JPEG could be encoded, since an empty preview would otherwise show up
  // later as a missing thumbnail.
  ASSERT_FALSE(jpeg.empty());
  tMembers members = bundleOf(course());
  members["preview.jpg"] = jpeg;
  const tAccessRef package = folderPackage("shown", members);
  CRecordingAssetInformation record(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(package, kScormFormatPackage, &record));
  const CInterfacePtr<IPixmap> thumbnail = record.pixmap(g_fidThumbnail);
  ASSERT_TRUE(thumbnail);
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, thumbnail->getInfo(&bits, &width, &height));
  EXPECT_EQ(16u, width);
  EXPECT_EQ(8u, height);

  void* preview = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(package, kScormFormatPackage, IID_IPixmap, 0, 0, &preview));
  IPixmap* const pixmap = static_cast<IPixmap*>(preview);
  // The result is kept and the pixmap released before the ASSERT, because a failing ASSERT returns
  // from the test and would leave the raw reference held.
  const tResultCode described = pixmap->getInfo(&bits, &width, &height);
  pixmap->Release();
  ASSERT_EQ(kcomSuccess, described);
  EXPECT_EQ(16u, width);
  // Only the package format offers a preview, and only as an IPixmap. Another format, another
  // interface or an asset that is no package gives kcomNotImplemented, as opposed to the kFailed
  // of a package whose picture cannot be read.
  for (unsigned index : {kScormFormatResource, kScormFormatPagesGroup, kScormFormatPage}) {
    EXPECT_EQ(kcomNotImplemented, filter->getPreview(package, index, IID_IPixmap, 0, 0, &preview)) << index;
  }
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(package, kScormFormatPackage, IID_IUnknown, 0, 0, &preview));
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(fileOf(folder.writeFile("plain.txt", "text")), kScormFormatPackage,
                                                   IID_IPixmap, 0, 0, &preview));
}

TEST_F(ScormFilter, APackageWithoutAReadablePreviewHasNone) {
  const struct {
    const char* name;
    // Null means that no preview.jpg is written at all, while an empty string writes one without
    // content.
    const char* preview;
  } rows[] = {{"no preview", nullptr}, {"not a JPEG", "not a picture"}, {"empty preview", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tMembers members = bundleOf(course());
    if (row.preview) members["preview.jpg"] = row.preview;
    // The row's position, by pointer difference, gives the folders p0, p1 and p2, so no row sees
    // the preview file of another.
    const tAccessRef package = folderPackage(std::string("p") + std::to_string(&row - rows), members);
    CRecordingAssetInformation record(CRecordingAssetInformation::fieldsOf(filter));
    // An absent or unreadable picture must not cost the package its recognition; only the
    // thumbnail is left out.
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(package, kScormFormatPackage, &record));
    EXPECT_FALSE(record.pixmap(g_fidThumbnail));
    void* preview = nullptr;
    EXPECT_EQ(kFailed, filter->getPreview(package, kScormFormatPackage, IID_IPixmap, 0, 0, &preview));
    EXPECT_EQ(nullptr, preview);
  }
}

TEST_F(ScormFilter, AResourceItemContainsItsListedFilesAsItemsOfThePackage) {
  const tAccessRef package = zipPackage("course.zip", course());
  const tAccessRef resource = itemOf(package, "R1");
  // The item passes for its own format alone. The other three calls make sure that one asset is
  // not reported under several formats.
  EXPECT_TRUE(passes(resource, kScormFormatResource));
  EXPECT_FALSE(passes(resource, kScormFormatPagesGroup));
  EXPECT_FALSE(passes(resource, kScormFormatPage));
  EXPECT_FALSE(passes(resource, kScormFormatPackage));
  tReading reading(filter);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(resource, kScormFormatResource, &reading.record));
  EXPECT_EQ("SCORM Resource", reading.record.text(g_fidFileFormat));
  EXPECT_EQ("application/scormnode", reading.record.text(g_fidFormatIdentifier));
  ASSERT_EQ(1u, reading.referenced.collections.size());
  EXPECT_EQ((std::vector<std::string>{"index.html (item)", "img/a.png (item)"}), contained(reading.referenced));
  int same = 0;
  // This local hides the fixture's host of the same name. It receives the container of the first
  // contained file, which must be the very ZIP the resource came from.
  tAccessRef host;
  ASSERT_EQ(kcomSuccess, reading.referenced.collections[0][0]->getContainer(&host));
  ASSERT_EQ(kcomSuccess, host->isSameAsset(package, &same));
  EXPECT_EQ(1, same);
}

TEST_F(ScormFilter, ARecordThatRefusesContainedAssetsGetsNone) {
  const tAccessRef resource = itemOf(zipPackage("course.zip", course()), "R1");
  tReading reading(filter);
  // Refusing the one field must leave the result a success: the filter hands over no assets but
  // still recognises the resource.
  reading.record.refuse(g_fidContainedAssets);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(resource, kScormFormatResource, &reading.record));
  EXPECT_TRUE(reading.referenced.collections.empty());
}

TEST_F(ScormFilter, APagesGroupInsideAPackageContainsItsPages) {
  tMembers members = course();
  // Replaces the manifest from course(), so R1 now points at the pages group. The group's own
  // links are relative to its folder: "p1.xml" in pages/group.xml has to come out as
  // "pages/p1.xml".
  members["imsmanifest.xml"] = manifestXml("<resource identifier=\"R1\" href=\"pages/group.xml\"/>");
  members["pages/group.xml"] = "<pagesGroup><page href=\"p1.xml\"/><page href=\"p2.xml\"/></pagesGroup>";
  members["pages/p1.xml"] = "<page/>";
  members["pages/p2.xml"] = "<page/>";
  const tAccessRef group = itemOf(zipPackage("paged.zip", members), "pages/group.xml");
  EXPECT_FALSE(passes(group, kScormFormatPage));
  EXPECT_FALSE(passes(group, kScormFormatResource));
  tReading reading(filter);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(group, kScormFormatPagesGroup, &reading.record));
  EXPECT_EQ("SCORM Pages Group", reading.record.text(g_fidFileFormat));
  EXPECT_EQ("application/page", reading.record.text(g_fidFormatIdentifier));
  EXPECT_EQ((std::vector<std::string>{"pages/p1.xml (item)", "pages/p2.xml (item)"}), contained(reading.referenced));
}

TEST_F(ScormFilter, APageOnDiskContainsTheFilesItShowsBesideIt) {
  // The page refers to two images, but only media/x.jpg is written. It is found relative to the
  // pages folder, and gone.png, which does not exist, is left out without failing the reading.
  const std::string work = writeFolder("loose", {{"pages/p1.xml",
                                                  "<page width=\"800\" height=\"600\">"
                                                  "<image src=\"media/x.jpg\"/><image src=\"gone.png\"/>"
                                                  "</page>"},
                                                 {"pages/media/x.jpg", "jpeg"}});
  const tAccessRef page = fileOf(work + "/pages/p1.xml");
  EXPECT_TRUE(passes(page, kScormFormatPage));
  EXPECT_FALSE(passes(page, kScormFormatPagesGroup));
  tReading reading(filter);
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(page, kScormFormatPage, &reading.record));
  EXPECT_EQ("SCORM Page", reading.record.text(g_fidFileFormat));
  EXPECT_EQ((std::vector<std::string>{"x.jpg"}), contained(reading.referenced));
  // The filter fills no size of its own.
  EXPECT_FALSE(reading.record.has(g_fidWidth));
}

TEST_F(ScormFilter, WithoutTheZipStoreOnlyFolderPackagesAreRecognised) {
  CFilterTestHost bare;
  COptionsDouble options;
  CInterfacePtr<IFilter1> alone;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CSCORM_Filter::guid, IID_IFilter1, reinterpret_cast<void**>(&alone)));
  ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(alone, IID_IPlugInModule)->initialize(bare.unknown(), &options));
  // The item comes from the fixture's own store, so it can be obtained although the filter under
  // test has no ZIP store to ask.
  const tAccessRef resource = itemOf(zipPackage("course.zip", course()), "R1");
  tReading zipped(alone), bundled(alone), item(alone);
  EXPECT_EQ(kFailed,
            alone->readAssetInformation(zipPackage("again.zip", course()), kScormFormatPackage, &zipped.record));
  EXPECT_EQ(kcomSuccess, alone->readAssetInformation(folderPackage("bundle", bundleOf(course())), kScormFormatPackage,
                                                     &bundled.record));
  // An item is recognised by its record, but its files need the ZIP store.
  EXPECT_EQ(kcomSuccess, alone->readAssetInformation(resource, kScormFormatResource, &item.record));
  EXPECT_TRUE(item.referenced.collections.empty());
  // Releases the filter while the host and the options it was initialised with still exist.
  alone = nullptr;
}

TEST_F(ScormFilter, DocumentsOfNoPageVocabularyFailEveryItemFormat) {
  // Three ways to be no page: a well-formed document that has a page element only below another
  // root, text that is not XML, and a page tag that is never closed.
  const std::string work = writeFolder(
      "others",
      {{"lesson.xml", "<lesson><page src=\"x.png\"/></lesson>"}, {"text.txt", "plain"}, {"broken.xml", "<page"}});
  for (const char* name : {"lesson.xml", "text.txt", "broken.xml"}) {
    SCOPED_TRACE(name);
    const tAccessRef asset = fileOf(work + "/" + name);
    for (unsigned index : {kScormFormatResource, kScormFormatPagesGroup, kScormFormatPage}) {
      EXPECT_FALSE(passes(asset, index)) << index;
    }
  }
  // The filter reports four formats, so counting from zero the index 4 is one past the last. It
  // has to give the ordinary kFailed, which passes() checks, and so does a null asset below.
  EXPECT_FALSE(passes(fileOf(work + "/text.txt"), 4));
  EXPECT_EQ(kFailed, filter->readAssetInformation(nullptr, kScormFormatPackage, nullptr));
}

}  // namespace
}  // namespace scorm_filter_test

// The SCORM store, created through the component registry from the built
// ScormStore plug-in and initialised with the filter tests' host, which
// hands out the built ZIP store. Packages are folders and ZIP files the
// tests write; the built POSIX file store delivers them as assets, as the
// cataloger does. Records are the POSIX store tests' recording
// information, which answers ICategoryList.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CPackUtils.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "ISCORMAssetAccess.h"
#include "ModuleAssetTypes.h"
#include "ScormAssetRef.h"
#include "ScormTestSupport.h"
#include "TestStreams.h"
#include "upkPack.h"
// The POSIX store tests' record, which files assets under categories.
#include "../../PosixFileStore/tests/CategoryRecording.h"

namespace scorm_store_test {
namespace {

using scorm_test::interfaceOf;
using scorm_test::kCourseResource;
using scorm_test::kFailed;
using scorm_test::manifestXml;
using scorm_test::tAccessRef;
using scorm_test::tMembers;
using scorm_test::utf8Of;

// The keys of a stored reference: path, identifier and kind, in that order. The first two hold
// texts and the third a 32-bit number.
constexpr u32 kSCPT = "SCPT"_4cc, kSCID = "SCID"_4cc, kSCTP = "SCTP"_4cc;

// The almost-unique ID of a key: h = (52 h + signed byte) remainder
// 1800000271 in 32-bit signed arithmetic, from h = 1.
int32 keyHash(const std::string& key) {
  // Starting from 1 and not 0 lets the first character meet a nonzero product: "a" gives 1 * 52 +
  // 97 = 149, and "ab" goes on to 149 * 52 + 98 = 7846.
  int32 h = 1;
  for (char c : key) {
    // The product is formed unsigned, where overflow wraps by definition, and is then read back as
    // signed. The result can be negative, and the remainder below keeps that sign, so the ID may
    // be negative too.
    h = int32(u32(h) * 52u + u32(int32(static_cast<signed char>(c))));
    h %= 1800000271;
  }
  return h;
}

// The course of the tests: resource R1 with index.html and img/a.png.
tMembers course() {
  // Tests that need more members take this map and add to it, or replace its manifest entry. Only
  // what the manifest lists becomes an item, so an extra member alone does not change the items.
  return {{"imsmanifest.xml", manifestXml(kCourseResource)},
          {"index.html", "<html>lesson</html>"},
          {"img/a.png", "png bytes"}};
}

// The fixture holds one initialised store and two further interfaces of the same object, and gives
// the tests helpers for the three things they compare: the items of a package, the bytes of a
// reference and the items' names and kinds. Base set-up runs first and base teardown last, so the
// host and the options are there for as long as the fixture uses the store.
class ScormStore : public scorm_test::ScormStoreTest {
 protected:
  void SetUp() override {
    ScormStoreTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_SCORMAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    // The store gets its host and options here, before any test asks it for items. A test that
    // needs an uninitialised module or another host creates an instance of its own.
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IPlugInModule>(store, IID_IPlugInModule)->initialize(host.unknown(), &storeOptions));
    inAsset = interfaceOf<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
    bundle = interfaceOf<IAssetStoreBundle>(store, IID_IAssetStoreBundle);
    // The helpers call through both pointers without checking them, so a store lacking either
    // interface has to stop the test here.
    ASSERT_TRUE(inAsset && bundle);
  }
  void TearDown() override {
    // The two interfaces and the store are let go before the base class takes down what it set up.
    bundle = nullptr;
    inAsset = nullptr;
    store = nullptr;
    ScormStoreTest::TearDown();
  }

  // Every item the parser hands out, each with its relation checked.
  std::vector<tAccessRef> items(IAssetAccess* package, bool asBundle = false) {
    CInterfacePtr<IAssetParser> parser;
    const tResultCode opened =
        asBundle ? bundle->openAssetParser(package, &parser) : inAsset->openAssetParser(package, &parser);
    // This check does not end the helper, which is why the loop tests the parser for null before
    // using it.
    EXPECT_EQ(kcomSuccess, opened);
    std::vector<tAccessRef> found;
    for (;;) {
      // The pointer is declared inside the loop, so each turn starts with an empty one and the
      // reference just stored in the list is left alone.
      tAccessRef item;
      _GUID relation = {};
      // Any code but success ends the list. A parser that fails halfway therefore shows up as
      // missing items in the caller's comparison, not as an error here.
      if (!parser || parser->getNextRelatedAsset(&item, &relation) != kcomSuccess) break;
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      found.push_back(item);
    }
    return found;
  }
  // "name in container:kind" of each item.
  static std::vector<std::string> described(const std::vector<tAccessRef>& found) {
    std::vector<std::string> out;
    for (const tAccessRef& item : found) {
      unsigned short* name = nullptr;
      item->getNameInContainer(&name);
      // The kind starts at -1, which is no kind of a record, so a getType that writes nothing is
      // seen as ":-1" in the text.
      tSCORMType kind = -1;
      interfaceOf<ISCORMAssetAccess>(item, IID_ISCORMAssetAccess)->getType(&kind);
      out.push_back(utf8Of(name) + ":" + std::to_string(kind));
    }
    return out;
  }
  tAccessRef itemNamed(const std::vector<tAccessRef>& found, const std::string& name) {
    for (const tAccessRef& item : found) {
      unsigned short* units = nullptr;
      item->getNameInContainer(&units);
      if (utf8Of(units) == name) return item;
    }
    // A missing name is recorded as a failure but does not stop the test, which goes on with a
    // null item. The first item with the name wins.
    ADD_FAILURE() << "no item " << name;
    return tAccessRef();
  }

  std::string saved(IAssetRef* ref) {
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    return stream.bytes;
  }
  // The result code is checked here, so a test about refused bytes can pass kcomNotImplemented and
  // ignore the pointer. With the default, a usable reference is expected.
  CInterfacePtr<IAssetRef> loaded(const std::string& bytes, tResultCode expected = kcomSuccess) {
    MemoryStream stream;
    stream.bytes = bytes;
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(expected, store->createAssetRefFromStream(&stream, &ref));
    return ref;
  }
  // The stored bytes of a pack with the three keys; a key left out when
  // its `with` flag is false.
  static std::string referenceBytes(const char* path, const char* identifier, int32 kind, bool withPath = true,
                                    bool withIdentifier = true, bool withKind = true) {
    // The pack is a handle that belongs to this helper: it is written out to the stream first and
    // disposed of afterwards, and only the bytes leave.
    unsigned char** pack = nullptr;
    EXPECT_TRUE(upkNewRec(&pack));
    // Tests compare these bytes as a whole with what the store saves, so the keys, the types of
    // their values and the texts all have to agree. An empty text still puts its key, which
    // differs from leaving the key out.
    if (withPath) upkRecPutCXString(pack, kSCPT, CXString(path));
    if (withIdentifier) upkRecPutCXString(pack, kSCID, CXString(identifier));
    if (withKind) upkRecPutLong(pack, kSCTP, kind);
    MemoryStream stream;
    EXPECT_TRUE(CPackUtils::writePackToDataStream(pack, &stream));
    upkDispose(pack);
    return stream.bytes;
  }

  // All three point to the one store made in SetUp, and each holds its own reference, so TearDown
  // has to clear every one of them.
  CInterfacePtr<IAssetStore> store;
  CInterfacePtr<IAssetStoreInAsset> inAsset;
  CInterfacePtr<IAssetStoreBundle> bundle;
};

TEST_F(ScormStore, ThePlugInNeedsAManagerAndNamesItselfAndItsFields) {
  // A second instance is used because the fixture's store is already initialised and could not
  // show what a refused first call does.
  CInterfacePtr<IPlugInModule> fresh;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_SCORMAssetStore, IID_IPlugInModule,
                                                             reinterpret_cast<void**>(&fresh)));
  CTestUnknown notAManager;
  // The refusals come before the good call on the same instance: without options, without a host,
  // and with an object that is no manager. The success that follows shows that a failed
  // initialisation does not bar a later one.
  EXPECT_EQ(kFailed, fresh->initialize(host.unknown(), nullptr));
  EXPECT_EQ(kFailed, fresh->initialize(nullptr, &storeOptions));
  EXPECT_EQ(kFailed, fresh->initialize(&notAManager, &storeOptions));
  EXPECT_EQ(kcomSuccess, fresh->initialize(host.unknown(), &storeOptions));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, fresh->getUIName(0, &name));
  EXPECT_EQ("SCORM Packages", utf8Of(name));
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, fresh->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(kcomSuccess, fresh->showAboutDialog());
  EXPECT_EQ(1, fresh->hasSetup());
  int changed = 0;
  EXPECT_EQ(kcomNotImplemented, fresh->showSetupDialog(&changed));

  const CInterfacePtr<IFieldSupport> fields = interfaceOf<IFieldSupport>(store, IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = interfaceOf<IFieldSupport2>(store, IID_IFieldSupport2);
  const CInterfacePtr<IFieldSupport4> meanings = interfaceOf<IFieldSupport4>(store, IID_IFieldSupport4);
  // The rows stand in the order of the store's field indexes, so moving a field in the store
  // breaks this test as much as changing its type or flags does.
  const struct {
    const _GUID& field;
    unsigned type, flags, interpretation;
  } rows[] = {{g_fidAssetName, 0, 0x22E, 0},
              {g_fidAlmostUniqueAssetID, 2, 0x2A, 0},
              {g_fidAssetModificationDate, 4, 0x28, 0},
              {g_fidAssetModificationID, 0, 0x2A, 0},
              {g_fidAssetDataSize, 2, 0x2A, 4},
              {g_fidAssetDataSize64Bit, 9, 0x2A, 4},
              {g_fidCategories, 0, 0x55, 0}};
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  // The loop below indexes the rows by the store's count, so a count larger than the table has to
  // end the test first.
  ASSERT_EQ(std::size(rows), count);
  for (unsigned i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    _GUID field = {};
    // No row expects these starting values, so a call that reports success without writing its
    // result fails the comparison.
    unsigned type = 99, flag = 0, interpretation = 99;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
    EXPECT_TRUE(field == rows[i].field);
    ASSERT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(rows[i].type, type);
    ASSERT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(rows[i].flags, flag);
    ASSERT_EQ(kcomSuccess, meanings->getValueInterpretation(field, &interpretation));
    EXPECT_EQ(rows[i].interpretation, interpretation);
  }
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, interfaceOf<IFieldSupport3>(store, IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", utf8Of(master));

  // References are made with their package only; the store browses nothing.
  CInterfacePtr<IAssetRef> ref;
  EXPECT_EQ(kcomNotImplemented, store->createAssetRef(zipPackage("c.zip", course()), &ref));
  EXPECT_EQ(kcomSuccess, store->canCreateAssetRef());
  // The 9 here, like the 5 further down, makes sure that the 0 expected afterwards was really
  // written by the call.
  unsigned relations = 9;
  ASSERT_EQ(kcomSuccess, store->countSupportedRelations(&relations));
  EXPECT_EQ(0u, relations);
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  EXPECT_EQ(kFailed, inAsset->browseForMultipleAssets(0, nullptr, nullptr, nullptr, nullptr));
  int can = 5;
  EXPECT_EQ(kcomSuccess, store->canConvertToAssetAccessCollection(nullptr, &can));
  EXPECT_EQ(0, can);
}

TEST_F(ScormStore, AZipPackageHandsOutItsFilesThenItsResourceFromTheLastFound) {
  const std::vector<tAccessRef> found = items(zipPackage("course.zip", course()));
  // The list runs from the last item found back to the first: the resource is found before its
  // files, so it comes out at the end. The picture has kind 11 from its "png" extension, while
  // "html" is in neither extension list and stays a plain file, 70.
  EXPECT_EQ((std::vector<std::string>{"img/a.png:11", "index.html:70", "R1:50"}), described(found));
  // The items are picked by position from here on, so a shorter list must stop the test.
  ASSERT_EQ(3u, found.size());

  // The resource has no file of its own and is named by its identifier.
  const tAccessRef& resource = found[2];
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kFailed, resource->getDataStream(0, &stream));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, interfaceOf<IAssetAccess2>(resource, IID_IAssetAccess2)->getAssetOriginalName(&name));
  EXPECT_EQ("R1", utf8Of(name));
  // For a resource, hasDataStream answers success although getDataStream has just failed, so the
  // first answer alone does not promise readable bytes.
  EXPECT_EQ(kcomSuccess, resource->hasDataStream());
  unsigned short* extension = nullptr;
  EXPECT_EQ(kcomNotImplemented, resource->getFileNameExtension(&extension));
  // Its dates are the package's.
  unsigned created = 0, modified = 0, packageCreated = 1, packageModified = 1;
  // The package is asked for through the item, which shows that the item leads back to its
  // container. The dates start at different values, 0 and 1, so equal dates cannot come from calls
  // that wrote nothing.
  tAccessRef package;
  ASSERT_EQ(kcomSuccess, resource->getContainer(&package));
  ASSERT_EQ(kcomSuccess, package->getAssetDates(&packageCreated, &packageModified));
  ASSERT_EQ(kcomSuccess, resource->getAssetDates(&created, &modified));
  EXPECT_EQ(packageModified, modified);

  // A file is its ZIP entry, named by the last part of its path.
  const tAccessRef& picture = found[0];
  ASSERT_EQ(kcomSuccess, picture->getDataStream(0, &stream));
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, stream->getSize(&size));
  // The buffer is made as long as the stream says it is, and the read then asks for exactly that
  // many bytes.
  std::string bytes(size, '\0');
  ASSERT_EQ(kcomSuccess, stream->read(bytes.data(), size));
  EXPECT_EQ("png bytes", bytes);
  // The two names of a file differ: in its container it is "img/a.png", the whole package-relative
  // path, and its original name is only "a.png".
  ASSERT_EQ(kcomSuccess, interfaceOf<IAssetAccess2>(picture, IID_IAssetAccess2)->getAssetOriginalName(&name));
  EXPECT_EQ("a.png", utf8Of(name));
  ASSERT_EQ(kcomSuccess, picture->getFileNameExtension(&extension));
  EXPECT_EQ("png", utf8Of(extension));
  // The text starts as "x", so finding it empty shows that the call replaced it. A file has no
  // identifier because only its path and kind are set when it is made from a resource's list.
  CXString identifier("x");
  ASSERT_EQ(kcomSuccess, interfaceOf<ISCORMAssetAccess>(picture, IID_ISCORMAssetAccess)->getIdentifier(&identifier));
  EXPECT_TRUE(identifier.isEmpty());
  // An item is part of its package: nothing is changed through it.
  EXPECT_EQ(kcomNotImplemented, picture->deleteAsset());
  EXPECT_EQ(kcomNotImplemented, picture->copyFrom(resource));
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomNotImplemented, picture->openAssetParser(&parser));
}

TEST_F(ScormStore, MissingFilesArePassedOverAndFilesOfTwoResourcesComeOnce) {
  tMembers members = course();
  // The second resource repeats both files of the first and adds one that is not in the ZIP file.
  // CSCORMResource::addFile drops repeats within one resource only, so the single entries expected
  // below depend on the parser comparing across resources.
  members["imsmanifest.xml"] = manifestXml(std::string(kCourseResource) +
                                           "<resource identifier=\"R2\" href=\"index.html\">"
                                           "<file href=\"gone.html\"/><file href=\"img/a.png\"/></resource>");
  const std::vector<tAccessRef> found = items(zipPackage("two.zip", members));
  // Read backwards, this is the order of finding: both resources first, then the files.
  // "gone.html" is left out without ending the list.
  EXPECT_EQ((std::vector<std::string>{"img/a.png:11", "index.html:70", "R2:50", "R1:50"}), described(found));
}

TEST_F(ScormStore, PageDocumentsOfAFolderPackageAddTheirPagesAndSources) {
  const tMembers members = {
      {"imsmanifest.xml",
       manifestXml("<resource identifier=\"R1\" href=\"pages/group.xml\"><file href=\"media/clip.flv\"/></resource>")},
      {"ims_xml.xsd", "<schema/>"},
      {"pages/group.xml", "<pagesGroup><page href=\"p1.xml\" id=\"1\"/><page href=\"p2.xml\" id=\"2\"/></pagesGroup>"},
      {"pages/p1.xml", "<page width=\"800\" height=\"600\"><text src=\"../media/notes.txt\"/></page>"},
      {"pages/p2.xml", "<page><image src=\"../media/notes.txt\"/><image src=\"../media/x.jpg\"/></page>"},
      {"media/notes.txt", "notes"},
      {"media/x.jpg", "jpeg"},
      {"media/clip.flv", "flv"},
  };
  // The schema file is in the folder but in no resource's list, so it is not among the items
  // expected below.
  const tAccessRef package = folderPackage("course", members);
  const std::vector<tAccessRef> found = items(package, true);
  // Backwards again: the resource, its group document and clip, then the two pages, then what the
  // pages show. From "pages/p1.xml", the source "../media/notes.txt" leaves "pages" and becomes
  // "media/notes.txt". Both pages name it, yet it comes once, with kind 10, while the extension of
  // "x.jpg" turns its kind into 11.
  EXPECT_EQ((std::vector<std::string>{"media/x.jpg:11", "media/notes.txt:10", "pages/p2.xml:71", "pages/p1.xml:71",
                                      "media/clip.flv:12", "pages/group.xml:70", "R1:50"}),
            described(found));
  // A page's record is its page document's, read once when first asked.
  CSCORMInfo info;
  ASSERT_EQ(kcomSuccess,
            interfaceOf<ISCORMAssetAccess>(itemNamed(found, "pages/p1.xml"), IID_ISCORMAssetAccess)->getInfo(&info));
  EXPECT_EQ(scormTypePage, info.type);
  // The page has one element with a "src", and its path is already resolved against the page's own
  // folder.
  ASSERT_EQ(1u, info.resources.size());
  EXPECT_EQ("media/notes.txt", info.resources[0].path.getUTF8String());
  // The same folder read through the in-asset interface gives the same items.
  EXPECT_EQ(described(found), described(items(package)));
}

TEST_F(ScormStore, APackageWhoseManifestCannotBeReadOpensNoParser) {
  CInterfacePtr<IAssetParser> parser;
  // The three cases fail at different points: there is no manifest to open, there is one whose
  // root is not "manifest" so that the record never gets the package kind, and the file is no
  // archive at all.
  const tAccessRef noManifest = zipPackage("none.zip", {{"index.html", "x"}});
  EXPECT_EQ(kcomNotImplemented, inAsset->openAssetParser(noManifest, &parser));
  const tAccessRef metadataOnly = zipPackage("lom.zip", {{"imsmanifest.xml", "<lom/>"}});
  EXPECT_EQ(kcomNotImplemented, inAsset->openAssetParser(metadataOnly, &parser));
  EXPECT_EQ(kcomNotImplemented, inAsset->openAssetParser(fileOf(folder.writeFile("plain.txt", "text")), &parser));
  // One pointer served all three calls, so a parser left behind by any of them would still be seen
  // unless a later call had cleared it.
  EXPECT_FALSE(parser);
}

TEST_F(ScormStore, ItemsAreTheSameForTheSamePathInTheSamePackage) {
  const tAccessRef first = zipPackage("one.zip", course()), second = zipPackage("two.zip", course());
  // Position 0 is "img/a.png" in both packages, so the two items differ in nothing but their
  // package.
  const tAccessRef inFirst = items(first).at(0), inSecond = items(second).at(0);
  // The ZIP file is opened again from disk, which makes a separate package asset and a separate
  // item. Their equality has to come from comparing package and path, not from sharing an object.
  const tAccessRef againInFirst = items(fileOf(folder.root() + "/one.zip")).at(0);
  const tAccessRef otherInFirst = items(first).at(1);
  int same = -1;
  ASSERT_EQ(kcomSuccess, inFirst->isSameAsset(inSecond, &same));
  EXPECT_EQ(0, same);
  ASSERT_EQ(kcomSuccess, inFirst->isSameAsset(againInFirst, &same));
  EXPECT_EQ(1, same);
  // Reset because the last call left a 1. The three calls that follow must fail and leave the
  // value alone: another path in the same package, the package itself, and null. Another package
  // with the same path, by contrast, succeeded with 0.
  same = -1;
  EXPECT_EQ(kFailed, inFirst->isSameAsset(otherInFirst, &same));
  EXPECT_EQ(kFailed, inFirst->isSameAsset(first, &same));
  EXPECT_EQ(kFailed, inFirst->isSameAsset(nullptr, &same));
  EXPECT_EQ(-1, same);
}

TEST_F(ScormStore, AReferenceFindsItsItemAgainInsideThePackage) {
  const tAccessRef package = zipPackage("course.zip", course());
  const std::vector<tAccessRef> found = items(package);
  CInterfacePtr<IAssetRef> ref;
  tAccessRef host;
  // Besides the reference the call hands out the package the item lies in, since the stored bytes
  // do not name it. A caller has to keep both to find the item again.
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(found[0], &ref, &host));
  int same = 0;
  ASSERT_EQ(kcomSuccess, host->isSameAsset(package, &same));
  EXPECT_EQ(1, same);
  const std::string bytes = saved(ref);
  // A file is stored by its path and kind with an empty identifier.
  EXPECT_EQ(referenceBytes("img/a.png", "", scormTypeImage), bytes);

  const CInterfacePtr<IAssetRef> again = loaded(bytes);
  ASSERT_TRUE(again);
  _GUID storeID = {};
  ASSERT_EQ(kcomSuccess, again->getAssetStoreCLSID(&storeID));
  EXPECT_TRUE(storeID == CLSID_SCORMAssetStore);
  unsigned short *kind = nullptr, *shown = nullptr;
  ASSERT_EQ(kcomSuccess, again->getDisplayString(&kind, &shown));
  EXPECT_EQ("SCORM", utf8Of(kind));
  EXPECT_EQ("img/a.png", utf8Of(shown));
  tAccessRef resolved;
  // The package is passed in as the place to search, and the item that comes back is a new one,
  // equal to the first by package and path.
  ASSERT_EQ(kcomSuccess, again->getAccess(0, package, &resolved));
  ASSERT_EQ(kcomSuccess, resolved->isSameAsset(found[0], &same));
  EXPECT_EQ(1, same);
  int32 refSame = 0;
  // The store compares assets and not references, so this call is declined even for two references
  // with the same stored bytes.
  EXPECT_EQ(kcomNotImplemented, again->isSameAsset(ref, tAssetResolvingMode(0), &refSame));

  // The file gone from the package, the reference finds nothing.
  const tAccessRef emptied = zipPackage("emptied.zip", {{"imsmanifest.xml", manifestXml(kCourseResource)}});
  EXPECT_EQ(kFailed, again->getAccess(0, emptied, &resolved));

  // Only items and their packages make references.
  EXPECT_EQ(kcomNotImplemented, inAsset->createAssetRef(package, &ref, &host));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(host);
}

TEST_F(ScormStore, AResourcesReferenceKeepsItsIdentifier) {
  const tAccessRef package = zipPackage("course.zip", course());
  CInterfacePtr<IAssetRef> ref;
  tAccessRef host;
  // Position 2 is the resource, which is found first and so handed out last.
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(items(package).at(2), &ref, &host));
  const std::string bytes = saved(ref);
  // The reverse of a file's reference: the path is empty and the identifier tells which resource
  // is meant. The display text below therefore shows "R1" where a file shows its path.
  EXPECT_EQ(referenceBytes("", "R1", scormTypeResource), bytes);
  unsigned short *kind = nullptr, *shown = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getDisplayString(&kind, &shown));
  EXPECT_EQ("SCORM", utf8Of(kind));
  EXPECT_EQ("R1", utf8Of(shown));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, loaded(bytes)->getAccess(0, package, &resolved));
  CInterfacePtr<IDataStream> stream;
  // The resource found again behaves like the one from the parser: it has no stream of its own,
  // but it has its name.
  EXPECT_EQ(kFailed, resolved->getDataStream(0, &stream));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, interfaceOf<IAssetAccess2>(resolved, IID_IAssetAccess2)->getAssetOriginalName(&name));
  EXPECT_EQ("R1", utf8Of(name));
  // Referenced again, the resolved resource stores the same bytes.
  CInterfacePtr<IAssetRef> second;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(resolved, &second, &host));
  EXPECT_EQ(bytes, saved(second));
}

TEST_F(ScormStore, StoredBytesWithoutAllThreeKeysAreNoReference) {
  const struct {
    const char* name;
    bool path, identifier, kind;
  } rows[] = {{"no path", false, true, true}, {"no identifier", true, false, true}, {"no kind", true, true, false}};
  // This reference is complete and serves all rows as the target of the failing loads, so whatever
  // one row damaged would also be seen in the next.
  const CInterfacePtr<IAssetRef> ref = loaded(referenceBytes("index.html", "", scormTypeFile));
  ASSERT_TRUE(ref);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // First the way through the store, which refuses to make a reference from the incomplete
    // bytes.
    loaded(referenceBytes("other.html", "X", scormTypeFile, row.path, row.identifier, row.kind), kcomNotImplemented);
    MemoryStream stream;
    stream.bytes = referenceBytes("other.html", "X", scormTypeFile, row.path, row.identifier, row.kind);
    EXPECT_EQ(kFailed, ref->loadFromStream(&stream));
    // The rejected bytes do hold some good keys: the row without a kind still has the path
    // "other.html" and the identifier "X". A load must check all three before it takes any, or the
    // reference would end up half changed.
    EXPECT_EQ(referenceBytes("index.html", "", scormTypeFile), saved(ref));
  }
  // An empty stream and bytes that form no pack are refused with the same code as a missing key.
  loaded("", kcomNotImplemented);
  loaded("not a pack at all", kcomNotImplemented);
}

TEST_F(ScormStore, ReferencesGiveTheAssetTypeOfTheirKind) {
  const struct {
    tSCORMType kind;
    const _GUID& type;
  } rows[] = {{scormTypeFile, guidAssetTypePage},
              {scormTypePage, guidAssetTypePage},
              {scormTypeImage, guidAssetTypeEmbeddedMedia},
              {scormTypeSource, NULL_GUID},
              {scormTypeMedia, NULL_GUID},
              {scormTypeResource, NULL_GUID}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    // The path "a" belongs to no file and no package is given, so the type can only come from the
    // stored kind.
    const CInterfacePtr<IAssetRef> ref = loaded(referenceBytes("a", "", row.kind));
    const CInterfacePtr<IAssetRef4> typed = interfaceOf<IAssetRef4>(ref, IID_IAssetRef4);
    ASSERT_TRUE(typed);
    _GUID type = {};
    // Kinds without an asset type of their own, such as 10, 12 and 50, still succeed and give
    // NULL_GUID, so a caller has to look at the value and not only at the code.
    ASSERT_EQ(kcomSuccess, typed->getAssetType(&type));
    EXPECT_TRUE(type == row.type);
    EXPECT_EQ(kFailed, typed->getAssetType(nullptr));
  }
}

TEST_F(ScormStore, AnItemGetsItsFieldsAndTheCategoryOfItsPackage) {
  tMembers members = course();
  const std::string path = writeZip("course.zip", members);
  const std::vector<tAccessRef> found = items(fileOf(path));
  const tAccessRef picture = itemNamed(found, "img/a.png");
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(picture, &record));
  EXPECT_EQ("a.png", record.string(g_fidAssetName));
  // "png bytes" is 9 bytes long, and the size is recorded twice, as a 32-bit and as a 64-bit
  // number.
  EXPECT_EQ(9, record.integer(g_fidAssetDataSize));
  EXPECT_EQ(9, record.wide(g_fidAssetDataSize64Bit));
  // The key joins the package's name and the item's path with a colon, so equal paths in packages
  // of different names give different keys.
  EXPECT_EQ(keyHash("course.zip:img/a.png"), record.integer(g_fidAlmostUniqueAssetID));
  unsigned created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, picture->getAssetDates(&created, &modified));
  EXPECT_EQ(modified, record.date(g_fidAssetModificationDate));
  CXString withoutHour;
  // Taking off the seconds since midnight and adding back those since the full hour leaves the
  // date, minutes and seconds, with the hour set to 0.
  ASSERT_TRUE(CStringUtils::formatDateTimeUniversal(modified - modified % 86400 + modified % 3600, &withoutHour));
  EXPECT_EQ(withoutHour.getUTF8String(), record.string(g_fidAssetModificationID));
  EXPECT_EQ("SCORM:course.zip", record.category());

  // The resource, without a file, keys on its identifier and is not sized.
  CategoryRecording resourceRecord;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(itemNamed(found, "R1"), &resourceRecord));
  EXPECT_EQ(keyHash("course.zip:R1"), resourceRecord.integer(g_fidAlmostUniqueAssetID));
  EXPECT_FALSE(resourceRecord.has(g_fidAssetDataSize));
  EXPECT_EQ("SCORM:course.zip", resourceRecord.category());
  ASSERT_EQ(1u, resourceRecord.categories().size());
}

TEST_F(ScormStore, TheModificationIDKeepsMinutesAndSecondsOfTheItemsTime) {
  const std::string work = writeFolder("dated", course());
  // 10:17:05 universal time on 2024-03-05.
  const unsigned stamp = 1709633825;
  // The time is set after the folder has been written and before the package is opened, so the
  // item can only report this one. The conversion from system time is needed because the file
  // clock may count from another epoch.
  std::filesystem::last_write_time(work + "/img/a.png", std::filesystem::file_time_type::clock::from_sys(
                                                            std::chrono::sys_seconds(std::chrono::seconds(stamp))));
  const tAccessRef package = fileOf(work);
  // This folder has no schema file and still opens as a bundle. The schema matters for the
  // category a folder gets, not for reading its items.
  const tAccessRef picture = itemNamed(items(package, true), "img/a.png");
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(picture, &record));
  EXPECT_EQ(stamp, record.date(g_fidAssetModificationDate));
  CXString expected;
  // Ten hours less turns 10:17:05 into 00:17:05 on the same day: 1709633825 - 36000 = 1709597825.
  // The date field above keeps the full time.
  ASSERT_TRUE(CStringUtils::formatDateTimeUniversal(stamp - 10 * 3600, &expected));
  EXPECT_EQ(expected.getUTF8String(), record.string(g_fidAssetModificationID));
  EXPECT_EQ(keyHash("dated:img/a.png"), record.integer(g_fidAlmostUniqueAssetID));
}

TEST_F(ScormStore, BytesAboveASCIIEnterTheKeyHashAsNegativeValues) {
  // The two bytes of the accented letter are -61 and -87 as signed characters, so they lower the
  // hash where unsigned values would raise it. The '.' that follows is no hexadecimal digit and
  // ends the escape.
  const tAccessRef picture = itemNamed(items(zipPackage("cours\xC3\xA9.zip", course())), "img/a.png");
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(picture, &record));
  EXPECT_EQ(keyHash("cours\xC3\xA9.zip:img/a.png"), record.integer(g_fidAlmostUniqueAssetID));
}

TEST_F(ScormStore, PackagesGetTheirCategoryAndOtherAssetsNothing) {
  const struct {
    const char* name;
    tAccessRef asset;
    const char* category;
  } rows[] = {
      {"zip with a manifest", zipPackage("course.zip", course()), "SCORM:course.zip"},
      {"folder bundle",
       folderPackage("bundle",
                     [] {
                       // The folder needs the schema file besides its manifest to be taken for a
                       // package, as the row after this one shows; the ZIP file in the first row
                       // does without it.
                       tMembers members = course();
                       members["ims_xml.xsd"] = "<schema/>";
                       return members;
                     }()),
       "SCORM:bundle"},
      {"folder without the schema", folderPackage("noschema", course()), "<none>"},
      {"zip without a manifest", zipPackage("plain.zip", {{"index.html", "x"}}), "<none>"},
      {"plain file", fileOf(folder.writeFile("plain.jpg", "jpeg")), "<none>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CategoryRecording record;
    // Reading succeeds for every row, also when the store has nothing to say about the asset, so
    // the record and not the code tells the cases apart.
    ASSERT_EQ(kcomSuccess, store->readAssetInformation(row.asset, &record));
    EXPECT_EQ(row.category, record.category());
    // The category is the one value a package gets. Its name, size and dates are not written by
    // this store, in contrast to those of an item.
    EXPECT_EQ(std::string(row.category) == "<none>" ? 0u : 1u, record.countValues());
  }
}

TEST_F(ScormStore, ARecordThatRefusesCategoriesGetsNone) {
  const tAccessRef package = zipPackage("course.zip", course());
  // Both a package and an item are tried because each of them would otherwise get the category.
  for (const tAccessRef& asset : {package, items(package).at(0)}) {
    CategoryRecording record;
    // The record keeps its refused fields as the text form of their identifiers, hence the
    // conversion.
    record.refused.insert(CXString(g_fidCategories).getUTF8String());
    ASSERT_EQ(kcomSuccess, store->readAssetInformation(asset, &record));
    EXPECT_EQ("<none>", record.category());
    // The package's category must not even be created in the record, which is more than the asset
    // not being filed under it.
    EXPECT_TRUE(record.categories().empty());
  }
}

TEST_F(ScormStore, WithoutTheZipStoreNothingOfAZipPackageIsRead) {
  // This host does not offer the ZIP store, unlike the fixture's. The ZIP file itself is good, and
  // the fixture's own store still reads it further down.
  CFilterTestHost bare;
  CInterfacePtr<IAssetStore> alone;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_SCORMAssetStore, IID_IAssetStore,
                                                             reinterpret_cast<void**>(&alone)));
  ASSERT_EQ(kcomSuccess,
            interfaceOf<IPlugInModule>(alone, IID_IPlugInModule)->initialize(bare.unknown(), &storeOptions));
  const CInterfacePtr<IAssetStoreInAsset> aloneInAsset = interfaceOf<IAssetStoreInAsset>(alone, IID_IAssetStoreInAsset);
  const tAccessRef package = zipPackage("course.zip", course());
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomNotImplemented, aloneInAsset->openAssetParser(package, &parser));
  CInterfacePtr<IAssetRef> ref;
  MemoryStream stream;
  stream.bytes = referenceBytes("index.html", "", scormTypeFile);
  // The bytes hold all three keys and would load in the fixture's store, so the refusal comes from
  // the lacking ZIP store alone.
  EXPECT_EQ(kcomNotImplemented, alone->createAssetRefFromStream(&stream, &ref));
  tAccessRef host;
  // The item is made by the fixture's store, since this one cannot open the package to get one.
  EXPECT_EQ(kcomNotImplemented, aloneInAsset->createAssetRef(items(package).at(0), &ref, &host));
  CategoryRecording record;
  // Unlike the calls above, reading information still succeeds. The manifest cannot be reached, so
  // the asset is treated as no package and gets no category.
  ASSERT_EQ(kcomSuccess, alone->readAssetInformation(package, &record));
  EXPECT_EQ("<none>", record.category());
  alone = nullptr;
}

TEST_F(ScormStore, EightThreadsMakeThePackagesCategoryOnce) {
  tMembers members = course();
  std::string files;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "f" + std::to_string(i) + ".html";
    members[name] = "x";
    files += "<file href=\"" + name + "\"/>";
  }
  // Replaces the manifest that course() made. Its "index.html" and "img/a.png" stay in the archive
  // but are no longer listed, so the items are the eight new files and the resource: nine.
  members["imsmanifest.xml"] = manifestXml("<resource identifier=\"R1\">" + files + "</resource>");
  std::vector<tAccessRef> found = items(zipPackage("many.zip", members));
  ASSERT_EQ(9u, found.size());
  CategoryRecording record;
  // All nine items belong to one package and go into one shared record, so each read wants the
  // same category. However the reads overlap, it may be created once only.
  readAllAtOnce(store, found, &record);
  // The count has to be right before the first entry is looked at, since an empty list has none.
  ASSERT_EQ(1u, record.categories().size());
  EXPECT_EQ("SCORM:many.zip", record.categories()[0].name);
}

}  // namespace
}  // namespace scorm_store_test

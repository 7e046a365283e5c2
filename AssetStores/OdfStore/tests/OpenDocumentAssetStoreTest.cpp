// The OpenDocument picture store, created through the component registry
// from the built OdfStore plug-in and initialised with the filter tests'
// host, which hands out the built ZIP store. Packages are written by the
// tests' package writer; the built POSIX file store delivers them as
// assets, as the cataloger does. Records are the POSIX store tests'
// recording information, which answers ICategoryList.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "CStringUtils.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetRef.h"
#include "IFieldSupport.h"
#include "IAssetStore.h"
#include "IOpenDocumentAssetAccess.h"
#include "IVideoAssetAccess.h"
#include "IZipAssetAccess.h"
#include "OdfTestSupport.h"
#include "OpenDocumentAssetRef.h"
#include "OpenDocumentAssetStore.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "VideoAssetAccessStub.h"
#include "uStringUtils.h"
#include "StoredPackTestSupport.h"
#include "upkPack.h"
// The POSIX store tests' record, which files assets under categories.
#include "../../PosixFileStore/tests/CategoryRecording.h"

namespace odf_pictures_test {
namespace {

using odf_test::contentXml;
using odf_test::ODFPackage;
using odf_test::OdfStoreTest;

typedef CInterfacePtr<IAssetAccess> tAccessRef;

// This is the result expected for null arguments, unsuitable objects and bad packs.
// openAssetParser answers kcomNotImplemented instead for a readable ZIP that is no package, so the
// tests tell the two apart.
constexpr tResultCode kRefused = tResultCode(0x80000008);

std::string utf8Of(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// Answers an empty pointer for a null object. The result of QueryInterface is not reported, so a
// caller that is unsure of the interface has to test the pointer before using it.
template <class Interface>
CInterfacePtr<Interface> interfaceOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> part;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&part));
  return part;
}

// The interface is used without a test, so `access` must answer IAssetAccess2, as the pictures of
// this store do.
std::string originalName(IAssetAccess* access) {
  unsigned short* units = nullptr;
  interfaceOf<IAssetAccess2>(access, IID_IAssetAccess2)->getAssetOriginalName(&units);
  return utf8Of(units);
}

std::string zipPath(IAssetAccess* access) {
  CInterfacePtr<IZipAssetAccess> entry;
  EXPECT_EQ(kcomSuccess, interfaceOf<IOpenDocumentAssetAccess>(access, IID_IOpenDocumentAssetAccess)
                             ->getZipAssetAccess(&entry));
  unsigned short* units = nullptr;
  if (entry) entry->getPathname(&units);
  return utf8Of(units);
}

// A frame named `frame` showing the package's picture `path`.
std::string framed(const std::string& frame, const std::string& path) {
  // Both arguments go into the XML as they are, so neither may hold a quote, "&" or "<".
  return "<text:p><draw:frame draw:name=\"" + frame + "\"><draw:image xlink:href=\"" + path +
         "\"/></draw:frame></text:p>";
}

// The data of a ZIP archive, answering IVideoAssetAccess as a movie does.
class CMovieAsset final : public CAssetAccessStub, public CVideoAssetAccessStub {
 public:
  // Keeps a plain pointer without a reference of its own, so the asset handed in must outlive this
  // object.
  explicit CMovieAsset(IAssetAccess* data) : m_data(data) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // IUnknown is answered through the IAssetAccess base. The object has two interface bases, and
    // a COM object must give the same IUnknown pointer each time it is asked.
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    // The cast must come before the pointer turns into void*: this base lies at another address in
    // the object than IAssetAccess.
    if (iid == IID_IVideoAssetAccess) *out = static_cast<IVideoAssetAccess*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // The counts are fixed because the object lives on the test's stack: releasing a reference must
  // not delete it, and QueryInterface can hand out pointers without counting.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  // Delivers the package's own bytes, so reading the data gives a store no reason to turn this
  // asset down. Only the video interface sets it apart from the package.
  tResultCode getDataStream(int mode, IDataStream** stream) override { return m_data->getDataStream(mode, stream); }
  tResultCode getReferenceKind(int32*) override { return kcomNotImplemented; }
  tResultCode getSizes(u32*, u32*) override { return kcomNotImplemented; }
  tResultCode getShotInfoString(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getKeyFrameInfoString(unsigned short**) override { return kcomNotImplemented; }
  tResultCode getShotIndex(u32*) override { return kcomNotImplemented; }
  tResultCode getFileType(u32*) override { return kcomNotImplemented; }
  tResultCode getVideoInfo(u32*, u32*, double*, u32*, double*, u32*) override { return kcomNotImplemented; }
  tResultCode getFrameDuration(u32*) override { return kcomNotImplemented; }
  tResultCode getShotFrames(t_ShotSigns*) override { return kcomNotImplemented; }

 private:
  IAssetAccess* m_data;
};

// Adds the POSIX file store, which turns written packages into assets, and the picture store under
// test to the base fixture's ZIP store. A typical test writes a package, lists its pictures
// through the parser, then makes, saves and reloads references to them or reads their fields into
// a record.
class OpenDocumentPictures : public OdfStoreTest {
 protected:
  // The base part has to run first: it registers the OdfStore plug-in and offers the ZIP store to
  // `host`, and the picture store made here is initialised with that host.
  void SetUp() override {
    OdfStoreTest::SetUp();
    const osFileSpec files(POSIX_FILE_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&files));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&fileStore)));
    store = made(&host);
    ASSERT_TRUE(store);
    inAsset = interfaceOf<IAssetStoreInAsset>(store, IID_IAssetStoreInAsset);
  }
  // The interfaces are let go before the base part runs, because that part shuts down the string
  // library and the stores should be gone by then.
  void TearDown() override {
    inAsset = nullptr;
    store = nullptr;
    fileStore = nullptr;
    OdfStoreTest::TearDown();
  }

  // Takes the manager as an argument so that a test can initialise a store with a host that has no
  // ZIP store. The checks are EXPECT, not ASSERT, since ASSERT can only be used in functions that
  // return nothing.
  CInterfacePtr<IAssetStore> made(CFilterTestHost* manager) {
    CInterfacePtr<IAssetStore> answer;
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_OpenDocumentAssetStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&answer)));
    EXPECT_EQ(kcomSuccess,
              interfaceOf<IPlugInModule>(answer, IID_IPlugInModule)->initialize(manager->unknown(), &storeOptions));
    return answer;
  }

  // The POSIX file access of the file at `path`.
  tAccessRef fileOf(std::string path) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, fileStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    CInterfacePtr<IUnixFileAssetAccess2> unix = interfaceOf<IUnixFileAssetAccess2>(access, IID_IUnixFileAssetAccess2);
    // setPathname takes writable characters, which is why `path` is passed by value: data() of the
    // local copy gives them.
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }
  tAccessRef package(const std::string& name, const ODFPackage& members) { return fileOf(write(name, members)); }

  // Every picture the parser lists, with its relation checked.
  std::vector<tAccessRef> pictures(IAssetAccess* host) {
    // A host that is refused leaves `parser` empty. The failure is recorded and the answer is an
    // empty list, so tests check the size before they index it, or use at(), which throws.
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, inAsset->openAssetParser(host, &parser));
    std::vector<tAccessRef> found;
    for (;;) {
      tAccessRef picture;
      _GUID relation = {};
      // Any result other than success ends the list, so an error in the middle looks like the end;
      // the counts checked by the tests catch a list that is too short.
      if (!parser || parser->getNextRelatedAsset(&picture, &relation) != kcomSuccess) break;
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      found.push_back(picture);
    }
    return found;
  }

  std::string saved(IAssetRef* ref) {
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    return stream.bytes;
  }
  // Goes through the store, as a reader of stored references would, rather than through the
  // reference class. With `expected` set to a refusal the answer should be empty, which the caller
  // checks.
  CInterfacePtr<IAssetRef> loaded(const std::string& bytes, tResultCode expected = kcomSuccess) {
    MemoryStream stream;
    stream.bytes = bytes;
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(expected, store->createAssetRefFromStream(&stream, &ref));
    return ref;
  }
  // A reference to `picture`, its host checked.
  CInterfacePtr<IAssetRef> referenceOf(IAssetAccess* picture) {
    // Making a reference is more than a read: it also brings a picture resolved from a stored name
    // up to date, which the test of the four items relies on.
    CInterfacePtr<IAssetRef> ref;
    tAccessRef host;
    EXPECT_EQ(kcomSuccess, inAsset->createAssetRef(picture, &ref, &host));
    EXPECT_TRUE(host);
    return ref;
  }

  // The file store is only created, never initialised, while the picture store gets its manager
  // and options in made().
  CInterfacePtr<IAssetStore> fileStore, store;
  // A second interface of the object in `store`, not another store.
  CInterfacePtr<IAssetStoreInAsset> inAsset;
};

// The first two are item keys, the others data types, in the form packOf takes: {key, {type,
// bytes}}. "ZIPC" holds the path of the picture's member.
constexpr u32 kZIPC = "ZIPC"_4cc, kODID = "ODID"_4cc, kByte = "Byte"_4cc, kLong = "Long"_4cc, kUChr = "UChr"_4cc;

TEST_F(OpenDocumentPictures, ThePlugInNeedsAManagerAndNamesItselfAndItsFields) {
  CInterfacePtr<IPlugInModule> fresh;
  ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_OpenDocumentAssetStore, IID_IPlugInModule,
                                                             reinterpret_cast<void**>(&fresh)));
  CTestUnknown notAManager;
  // The three refusals and the success use the same object, so a refused initialize must leave the
  // plug-in able to be initialised later.
  EXPECT_EQ(kRefused, fresh->initialize(host.unknown(), nullptr));
  EXPECT_EQ(kRefused, fresh->initialize(nullptr, &storeOptions));
  EXPECT_EQ(kRefused, fresh->initialize(&notAManager, &storeOptions));
  EXPECT_EQ(kcomSuccess, fresh->initialize(host.unknown(), &storeOptions));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, fresh->getUIName(0, &name));
  EXPECT_EQ("OpenDocument Pictures", utf8Of(name));
  unsigned version = 0;
  ASSERT_EQ(kcomSuccess, fresh->getVersion(&version));
  EXPECT_EQ(1u, version);
  // The plug-in reports a setup although showSetupDialog answers kcomNotImplemented; both answers
  // are expected together.
  EXPECT_EQ(1, fresh->hasSetup());
  int changed = 0;
  EXPECT_EQ(kcomNotImplemented, fresh->showSetupDialog(&changed));

  const CInterfacePtr<IFieldSupport> fields = interfaceOf<IFieldSupport>(store, IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flags = interfaceOf<IFieldSupport2>(store, IID_IFieldSupport2);
  // The order of the rows counts: row i is compared with the field the store gives for index i.
  const struct {
    const _GUID& field;
    unsigned type, flags;
  } rows[] = {{g_fidAssetName, 0, 0x22E},           {g_fidAlmostUniqueAssetID, 2, 0x2A},
              {g_fidAssetModificationDate, 4, 0x28}, {g_fidAssetModificationID, 0, 0x2A},
              {g_fidDocumentName, 0, 0x2A},          {g_fidCategories, 0, 0x55}};
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  // Stops the test on a different count, since the loop below indexes `rows` up to the store's own
  // count.
  ASSERT_EQ(std::size(rows), count);
  for (unsigned i = 0; i < count; ++i) {
    _GUID field = {};
    // Neither start value occurs in the table, so a call that succeeds without writing its answer
    // still fails the comparison.
    unsigned type = 99, flag = 0;
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
    EXPECT_TRUE(field == rows[i].field) << i;
    ASSERT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(rows[i].type, type) << i;
    ASSERT_EQ(kcomSuccess, flags->getFieldFlags(field, &flag));
    EXPECT_EQ(rows[i].flags, flag) << i;
  }
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, interfaceOf<IFieldSupport3>(store, IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", utf8Of(master));
}

TEST_F(OpenDocumentPictures, PicturesAreListedInMemberOrderWithTheirNumbersAndFrameNames) {
  // Members are zipped in the order they are set, after the four XML members of text().
  // "PicturesOld/x.png" is expected in the list and "pictures/x.png" is not: the start of the name
  // is matched, with case, and not a folder.
  const tAccessRef unnamed = package("two.odt", ODFPackage::text()
                                                    .set("Pictures/a.png", "png bytes")
                                                    .set("Pictures/b.jpg", "jpeg bytes")
                                                    .set("PicturesOld/x.png", "old")
                                                    .set("pictures/x.png", "lower case"));
  const std::vector<tAccessRef> found = pictures(unnamed);
  ASSERT_EQ(3u, found.size());
  // Numbers count the listed pictures from 1, and a picture without a name is called after its
  // number plus one: number 1 gives "Picture 2", number 3 gives "Picture 4".
  const struct {
    const char* path;
    unsigned id;
    const char* name;
  } expected[] = {{"Pictures/a.png", 1, "Picture 2"}, {"Pictures/b.jpg", 2, "Picture 3"},
                  {"PicturesOld/x.png", 3, "Picture 4"}};
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(expected[i].path, zipPath(found[i]));
    unsigned id = 0;
    ASSERT_EQ(kcomSuccess,
              interfaceOf<IOpenDocumentAssetAccess>(found[i], IID_IOpenDocumentAssetAccess)->getObjectID(&id));
    EXPECT_EQ(expected[i].id, id);
    EXPECT_EQ(expected[i].name, originalName(found[i]));
  }
  unsigned short* name = nullptr;
  // The name in the container is the last part of the path, without "Pictures/".
  ASSERT_EQ(kcomSuccess, found[0]->getNameInContainer(&name));
  EXPECT_EQ("a.png", utf8Of(name));
  CInterfacePtr<IDataStream> data;
  u64 size = 0;
  ASSERT_EQ(kcomSuccess, found[1]->getDataStream(0, &data));
  ASSERT_EQ(kcomSuccess, data->getSize(&size));
  // The length of "jpeg bytes" as it was written, whatever space the entry takes in the archive.
  EXPECT_EQ(10u, size);

  // Covers each source of a name: the first picture has a frame, the second has no frame and takes
  // its display name "Pier" before its name "img", and the third is not mentioned in the content,
  // so number 3 becomes "Picture 4".
  const tAccessRef named =
      package("framed.odt", ODFPackage::text()
                                .set("content.xml", contentXml(framed("Harbour", "Pictures/a.png") +
                                                               "<text:p><draw:image xlink:href=\"Pictures/b.jpg\" "
                                                               "draw:name=\"img\" draw:display-name=\"Pier\"/></text:p>"))
                                .set("Pictures/a.png", "png")
                                .set("Pictures/b.jpg", "jpg")
                                .set("Pictures/c.gif", "gif"));
  std::vector<std::string> names;
  for (const tAccessRef& picture : pictures(named)) names.push_back(originalName(picture));
  EXPECT_EQ((std::vector<std::string>{"Harbour", "Pier", "Picture 4"}), names);
}

TEST_F(OpenDocumentPictures, AContentThatDoesNotParseLeavesThePicturesUnnamed) {
  // The manifest still lists content.xml, so this is still a package. The pictures come from the
  // archive's members and only their names from the content, so a broken content costs the names
  // and nothing else.
  const tAccessRef broken = package("broken.odt", ODFPackage::text()
                                                      .set("content.xml", "<office:document-content><unclosed")
                                                      .set("Pictures/a.png", "png"));
  const std::vector<tAccessRef> found = pictures(broken);
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ("Picture 2", originalName(found[0]));
}

TEST_F(OpenDocumentPictures, HostsThatAreNoPackagesAreRefused) {
  // The length is given so that the file holds exactly the four bytes that open a ZIP entry, with
  // no archive behind them.
  const tAccessRef signatureOnly = fileOf(folder.writeFile("four.odt", std::string("PK\x03\x04", 4)));
  // Only reserves the path: the access refers to the file by name, and the next command puts a
  // real archive there before the access is read.
  const tAccessRef plainZip = fileOf(folder.writeFile("plain.zip", ""));
  // The empty file is removed first, or zip would try to update it as an existing archive instead
  // of making a new one.
  ASSERT_EQ(0, std::system(("cd '" + folder.root() + "' && rm -f plain.zip && echo hi > a.txt && zip -q -X plain.zip a.txt").c_str()));
  const tAccessRef odt = package("doc.odt", ODFPackage::text().set("Pictures/a.png", "png"));
  CMovieAsset movie(odt);
  // This host is never offered a ZIP store. Initialising with it still succeeds, as made() checks,
  // so the lack shows only when a package is opened. It is declared before `lonely` so that it
  // outlives the store using it.
  CFilterTestHost withoutZip;
  const CInterfacePtr<IAssetStoreInAsset> lonely =
      interfaceOf<IAssetStoreInAsset>(made(&withoutZip), IID_IAssetStoreInAsset);
  const struct {
    const char* what;
    IAssetStoreInAsset* store;
    IAssetAccess* host;
    tResultCode result;
  } cases[] = {
      {"just the signature", inAsset, signatureOnly, kRefused},
      {"a movie whose data is a package", inAsset, &movie, kRefused},
      {"no ZIP store", lonely, odt, kRefused},
      {"a ZIP that is no package", inAsset, plainZip, kcomNotImplemented},
      {"no host", inAsset, nullptr, kRefused},
  };
  for (const auto& c : cases) {
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(c.result, c.store->openAssetParser(c.host, &parser)) << c.what;
    EXPECT_FALSE(parser) << c.what;
  }
  EXPECT_EQ(kRefused, inAsset->openAssetParser(odt, nullptr));
}

TEST_F(OpenDocumentPictures, AReferenceStoresItsFourItemsAndFindsThePictureAgain) {
  // The file name has a character outside ASCII, so the reference to the document has to carry
  // such a name as well.
  const tAccessRef host = package("caf\xC3\xA9.odt", ODFPackage::text()
                                                          .set("content.xml", contentXml(framed("Harbour", "Pictures/a.png")))
                                                          .set("Pictures/a.png", "png")
                                                          .set("Pictures/b.jpg", "jpg"));
  const std::vector<tAccessRef> found = pictures(host);
  ASSERT_EQ(2u, found.size());
  const std::string bytes = saved(referenceOf(found[0]));
  // keysOf is compared as a list, so the order in which the items are saved is checked along with
  // their presence.
  EXPECT_EQ((std::vector<std::string>{"ODUP", "ODID", "ODPN", "ZIPC"}), keysOf(bytes));

  const CInterfacePtr<IAssetRef> again = loaded(bytes);
  ASSERT_TRUE(again);
  _GUID storeID = {};
  ASSERT_EQ(kcomSuccess, again->getAssetStoreCLSID(&storeID));
  EXPECT_TRUE(storeID == CLSID_OpenDocumentAssetStore);
  unsigned short *kind = nullptr, *text = nullptr;
  ASSERT_EQ(kcomSuccess, again->getDisplayString(&kind, &text));
  EXPECT_EQ("OpenDocument", utf8Of(kind));
  EXPECT_EQ("Pictures/a.png", utf8Of(text));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, again->getAccess(0, host, &resolved));
  EXPECT_EQ("Harbour", originalName(resolved));
  int same = 0;
  // Sameness is tested both ways: the resolved picture equals the listed one it came from, and
  // differs from the other picture of the same package.
  ASSERT_EQ(kcomSuccess, resolved->isSameAsset(found[0], &same));
  EXPECT_EQ(1, same);
  ASSERT_EQ(kcomSuccess, resolved->isSameAsset(found[1], &same));
  EXPECT_EQ(0, same);

  // Resolved from a stored name, the picture is brought up to date before
  // it is referenced again.
  int needs = 0;
  const CInterfacePtr<IOpenDocumentAssetAccess> picture =
      interfaceOf<IOpenDocumentAssetAccess>(resolved, IID_IOpenDocumentAssetAccess);
  ASSERT_EQ(kcomSuccess, picture->needsUpdate(&needs));
  EXPECT_EQ(1, needs);
  // referenceOf does the update, so the order matters: needsUpdate answers 1 before this line and
  // 0 after it, and the new reference must still have all four items.
  EXPECT_EQ(keysOf(bytes), keysOf(saved(referenceOf(resolved))));
  ASSERT_EQ(kcomSuccess, picture->needsUpdate(&needs));
  EXPECT_EQ(0, needs);
}

TEST_F(OpenDocumentPictures, APathOfUTF8BytesAloneIsAReferenceThatReadsTheDocumentsNames) {
  const tAccessRef host =
      package("doc.odt", ODFPackage::text()
                             .set("content.xml", contentXml(framed("\xC3\x89t\xC3\xA9", "Pictures/\xC3\xA9t\xC3\xA9.png")))
                             .set("Pictures/\xC3\xA9t\xC3\xA9.png", "png"));
  const std::vector<tAccessRef> found = pictures(host);
  ASSERT_EQ(1u, found.size());
  const std::string path = "Pictures/\xC3\xA9t\xC3\xA9.png";
  ASSERT_EQ(path, zipPath(found[0]));
  const std::string bytes = saved(referenceOf(found[0]));
  EXPECT_NE(std::string::npos, bytes.find(path)) << "the whole UTF-8 path in 'ZIPC'";

  // Holds no "ODUP" and no "ODPN", so the name can only come from the document's content, and
  // there is no stored name to bring up to date: needsUpdate is 0 here. The path also comes before
  // the number, the reverse of the saved order, so loading must not depend on the order.
  const CInterfacePtr<IAssetRef> bare = loaded(packOf({{kZIPC, {kByte, path}}, {kODID, {kLong, std::string(4, '\0')}}}));
  ASSERT_TRUE(bare);
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, bare->getAccess(0, host, &resolved));
  EXPECT_EQ("\xC3\x89t\xC3\xA9", originalName(resolved));
  int needs = 1;
  ASSERT_EQ(kcomSuccess,
            interfaceOf<IOpenDocumentAssetAccess>(resolved, IID_IOpenDocumentAssetAccess)->needsUpdate(&needs));
  EXPECT_EQ(0, needs);
}

TEST_F(OpenDocumentPictures, BadReferencePacksAreRefusedWithoutACrash) {
  const tAccessRef host = package("doc.odt", ODFPackage::text().set("Pictures/a.png", "png"));
  // Packs that are no reference at all.
  for (const std::string& bytes : {std::string(), std::string("reco"), std::string("\0\0\0\0", 4),
                                   packOf({{kODID, {kLong, std::string(4, '\0')}}})}) {
    // The last pack is well formed and lacks only the path. A path without a number does load, as
    // the end of this test shows, so "ZIPC" is the item a reference cannot do without.
    EXPECT_FALSE(loaded(bytes, kRefused));
  }
  // References whose path cannot be had or found.
  const struct {
    // In the first row 0xC3 opens a sequence of two bytes, but "(" cannot continue it. The strings
    // with zero bytes are given their lengths (24 is six groups of four bytes), since they would
    // otherwise end at the first zero.
    const char* what;
    std::string bytes;
  } unusable[] = {
      {"a path that is not UTF-8", packOf({{kZIPC, {kByte, "Pictures/\xC3(.png"}}})},
      {"a path of another type", packOf({{kZIPC, {kUChr, std::string("\0P", 2)}}})},
      // One byte of UTF-16 text, padded: the length, key, type and data.
      {"a short text path",
       std::string("reco\0\0\0\1\0\0\0\1ODUPUChr\0\0\0\0", 24)},
      {"a missing member", packOf({{kZIPC, {kByte, "Pictures/none.png"}}})},
  };
  // Each is refused when it is loaded or else when it is resolved.
  for (const auto& c : unusable) {
    MemoryStream stream;
    stream.bytes = c.bytes;
    CInterfacePtr<IAssetRef> ref;
    // Either point of refusal is accepted, so the store may check a path early or late, but a
    // refused load must not hand out a reference.
    if (store->createAssetRefFromStream(&stream, &ref) != kcomSuccess) {
      EXPECT_FALSE(ref) << c.what;
      continue;
    }
    tAccessRef resolved;
    EXPECT_EQ(kRefused, ref->getAccess(0, host, &resolved)) << c.what;
    EXPECT_FALSE(resolved) << c.what;
    unsigned short *kind = nullptr, *text = nullptr;
    // Whether a text is given for an unusable path is left open; the call only has to return, and
    // the strings it gives belong to the caller.
    if (ref->getDisplayString(&kind, &text) == kcomSuccess) {
      uStringDispose(kind);
      uStringDispose(text);
    }
  }
  // A refused stream leaves the reference as it was.
  const CInterfacePtr<IAssetRef> ref = loaded(packOf({{kZIPC, {kByte, "Pictures/a.png"}}}));
  ASSERT_TRUE(ref);
  MemoryStream junk;
  // A pack without a path, read into a reference that already has one. The old path must survive,
  // so the reference still resolves below.
  junk.bytes = packOf({{kODID, {kLong, std::string(4, '\0')}}});
  EXPECT_EQ(kRefused, ref->loadFromStream(&junk));
  tAccessRef resolved;
  EXPECT_EQ(kcomSuccess, ref->getAccess(0, host, &resolved));
}

TEST_F(OpenDocumentPictures, OnlyPicturesAndStreamsMakeReferences) {
  const tAccessRef document = package("doc.odt", ODFPackage::text().set("Pictures/a.png", "png"));
  CInterfacePtr<IAssetRef> ref;
  tAccessRef host;
  EXPECT_EQ(kRefused, inAsset->createAssetRef(document, &ref, &host));
  EXPECT_FALSE(ref || host);
  // Drops whatever the refused call above recorded, so that the number checked below belongs to
  // the direct call.
  takeError();
  EXPECT_EQ(0, COpenDocumentAssetRef::createAssetRef(odf, static_cast<IUnknown*>(document), &ref));
  EXPECT_FALSE(ref);
  EXPECT_EQ(51012u, takeError());
  // Here the picture is a proper one and only the ZIP store is missing; the same error number is
  // expected. The temporary list lives until the end of the statement, so the picture stays valid
  // during the call.
  EXPECT_EQ(0, COpenDocumentAssetRef::createAssetRef(nullptr, static_cast<IUnknown*>(pictures(document).at(0)), &ref));
  EXPECT_EQ(51012u, takeError());
}

TEST_F(OpenDocumentPictures, PicturesAreTheSameOnlyInTheSamePackage) {
  const ODFPackage members = ODFPackage::text().set("Pictures/a.png", "png");
  const tAccessRef first = package("one.odt", members), second = package("two.odt", members);
  const tAccessRef inFirst = pictures(first).at(0), inSecond = pictures(second).at(0);
  // Writes the same members to the same path again and opens them through a new access. The
  // picture must still count as the same, so the comparison cannot rest on the identity of the
  // objects.
  const tAccessRef againInFirst = pictures(fileOf(write("one.odt", members))).at(0);
  // Starts at a value that is neither answer, so an unwritten result would fail the first check.
  int same = -1;
  ASSERT_EQ(kcomSuccess, inFirst->isSameAsset(inSecond, &same));
  EXPECT_EQ(0, same);
  ASSERT_EQ(kcomSuccess, inFirst->isSameAsset(againInFirst, &same));
  EXPECT_EQ(1, same);
  // The package itself is an asset but no picture, which is refused rather than answered with 0.
  EXPECT_EQ(kRefused, inFirst->isSameAsset(first, &same));
  EXPECT_EQ(kRefused, inFirst->isSameAsset(nullptr, &same));
}

TEST_F(OpenDocumentPictures, APictureGetsItsFieldsAndTheCategoryOfItsDocument) {
  const std::string path = write("report.odt", ODFPackage::text()
                                                   .set("content.xml", contentXml(framed("Harbour", "Pictures/a.png")))
                                                   .set("Pictures/a.png", "png"));
  const tAccessRef document = fileOf(path);
  const tAccessRef picture = pictures(document).at(0);
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(picture, &record));
  EXPECT_EQ("Harbour", record.string(g_fidAssetName));
  // 1 x 52 + 'a', then on through the bytes of the name in container.
  EXPECT_EQ(1096207423, record.integer(g_fidAlmostUniqueAssetID));
  unsigned created = 0, modified = 0;
  ASSERT_EQ(kcomSuccess, picture->getAssetDates(&created, &modified));
  EXPECT_EQ(modified, record.date(g_fidAssetModificationDate));
  // The hour of the day is taken out; minutes and seconds stay.
  CXString withoutHour;
  // Taking off the seconds of the day and adding back those of the hour keeps the date: 13:25:40
  // is 48340 seconds into the day, 48340 % 3600 is 1540, and the result is 00:25:40 of the same
  // day.
  ASSERT_TRUE(CStringUtils::formatDateTimeUniversal(modified - modified % 86400 + modified % 3600, &withoutHour));
  EXPECT_EQ(withoutHour.getUTF8String(), record.string(g_fidAssetModificationID));
  EXPECT_EQ("report.odt", record.string(g_fidDocumentName));
  EXPECT_EQ("OpenDocument:report.odt", record.category());

  // The document gets the same category as its pictures, so they are filed together, but none of
  // the picture's other fields.
  CategoryRecording documentRecord;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(document, &documentRecord));
  EXPECT_EQ("OpenDocument:report.odt", documentRecord.category());
  EXPECT_EQ(1u, documentRecord.countValues());
  CategoryRecording other;
  // A file that is no package is no error here: the store answers success and leaves the record
  // untouched.
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(fileOf(folder.writeFile("plain.jpg", "jpeg")), &other));
  EXPECT_EQ(0u, other.countValues());
}

TEST_F(OpenDocumentPictures, EightThreadsMakeTheDocumentsCategoryOnce) {
  ODFPackage members = ODFPackage::text();
  for (int i = 0; i < 8; ++i) members.set("Pictures/" + std::to_string(i) + ".png", "png");
  const std::vector<tAccessRef> found = pictures(package("many.odt", members));
  ASSERT_EQ(8u, found.size());
  // One record is shared by all the reads, so they meet over the same missing category, and
  // checking for it and making it must act as one step for a single category to result.
  CategoryRecording record;
  readAllAtOnce(store, found, &record);
  // Stops the test unless there is exactly one category, which also makes the index below valid.
  ASSERT_EQ(1u, record.categories().size());
  EXPECT_EQ("OpenDocument:many.odt", record.categories()[0].name);
}

}  // namespace
}  // namespace odf_pictures_test

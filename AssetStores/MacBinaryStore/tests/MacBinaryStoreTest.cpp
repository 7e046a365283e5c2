// The store plug-in as the asset-store manager meets it: created through
// the component registry from the built module, its constant answers and
// field table, the parser and references it makes for containers that the
// POSIX file store delivers, and the record fields and categories of
// contained files and container files. The record is a recording
// information object that also adds categories.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CategoryRecording.h"
#include "ComponentTestSupport.h"
#include "FieldIdentifiers.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "MacBinaryAssetAccess.h"
#include "MacBinaryStore.h"
#include "MacBinaryTestAssets.h"
#include "StoreModuleChecks.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uStringUtils.h"

namespace mac_binary_store_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

// Serves both as the kind in a reference's display string and as the part before the colon in a
// category name.
constexpr char kLabel[] = "MacBinary File";

std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// Each test gets its own folder and its own pair of stores. The POSIX store supplies accesses to
// real files, and the MacBinary store is handed those accesses as hosts.
class MacBinaryStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    // Both modules must be registered before the stores are created, since the framework finds a
    // class by its ID. A failed assertion in here keeps the test body from running, so the tests
    // can use both stores without checking them for null.
    for (const char* path : {MAC_BINARY_STORE_MODULE, POSIX_FILE_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module));
    }
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_MacBinaryStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&files)));
  }
  // Undoes the set-up in reverse order, the strings before the locales.
  void TearDown() override {
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Asks the store for another of its interfaces. A refusal is recorded as a failure but does not
  // stop the test, and the answer is then null.
  template <class Interface>
  CInterfacePtr<Interface> part(const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, store->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }

  // The POSIX file access of the file at `path`.
  tAccessRef accessOf(std::string path) {
    tAccessRef access;
    // The new access names no file yet; setPathname on its second interface ties it to one, so it
    // must not be used as a host before that.
    EXPECT_EQ(kcomSuccess, files->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    CInterfacePtr<IUnixFileAssetAccess2> unix;
    EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&unix)));
    // The path parameter is taken by value because the call wants a writable character pointer,
    // which data() gives only on a string that is not const.
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }
  // The same of a new file `name` (in the sub-folder `subfolder`, made when
  // missing) holding `bytes`.
  tAccessRef file(const std::string& name, const std::string& bytes, const std::string& subfolder = "") {
    if (!subfolder.empty()) folder.makeFolder(subfolder);
    return accessOf(folder.writeFile(subfolder.empty() ? name : subfolder + "/" + name, bytes));
  }

  // The contained file of a container file, through the store's parser.
  tAccessRef contained(IAssetAccess* host) {
    // When the host is not a container the parser stays null and so does the returned asset, which
    // is why callers test the asset before using it. The relation is fetched because the call
    // demands a place for it, and is then dropped.
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, part<IAssetStoreInAsset>(IID_IAssetStoreInAsset)->openAssetParser(host, &parser));
    tAccessRef asset;
    _GUID relation;
    if (parser) {
      EXPECT_EQ(kcomSuccess, parser->getNextRelatedAsset(&asset, &relation));
    }
    return asset;
  }

  // The category assigned, by its name; "<none>" without.
  TestFolder folder;
  CInterfacePtr<IAssetStore> store, files;
};

// COM requires that a query for IUnknown give the same pointer from whichever interface of an
// object it starts. Comparing those pointers therefore shows that the seven interfaces belong to
// one object and not to helpers with identities of their own.
TEST_F(MacBinaryStoreTest, AnswersItsSevenInterfacesAsOneObject) {
  const _GUID parts[] = {IID_IPlugInModule,  IID_IFieldSupport, IID_IFieldSupport2,    IID_IFieldSupport3,
                         IID_IFieldSupport4, IID_IAssetStore,   IID_IAssetStoreInAsset};
  const CInterfacePtr<IUnknown> identity = part<IUnknown>(IID_IUnknown);
  for (const _GUID& iid : parts) {
    CInterfacePtr<IUnknown> back;
    ASSERT_EQ(kcomSuccess, part<IUnknown>(iid)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(back));
  }
  CInterfacePtr<IUnknown> other;
  // The newer store interface has to be refused, so that a caller falls back on IAssetStore.
  EXPECT_EQ(kcomNoInterface, store->QueryInterface(IID_IAssetStore3, reinterpret_cast<void**>(&other)));
}

TEST_F(MacBinaryStoreTest, PlugInAnswersAndItsNameFromTheResources) {
  const CInterfacePtr<IPlugInModule> plugIn = part<IPlugInModule>(IID_IPlugInModule);
  EXPECT_EQ(kcomSuccess, plugIn->initialize(nullptr, nullptr));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(kcomSuccess, plugIn->showAboutDialog());
  EXPECT_EQ(1, plugIn->hasSetup());
  // Starts at a value other than 0, so that the comparison fails if the call leaves the variable
  // untouched.
  int changed = 7;
  EXPECT_EQ(kcomSuccess, plugIn->showSetupDialog(&changed));
  EXPECT_EQ(0, changed);
  // Both languages are expected to give the same name, so a translated resource would break this
  // test.
  for (const unsigned language : {1u, 7u}) {
    unsigned short* name = nullptr;
    ASSERT_EQ(kcomSuccess, plugIn->getUIName(language, &name));
    EXPECT_EQ("MacBinary Store", takeText(name)) << "language " << language;
  }
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Categories", takeText(master));
}

TEST_F(MacBinaryStoreTest, StoreConstantsAndWhatItDoesNotProvide) {
  // Starts away from 0 for the same reason as `can` below: the answer must be written, not just
  // left alone.
  unsigned count = 9;
  EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&count));
  EXPECT_EQ(0u, count);
  _GUID relation;
  EXPECT_EQ(kcomNotImplemented, store->getIndSupportedRelation(0, &relation));
  unsigned short* name = nullptr;
  // The same variable can stand for both names because the call is refused and hands back no
  // string that would need disposing.
  EXPECT_EQ(kcomNotImplemented, store->getRelationNames(ID_AssetRelationContains, 0, &name, &name));
  IAssetRef* ref = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->createAssetRef(nullptr, &ref));
  EXPECT_EQ(kcomSuccess, store->canCreateAssetRef());
  IAssetAccess* access = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
  EXPECT_EQ(kcomNotImplemented, store->createTempAssetAccess(nullptr, IID_IUnixFileAssetAccess, &access));
  EXPECT_EQ(kcomNotImplemented, store->browseForAsset(0, nullptr, &access));
  IAssetAccessCollection* assets = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->browseForMultipleAssets(0, nullptr, &assets));
  // The answer 1 goes with browse calls that are not implemented, so it means no here, the reverse
  // of a C truth value. isMacBinaryFormat, by contrast, answers nonzero for yes.
  EXPECT_EQ(1, store->canBrowseForAsset(0));
  EXPECT_EQ(1, store->canBrowseForMultipleAssets(0));
  int can = 5;
  EXPECT_EQ(kcomSuccess, store->canConvertToAssetAccessCollection(nullptr, &can));
  EXPECT_EQ(0, can);
  EXPECT_EQ(kcomNotImplemented, store->convertToAssetAccessCollection(nullptr, &assets));
  EXPECT_EQ(kcomNotImplemented, store->writeAssetInformation(nullptr, nullptr));
  const CInterfacePtr<IAssetStoreInAsset> inAsset = part<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  int stop = 0;
  EXPECT_EQ(kcomNotImplemented, inAsset->browseForAsset(0, nullptr, nullptr, &stop, &access));
  // The one call in this test that answers kcomFailure; the other refusals answer
  // kcomNotImplemented. Callers may tell the two apart, so the difference is kept.
  EXPECT_EQ(kcomFailure, inAsset->browseForMultipleAssets(0, nullptr, nullptr, &stop, &assets));
  EXPECT_EQ(1, inAsset->canBrowseForAsset(0, nullptr));
  EXPECT_EQ(1, inAsset->canBrowseForMultipleAssets(0, nullptr));
}

TEST_F(MacBinaryStoreTest, TheFieldTableHasItsNineRowsInOrder) {
  // These rows and the store's own table have to change together, including their order.
  expectFieldTable(store, {
      {&g_fidAssetName, 0, 0x22E, 0},          {&g_fidAlmostUniqueAssetID, 2, 0x2A, 0},
      {&g_fidAssetCreationDate, 4, 0x28, 0},   {&g_fidAssetModificationDate, 4, 0x28, 0},
      {&g_fidAssetModificationID, 0, 0x2A, 0}, {&g_fidAssetDataSize, 2, 0x2A, 4},
      {&g_fidAssetDataSize64Bit, 9, 0x2A, 4},  {&g_fidAssetRsrcSize, 2, 0x28, 4},
      {&g_fidCategories, 0, 0x55, 0},
  });
}

TEST_F(MacBinaryStoreTest, AContainerFileOpensToItsOneFileAndAnyOtherFileDoesNot) {
  tTestContainer container;
  container.signature = true;
  const tAccessRef asset = contained(file("c.bin", containerBytes(container)));
  ASSERT_TRUE(asset);
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, asset->getDataStream(0, &data));
  // Sized to the 9 bytes of the fork, not to the 128 it fills in the file, so that the zeros after
  // it do not enter the comparison.
  std::string bytes(container.data.size(), '\0');
  ASSERT_EQ(kcomSuccess, data->read(bytes.data(), bytes.size()));
  EXPECT_EQ(container.data, bytes);
  CInterfacePtr<IAssetParser> parser;
  EXPECT_EQ(kcomFailure, part<IAssetStoreInAsset>(IID_IAssetStoreInAsset)
                             ->openAssetParser(file("plain.txt", std::string(400, 'p')), &parser));
  EXPECT_FALSE(parser);
}

TEST_F(MacBinaryStoreTest, AContainerFileIsRewrittenFromASourceAndEmptiedWhenItsFileIsDeleted) {
  const tAccessRef host = file("out.bin", containerBytes({}));
  const std::string path = folder.path("out.bin");
  SourceAsset source;
  source.data.bytes = "new data";
  source.rsrc.bytes = "new fork";
  ASSERT_EQ(kcomSuccess, contained(host)->copyFrom(&source));
  // Opens the file again through a new access, so that what follows is read from the disk and not
  // from anything the first access may still remember.
  const tAccessRef reopened = contained(accessOf(path));
  ASSERT_TRUE(reopened);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, reopened->getNameInContainer(&name));
  // The container held "Picture" before; the name now comes from the source, which shows that the
  // header was rewritten along with the forks.
  EXPECT_EQ("Report.pdf", takeText(name));
  CInterfacePtr<IDataStream> fork;
  ASSERT_EQ(kcomSuccess, reopened->getRsrcStream(0, &fork));
  std::string bytes(8, '\0');
  ASSERT_EQ(kcomSuccess, fork->read(bytes.data(), bytes.size()));
  EXPECT_EQ("new fork", bytes);
  // The header, then two forks of 8 bytes that each fill a block of 128, 384 in all.
  EXPECT_EQ(128u + 128 + 128, TestFolder::read(path).size());
  // Lets go of the fork's stream first, so that the test holds no open reader on the file while it
  // is being emptied.
  fork = nullptr;
  ASSERT_EQ(kcomSuccess, reopened->deleteAsset());
  // The container file itself stays, as a header of zeros. Its name length is 0 and nothing
  // follows the header, so it no longer counts as a container.
  EXPECT_EQ(std::string(128, '\0'), TestFolder::read(path));
}

// Follows a reference through its whole life: made from a contained file, shown, saved, loaded and
// resolved against the host again.
TEST_F(MacBinaryStoreTest, AContainedFileGetsAReferenceAndItsHostAndNoOtherAccessDoes) {
  const tAccessRef host = file("ref.bin", containerBytes({}));
  const tAccessRef asset = contained(host);
  const CInterfacePtr<IAssetStoreInAsset> inAsset = part<IAssetStoreInAsset>(IID_IAssetStoreInAsset);
  CInterfacePtr<IAssetRef> ref;
  tAccessRef returnedHost;
  ASSERT_EQ(kcomSuccess, inAsset->createAssetRef(asset, &ref, &returnedHost));
  // The host handed back must be the very access that the parser was opened with, not a second one
  // for the same file.
  EXPECT_EQ(static_cast<IAssetAccess*>(host), static_cast<IAssetAccess*>(returnedHost));
  unsigned short* kind = nullptr;
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getDisplayString(&kind, &name));
  EXPECT_EQ(kLabel, takeText(kind));
  EXPECT_EQ("Picture", takeText(name));
  // What it saves, the store loads again.
  MemoryStream saved;
  ASSERT_EQ(kcomSuccess, ref->saveToStream(&saved));
  CInterfacePtr<IAssetRef> loaded;
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(&saved, &loaded));
  ASSERT_EQ(kcomSuccess, loaded->getDisplayString(&kind, &name));
  EXPECT_EQ(kLabel, takeText(kind));
  EXPECT_EQ("Picture", takeText(name));
  tAccessRef resolved;
  // The host is passed in by the caller, so resolving here has only to find the file inside it.
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, host, &resolved));
  int same = 0;
  // Asks the assets instead of comparing pointers, since resolving may make a new object for the
  // same contained file.
  ASSERT_EQ(kcomSuccess, resolved->isSameAsset(asset, &same));
  EXPECT_EQ(1, same);

  CInterfacePtr<IAssetRef> none;
  tAccessRef noHost;
  // The host is a valid container, yet it is an access of the POSIX store and not a file inside a
  // container, so this store makes no reference to it.
  EXPECT_EQ(kcomNotImplemented, inAsset->createAssetRef(host, &none, &noHost)) << "the container file itself";
  EXPECT_EQ(kcomNotImplemented, inAsset->createAssetRef(nullptr, &none, &noHost));
  // Both pointers were null before the refused calls and must still be null, or their smart
  // pointers would release something they do not own.
  EXPECT_FALSE(none);
  EXPECT_FALSE(noHost);
  MemoryStream junk;
  junk.bytes = "not a pack";
  EXPECT_EQ(kcomFailure, store->createAssetRefFromStream(&junk, &none));
  EXPECT_FALSE(none);
}

TEST_F(MacBinaryStoreTest, AContainedFileGetsItsHeaderFieldsAndTheCategoryOfItsContainer) {
  tTestContainer container;
  container.name = "abc";
  container.created = 3000000000u;
  container.modified = 3100000000u;
  container.data = std::string(300, 'd');
  // Runs once with a record that takes 64-bit values and once with one that does not. In the
  // second case the 64-bit size reads as 0, while each of the other fields must still arrive.
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    CategoryRecording record(wide);
    ASSERT_EQ(kcomSuccess, store->readAssetInformation(contained(file("box.bin", containerBytes(container))), &record));
    EXPECT_EQ("abc", record.string(g_fidAssetName));
    EXPECT_EQ(408091, record.integer(g_fidAlmostUniqueAssetID));
    // A container counts seconds from 1904 and the record from 1970, which is 2082844800 seconds
    // later. The creation date 3000000000 thus becomes 917155200, and the modification date
    // 3100000000 becomes 1017155200.
    EXPECT_EQ(3000000000u - 2082844800u, record.date(g_fidAssetCreationDate));
    EXPECT_EQ(3100000000u - 2082844800u, record.date(g_fidAssetModificationDate));
    const std::string modification = CXString(unsigned(3100000000u - 2082844800u)).getUTF8String();
    // If the conversion gave an empty text, the next comparison would also hold for a field that
    // was never set.
    EXPECT_FALSE(modification.empty());
    EXPECT_EQ(modification, record.string(g_fidAssetModificationID));
    // The length from the header, not the 384 bytes that the padded fork takes up in the file.
    EXPECT_EQ(300, record.integer(g_fidAssetDataSize));
    EXPECT_EQ(wide ? 300 : 0, record.wide(g_fidAssetDataSize64Bit));
    EXPECT_EQ(int(container.rsrc.size()), record.integer(g_fidAssetRsrcSize));
    // The label, a colon and the name of the container file, here "MacBinary File:box.bin"; the
    // name "abc" of the file inside plays no part.
    EXPECT_EQ(std::string(kLabel) + ":box.bin", record.category());
  }
}

// Whether a plain char is signed depends on the platform, so the hash has to settle it itself to
// give one ID everywhere. The expected values are fixed numbers: a changed hash would give known
// files new IDs. The longer name shows the wrap, as -1646461637 is 2648505659 read as a signed
// 32-bit number.
TEST_F(MacBinaryStoreTest, TheNameHashWrapsIn32BitsAndTakesBytesAsSigned) {
  const struct {
    const char* stored;  // Mac OS Roman
    int hash;
  } cases[] = {{"\x8e", -555}, {"Holiday Photos 2004.jpg", -1646461637}};
  for (const auto& c : cases) {
    tTestContainer container;
    container.name = c.stored;
    CategoryRecording record;
    ASSERT_EQ(kcomSuccess, store->readAssetInformation(contained(file("h.bin", containerBytes(container))), &record));
    EXPECT_EQ(c.hash, record.integer(g_fidAlmostUniqueAssetID)) << c.stored;
  }
}

TEST_F(MacBinaryStoreTest, TheContainerFileGetsOnlyItsCategoryAndAnyOtherFileNothing) {
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(file("whole.bin", containerBytes({})), &record));
  EXPECT_EQ(std::string(kLabel) + ":whole.bin", record.category());
  // The category is the one value set; the name, dates and sizes belong to the file inside and are
  // not given to the container file.
  EXPECT_EQ(1u, record.countValues());
  CategoryRecording other;
  // A file that is no container is not an error: the call succeeds and leaves the record empty,
  // and a null access is met with success as well.
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(file("plain.jpg", std::string(500, 'j')), &other));
  EXPECT_EQ(0u, other.countValues());
  EXPECT_TRUE(other.categories().empty());
  EXPECT_EQ(kcomSuccess, store->readAssetInformation(nullptr, &other));
}

// A category can fail to come about in two ways: the record refuses the field, or it offers no
// list to add a category to. Neither may fail the call or cost the record its other fields.
TEST_F(MacBinaryStoreTest, ARefusedCategoriesFieldOrAnInformationWithoutCategoryListGetsNoCategory) {
  const tAccessRef asset = contained(file("x.bin", containerBytes({})));
  CategoryRecording refusing;
  // The set holds field identifiers as text, so the identifier is converted before it is put in.
  refusing.refused.insert(CXString(g_fidCategories).getUTF8String());
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(asset, &refusing));
  CategoryRecording listless;
  listless.offersCategories = false;
  ASSERT_EQ(kcomSuccess, store->readAssetInformation(asset, &listless));
  for (CategoryRecording* record : {&refusing, &listless}) {
    // In the listless case nothing refuses the field, so this shows that the store does not set it
    // without a category to point to.
    EXPECT_FALSE(record->has(g_fidCategories));
    EXPECT_TRUE(record->categories().empty());
    EXPECT_EQ("Picture", record->string(g_fidAssetName));
  }
}

// Eight threads read containers of one name, each in a folder of its own,
// into one record at once.
TEST_F(MacBinaryStoreTest, ContainersOfOneNameShareOneCategoryMadeOnce) {
  std::vector<tAccessRef> assets;
  for (int index = 0; index < 8; ++index) {
    // The folders keep the eight files apart while the file name, and with it the category name,
    // stays the same. The assets are all opened here, one after another, so only the reading is
    // concurrent.
    assets.push_back(contained(file("same.bin", containerBytes({}), "folder" + std::to_string(index))));
  }
  CategoryRecording record;
  readAllAtOnce(store, assets, &record);
  // Looking for the category and adding it must act as one step. Otherwise two threads could both
  // find it missing and each add one, and the count would be above 1.
  ASSERT_EQ(1u, record.categories().size());
  EXPECT_EQ(std::string(kLabel) + ":same.bin", record.category());
}

}  // namespace mac_binary_store_test

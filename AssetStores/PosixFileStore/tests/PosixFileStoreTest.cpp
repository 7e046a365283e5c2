// The store plug-in as the asset-store manager meets it: created through
// the component registry by class ID from the built module, its interfaces,
// its constant answers and field table, and the accesses it makes, among
// them temporary copies that only their owner may read.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ComponentTestSupport.h"
#include "FieldIdentifiers.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IFieldSupport.h"
#include "IPlugInModule.h"
#include "IRemoteHandler.h"
#include "InstalledLocales.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "StoreModuleChecks.h"
#include "TestStreams.h"
#include "UnixFileTestSupport.h"
#include "comRegistry.h"
#include "uerErrors.h"

namespace posix_file_store_test {

// The locales and the string cache give the store's resource texts.
class PosixFileStore : public InstalledLocales {
 protected:
  // The store is asked for by class ID, so its module has to be registered before CoCreateInstance
  // runs. A failed ASSERT here makes gtest skip the test body, so the tests use store without
  // checking it for null.
  void SetUp() override {
    InstalledLocales::SetUp();
    registerTestErrorClasses();
    xStringInit();
    ASSERT_TRUE(folder.ok());
    const osFileSpec module(POSIX_FILE_STORE_MODULE);
    // The expected answer is 1 and not kcomSuccess: this call does not report with the result
    // codes of the interfaces.
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&store)));
  }

  // Undoes SetUp in reverse order. The members outlive this call, because gtest destroys the
  // fixture object only after TearDown.
  void TearDown() override {
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Asks the store for one of its interfaces. ASSERT macros need a void function, so a refusal is
  // only recorded as a failure and the caller gets the pointer as QueryInterface left it.
  template <class Interface>
  CInterfacePtr<Interface> part(const _GUID& iid) {
    CInterfacePtr<Interface> answer;
    EXPECT_EQ(kcomSuccess, store->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
    return answer;
  }

  // Members are destroyed last to first, so the store is released before the folder object goes.
  TestFolder folder;
  CInterfacePtr<IAssetStore> store;
};

TEST_F(PosixFileStore, AnswersItsEightInterfacesAsOneObjectAndRefusesTheSecondStoreInterface) {
  const _GUID parts[] = {IID_IAssetStore,   IID_IAssetStore3,   IID_IFieldSupport,  IID_IPlugInModule,
                         IID_IRemoteHandler, IID_IFieldSupport2, IID_IFieldSupport3, IID_IFieldSupport4};
  // COM identifies an object by its IUnknown pointer. The interfaces of one object may lie at
  // different addresses, so the loop compares what each leads back to, not the answers themselves.
  const CInterfacePtr<IUnknown> identity = part<IUnknown>(IID_IUnknown);
  for (const _GUID& iid : parts) {
    // The answer is held as IUnknown whatever ID was asked for. This works because every COM
    // interface begins with the IUnknown methods, and QueryInterface is the one called here.
    const CInterfacePtr<IUnknown> answer = part<IUnknown>(iid);
    ASSERT_TRUE(answer);
    CInterfacePtr<IUnknown> back;
    EXPECT_EQ(kcomSuccess, answer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(static_cast<IUnknown*>(identity), static_cast<IUnknown*>(back));
  }
  CInterfacePtr<IUnknown> second;
  // A refusal has to leave the pointer empty as well as return the code, since callers may test
  // either.
  EXPECT_EQ(kcomNoInterface, store->QueryInterface(IID_IAssetStore2, reinterpret_cast<void**>(&second)));
  EXPECT_FALSE(second);
}

TEST_F(PosixFileStore, PlugInAnswersAndItsNameFromTheResources) {
  const CInterfacePtr<IPlugInModule> plugIn = part<IPlugInModule>(IID_IPlugInModule);
  // Both arguments may be null for this module.
  EXPECT_EQ(kcomSuccess, plugIn->initialize(nullptr, nullptr));
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, plugIn->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(kcomSuccess, plugIn->showAboutDialog());
  EXPECT_EQ(1, plugIn->hasSetup());
  // The start value 7 differs from the expected 0, so the check proves that the call wrote its
  // answer.
  int changed = 7;
  EXPECT_EQ(1, plugIn->showSetupDialog(&changed));
  EXPECT_EQ(0, changed);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(1, &name));
  EXPECT_EQ("POSIX File Store", takeText(name));
}

TEST_F(PosixFileStore, StoreConstantsAndOperationsItDoesNotProvide) {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, store->countSupportedRelations(&count));
  EXPECT_EQ(1u, count);
  // Only index 0 lies within the count of 1. Index 5 succeeds with the same relation, so callers
  // must take the range from the count and not wait for an error.
  for (unsigned index : {0u, 5u}) {
    // Reset in each round to an unrelated ID, so that the answer for index 0 cannot pass for that
    // of index 5.
    _GUID relation = IID_IUnknown;
    EXPECT_EQ(kcomSuccess, store->getIndSupportedRelation(index, &relation));
    EXPECT_TRUE(relation == ID_AssetRelationContains);
  }
  EXPECT_EQ(kcomSuccess, store->canCreateAssetRef());
  unsigned short* name = nullptr;
  unsigned short* inverse = nullptr;
  // From here on the operations answer kcomNotImplemented even with null arguments, and the test
  // reads none of the output variables afterwards.
  EXPECT_EQ(kcomNotImplemented, store->getRelationNames(ID_AssetRelationContains, 0, &name, &inverse));
  IAssetAccess* chosen = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->browseForAsset(0, nullptr, &chosen));
  IAssetAccessCollection* assets = nullptr;
  EXPECT_EQ(kcomNotImplemented, store->browseForMultipleAssets(0, nullptr, &assets));
  EXPECT_EQ(kcomNotImplemented, store->canBrowseForAsset(0));
  EXPECT_EQ(kcomNotImplemented, store->canBrowseForMultipleAssets(0));
  int can = 0;
  EXPECT_EQ(kcomNotImplemented, store->canConvertToAssetAccessCollection(nullptr, &can));
  EXPECT_EQ(kcomNotImplemented, store->convertToAssetAccessCollection(nullptr, &assets));
  EXPECT_EQ(kcomNotImplemented, store->writeAssetInformation(nullptr, nullptr));
}

TEST_F(PosixFileStore, FieldTableInItsOrderWithTypesFlagsAndInterpretations) {
  struct tRow {
    const _GUID* field;
    unsigned type, flags, interpretation;
  };
  // Row i is compared with the field at index i, so the order is part of what is tested: a field
  // inserted in the middle would shift all the rows after it.
  const tRow rows[] = {
      {&g_fidAlmostUniqueAssetID, 2, 0x2A, 0}, {&g_fidAssetDataSize, 2, 0x2A, 4},
      {&g_fidAssetDataSize64Bit, 9, 0x2A, 4},  {&g_fidAssetRsrcSize, 2, 0x28, 4},
      {&g_fidAssetCreationDate, 4, 0x28, 0},   {&g_fidAssetModificationDate, 4, 0x28, 0},
      {&g_fidAssetModificationID, 0, 0x2A, 0}, {&g_fidServerName, 0, 0x22E, 0},
      {&g_fidVolumeName, 0, 0x22E, 0},         {&g_fidFolderName, 0, 0x22F, 0},
      {&g_fidAssetName, 0, 0x22E, 0},          {&g_fidCategories, 0, 0x55, 0},
      {&g_fidUnixFileID, 2, 0x2A, 0},          {&g_fidMacFileType, 0, 0x28, 0},
      {&g_fidMacFileCreator, 0, 0x28, 0},      {&g_fidFinderComment, 0, 0x28, 0},
  };
  const CInterfacePtr<IFieldSupport> fields = part<IFieldSupport>(IID_IFieldSupport);
  const CInterfacePtr<IFieldSupport2> flagged = part<IFieldSupport2>(IID_IFieldSupport2);
  const CInterfacePtr<IFieldSupport4> interpreted = part<IFieldSupport4>(IID_IFieldSupport4);
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, fields->countFields(&count));
  // Stops the test on a different count, which keeps rows[i] within the 16 rows below.
  ASSERT_EQ(std::size(rows), count);
  for (unsigned i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    _GUID field = IID_IUnknown;
    // None of these start values occurs in the matching column of the table, so an answer that was
    // not written fails its comparison.
    unsigned type = 99, flags = 0, interpretation = 99, enumCount = 99;
    // The later calls use the ID the store gave and not the one in the row, so this call must
    // succeed for the rest of the round to mean anything.
    ASSERT_EQ(kcomSuccess, fields->getIndFieldID(i, &field));
    EXPECT_TRUE(field == *rows[i].field);
    EXPECT_EQ(kcomSuccess, fields->getFieldType(field, &type));
    EXPECT_EQ(kcomSuccess, flagged->getFieldFlags(field, &flags));
    EXPECT_EQ(kcomSuccess, interpreted->getValueInterpretation(field, &interpretation));
    EXPECT_EQ(kcomSuccess, fields->countStringEnumValues(field, &enumCount));
    EXPECT_EQ(rows[i].type, type);
    EXPECT_EQ(rows[i].flags, flags);
    EXPECT_EQ(rows[i].interpretation, interpretation);
    EXPECT_EQ(0u, enumCount);
  }
  unsigned short* master = nullptr;
  ASSERT_EQ(kcomSuccess, part<IFieldSupport3>(IID_IFieldSupport3)->getDefaultMasterCategoryName(&master));
  EXPECT_EQ("$Sources", takeText(master));
}

TEST_F(PosixFileStore, AccessesOnlyOfThePosixKindTakeTheirPathAfterwards) {
  folder.writeFile("a.txt", "abc");
  // A made-up non-null pointer shows that the refusal clears the output. It is kept raw because a
  // smart pointer would try to release it.
  IAssetAccess* other = reinterpret_cast<IAssetAccess*>(1);
  EXPECT_EQ(kcomNoInterface, store->createAssetAccess(IID_IAssetAccess, 0, &other));
  EXPECT_EQ(nullptr, other);
  tAccessRef access;
  // The interface ID selects the kind of access. The new access names no file until setPathname is
  // called below.
  ASSERT_EQ(kcomSuccess, store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
  CInterfacePtr<IUnixFileAssetAccess2> file;
  ASSERT_EQ(kcomSuccess, access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)));
  // The string is not const, so data() yields the writable char pointer that is passed to
  // setPathname.
  std::string path = folder.path("a.txt");
  ASSERT_EQ(kcomSuccess, file->setPathname(path.data()));
  EXPECT_EQ(path, pathOf(access));
  // A regular file answers 0 and a folder 1, so the result must not be read as a plain yes.
  EXPECT_EQ(0, access->hasDataStream());
}

// References made from an access come back from their bytes as the same
// file, labelled with the store's own resource text.
TEST_F(PosixFileStore, ReferencesFromAccessesAndFromTheirBytes) {
  folder.writeFile("a.jpg", "abc");
  const std::string file = folder.path("a.jpg");
  const tAccessRef access = accessOf(file);
  CInterfacePtr<IAssetRef> ref;
  ASSERT_EQ(kcomSuccess, store->createAssetRef(access, &ref));
  _GUID storeID = IID_IUnknown;
  EXPECT_EQ(kcomSuccess, ref->getAssetStoreCLSID(&storeID));
  EXPECT_TRUE(storeID == CLSID_PosixFileStore);
  unsigned short* label = nullptr;
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getDisplayString(&label, &text));
  EXPECT_EQ("File", takeText(label));
  // Only the end of the text is pinned down: a colon followed by the full path. What stands before
  // the colon is left open.
  EXPECT_NE(std::string::npos, takeText(text).find(":" + file));

  MemoryStream stream;
  ASSERT_EQ(kcomSuccess, ref->saveToStream(&stream));
  CInterfacePtr<IAssetRef> loaded;
  // The stream is handed over just as saving left it, without a rewind in between.
  ASSERT_EQ(kcomSuccess, store->createAssetRefFromStream(&stream, &loaded));
  tAccessRef resolved;
  ASSERT_EQ(kcomSuccess, loaded->getAccess(0, nullptr, &resolved));
  EXPECT_EQ(file, pathOf(resolved));

  CInterfacePtr<IAssetRef> empty;
  // A null access is accepted and gives a reference to nothing; the error comes only when that
  // reference is used.
  ASSERT_EQ(kcomSuccess, part<IAssetStore3>(IID_IAssetStore3)->createAssetRef(nullptr, 0, &empty));
  EXPECT_EQ(kcomFailure, empty->getDisplayString(&label, &text));
  EXPECT_EQ(51012u, takeError());

  // A damaged stream still hands out the reference, which stays empty.
  stream.bytes = "reco";
  CInterfacePtr<IAssetRef> damaged;
  EXPECT_EQ(kcomFailure, store->createAssetRefFromStream(&stream, &damaged));
  EXPECT_EQ(3u, takeError());
  // The reference is used in the next line, so a null pointer has to end the test here.
  ASSERT_TRUE(damaged);
  EXPECT_EQ(kcomFailure, damaged->getAccess(0, nullptr, &resolved));
}

// The accesses point at the store's file-sharing information and at the
// module's code: each of them keeps the module from being unloaded. The
// registry is stopped to drop its cached factories, so the checks run in a
// child process, which answers with the number of the first that fails.
int liveObjectsFailure(CInterfacePtr<IAssetStore>& store) {
  tAccessRef access;
  // The access is made while the store still exists, so that it can later be the only object left.
  if (store->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access) != kcomSuccess) return 1;
  comregExit();
  if (!moduleHasLiveObjects(POSIX_FILE_STORE_MODULE)) return 2;
  // The parameter is a reference, so this drops the fixture's own pointer. With a copy, the
  // fixture would still hold the store and the function would end with 4.
  store = nullptr;
  if (!moduleHasLiveObjects(POSIX_FILE_STORE_MODULE)) return 3;
  access = nullptr;
  if (moduleHasLiveObjects(POSIX_FILE_STORE_MODULE)) return 4;
  return 0;
}

TEST_F(PosixFileStore, EveryLiveStoreAndAccessKeepsTheModuleLoaded) {
  // _Exit ends the child without exit handlers or static destructors, which would otherwise run
  // after the registry was stopped. The parent keeps its own registry and store. An exit code of
  // 3, for instance, means that an access alone did not hold the module.
  EXPECT_EXIT(std::_Exit(liveObjectsFailure(store)), testing::ExitedWithCode(0), "");
}

// Temporary copies lie in the shared temporary folder, so their modes keep
// them from other local users.
TEST_F(PosixFileStore, TemporaryCopiesAreForTheirOwnerOnly) {
  // Copies take the name of their source in the common /tmp folder, so the process ID keeps test
  // runs going on at the same time apart.
  const std::string stem = "velmora-store-" + std::to_string(getpid());
  folder.writeFile(stem + ".txt", "abc");
  folder.makeFolder(stem + "-dir");
  struct tCase {
    std::string source;
    mode_t mode;
  };
  for (const tCase& item : {tCase{stem + ".txt", 0600}, tCase{stem + "-dir", 0700}}) {
    SCOPED_TRACE(item.source);
    const tAccessRef source = accessOf(folder.path(item.source));
    ASSERT_TRUE(source);
    tAccessRef copy;
    ASSERT_EQ(kcomSuccess, store->createTempAssetAccess(source, IID_IUnixFileAssetAccess, &copy));
    const std::string path = pathOf(copy);
    EXPECT_EQ("/tmp/" + item.source, path);
    struct stat status {};
    // lstat describes the entry itself, where stat would follow a symbolic link and report the
    // mode of its target.
    const int found = lstat(path.c_str(), &status);
    std::error_code ignored;
    // Removed before the checks, so that a failed one leaves nothing in /tmp. The error_code form
    // does not throw, and remove takes a folder only when it is empty.
    std::filesystem::remove(path, ignored);
    ASSERT_EQ(0, found);
    // The mask drops the file type and keeps the permission and special bits: 0100600 for a
    // regular file becomes 0600.
    EXPECT_EQ(item.mode, status.st_mode & 07777);
  }
  const tAccessRef source = accessOf(folder.path(stem + ".txt"));
  IAssetAccess* other = reinterpret_cast<IAssetAccess*>(1);
  // An unsupported kind gets kcomNotImplemented here, but kcomNoInterface from createAssetAccess.
  // Both clear the output.
  EXPECT_EQ(kcomNotImplemented, store->createTempAssetAccess(source, IID_IAssetAccess, &other));
  EXPECT_EQ(nullptr, other);
}

}  // namespace posix_file_store_test

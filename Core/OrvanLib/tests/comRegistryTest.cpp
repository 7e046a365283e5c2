#include "comRegistry.h"
#include "runtime/comRegistryInternal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ComponentCategories.h"
#include "ComponentTestSupport.h"
#include "FixtureInterfaces.h"
#include "IComponentRegistry.h"
#include "osFileSpec.h"
#include "ospAppFolders.h"

namespace {

// Classes of the fixture modules by number (fixtures/CMakeLists: alpha 1,
// beta 2, gamma 3, refusing 4, store 5, filter 6).
constexpr _GUID kAlpha = fixtureClassID(1);
constexpr _GUID kBeta = fixtureClassID(2);
constexpr _GUID kGamma = fixtureClassID(3);
constexpr _GUID kRefusing = fixtureClassID(4);
constexpr _GUID kStore = fixtureClassID(5);
constexpr _GUID kFilter = fixtureClassID(6);

// Every test lays out a library folder of its own and forgets it at the end.
class comRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    comregSetLibraryFolder(folder.path("lib").c_str());
    comregForgetLazyFolders();
  }
  void TearDown() override {
    comregSetLibraryFolder(nullptr);
    for (const _GUID& clsid : {kAlpha, kBeta, kGamma, kRefusing, kStore, kFilter, CLSID_FixtureShared}) {
      comregUnregister(&clsid);
    }
  }

  // The class IDs of `category`, asked for with room for all of them.
  std::vector<_GUID> classesOf(const _GUID& category) {
    unsigned returned = 0, total = 0;
    EXPECT_EQ(1, comregGetComponentsOfCategory(&category, nullptr, 0, &returned, &total));
    std::vector<_GUID> classes(total);
    EXPECT_EQ(1, comregGetComponentsOfCategory(&category, classes.data(), int(total), &returned, &total));
    classes.resize(returned);
    return classes;
  }

  // Creates an object of `clsid` as its ITestObject.
  tResultCode create(const _GUID& clsid, ITestObject** object) {
    return comGetFramework()->CoCreateInstance(clsid, IID_ITestObject, reinterpret_cast<void**>(object));
  }

  std::string tagOf(const _GUID& clsid) {
    CInterfacePtr<ITestObject> object;
    return create(clsid, &object) == kcomSuccess ? object->moduleTag() : "";
  }

  int registerModule(const std::string& path) {
    const osFileSpec module(path.c_str());
    return comregRegisterModule(&module);
  }

  TestFolder folder;
};

TEST_F(comRegistryTest, RegistersTheModulesOfTheBasicFolders) {
  folder.copyFixture("FixtureAlpha", "lib/Components/alpha.so");
  folder.copyFixture("FixtureBeta", "lib/ServerModules/beta.so");
  folder.copyFixture("FixtureRefusing", "lib/Components/refusing.so");
  folder.copyFixture("FixtureGamma", "lib/Components/gamma");  // no ".so" in the name
  const std::string elsewhere = folder.copyFixture("FixtureGamma", "other/gamma.so");
  std::filesystem::create_symlink(elsewhere, folder.path("lib/Components/link.so"));
  folder.copyFixture("FixtureStore", "lib/AssetStores/store.so");

  EXPECT_EQ(1, comregRegisterModules());
  EXPECT_EQ((std::vector<_GUID>{CLSID_FixtureShared, kBeta, kAlpha}), classesOf(CATID_FixtureTest));
  EXPECT_EQ("alpha", tagOf(kAlpha));
  EXPECT_EQ("beta", tagOf(kBeta));
  // Registered by both; Components are scanned first.
  EXPECT_EQ("alpha", tagOf(CLSID_FixtureShared));
  CInterfacePtr<ITestObject> object;
  for (const _GUID& skipped : {kGamma, kRefusing, kStore}) EXPECT_EQ(kcomClassNotAvailable, create(skipped, &object));
}

TEST_F(comRegistryTest, ListsACategoryInDescendingOrderOfItsClassIDs) {
  folder.copyFixture("FixtureAlpha", "lib/Components/alpha.so");
  folder.copyFixture("FixtureBeta", "lib/Components/beta.so");
  comregRegisterModules();
  // The shared class ends in FF, beta in 02, alpha in 01.
  EXPECT_EQ((std::vector<_GUID>{CLSID_FixtureShared, kBeta, kAlpha}), classesOf(CATID_FixtureTest));

  _GUID first[1];
  unsigned returned = 9, total = 0;
  EXPECT_EQ(1, comregGetComponentsOfCategory(&CATID_FixtureTest, nullptr, 0, &returned, &total));
  EXPECT_EQ(0u, returned);
  EXPECT_EQ(3u, total);
  EXPECT_EQ(kcomSuccess, com_getComponentRegistryInterface()->getComponentsOfCategory(CATID_FixtureTest, first, 1,
                                                                                      &returned, &total));
  EXPECT_EQ(1u, returned);
  EXPECT_EQ(3u, total);
  EXPECT_EQ(CLSID_FixtureShared, first[0]);
}

TEST_F(comRegistryTest, LazyFoldersAreScannedOnceOnTheirFirstQuery) {
  folder.copyFixture("FixtureStore", "lib/AssetStores/store.so");
  std::filesystem::create_directories(folder.path("lib/Filters"));
  comregRegisterModules();
  CInterfacePtr<ITestObject> object;
  EXPECT_EQ(kcomClassNotAvailable, create(kStore, &object));

  EXPECT_EQ((std::vector<_GUID>{CLSID_FixtureShared, kStore}), classesOf(CATID_AssetStoreModule));
  EXPECT_EQ("store", tagOf(kStore));

  // The filter folder was empty at its first query and is not scanned again.
  EXPECT_TRUE(classesOf(CATID_FilterModule).empty());
  folder.copyFixture("FixtureFilter", "lib/Filters/filter.so");
  EXPECT_TRUE(classesOf(CATID_FilterModule).empty());
  EXPECT_EQ(kcomClassNotAvailable, create(kFilter, &object));
}

// A filter of a plug-in in the asset-store folder, asked for before any
// store, is found all the same; both folders are then scanned.
TEST_F(comRegistryTest, AFilterQueryAlsoScansTheAssetStoreFolder) {
  folder.copyFixture("FixtureFilter", "lib/AssetStores/withfilter.so");
  folder.copyFixture("FixtureStore", "lib/AssetStores/store.so");
  std::filesystem::create_directories(folder.path("lib/Filters"));
  comregRegisterModules();
  EXPECT_EQ((std::vector<_GUID>{kFilter}), classesOf(CATID_FilterModule));
  EXPECT_EQ((std::vector<_GUID>{CLSID_FixtureShared, kStore}), classesOf(CATID_AssetStoreModule));
  folder.copyFixture("FixtureFilter", "lib/Filters/filter.so");
  EXPECT_EQ((std::vector<_GUID>{kFilter}), classesOf(CATID_FilterModule)) << "each folder is scanned once";
}

TEST_F(comRegistryTest, AModuleIsKnownByItsExactPath) {
  const std::string path = folder.copyFixture("FixtureAlpha", "mods/alpha.so");
  EXPECT_EQ(1, registerModule(path));
  std::filesystem::remove(path);
  EXPECT_EQ(1, registerModule(path));                          // known: not loaded again
  EXPECT_EQ(0, registerModule(folder.path("mods/ALPHA.so")));  // another module, which does not load
  EXPECT_EQ(0, registerModule(folder.copyFixture("FixtureRefusing", "mods/refusing.so")));
}

TEST_F(comRegistryTest, ClassFactoriesAreCachedUntilEachExit) {
  EXPECT_EQ(1, registerModule(folder.copyFixture("FixtureAlpha", "alpha.so")));
  CInterfacePtr<ITestObject> object;
  ASSERT_EQ(kcomSuccess, create(kAlpha, &object));
  EXPECT_EQ(1u, object->classObjectRequests());
  EXPECT_EQ(1u, object->factoryReferences());  // the registry's
  ASSERT_EQ(kcomSuccess, create(kAlpha, &object));
  EXPECT_EQ(1u, object->classObjectRequests());

  // An exit that is not the last one releases the factories all the same.
  EXPECT_EQ(1, comregInit());
  EXPECT_EQ(1, comregExit());
  EXPECT_EQ(0u, object->factoryReferences());
  ASSERT_EQ(kcomSuccess, create(kAlpha, &object));
  EXPECT_EQ(2u, object->classObjectRequests());
}

TEST_F(comRegistryTest, ClassesRegisteredByIDLoadTheirModuleOnFirstUse) {
  const osFileSpec path(folder.copyFixture("FixtureBeta", "beta.so").c_str());
  EXPECT_EQ(1, comregRegister(&path, &kBeta, "Orvan.Beta.1", "beta", 1, &CATID_FixtureTest));
  // The first registration of a class ID wins.
  const osFileSpec other(folder.copyFixture("FixtureAlpha", "alpha.so").c_str());
  EXPECT_EQ(1, comregRegister(&other, &kBeta, nullptr, nullptr, 0, nullptr));
  EXPECT_EQ("beta", tagOf(kBeta));
  EXPECT_EQ((std::vector<_GUID>{kBeta}), classesOf(CATID_FixtureTest));

  EXPECT_EQ(kcomSuccess, com_getComponentRegistryInterface()->unregisterComponent(kBeta, nullptr));
  CInterfacePtr<ITestObject> object;
  EXPECT_EQ(kcomClassNotAvailable, create(kBeta, &object));
  EXPECT_EQ(kcomClassNotAvailable, create(fixtureClassID(0x42), &object));
}

TEST(comRegistry, TheLibraryFolderIsTheApplicationsLibFolder) {
  CXString folder;
  comregLibraryFolder(&folder);
  EXPECT_STREQ(ospGetLibDir(), folder.getCharBuf());
}

TEST(IComponentRegistry, GUIDTextForms) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  _GUID guid{};
  char text[] = "{00000001-0000-0000-c000-0000C0000046} and more";
  ASSERT_EQ(1, registry->stringToGUID(text, &guid));
  const unsigned char expected[16] = {0x01, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0xC0, 0, 0, 0x46};
  EXPECT_EQ(0, std::memcmp(expected, &guid, sizeof guid));
  EXPECT_EQ(IID_IClassFactory, guid);
  char printed[kcomGUIDTextSize];
  registry->GUIDtoString(guid, printed);
  EXPECT_STREQ("{00000001-0000-0000-C000-0000C0000046}", printed);

  const char* const refused[] = {
      "{00000001-0000-0000-C000-0000C000004}",   // 37 characters
      "{00000001-0000-0000-C000-0000C000004G}",  // not a hexadecimal digit
      "{00000001-0000-0000-C000-0000C0000046)",  // no closing brace
      "00000001-0000-0000-C000-0000C0000046}0",  // no opening brace
      "{00000001-0000-0000-C000-0000C-000046}",  // a hyphen out of place
      "{0000000-10000-0000-C000-0000C0000046}",  // a hyphen out of place
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    std::string copy = text;
    _GUID untouched = IID_IUnknown;
    EXPECT_EQ(0, registry->stringToGUID(copy.data(), &untouched));
    EXPECT_EQ(IID_IUnknown, untouched);
  }
}

TEST(IComponentRegistry, ItsCountNeverDestroysIt) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  const u32 count = registry->AddRef();
  EXPECT_EQ(count - 1, registry->Release());
  void* out = &out;
  EXPECT_EQ(kcomNoInterface, registry->QueryInterface(IID_IUnknown, &out));
  EXPECT_EQ(nullptr, out);
}

}  // namespace

// The plug-in modules of the asset-store manager's tests (AssetStoreTestPlugIns.cpp),
// built with the tests into three libraries that a test places in its own
// library folder: TestAssetStores (in "AssetStores": a plain store, the
// POSIX and multi-platform file stores and the URL and ZIP stores
// answering IAssetStore and IAssetStore2, an in-asset store answering
// IAssetStoreInAsset and IAssetStoreInAsset2 besides, the OPI and DCS converters and
// a processor answering IAssetConvert, a metadata bridge answering
// IAssetMetadata, IAssetMetadata2 and IAssetStore, and a module whose
// initialize fails; the stores and the bridge answer IFieldSupport),
// ManyAssetStores (in "AssetStores": 65 plain stores) and
// AssetStoreMgrFilters (in "Filters": one filter module).
//
// Every module answers ITestAssetStoreModule, which tells what its initialize and
// its conversions got and sets what its conversions answer; every instance
// counts as a live object of its library.

#ifndef VELMORACOMPONENTS_TESTS_ASSET_STORE_TEST_PLUG_INS_H
#define VELMORACOMPONENTS_TESTS_ASSET_STORE_TEST_PLUG_INS_H

#include <string>

#include "CXString.h"
#include "IUnknown.h"

#include "CInterfacePtr.h"

class IAssetAccess;

constexpr _GUID testAssetStoreModuleID(u32 first) {
  return {first, 0x7A11, 0x4C0E, {0x9B, 0x5D, 0x31, 0x6E, 0x2A, 0x4F, 0x80, 0x17}};
}
inline constexpr _GUID kTestStore = testAssetStoreModuleID(0x51000001);
inline constexpr _GUID kTestProcessor = testAssetStoreModuleID(0x51000002);
inline constexpr _GUID kTestBridge = testAssetStoreModuleID(0x51000003);
inline constexpr _GUID kFailingModule = testAssetStoreModuleID(0x51000004);
inline constexpr _GUID kTestFilter = testAssetStoreModuleID(0x51000005);
inline constexpr _GUID kTestInAssetStore = testAssetStoreModuleID(0x51000006);
// The stores of ManyAssetStores: kManyStoresFirst + 0 to 64.
inline constexpr u32 kManyStoresFirst = 0x52000000;
inline constexpr unsigned kManyStores = 65;

// {6E1B0C53-3D84-4F9A-A7E2-0B5C19D4E863}
inline constexpr _GUID IID_ITestStoreAsset = {
    0x6E1B0C53, 0x3D84, 0x4F9A, {0xA7, 0xE2, 0x0B, 0x5C, 0x19, 0xD4, 0xE8, 0x63}};

// What the stores' assets were given: the path set, and through which
// interface (1 IUnixFileAssetAccess, 2 IUnixFileAssetAccess2, 0 none), the
// deleteAsset calls and the source of copyFrom (not counted).
class ITestStoreAsset : public IUnknown {
 public:
  virtual CXString pathname() = 0;
  virtual int pathForm() = 0;
  virtual unsigned deleteCalls() = 0;
  virtual IAssetAccess* copiedFrom() = 0;

 protected:
  ~ITestStoreAsset() = default;
};

// {6E1B0C52-3D84-4F9A-A7E2-0B5C19D4E863}
inline constexpr _GUID IID_ITestAssetStoreModule = {
    0x6E1B0C52, 0x3D84, 0x4F9A, {0xA7, 0xE2, 0x0B, 0x5C, 0x19, 0xD4, 0xE8, 0x63}};

class ITestAssetStoreModule : public IUnknown {
 public:
  // How often this instance was initialised, and how often any module of
  // its library was.
  virtual unsigned initializeCalls() = 0;
  virtual unsigned libraryInitializeCalls() = 0;
  // What the options view of the last initialize answered through
  // IOptionsWrapper (empty texts when it did not answer it).
  virtual CXString viewSetName() = 0;
  virtual CXString viewModuleID() = 0;
  // Whether the host of the last initialize answered IAssetStoreMgr.
  virtual bool hostIsAssetStoreMgr() = 0;

  // What a processor's IAssetConvert answers from now on: the results of
  // its parameter dialog and of its conversion, and what it converts into
  // (null: the asset itself). By default both succeed.
  virtual void setConversion(tResultCode dialogAnswer, tResultCode convertAnswer, IAssetAccess* product) = 0;
  // The asset of its last conversion call (null before any, not counted).
  virtual IAssetAccess* lastConversionInput() = 0;
  virtual int lastConversionMode() = 0;

  // What a store answers from now on: createTempAssetAccess's result, the
  // copyFrom result of the temporary assets it makes, and whether its
  // assets answer IUnixFileAssetAccess2. By default all succeed and they do.
  virtual void setStoreAnswers(tResultCode temporaryAnswer, tResultCode copyAnswer, bool utf8Paths) = 0;
  // The last temporary asset it made, or null.
  virtual CInterfacePtr<ITestStoreAsset> lastTemporary() = 0;

  // What a store's choosers answer from now on: canBrowseForAsset plainly
  // and inside a container (0 yes), the asset they choose (null: the
  // browse fails), the stop flag of a browse inside and canWriteAsset's
  // value. By default it can browse neither way and cannot write.
  virtual void setBrowsing(tResultCode canBrowse, tResultCode canBrowseInside, IAssetAccess* chosen, int stop,
                           int canWrite) = 0;
  // The flags, container and extra argument of its last browse (flags
  // 0xFFFFFFFF before any; not counted) and the number of browses.
  virtual unsigned lastBrowseFlags() = 0;
  virtual IAssetAccess* lastBrowseContainer() = 0;
  virtual int* lastBrowseArgument() = 0;
  virtual unsigned browseCalls() = 0;
  // How many times the chosen asset is in the collections that its
  // choosers for several assets and its conversion hand out (default 1),
  // and whether it understands objects to convert into a collection
  // (default not).
  virtual void setCollections(unsigned chosenCount, int canConvert) = 0;

  // What its asset and category information calls answer from now on:
  // reads and writes (removals included). By default both succeed.
  virtual void setInformationAnswers(tResultCode read, tResultCode write) = 0;
  // The information calls of every module of the library so far, in order,
  // each "<module name> <call> <source>", where the source is what the
  // target's IAssetInformationSrc2 told during the call: "me/own" or
  // "me/target" (the module's class ID with its own or other field
  // definitions), "other" or "unmarked"; then forgotten.
  virtual std::string takeInformationCalls() = 0;

  // Whether its in-asset parser opens, from now on (default not): it is
  // then the parser of the container it was given.
  virtual void setOpensParsers(bool opens) = 0;
  // The container its last parser request got, or null.
  virtual CInterfacePtr<IAssetAccess> lastParserContainer() = 0;

 protected:
  ~ITestAssetStoreModule() = default;
};

#endif  // VELMORACOMPONENTS_TESTS_ASSET_STORE_TEST_PLUG_INS_H

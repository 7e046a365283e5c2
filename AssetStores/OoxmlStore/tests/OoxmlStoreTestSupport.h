// What the page and media stores' tests share: the built ZIP store, POSIX
// file store and OoxmlStore plug-ins through the component registry, the
// stores initialised with the filter tests' host (which hands out the ZIP
// store), and documents laid out member by member
// (OfficeOpenXMLPackageLayout.h, OpenXMLPresentationLayout.h), zipped by
// Info-ZIP zip into the test folder and delivered as POSIX file assets, as
// the cataloger gets them.

#ifndef OOXML_STORE_TESTS_OOXML_STORE_TEST_SUPPORT_H
#define OOXML_STORE_TESTS_OOXML_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FilterTestHost.h"
#include "IAssetAccess.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "OfficeOpenXMLAssetStore.h"
#include "OfficeOpenXMLPackageLayout.h"
#include "OptionsDouble.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "ZippedPackageLayout.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace ooxml_store_test {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

constexpr tResultCode kRefused = tResultCode(0x80000008);

inline std::string utf8Of(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// Gives an empty pointer both for a null object and for one that refuses the interface, so callers
// test the result. QueryInterface hands over a reference, which the returned pointer then owns.
template <class Interface>
CInterfacePtr<Interface> interfaceOf(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> part;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&part));
  return part;
}

inline std::string nameOf(IAssetAccess* access) {
  unsigned short* units = nullptr;
  if (access) access->getNameInContainer(&units);
  return utf8Of(units);
}

inline std::string originalName(IAssetAccess* access) {
  unsigned short* units = nullptr;
  const CInterfacePtr<IAssetAccess2> named = interfaceOf<IAssetAccess2>(access, IID_IAssetAccess2);
  if (named) named->getAssetOriginalName(&units);
  return utf8Of(units);
}

// Reads from position 0 wherever the stream stood, and so moves its position. Any failure gives an
// empty string, the same answer as for a stream without bytes. For a size of 0 the read is
// skipped.
inline std::string bytesOf(IDataStream* stream) {
  u64 size = 0;
  std::string bytes;
  if (!stream || stream->getSize(&size) != kcomSuccess) return bytes;
  bytes.resize(size_t(size));
  if (stream->setPos(0) != kcomSuccess || (size && stream->read(bytes.data(), size) != kcomSuccess)) return "";
  return bytes;
}

// Each test gets freshly created stores. A test typically zips a layout, wraps the file as a POSIX
// access, and passes that container to pages or media to list assets or make references. The
// pageStore and mediaStore pointers hold the same objects under another interface.
class OoxmlStoreTest : public InstalledLocales {
 protected:
  // The order counts: strings first, then the modules, since CoCreateInstance needs their classes
  // registered, then the stores. A failed ASSERT leaves SetUp at once, and googletest then skips
  // the test body but still calls TearDown.
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    ASSERT_TRUE(folder.ok());
    for (const char* path : {ERROR_CLASSES_MODULE, ZIP_STORE_MODULE, OOXML_STORE_MODULE, POSIX_FILE_STORE_MODULE}) {
      const osFileSpec module(path);
      ASSERT_EQ(1, comregRegisterModule(&module)) << path;
    }
    CInterfacePtr<IPlugInModule> zip;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(CLSID_ZipStore, IID_IPlugInModule, reinterpret_cast<void**>(&zip)));
    ASSERT_EQ(kcomSuccess, zip->initialize(host.unknown(), &storeOptions));
    // Offered before the page and media stores are initialised with this host, so the ZIP store is
    // there whenever they ask for it.
    host.offerModule(CLSID_ZipStore, zip);
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&fileStore)));
    pageStore = made(CLSID_OfficeOpenXMLPageAssetStore, &host);
    mediaStore = made(CLSID_OfficeOpenXMLMediaAssetStore, &host);
    ASSERT_TRUE(pageStore && mediaStore);
    pages = interfaceOf<IAssetStoreInAsset>(pageStore, IID_IAssetStoreInAsset);
    media = interfaceOf<IAssetStoreInAsset>(mediaStore, IID_IAssetStoreInAsset);
  }
  // The stores are released here and not left to the destructors of the members, which run only
  // after TearDown and so after xStringExit.
  void TearDown() override {
    pages = nullptr;
    media = nullptr;
    pageStore = nullptr;
    mediaStore = nullptr;
    fileStore = nullptr;
    xStringExit();
    InstalledLocales::TearDown();
  }

  // Creates a store and initialises it with the given host, which need not be the one of the
  // fixture. The checks are EXPECTs because a function with a return value can't use ASSERT. A
  // store that couldn't be created comes back as an empty pointer.
  CInterfacePtr<IAssetStore> made(const _GUID& classID, CFilterTestHost* manager) {
    CInterfacePtr<IAssetStore> answer;
    EXPECT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(classID, IID_IAssetStore, reinterpret_cast<void**>(&answer)));
    if (answer) {
      EXPECT_EQ(kcomSuccess,
                interfaceOf<IPlugInModule>(answer, IID_IPlugInModule)->initialize(manager->unknown(), &storeOptions));
    }
    return answer;
  }

  // The POSIX file access of the file at `path`.
  tAccessRef fileOf(std::string path) {
    tAccessRef access;
    // The access is created without a file; the path is set afterwards through its second
    // interface.
    EXPECT_EQ(kcomSuccess, fileStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    const CInterfacePtr<IUnixFileAssetAccess2> unix =
        interfaceOf<IUnixFileAssetAccess2>(access, IID_IUnixFileAssetAccess2);
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }
  // The layout zipped into the test folder's file `name`; its path.
  std::string zipped(const PackageLayout& layout, const std::string& name) {
    // The path is returned even if zipping failed, so look for this failure first when later steps
    // can't open the file.
    EXPECT_TRUE(writeZippedLayout(layout, folder.path(name))) << name;
    return folder.path(name);
  }
  tAccessRef document(const PackageLayout& layout, const std::string& name) { return fileOf(zipped(layout, name)); }

  // Every asset the parser of `store` lists inside `container`, each with
  // the relation checked.
  static std::vector<tAccessRef> assetsIn(IAssetStoreInAsset* store, IAssetAccess* container) {
    // The loop ends at the first result other than success, so the end of the list and an error
    // look alike here. A parser that didn't open gives an empty list and a recorded failure.
    CInterfacePtr<IAssetParser> parser;
    EXPECT_EQ(kcomSuccess, store->openAssetParser(container, &parser));
    std::vector<tAccessRef> found;
    for (;;) {
      tAccessRef asset;
      // Cleared anew in each round, so a relation the parser doesn't fill in can't pass with the
      // value of the asset before it.
      _GUID relation = {};
      if (!parser || parser->getNextRelatedAsset(&asset, &relation) != kcomSuccess) break;
      EXPECT_TRUE(relation == ID_AssetRelationContains);
      found.push_back(asset);
    }
    return found;
  }

  static std::string saved(IAssetRef* ref) {
    MemoryStream stream;
    EXPECT_EQ(kcomSuccess, ref->saveToStream(&stream));
    return stream.bytes;
  }
  // A reference of `store` to `asset`, its host checked.
  static CInterfacePtr<IAssetRef> referenceOf(IAssetStoreInAsset* store, IAssetAccess* asset) {
    CInterfacePtr<IAssetRef> ref;
    tAccessRef container;
    EXPECT_EQ(kcomSuccess, store->createAssetRef(asset, &ref, &container));
    EXPECT_TRUE(container);
    return ref;
  }
  // The counterpart of saved. A test of bytes that must be rejected passes the result code it
  // expects.
  static CInterfacePtr<IAssetRef> loaded(IAssetStore* store, const std::string& bytes,
                                         tResultCode expected = kcomSuccess) {
    MemoryStream stream;
    stream.bytes = bytes;
    CInterfacePtr<IAssetRef> ref;
    EXPECT_EQ(expected, store->createAssetRefFromStream(&stream, &ref));
    return ref;
  }

  TestFolder folder;
  // Before the host, which holds the stores that hold them.
  COptionsDouble storeOptions;
  // Members are destroyed in reverse order, so the host goes before the options and the folder
  // declared above it.
  CFilterTestHost host;
  CInterfacePtr<IAssetStore> fileStore, pageStore, mediaStore;
  CInterfacePtr<IAssetStoreInAsset> pages, media;
};

}  // namespace ooxml_store_test

#endif  // OOXML_STORE_TESTS_OOXML_STORE_TEST_SUPPORT_H

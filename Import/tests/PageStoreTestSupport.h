// What the tests of the asset-store base classes share: the test program's
// string resources 507 and 508 in a test folder, hosts that are real files
// of the built POSIX file store, hosts with set dates, and the texts and
// references the classes hand out.

#ifndef IMPORT_TESTS_PAGE_STORE_TEST_SUPPORT_H
#define IMPORT_TESTS_PAGE_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "DatedAsset.h"
#include "IAssetStore.h"
#include "InstalledLocales.h"
#include "ModuleIdentity.h"
#include "PageStoreFixtures.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "uStringUtils.h"
// tAccessRef, takeText, RecordingZipStore and the archives of Python's
// zipfile.
#include "ZipStoreTestSupport.h"


// A host with a name, an original name when one is set, and dates of the
// test's choosing, which takes itself for the same asset as `sameAs` only.
class CNamedDatedAsset final : public CDatedAsset, public IAssetAccess2 {
 public:
  explicit CNamedDatedAsset(std::string assetName) : name(std::move(assetName)) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IAssetAccess2 && !originalName.empty()) {
      *out = static_cast<IAssetAccess2*>(this);
      return kcomSuccess;
    }
    return CDatedAsset::QueryInterface(iid, out);
  }
  u32 AddRef() override { return CDatedAsset::AddRef(); }
  u32 Release() override { return CDatedAsset::Release(); }
  tResultCode getAssetOriginalName(unsigned short** out) override {
    return CXString(originalName.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode moveFrom(IAssetAccess*) override { return kcomNotImplemented; }
  tResultCode getNameInContainer(unsigned short** out) override {
    *out = nullptr;
    if (name.empty()) return kcomFailure;
    return CXString(name.c_str()).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override {
    *same = other == static_cast<IAssetAccess*>(this) || (sameAs && other == sameAs);
    return comparable ? kcomSuccess : kcomFailure;
  }
  tResultCode showInContainer() override { return kcomSuccess; }

  std::string name;
  std::string originalName;
  IAssetAccess* sameAs = nullptr;
  bool comparable = true;
};

class PageStoreTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_TRUE(folder.ok());
    m_savedSpec = gModuleSpec;
    useStrings("PageStrings", "Page %d of %s", "Page %d");
    ASSERT_EQ(1, xStringInit());
    const osFileSpec module(POSIX_FILE_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&files)));
  }
  void TearDown() override {
    xStringExit();
    gModuleSpec = m_savedSpec;
    InstalledLocales::TearDown();
  }

  // Makes the test program a module `name` whose strings 507 and 508 are
  // the two templates; each name is read once per process, so every set of
  // templates has a name of its own.
  void useStrings(const std::string& name, const std::string& pageName, const std::string& display) {
    const std::string bundle = "lib/" + name + ".lproj/en";
    std::filesystem::create_directories(folder.path(bundle));
    folder.writeFile(bundle + "/Strings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE strings>\n"
                                              "<strings><string id=\"507\">" + pageName +
                                              "</string><string id=\"508\">" + display +
                                              "</string></strings>\n");
    std::strcpy(gModuleSpec.name, "Strings");
    gModuleSpec.path = CXString(folder.path("lib/" + name + ".so").c_str());
  }

  // The POSIX file access of a new file `name` of the test folder.
  tAccessRef file(const std::string& name) {
    folder.writeFile(name, "page data");
    return fileAccess(name);
  }
  // The POSIX file access of the file `name` of the test folder.
  tAccessRef fileAccess(const std::string& name) {
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, files->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    CInterfacePtr<IUnixFileAssetAccess2> unix;
    EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&unix)));
    std::string path = folder.path(name);
    EXPECT_EQ(kcomSuccess, unix->setPathname(path.data()));
    return access;
  }

  // A page of `host` as the store's callers see it.
  static tAccessRef page(IAssetAccess* host, unsigned index) {
    CTestPageAccess* const made = CTestPageAccess::create(host, index);
    tAccessRef access;
    EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&access)));
    made->ExternalRelease();
    return access;
  }

  static std::string nameOf(IAssetAccess* access) {
    unsigned short* name = nullptr;
    const tResultCode result = access->getNameInContainer(&name);
    return result == kcomSuccess ? takeText(name) : (uStringDispose(name), "<failed>");
  }

  template <class Interface>
  static CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
    CInterfacePtr<Interface> found;
    EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&found)));
    return found;
  }

  TestFolder folder;
  CInterfacePtr<IAssetStore> files;

 private:
  tRsrcFileRec m_savedSpec;
};

#endif  // IMPORT_TESTS_PAGE_STORE_TEST_SUPPORT_H

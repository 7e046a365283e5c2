// What the tests of the asset-store base classes share: the test program's
// string resources 507 and 508 in a test folder, hosts that are real files
// of the built POSIX file store or entries of real archives, hosts with
// set dates, and the texts the classes hand out.

#ifndef IMPORT_TESTS_PAGE_STORE_TEST_SUPPORT_H
#define IMPORT_TESTS_PAGE_STORE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "DatedAsset.h"
#include "ModuleIdentity.h"
#include "PageStoreFixtures.h"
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

// A new object of one of the test store's classes, released at the end of
// the scope.
template <class T>
class Held {
 public:
  template <class... Arguments>
  explicit Held(Arguments... arguments) : object(new T(arguments...)) {}
  ~Held() { object->ExternalRelease(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  T* operator->() const { return object; }
  // The object's interface `iid`, with a reference.
  template <class Interface>
  CInterfacePtr<Interface> as(const _GUID& iid) const {
    CInterfacePtr<Interface> found;
    EXPECT_EQ(kcomSuccess, object->ExternalQueryInterface(iid, reinterpret_cast<void**>(&found)));
    return found;
  }

  T* const object;
};

// The ZIP store tests' fixture (the test folder, the POSIX file store, the
// archives and their entries) with strings 507 and 508 of the test program.
class PageStoreTest : public ZipStoreTest {
 protected:
  void SetUp() override {
    ZipStoreTest::SetUp();
    m_savedSpec = gModuleSpec;
    useStrings("PageStrings", "Page %d of %s", "Page %d");
  }
  void TearDown() override {
    ZipStoreTest::TearDown();
    gModuleSpec = m_savedSpec;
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
    return host(name);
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

 private:
  tRsrcFileRec m_savedSpec;
};

#endif  // IMPORT_TESTS_PAGE_STORE_TEST_SUPPORT_H

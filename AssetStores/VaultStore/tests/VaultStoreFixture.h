// The vault store plug-in's accesses and references, made through the
// plug-in, with real files of the built POSIX file store as the sources
// and targets of copies.

#ifndef VAULT_STORE_TESTS_VAULT_STORE_FIXTURE_H
#define VAULT_STORE_TESTS_VAULT_STORE_FIXTURE_H

#include <deque>
#include <string>

#include "IAssetAccess.h"
#include "IAssetAccessVersions.h"
#include "IAssetRef.h"
#include "IAssetStore.h"
#include "IVaultStoreAssetAccess.h"
#include "IVaultStoreAssetRef.h"
#include "VaultClientFixture.h"

namespace vault_test {

typedef CInterfacePtr<IAssetAccess> tAccess;

inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

template <class Interface>
CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
  CInterfacePtr<Interface> answer;
  if (object) {
    EXPECT_EQ(kcomSuccess, object->QueryInterface(iid, reinterpret_cast<void**>(&answer)));
  }
  return answer;
}

class VaultStoreTest : public VaultClientTest {
 protected:
  void SetUp() override {
    VaultClientTest::SetUp();
    const osFileSpec module(POSIX_FILE_STORE_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&module));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PosixFileStore, IID_IAssetStore,
                                                               reinterpret_cast<void**>(&files)));
    store = as<IAssetStore>(IID_IAssetStore);
    // The manager knows the vault's server under a second, numeric name.
    remote.alternates["vault.example"] = "10.1.2.3";
  }
  void TearDown() override {
    store = nullptr;
    files = nullptr;
    VaultClientTest::TearDown();
  }

  // The POSIX access of `name` in the test folder.
  tAccess file(const std::string& name) {
    tAccess access;
    EXPECT_EQ(kcomSuccess, files->createAssetAccess(IID_IUnixFileAssetAccess, 0, &access));
    std::string path = folder.path(name);
    part<IUnixFileAssetAccess2>(access, IID_IUnixFileAssetAccess2)->setPathname(path.data());
    return access;
  }
  // A vault access that the store makes empty and the test names.
  tAccess vault(const std::string& asset = std::string(), const std::string& subDir = std::string(),
                const std::string& exclusive = std::string(), const std::string& server = "vault.example") {
    IAssetAccess* made = nullptr;
    EXPECT_EQ(kcomSuccess, store->createAssetAccess(IID_IVault_StoreAssetAccess, 0, &made));
    CInterfacePtr<IVault_StoreAssetAccess> named;
    named = reinterpret_cast<IVault_StoreAssetAccess*>(made);
    if (made) made->Release();
    if (!named) return tAccess();
    named->setServerName(units(server));
    named->setUserName(units("anna"));
    named->setAssetName(units(asset));
    part<IVault_StoreAssetAcces4>(named, IID_IVault_StoreAssetAcces4)->setExclusiveSubDirName(units(exclusive));
    part<IVault_StoreAssetAcces3>(named, IID_IVault_StoreAssetAcces3)->setSubDirName(units(subDir));
    return part<IAssetAccess>(named, IID_IAssetAccess);
  }
  // The asset that the vault root makes for `source` and fills from it.
  tAccess checkedIn(IAssetAccess* source) {
    tAccess created;
    EXPECT_EQ(kcomSuccess, vault()->createRelatedAsset(ID_AssetRelationContains, 0, source, &created));
    if (created) {
      EXPECT_EQ(kcomSuccess, created->copyFrom(source));
    }
    return created;
  }
  static std::string data(IAssetAccess* access, bool rsrc = false) {
    CInterfacePtr<IDataStream> stream;
    const tResultCode opened = rsrc ? access->getRsrcStream(0, &stream) : access->getDataStream(0, &stream);
    return opened == kcomSuccess && stream ? readAll(stream) : "<no data>";
  }
  static std::string nameOf(IAssetAccess* access) {
    unsigned short* name = nullptr;
    return access->getNameInContainer(&name) == kcomSuccess ? takeText(name) : "<failed>";
  }
  static std::string assetName(IAssetAccess* access) {
    unsigned short* name = nullptr;
    return part<IVault_StoreAssetAccess>(access, IID_IVault_StoreAssetAccess)->getAssetName(&name) == kcomSuccess
               ? takeText(name)
               : "<failed>";
  }
  static std::string subDirOf(IAssetAccess* access) {
    unsigned short* name = nullptr;
    return part<IVault_StoreAssetAcces3>(access, IID_IVault_StoreAssetAcces3)->getSubDirName(&name) == kcomSuccess
               ? takeText(name)
               : "<failed>";
  }
  // A text the interfaces take; it lives as long as the test.
  unsigned short* units(const std::string& value) {
    held.push_back(text(value));
    return const_cast<unsigned short*>(held.back().getUCharPtrReadOnlyTerminated());
  }

  CInterfacePtr<IAssetStore> files;
  CInterfacePtr<IAssetStore> store;
  std::deque<CXString> held;
};

}  // namespace vault_test

#endif  // VAULT_STORE_TESTS_VAULT_STORE_FIXTURE_H

// The host that the file-reference stores' tests and fuzz target
// initialise the stores with. It answers IAssetStoreMgr, whose native file
// accesses are those of `posixStore` (the POSIX file store), given their
// path as the asset-store manager gives it, or whose manager part is
// `realManager` when that is set; IRemoteModule; and IRemoteModule2 with
// the alternate address `alternate` ("" knows none). It counts no
// references: it outlives the stores.

#ifndef IMPORT_TESTS_FILE_REF_HOST_H
#define IMPORT_TESTS_FILE_REF_HOST_H

#include <string>

#include "AssetStoreMgrStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetStore.h"
#include "IRemoteModule.h"
#include "osFileSpec.h"

class FileRefHost : public CAssetStoreMgrStub {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IAssetStoreMgr && answersManager && realManager) return realManager->QueryInterface(iid, out);
    if (iid == IID_IUnknown || (iid == IID_IAssetStoreMgr && answersManager)) *out = this;
    if (iid == IID_IRemoteModule && answersRemoteModule) *out = &m_remote;
    if (iid == IID_IRemoteModule2) *out = &m_addresses;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode createNativeFileAssetAccess(osFileSpec* path, IAssetAccess** out) override {
    CInterfacePtr<IAssetAccess> made;
    CInterfacePtr<IUnixFileAssetAccess2> file;
    std::string bytes = path->getCharBuf();
    if (!posixStore || posixStore->createAssetAccess(IID_IUnixFileAssetAccess, 0, &made) != kcomSuccess ||
        made->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess ||
        file->setPathname(bytes.data()) != kcomSuccess) {
      return kcomFailure;
    }
    *out = made.detach();
    return kcomSuccess;
  }

  bool answersManager = true;
  // When set, the manager part is this one.
  IAssetStoreMgr* realManager = nullptr;
  bool answersRemoteModule = true;
  std::string alternate;
  CInterfacePtr<IAssetStore> posixStore;

 private:
  class Remote : public IRemoteModule {
   public:
    explicit Remote(FileRefHost* host) : m_host(host) {}
    tResultCode QueryInterface(const _GUID& iid, void** out) override { return m_host->QueryInterface(iid, out); }
    u32 AddRef() override { return 1; }
    u32 Release() override { return 1; }
    tResultCode selectRemoteModule(_GUID, unsigned short**, unsigned short**, unsigned short**) override {
      return kcomNotImplemented;
    }
    tResultCode sendMessage(unsigned short*, _GUID, IDataStream*, IDataStream**) override { return kcomNotImplemented; }
    tResultCode isRemoteModuleAccessible(unsigned short*, _GUID, int*) override { return kcomNotImplemented; }
    tResultCode getNextRemoteModule(_GUID, unsigned short*, unsigned short**) override { return kcomNotImplemented; }

   private:
    FileRefHost* m_host;
  };
  class Addresses : public IRemoteModule2 {
   public:
    explicit Addresses(FileRefHost* host) : m_host(host) {}
    tResultCode QueryInterface(const _GUID& iid, void** out) override { return m_host->QueryInterface(iid, out); }
    u32 AddRef() override { return 1; }
    u32 Release() override { return 1; }
    tResultCode getAlternateRemoteModuleAddress(unsigned short*, unsigned short** alternate) override {
      if (m_host->alternate.empty()) return kcomFailure;
      return CXString(m_host->alternate.c_str()).getNewUString(alternate) ? kcomSuccess : kcomFailure;
    }

   private:
    FileRefHost* m_host;
  };

  Remote m_remote{this};
  Addresses m_addresses{this};
};

#endif  // IMPORT_TESTS_FILE_REF_HOST_H

// A URL store module for the tests of what reaches the URL store, which
// has no module of its own yet: an IPlugInModule answering IAssetStore,
// whose createAssetAccess(IID_IURLAssetAccess) makes an access that
// answers IURLAssetAccess2 and IURLAssetAccess. setURL keeps the URL when
// it begins with `reachable` and otherwise fails as an unreachable
// resource does, raising error 51012. The module lives on the test's
// stack; its accesses are counted and may outlive it.

#ifndef ORVANLIB_TESTS_URL_STORE_DOUBLE_H
#define ORVANLIB_TESTS_URL_STORE_DOUBLE_H

#include <atomic>
#include <string>

#include "AssetAccessStub.h"
#include "AssetStoreStub.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IURLAssetAccess.h"
#include "PlugInModuleStub.h"
#include "uerErrors.h"

class CUrlAccessDouble final : public CAssetAccessStub, public IURLAssetAccess, public IURLAssetAccess2 {
 public:
  explicit CUrlAccessDouble(std::string reachable) : m_reachable(std::move(reachable)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IURLAssetAccess) {
      *out = static_cast<IURLAssetAccess*>(this);
    } else if (iid == IID_IURLAssetAccess2) {
      *out = static_cast<IURLAssetAccess2*>(this);
    } else {
      *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    }
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override {
    const u32 left = --m_count;
    if (left == 0) delete this;
    return left;
  }
  // A web resource is no file with data of its own here.
  int hasDataStream() override { return 1; }

  tResultCode getURL(CXString* url) override {
    *url = CXString(m_url.c_str());
    return kcomSuccess;
  }
  tResultCode setURL(const CXString& url) override {
    const std::string text = url.getUTF8String();
    if (text.rfind(m_reachable, 0) != 0) {
      uerNoError(51012);
      return kcomFailure;
    }
    m_url = text;
    return kcomSuccess;
  }

 private:
  ~CUrlAccessDouble() = default;

  std::atomic<u32> m_count{1};
  const std::string m_reachable;
  std::string m_url;
};

class CUrlStoreDouble final : public CPlugInModuleStub, public CAssetStoreStub {
 public:
  explicit CUrlStoreDouble(std::string reachable = "http://") : reachable(std::move(reachable)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IAssetStore) {
      *out = static_cast<IAssetStore*>(this);
    } else {
      *out = iid == IID_IUnknown || iid == IID_IPlugInModule ? static_cast<IPlugInModule*>(this) : nullptr;
    }
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getUIName(unsigned int, unsigned short**) override { return kcomNotImplemented; }

  tResultCode createAssetAccess(_GUID kind, unsigned int, IAssetAccess** access) override {
    *access = nullptr;
    if (!(kind == IID_IURLAssetAccess)) return kcomFailure;
    *access = new CUrlAccessDouble(reachable);
    return kcomSuccess;
  }

  const std::string reachable;
};

// The URL of a URL access, or "<no URL>".
inline std::string urlOf(IAssetAccess* access) {
  CInterfacePtr<IURLAssetAccess> link;
  CXString url;
  if (!access || access->QueryInterface(IID_IURLAssetAccess, reinterpret_cast<void**>(&link)) != kcomSuccess ||
      link->getURL(&url) != kcomSuccess) {
    return "<no URL>";
  }
  return url.getUTF8String();
}

#endif  // ORVANLIB_TESTS_URL_STORE_DOUBLE_H

// The host file of the PDF plug-in's member and writer tests: a file of the
// test's folder with the identity and dates a file store gives its assets.
// Two hosts over one path are the same asset; its dates are fixed by the
// test. It lives on the test's stack: references are counted, never
// deleted.

#ifndef PDF_STORE_TESTS_PDF_HOST_ASSET_H
#define PDF_STORE_TESTS_PDF_HOST_ASSET_H

#include <atomic>
#include <string>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

class CPdfHostAsset final : public CAssetAccessStub {
 public:
  explicit CPdfHostAsset(std::string path, u32 created = 1000, u32 modified = 2000)
      : m_path(std::move(path)), m_created(created), m_modified(modified) {}
  CPdfHostAsset(const CPdfHostAsset&) = delete;
  CPdfHostAsset& operator=(const CPdfHostAsset&) = delete;

  unsigned held() const { return m_references - 1; }

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IAssetAccess)) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_references; }
  u32 Release() override { return --m_references; }

  int hasDataStream() override { return 0; }
  // The whole path: what isSameAsset compares.
  tResultCode getNameInContainer(unsigned short** name) override {
    return CXString(m_path.c_str()).getNewUString(name) ? kcomSuccess : kcomFailure;
  }
  tResultCode getDataStream(int mode, IDataStream** stream) override {
    osFileSpec file(m_path.c_str());
    return createFileStreamInstance(&file, 0, mode != 0, stream);
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override {
    *same = 0;
    unsigned short* name = nullptr;
    if (!other || other->getNameInContainer(&name) != kcomSuccess) return kcomFailure;
    *same = CXString(name).equals(CXString(m_path.c_str()), kStringCompareExact) ? 1 : 0;
    uStringDispose(name);
    return kcomSuccess;
  }
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override {
    if (created) *created = m_created;
    if (modified) *modified = m_modified;
    return kcomSuccess;
  }

 private:
  const std::string m_path;
  const u32 m_created;
  const u32 m_modified;
  std::atomic<u32> m_references{1};
};

#endif  // PDF_STORE_TESTS_PDF_HOST_ASSET_H

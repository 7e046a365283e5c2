// CTestStreamAsset: a temporary asset as the filter tests' host makes one,
// over the data stream and resource fork it is given. Every open hands out
// that same stream, rewound, so that what a sub-filter writes into it is
// what the filter reads back afterwards, as with the asset-store manager's
// temporary assets. Counted; deleted by its last release.

#ifndef FILTER_TEST_SUPPORT_TEST_STREAM_ASSET_H
#define FILTER_TEST_SUPPORT_TEST_STREAM_ASSET_H

#include <atomic>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"

class CTestStreamAsset final : public CAssetAccessStub {
 public:
  // A new asset with one reference over `data` (null: a new empty memory
  // stream) and `fork` (may be null).
  static CTestStreamAsset* create(IDataStream* data, IDataStream* fork);

  tResultCode QueryInterface(const _GUID& iid, void** out) override;
  u32 AddRef() override { return ++m_references; }
  u32 Release() override;

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** stream) override;
  tResultCode getRsrcStream(int mode, IDataStream** stream) override;

 private:
  CTestStreamAsset(IDataStream* data, IDataStream* fork) : m_data(data), m_fork(fork) {}
  ~CTestStreamAsset() = default;

  CInterfacePtr<IDataStream> m_data;
  CInterfacePtr<IDataStream> m_fork;
  std::atomic<u32> m_references{1};
};

#endif  // FILTER_TEST_SUPPORT_TEST_STREAM_ASSET_H

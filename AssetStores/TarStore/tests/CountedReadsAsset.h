// A real asset (a file of a file store) whose data streams (cut-short
// streams that are never cut) count the bytes read through them, all
// together, for the tests of how often the store
// reads an asset's bytes. Everything else is the real asset's. Neither the
// asset nor its streams count references: the test owns the asset, which
// keeps every stream it handed out until it goes.

#ifndef TAR_STORE_TESTS_COUNTED_READS_ASSET_H
#define TAR_STORE_TESTS_COUNTED_READS_ASSET_H

#include <memory>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "CutShortAsset.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

class CCountedReadsAsset final : public CAssetAccessStub {
 public:
  explicit CCountedReadsAsset(IAssetAccess* asset) : m_asset(asset) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IAssetAccess) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override { return m_asset->getNameInContainer(name); }
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override {
    return m_asset->getAssetDates(created, modified);
  }
  int hasDataStream() override { return m_asset->hasDataStream(); }
  tResultCode getDataStream(int mode, IDataStream** stream) override {
    *stream = nullptr;
    CInterfacePtr<IDataStream> real;
    if (m_asset->getDataStream(mode, &real) != kcomSuccess || !real) return kcomFailure;
    m_streams.push_back(std::make_unique<CCutShortStream>(real, kUnbounded));
    *stream = m_streams.back().get();
    return kcomSuccess;
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override { return m_asset->isSameAsset(other, same); }

  // The bytes read through all the data streams handed out so far.
  u64 bytesRead() const {
    u64 read = 0;
    for (const auto& stream : m_streams) read += kUnbounded - stream->readable();
    return read;
  }

 private:
  // Streams that never fail, whose budget counts what was read.
  static constexpr u64 kUnbounded = ~u64(0);

  CInterfacePtr<IAssetAccess> m_asset;
  std::vector<std::unique_ptr<CCutShortStream>> m_streams;
};

#endif  // TAR_STORE_TESTS_COUNTED_READS_ASSET_H

// An asset whose data cannot be read to its end, for the tests of copies
// that must leave their target as it was when the source fails part way:
// a real asset (a file of a file store, say) whose data stream fails every
// read past its first bytes, as a disk does that fails part way through.
// With an unbounded budget (kUnboundedReads) it fails nothing and counts
// the bytes read, for the tests of how often a reader reads an asset.
// Everything else is the real asset's; made `asFile`, it also answers the
// real asset's file interface (IUnixFileAssetAccess), so that readers know
// it by its file's path and identity. Neither object counts references:
// the test owns them, and the asset keeps every stream it handed out until
// it goes.

#ifndef ORVANLIB_TESTS_CUT_SHORT_ASSET_H
#define ORVANLIB_TESTS_CUT_SHORT_ASSET_H

#include <memory>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"

// A stream over another that fails every read past its first `readable`
// bytes; other calls pass through. It offers no fast copy, so a copy reads
// it block by block.
class CCutShortStream final : public IDataStream {
 public:
  CCutShortStream(IDataStream* whole, u64 readable) : m_whole(whole), m_readable(readable) {}
  int32 QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDataStream) return kcomNoInterface;
    *out = static_cast<IDataStream*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override { return m_whole->getSize(size); }
  int32 setSize(u64 size) override { return m_whole->setSize(size); }
  int32 getPos(u64* position) override { return m_whole->getPos(position); }
  int32 setPos(u64 position) override { return m_whole->setPos(position); }
  int32 movePos(int64 distance) override { return m_whole->movePos(distance); }
  int32 read(void* buffer, u64 count) override {
    if (count > m_readable) return kcomFailure;
    m_readable -= count;
    return m_whole->read(buffer, count);
  }
  int32 write(const void* buffer, u64 count) override { return m_whole->write(buffer, count); }
  int32 flush() override { return m_whole->flush(); }
  // What may still be read before reads fail.
  u64 readable() const { return m_readable; }

 private:
  CInterfacePtr<IDataStream> m_whole;
  u64 m_readable;
};

// A budget that no read exhausts.
inline constexpr u64 kUnboundedReads = ~u64(0);

// `asset` with a data stream that fails after `readable` bytes each time it
// is opened.
class CCutShortAsset final : public CAssetAccessStub {
 public:
  CCutShortAsset(IAssetAccess* asset, u64 readable, bool asFile = false)
      : m_asset(asset), m_readable(readable), m_asFile(asFile) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (m_asFile && iid == IID_IUnixFileAssetAccess) return m_asset->QueryInterface(iid, out);
    if (iid != IID_IUnknown && iid != IID_IAssetAccess) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getNameInContainer(unsigned short** name) override { return m_asset->getNameInContainer(name); }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    return m_asset->getMacFileInfo(type, creator);
  }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return m_asset->getFileNameExtension(extension);
  }
  tResultCode getAssetDates(unsigned int* created, unsigned int* modified) override {
    return m_asset->getAssetDates(created, modified);
  }
  int hasDataStream() override { return m_asset->hasDataStream(); }
  tResultCode getRsrcStream(int mode, IDataStream** stream) override { return m_asset->getRsrcStream(mode, stream); }
  tResultCode getDataStream(int mode, IDataStream** stream) override {
    *stream = nullptr;
    CInterfacePtr<IDataStream> whole;
    if (m_asset->getDataStream(mode, &whole) != kcomSuccess || !whole) return kcomFailure;
    m_streams.push_back(std::make_unique<CCutShortStream>(whole, m_readable));
    *stream = m_streams.back().get();
    return kcomSuccess;
  }
  tResultCode isSameAsset(IAssetAccess* other, int* same) override { return m_asset->isSameAsset(other, same); }

  // The bytes read through all the data streams handed out so far.
  u64 bytesRead() const {
    u64 read = 0;
    for (const auto& stream : m_streams) read += m_readable - stream->readable();
    return read;
  }

 private:
  CInterfacePtr<IAssetAccess> m_asset;
  u64 m_readable;
  bool m_asFile;
  std::vector<std::unique_ptr<CCutShortStream>> m_streams;
};

#endif  // ORVANLIB_TESTS_CUT_SHORT_ASSET_H

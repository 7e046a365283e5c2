// A data stream over a fuzz input's bytes, and assets that hand it out as
// their data (the file of the fuzz targets that read whole files through a
// filter's readers, with or without a name) or as their resource fork
// alone. None counts references: they live on the target's stack.

#ifndef FUZZ_FUZZ_BYTES_ASSET_H
#define FUZZ_FUZZ_BYTES_ASSET_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "AssetAccessStub.h"
#include "CXString.h"
#include "IDataStream.h"

class CBytesStream final : public IDataStream {
 public:
  CBytesStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  int32 getSize(u64* size) override {
    *size = m_size;
    return kcomSuccess;
  }
  int32 setSize(u64) override { return kcomFailure; }
  int32 getPos(u64* position) override {
    *position = m_position;
    return kcomSuccess;
  }
  int32 setPos(u64 position) override {
    if (position > m_size) return kcomFailure;
    m_position = position;
    return kcomSuccess;
  }
  int32 movePos(int64 distance) override {
    const int64 target = int64(m_position) + distance;
    return target < 0 ? kcomFailure : setPos(u64(target));
  }
  int32 read(void* buffer, u64 count) override {
    if (count > m_size - m_position) return kcomFailure;
    // An empty read may come with no buffer at all.
    if (count) std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    return kcomSuccess;
  }
  int32 write(const void*, u64) override { return kcomFailure; }
  int32 flush() override { return kcomSuccess; }

 private:
  const uint8_t* m_data;
  u64 m_size;
  u64 m_position = 0;
};

class CBytesAsset final : public CAssetAccessStub {
 public:
  // Any stream that lives as long as the asset, writable ones too; each
  // open hands it out with a reference added, so that a counted stream
  // outlives the reader's release.
  explicit CBytesAsset(IDataStream* stream) : m_stream(stream) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    m_stream->AddRef();
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  IDataStream* m_stream;
};

// An asset over a stream with a name extension, for the readers that look
// at an asset's name before its bytes.
class CNamedBytesAsset final : public CAssetAccessStub {
 public:
  // `extension` (without the dot) must outlive the asset.
  CNamedBytesAsset(IDataStream* stream, const char* extension) : m_stream(stream), m_extension(extension) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getFileNameExtension(unsigned short** out) override {
    return CXString(m_extension).getNewUString(out) ? kcomSuccess : kcomFailure;
  }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = m_stream;
    return kcomSuccess;
  }

 private:
  IDataStream* m_stream;
  const char* m_extension;
};

class CBytesForkAsset final : public CAssetAccessStub {
 public:
  explicit CBytesForkAsset(IDataStream* fork) : m_fork(fork) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getRsrcStream(int, IDataStream** out) override {
    *out = m_fork;
    return kcomSuccess;
  }

 private:
  IDataStream* m_fork;
};

#endif  // FUZZ_FUZZ_BYTES_ASSET_H

// Whole GIF files through the GIF filter's reader: the scan, then every
// page decoded and read whole, 24-bit and 32-bit. The file is served by a
// stream over the input's bytes. Nothing may crash or read or write
// outside its buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GIFReader.h"

namespace {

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
    std::memcpy(buffer, m_data + m_position, count);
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

class CBytesAsset final : public IAssetAccess {
 public:
  explicit CBytesAsset(CBytesStream* stream) : m_stream(stream) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getFileNameExtension(unsigned short**) override { return kcomFailure; }
  tResultCode findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*, IAssetAccess**) override {
    return kcomFailure;
  }
  tResultCode getDataStream(int, IDataStream** out) override {
    *out = m_stream;
    return kcomSuccess;
  }
  tResultCode deleteAsset() override { return kcomFailure; }

 private:
  CBytesStream* m_stream;
};

void readEveryPage(CGIFReader* reader) {
  unsigned count = 0, width = 0, height = 0, depth = 0;
  if (reader->getPageCount(&count) != kcomSuccess || reader->getMaxSizes(&width, &height) != kcomSuccess) return;
  // Rows of at most a few megapixels a page keep a run short.
  if (u64(width) * height > (1u << 22)) return;
  std::vector<u8> pixels(size_t(width) * height * 4);
  for (unsigned page = 0; page < count && page < 16; ++page) {
    if (reader->setPage(page) != kcomSuccess || reader->getInfo(&depth, &width, &height) != kcomSuccess) continue;
    reader->getPixelsInRect(0, 0, width, height, unsigned(pixels.size()), pixels.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool withAlpha : {false, true}) {
    CBytesStream stream(data, size);
    CBytesAsset asset(&stream);
    CGIFReader* reader = CGIFReader::newReader();
    if (!reader) return 0;
    if (reader->initialize(&asset, withAlpha)) readEveryPage(reader);
    reader->ExternalRelease();
  }
  return 0;
}

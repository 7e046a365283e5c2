// The ".tag" side-car (TagSideCarFormat.h): its pack read from a stream and
// written whole in stream order.

#include "TagSideCarFormat.h"

#include <bit>
#include <cstdint>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPack.h"
#include "SideCarAssets.h"
#include "comsComponentsFactory.h"
#include "upkPack.h"

namespace {

// Lends the bytes of a pack in stream order for the length of a scope and
// turns it back to host order at the end, whether or not it was lent.
class CStreamOrderBytes {
 public:
  explicit CStreamOrderBytes(IPack* pack) : m_pack(pack) {
    m_swapped = pack->swap(1) == kcomSuccess;
    m_lent = m_swapped && pack->getSize(&m_size) == kcomSuccess && pack->getPtr(&m_bytes) == kcomSuccess;
  }
  ~CStreamOrderBytes() {
    if (m_lent) m_pack->releasePtr();
    if (m_swapped) m_pack->swap(0);
  }
  CStreamOrderBytes(const CStreamOrderBytes&) = delete;
  CStreamOrderBytes& operator=(const CStreamOrderBytes&) = delete;

  bool ok() const { return m_lent; }
  const unsigned char* bytes() const { return m_bytes; }
  u32 size() const { return m_size; }

 private:
  IPack* m_pack;
  bool m_swapped = false;
  bool m_lent = false;
  unsigned m_size = 0;
  const unsigned char* m_bytes = nullptr;
};

constexpr u32 kRecordType = "reco"_4cc;

// Whether `size` bytes are a valid pack in stream (big-endian) order, as
// the pack checks bytes from outside.
bool inStreamOrder(const unsigned char* bytes, u32 size) {
  unsigned char otherOrder = 0;
  return upkDetect(bytes, size, &otherOrder) && bool(otherOrder) == (std::endian::native == std::endian::little);
}

// Reads `size` bytes of the stream into the pack's own buffer and turns
// them into host order once they are known to be a whole record pack.
int fillPack(IDataStream* stream, u32 size, IPack* pack) {
  unsigned char* buffer = nullptr;
  if (stream->setPos(0) != kcomSuccess || pack->allocPtr(size, &buffer) != kcomSuccess) return 0;
  const bool read = stream->read(buffer, size) == kcomSuccess && inStreamOrder(buffer, size);
  pack->releasePtr();
  unsigned type = 0;
  return read && pack->swap(0) == kcomSuccess && pack->getType(&type) == kcomSuccess && type == kRecordType;
}

}  // namespace

int tagReadPack(IDataStream* stream, IPack** pack) {
  *pack = nullptr;
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess || size > UINT32_MAX) return 0;
  CInterfacePtr<IPack> made;
  if (createRecPackInstance(&made) != kcomSuccess || !made) return 0;
  if (size != 0 && !fillPack(stream, u32(size), made)) return 0;
  *pack = made.detach();
  return 1;
}

int tagReadSideCar(IAssetAccess* sideCar, IPack** pack) {
  *pack = nullptr;
  CInterfacePtr<IDataStream> stream;
  return sideCar->getDataStream(0, &stream) == kcomSuccess && stream && tagReadPack(stream, pack);
}

int tagWriteStream(IPack* pack, IDataStream* stream) {
  const CStreamOrderBytes lent(pack);
  return lent.ok() && replaceStreamContent(stream, lent.bytes(), lent.size());
}

int tagWriteSideCar(IPack* pack, IAssetAccess* sideCar) {
  const CStreamOrderBytes lent(pack);
  return lent.ok() && replaceSideCarContent(sideCar, lent.bytes(), lent.size());
}

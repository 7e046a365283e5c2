// Moving packs through data streams, and dumping them (CPackUtils.h).

#include "CPackUtils.h"

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
#include "dbgDebug.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

// The stream's size, when it can be a pack's: at least 1 byte and less than
// 0xFFFFFFFF (else error 1003).
int packSizeOf(IDataStream* stream, u32* size) {
  u64 streamSize = 0;
  if (stream->getSize(&streamSize) != 0) return 0;
  if (streamSize == 0 || streamSize >= 0xFFFFFFFFu) return uerNoError(1003);
  *size = u32(streamSize);
  return 1;
}

// Sizes the stream to the `size` bytes at `bytes` and writes them from
// position 0.
bool writeWhole(IDataStream* stream, const void* bytes, u32 size) {
  return stream->setSize(size) == 0 && stream->setPos(0) == 0 && stream->write(bytes, size) == 0;
}

bool readWhole(IDataStream* stream, void* bytes, u32 size) {
  return stream->setPos(0) == 0 && stream->read(bytes, size) == 0;
}

}  // namespace

int CPackUtils::writePackToDataStream(unsigned char** pack, IDataStream* stream) {
  if (!upkSwap(pack, 0)) return 0;
  bool written;
  {
    CommHdlLock lock(pack);
    written = writeWhole(stream, *pack, ommGetHdlSize(pack)) && stream->flush() == 0;
  }
  return upkSwap(pack, 1) && written;
}

int CPackUtils::writePackToDataStream(IPack* pack, IDataStream* stream) {
  if (comFailed(pack->swap(1))) return 0;
  unsigned size = 0;
  pack->getSize(&size);
  const unsigned char* bytes = nullptr;
  bool written = false;
  if (!comFailed(pack->getPtr(&bytes))) {
    written = writeWhole(stream, bytes, size);
    pack->releasePtr();
  }
  return !comFailed(pack->swap(0)) && written;
}

int CPackUtils::readPackFromDataStream(IDataStream* stream, unsigned char*** out) {
  *out = nullptr;
  u32 size = 0;
  unsigned char** pack = nullptr;
  if (!packSizeOf(stream, &size) || !ommNewHdl(size, 0, &pack)) return 0;
  bool read;
  {
    CommHdlLock lock(pack);
    read = readWhole(stream, *pack, size);
  }
  if (!read || !upkSwap(pack, 1)) {
    ommDisposeHdl(pack);
    return 0;
  }
  *out = pack;
  return 1;
}

int CPackUtils::readPackFromDataStream(IDataStream* stream, IPack** out) {
  *out = nullptr;
  u32 size = 0;
  CInterfacePtr<IPack> pack;
  unsigned char* bytes = nullptr;
  if (!packSizeOf(stream, &size) || comFailed(createPackInstance(&pack)) || comFailed(pack->allocPtr(size, &bytes))) {
    return 0;
  }
  const bool read = readWhole(stream, bytes, size);
  pack->releasePtr();
  if (!read || comFailed(pack->swap(0))) return 0;
  *out = pack.detach();
  return 1;
}

int CPackUtils::replacePackFromDataStream(IDataStream* stream, const std::function<bool(unsigned char**)>& accept,
                                          unsigned char*** held) {
  unsigned char** pack = nullptr;
  if (!stream || !readPackFromDataStream(stream, &pack) || !accept(pack)) {
    upkDispose(pack);
    return 0;
  }
  upkDispose(*held);
  *held = pack;
  return 1;
}

void CPackUtils::dumpPack(unsigned char** pack) { dbgDumpPack(pack); }

void CPackUtils::dumpPack(IPack* pack) {
  unsigned char** copy = nullptr;
  unsigned size = 0;
  pack->getSize(&size);
  if (size == 0 || comFailed(pack->copyToPackHdl(&copy))) return;
  dbgDumpPack(copy);
  upkDispose(copy);
}

// Streams and assets read into handles (StreamDataHandles.h).

#include "StreamDataHandles.h"

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "ommMemory.h"

bool getStreamDataHdl(IDataStream* stream, unsigned char*** out) {
  *out = nullptr;
  u64 size = 0;
  if (!stream || stream->getSize(&size) != kcomSuccess || size == 0 || size >= 0xFFFFFFFFu ||
      size > kommMaxHandleSize) {
    return false;
  }
  unsigned char** handle = nullptr;
  if (stream->setPos(0) != kcomSuccess || !ommNewHdl(u32(size), 0, &handle)) return false;
  const int wasLocked = ommSetHdlLock(handle, 1);
  const bool read = stream->read(*handle, size) == kcomSuccess;
  ommSetHdlLock(handle, wasLocked);
  if (!read) {
    ommDisposeHdl(handle);
    return false;
  }
  *out = handle;
  return true;
}

bool getAssetDataHdl(IAssetAccess* asset, unsigned char*** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && getStreamDataHdl(stream, out);
}

// Streams and assets read into handles, handles into streams, and stream
// copies (StreamDataHandles.h).

#include "StreamDataHandles.h"

#include <algorithm>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"

// On success the caller owns the new handle; on failure *out is null. A position at or past the
// end fails, so an empty stream gives false and no empty handle.
bool getStreamDataHdlFrom(IDataStream* stream, u64 position, unsigned char*** out) {
  *out = nullptr;
  u64 size = 0;
  // The position is compared before the subtraction, which therefore cannot wrap, and the size
  // limits make the cast to u32 below lossless.
  if (!stream || stream->getSize(&size) != kcomSuccess || position >= size || size - position >= 0xFFFFFFFFu ||
      size - position > kommMaxHandleSize) {
    return false;
  }
  const u32 count = u32(size - position);
  unsigned char** handle = nullptr;
  if (stream->setPos(position) != kcomSuccess || !ommNewHdl(count, 0, &handle)) return false;
  // The handle stays locked while *handle serves as a plain pointer; afterwards its earlier lock
  // state is put back.
  const int wasLocked = ommSetHdlLock(handle, 1);
  const bool read = stream->read(*handle, count) == kcomSuccess;
  ommSetHdlLock(handle, wasLocked);
  if (!read) {
    ommDisposeHdl(handle);
    return false;
  }
  *out = handle;
  return true;
}

bool getStreamDataHdl(IDataStream* stream, unsigned char*** out) { return getStreamDataHdlFrom(stream, 0, out); }

bool getAssetDataHdl(IAssetAccess* asset, unsigned char*** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  return asset && asset->getDataStream(0, &stream) == kcomSuccess && getStreamDataHdl(stream, out);
}

// The handle stays with the caller. The new stream is left at position 0, ready to be read from
// its start, and an empty handle gives an empty stream.
bool writeHandleToStream(unsigned char** handle, IDataStream** out) {
  *out = nullptr;
  CInterfacePtr<IDataStream> stream;
  if (!handle || createMemoryStreamInstance(&stream) != kcomSuccess || !stream) return false;
  const u32 size = ommGetHdlSize(handle);
  const int wasLocked = ommSetHdlLock(handle, 1);
  const bool written = stream->setSize(size) == kcomSuccess && stream->setPos(0) == kcomSuccess &&
                       (size == 0 || stream->write(*handle, size) == kcomSuccess) && stream->setPos(0) == kcomSuccess;
  ommSetHdlLock(handle, wasLocked);
  if (!written) return false;
  *out = stream.detach();
  return true;
}

// Writes at the destination's current position, which the caller sets beforehand. When a block
// fails, those already written stay in the destination.
bool copyStreamRange(IDataStream* source, u64 offset, u64 length, IDataStream* destination) {
  unsigned char block[kStreamCopyBlock];
  if (source->setPos(offset) != kcomSuccess) return false;
  for (u64 left = length; left != 0;) {
    const u64 count = std::min<u64>(left, kStreamCopyBlock);
    if (source->read(block, count) != kcomSuccess || destination->write(block, count) != kcomSuccess) return false;
    left -= count;
  }
  return true;
}

// A stream with a fast copy decides the result alone: if copyTo fails, the block loop is not
// tried.
bool copyStream(IDataStream* source, IDataStream* destination) {
  CInterfacePtr<IDataStreamFastCopy> fast;
  if (source->QueryInterface(IID_IDataStreamFastCopy, reinterpret_cast<void**>(&fast)) == kcomSuccess && fast)
    return fast->copyTo(destination, nullptr) == kcomSuccess;
  u64 size = 0;
  return source->getSize(&size) == kcomSuccess && copyStreamRange(source, 0, size, destination);
}

// Whole data streams and assets read into memory handles (ommMemory.h), for
// the filters that parse a small file, or a small part of one, in memory;
// handles made into memory streams again; and streams copied into streams.

#ifndef STREAM_DATA_HANDLES_H
#define STREAM_DATA_HANDLES_H

#include "OrvanTypes.h"

class IAssetAccess;
class IDataStream;

// The stream from `position` to its end in a new handle that the caller
// owns. Fails, leaving no handle, when the position is not below the size,
// for 0xFFFFFFFF bytes or more, or a failing read or allocation.
bool getStreamDataHdlFrom(IDataStream* stream, u64 position, unsigned char*** out);
// The whole stream, from position 0 (so an empty stream fails).
bool getStreamDataHdl(IDataStream* stream, unsigned char*** out);
// The same for the asset's data stream.
bool getAssetDataHdl(IAssetAccess* asset, unsigned char*** out);

// A new memory stream of the handle's size holding its bytes, positioned
// at 0, with one reference for the caller.
bool writeHandleToStream(unsigned char** handle, IDataStream** out);

// Copies `length` bytes of `source` from `offset` to the destination's
// position, in blocks of kStreamCopyBlock bytes; the source's position is
// left after the bytes copied. Fails at the first failing read or write,
// with the stream's error.
inline constexpr u32 kStreamCopyBlock = 32768;
bool copyStreamRange(IDataStream* source, u64 offset, u64 length, IDataStream* destination);
// The whole source, as many bytes as its size from position 0: through
// IDataStreamFastCopy when the source offers it, else in blocks.
bool copyStream(IDataStream* source, IDataStream* destination);

#endif  // STREAM_DATA_HANDLES_H

// Whole data streams and assets read into memory handles (ommMemory.h), for
// the filters that parse a small file, or a small part of one, in memory.

#ifndef STREAM_DATA_HANDLES_H
#define STREAM_DATA_HANDLES_H

class IAssetAccess;
class IDataStream;

// The whole stream, from position 0, in a new handle that the caller owns.
// Fails, leaving no handle, for a stream of 0xFFFFFFFF bytes or more, an
// empty one, or a failing read or allocation.
bool getStreamDataHdl(IDataStream* stream, unsigned char*** out);
// The same for the asset's data stream.
bool getAssetDataHdl(IAssetAccess* asset, unsigned char*** out);

#endif  // STREAM_DATA_HANDLES_H

// Packs as bytes in the stream byte order, as records and server messages
// carry them, and back. Private to the items folder.

#ifndef VELMORA_CLASSES_STREAM_PACK_BYTES_H
#define VELMORA_CLASSES_STREAM_PACK_BYTES_H

#include "CStdArray.h"

class IPack;

// The bytes of `pack` in stream byte order; the pack is back in host order
// afterwards, also when the copy fails. Returns 1 or 0.
int streamBytesOfPack(IPack* pack, CStdArray<unsigned char>* bytes);
// A new pack in host byte order read from stream-order bytes (one
// reference for the caller). Returns 1 or 0.
int packOfStreamBytes(const CStdArray<unsigned char>& bytes, IPack** pack);

#endif  // VELMORA_CLASSES_STREAM_PACK_BYTES_H

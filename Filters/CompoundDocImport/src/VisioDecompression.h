// The LZ77 scheme that compresses streams of binary Visio drawings: a
// 4096-byte ring that starts as zeros, flag bytes whose bits (lowest first)
// announce a literal byte (set) or a two-byte reference into the ring
// (clear).

#ifndef VISIO_DECOMPRESSION_H
#define VISIO_DECOMPRESSION_H

#include <vector>

#include "OrvanTypes.h"

class IDataStream;

// Appends the decompressed form of `size` bytes at `data` to `out`. A
// reference whose second byte is missing at the end is dropped. False only
// when the input is empty or the output cannot grow (error 1000).
bool uncompressBytes(const u8* data, u64 size, std::vector<u8>* out);

// The same from the whole of `in`, read from position 0, written to `out`
// at its position and flushed; false when either stream is missing, `in`
// is empty or cannot be read, or `out` cannot be written.
bool uncompressStream(IDataStream* in, IDataStream* out);

#endif  // VISIO_DECOMPRESSION_H

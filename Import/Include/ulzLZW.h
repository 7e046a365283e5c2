// The LZW codec of thumbnail pixel rows.
//
// Stream format: codes of 9 to 12 bits, most significant bit first, filling
// each byte from its top bit. 0-255 are bytes, 256 clears the table, 257
// ends the stream, table entries follow from 258. The stream opens with a
// 9-bit clear code; the width grows by one when the next free code reaches a
// power of two, and the encoder clears the table once entries 258 to 4092
// are in use. The format is stored in catalogs and must not change.

#ifndef ULZ_LZW_H
#define ULZ_LZW_H

#include "OrvanTypes.h"

extern "C" {

// Compresses `sourceLength` bytes from *source into the buffer at
// *destination and advances both positions; returns the new destination
// position. The caller provides room for the worst case: five times the
// input plus 8 bytes always suffices. Bits of the last byte that no code
// covers keep what the buffer held. When the work table cannot be allocated
// nothing is written and the positions stay (error 1000).
unsigned char* ulzCompressLZW(unsigned char** source, unsigned char** destination, int sourceLength);

// Decompresses into exactly `destinationLength` bytes; 1 when the stream was
// valid, filled the destination exactly and ended there with its end code,
// else 0. The source length is
// not known, so a damaged stream can make it read past the compressed data:
// use ulzDecompressLZWBounded whenever the length is known.
int ulzDecompressLZW(const unsigned char* source, unsigned char* destination, int destinationLength);

// The same, reading nothing beyond `sourceLength` bytes: a stream that runs
// out before it is complete fails.
int ulzDecompressLZWBounded(const unsigned char* source, u32 sourceLength, unsigned char* destination,
                            int destinationLength);

}  // extern "C"

#endif  // ULZ_LZW_H

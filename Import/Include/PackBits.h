// PackBits run-length decoding, as Photoshop stores compressed image rows.

#ifndef PACK_BITS_H
#define PACK_BITS_H

#include "OrvanTypes.h"

// Expands the `sourceSize` bytes at `source` into `count` bytes at
// `destination`. A header byte n (signed) copies the next n + 1 bytes for
// n from 0 to 127, repeats the next byte 1 - n times for n from -1 to
// -127, and is skipped for -128. A run that would pass `count` is cut;
// when the source runs out, the rest of the output is left as it is.
void decodePackBits(const u8* source, u32 sourceSize, u8* destination, u32 count);

#endif  // PACK_BITS_H

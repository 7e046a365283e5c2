// Whole memory blocks through zlib, for the image and font data that the
// watermark parameters embed in their pack.

#ifndef WATERMARKSTAMPER_ZLIB_BLOCKS_H
#define WATERMARKSTAMPER_ZLIB_BLOCKS_H

#include <vector>

#include "OrvanTypes.h"

// The embedded data a pack may hold at most once inflated: a font file or
// an image watermark is far smaller, and a stored pack is outside bytes.
constexpr u64 kLargestInflatedBlock = u64(256) << 20;

// One zlib stream at level 9 of the `size` bytes at `data`; false when
// zlib fails or memory runs short.
bool deflateBlock(const u8* data, u64 size, std::vector<u8>* out);
// The bytes of the zlib stream at `data`; false for a damaged or cut
// stream, or one of more than kLargestInflatedBlock bytes.
bool inflateBlock(const u8* data, u64 size, std::vector<u8>* out);

#endif  // WATERMARKSTAMPER_ZLIB_BLOCKS_H

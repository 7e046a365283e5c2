// The 128-byte header of a MacBinary container: where its fields lie, its
// fork lengths and offsets, and the plausibility test by which a file
// without the "mBIN" signature is taken as a container. The layout is
// described in doc/macbinary_format.md. Every function works on the bytes
// alone and trusts none of them.

#ifndef MAC_BINARY_HEADER_H
#define MAC_BINARY_HEADER_H

#include "OrvanTypes.h"

constexpr u32 kMacBinaryHeaderSize = 128;
// Forks start at multiples of this.
constexpr u32 kMacBinaryBlockSize = 128;

// Field offsets.
constexpr u32 kMacBinaryNameLength = 1;
constexpr u32 kMacBinaryName = 2;
constexpr u32 kMacBinaryType = 65;
constexpr u32 kMacBinaryCreator = 69;
constexpr u32 kMacBinaryFinderFlagsHigh = 73;
constexpr u32 kMacBinaryDataLength = 83;
constexpr u32 kMacBinaryRsrcLength = 87;
constexpr u32 kMacBinaryCreated = 91;
constexpr u32 kMacBinaryModified = 95;
constexpr u32 kMacBinaryFinderFlagsLow = 101;
constexpr u32 kMacBinarySignature = 102;

// The most name bytes a reader takes: the rest of the header after the
// length byte and one more.
constexpr u32 kMacBinaryMostNameBytes = 126;
// The most name bytes the writer puts into the 63-byte name field.
constexpr u32 kMacBinaryMostWrittenNameBytes = 30;

// Seconds from 1904-01-01 (the header's dates) to 1970-01-01.
constexpr u32 kMacBinaryEpochOffset = 2082844800u;

typedef u8 tMacBinaryHeader[kMacBinaryHeaderSize];

u32 macBinaryGet32(const tMacBinaryHeader header, u32 offset);
void macBinaryPut32(tMacBinaryHeader header, u32 offset, u32 value);

// `length` rounded up to a multiple of the block size, in 64 bits.
u64 macBinaryPadded(u64 length);
// Where the resource fork starts: after the header and the padded data
// fork, whatever the resource length.
u64 macBinaryRsrcOffset(const tMacBinaryHeader header);

// Whether a host of `hostSize` bytes that begins with `header` is a
// container: "mBIN" at offset 102, or every plausibility check of the
// format document, the forks lying within the host.
bool macBinaryIsContainer(const tMacBinaryHeader header, u64 hostSize);

// A header date (seconds since 1904) as seconds since 1970; a date before
// 1970 cannot be told from a Unix date and comes back unchanged.
u32 macBinaryUnixDate(u32 headerDate);

#endif  // MAC_BINARY_HEADER_H

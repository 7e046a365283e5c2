// How packs travel as bytes, big-endian throughout.
//
// A stream frame is a 4-byte header, bit 31 set when the body is
// compressed and bits 0-30 the pack's length L, then the pack's L bytes in
// stream order, or, compressed, a series of chunks: each a 4-byte header
// (bit 31 set when more chunks follow, bits 0-30 the chunk's length C) and
// the next C bytes of one zlib stream that expands to the pack's L bytes. A
// new zlib stream starts with every pack.
//
// A datagram is the 4-byte length L of the pack, then its L bytes, never
// compressed; L is at most the largest datagram message.

#ifndef FRAME_FORMAT_H
#define FRAME_FORMAT_H

#include <vector>

#include "CByteReader.h"
#include "OrvanTypes.h"
#include "ummBytes.h"

class IPack;

constexpr u32 kFrameFlag = 0x80000000u;
constexpr u32 kFrameLengthMask = 0x7FFFFFFFu;
constexpr u32 kFrameHeaderSize = 4;

// A header word of the kFrameHeaderSize bytes at `bytes`.
inline u32 frameWord(const unsigned char* bytes) { return CByteReader(bytes, kFrameHeaderSize).readBE32(); }

inline void putFrameWord(u32 word, unsigned char* bytes) { ummWriteBE32(bytes, word); }

// The datagram of a pack in host order (left as it was): 1, or 0 after
// recording an error (11 for a pack larger than a datagram may carry).
int frameDatagram(IPack* pack, std::vector<unsigned char>* datagram);
// The pack of a received datagram, in host order, with one reference; 0,
// without a record, for a datagram to drop: shorter than 5 bytes, its
// length word not its length minus 4, or no pack.
int unframeDatagram(const unsigned char* datagram, u32 length, IPack** pack);

#endif  // FRAME_FORMAT_H

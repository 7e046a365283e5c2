// The LOOP patches of an MNG decode (MNGLoopPatches.h), from the chunk walk
// of the PNG scan (PNGInfo.h); zlib computes the CRCs.

#include "MNGLoopPatches.h"

#include <zlib.h>

#include <algorithm>

#include "PNGInfo.h"
#include "ummBytes.h"

namespace {

// The nest level, then the iteration count.
constexpr u32 kLoopCountOffset = 1;
constexpr u32 kLoopCountEnd = kLoopCountOffset + 4;
constexpr u64 kChunkHeader = 8;  // length and type

}  // namespace

std::vector<tMngPatch> mngLoopPatches(IDataStream* stream) {
  // The loops found before a chunk that does not read are kept: libmng
  // reads up to MEND and passes over what follows.
  std::vector<tMngPatch> found;
  pngWalkChunks(
      stream, [](u32 type, u32 length) { return type == "LOOP"_4cc ? length : 0; },
      [&](const tPngChunk& chunk) {
        if (chunk.type != "LOOP"_4cc || chunk.data.left() < kLoopCountEnd) return;
        CByteReader count = chunk.data;
        count.skip(kLoopCountOffset);
        if (count.readBE32() <= 1) return;
        // The chunk's data with the count of one, then its CRC over the
        // type and those data.
        std::vector<u8> data(chunk.data.current(), chunk.data.current() + chunk.data.left());
        ummWriteBE32(data.data() + kLoopCountOffset, 1);
        u8 type[4];
        ummWriteBE32(type, chunk.type);
        uLong crc = crc32(crc32(0, nullptr, 0), type, sizeof type);
        crc = crc32(crc, data.data(), uInt(data.size()));
        u8 stored[4];
        ummWriteBE32(stored, u32(crc));
        found.push_back({chunk.offset + kChunkHeader + kLoopCountOffset,
                         std::vector<u8>(data.begin() + kLoopCountOffset, data.begin() + kLoopCountEnd)});
        found.push_back({chunk.offset + kChunkHeader + chunk.length, std::vector<u8>(stored, stored + 4)});
      });
  return found;
}

void mngApplyPatches(const std::vector<tMngPatch>& patches, u64 position, u8* buffer, u64 count) {
  for (const tMngPatch& patch : patches) {
    for (u64 i = 0; i < patch.bytes.size(); ++i) {
      const u64 at = patch.offset + i;
      if (at >= position && at - position < count) buffer[at - position] = patch.bytes[i];
    }
  }
}

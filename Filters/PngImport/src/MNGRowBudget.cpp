// The row budget of a JNG or MNG decode (MNGRowBudget.h), from the chunk
// walk of the PNG scan (PNGInfo.h).

#include "MNGRowBudget.h"

#include <algorithm>

#include "PNGInfo.h"

namespace {

// Sums in one pngWalkChunks pass how many canvas rows the chunks can draw, then scales the sum by
// kRowRequestsPerDrawnRow; the additions and the final product stop at UINT64_MAX instead of
// wrapping.
constexpr u32 kHeightBytes = 8;  // width, then height

bool isHeader(u32 type) { return type == "MHDR"_4cc || type == "IHDR"_4cc || type == "JHDR"_4cc || type == "BASI"_4cc; }

bool drawsCanvas(u32 type) {
  for (const u32 drawing : {"FRAM"_4cc, "BACK"_4cc, "SHOW"_4cc, "PAST"_4cc, "CLON"_4cc, "MAGN"_4cc}) {
    if (type == drawing) return true;
  }
  return false;
}

u64 saturatingAdd(u64 a, u64 b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace

u64 mngRowBudget(IDataStream* stream) {
  bool first = true;
  u64 canvas = 0, rows = 0;
  // The walk's result is ignored, so a damaged file is budgeted by the chunks before the damage.
  pngWalkChunks(
      stream, [](u32 type, u32) { return isHeader(type) ? kHeightBytes : 0; },
      [&](const tPngChunk& chunk) {
        CByteReader data = chunk.data;
        data.skip(4);
        const u32 height = data.readBE32();
        if (first) {
          first = false;
          if (!isHeader(chunk.type) || data.failed()) return;
          canvas = height;
          rows = canvas;
        }
        if (!canvas) return;
        if (drawsCanvas(chunk.type)) rows = saturatingAdd(rows, canvas);
        // MHDR height 100, one FRAM and an IHDR of height 40 give 100 + 100 + 40 = 240 rows, so a
        // budget of 1920.
        if (isHeader(chunk.type) && chunk.type != "MHDR"_4cc && data.ok()) {
          rows = saturatingAdd(rows, std::min<u64>(height, canvas));
        }
      });
  return rows > UINT64_MAX / kRowRequestsPerDrawnRow ? UINT64_MAX : rows * kRowRequestsPerDrawnRow;
}

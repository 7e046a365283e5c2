// Rotation of pixel maps by quarter turns (CPixelMap.h). Square maps turn
// in place, four pixels at a time; other maps are written into a second
// map, or, when memory for it cannot be had, through a temporary file
// (ofiFileRef.h) so that only one row of extra memory is needed.
//
// A turn reads rows and writes columns (or the four sides of a square at
// once): pixel by pixel across a whole photo every write would touch a new
// cache line. Both in-memory paths therefore work in square tiles small
// enough that the tiles in play stay in the first-level cache, with the
// pixel size fixed at compile time for the whole-byte depths.
//
// The sizes of the rotated image are computed in 64 bits and checked before
// anything is allocated or moved.

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "CPixelMap.h"
#include "CXString.h"
#include "ofiFileRef.h"
#include "ofiFiles.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "upmGeometry.h"
#include "upmHelpers.h"

namespace {

// Where source pixel (x, y) of a width x height map lands after one quarter
// turn, clockwise or counter-clockwise: (column, row) of the turned map.
struct Turn {
  u32 width, height;
  bool clockwise;

  u64 column(u32 y) const { return clockwise ? height - 1 - y : y; }
  u32 row(u32 x) const { return clockwise ? x : width - 1 - x; }
};

// Pixels per side of a tile: four tiles of 32 x 32 pixels of 40 bits, the
// square's working set, take 20 KiB.
constexpr u32 kTile = 32;

// A pixel of B whole bytes as one integer, so that it stays in a register.
template <u32 B>
using tWholePixel = std::conditional_t<(B <= 4), u32, u64>;

// Pixels of any depth, one at a time: the depths below a byte.
struct AnyDepth {
  u32 bits;
  upmPixel get(const u8* row, u64 x) const { return upmGetPixel(row, x, bits); }
  void put(u8* row, u64 x, const upmPixel& pixel) const { upmPutPixel(row, x, bits, pixel); }
};

// Pixels of B whole bytes.
template <u32 B>
struct WholeBytes {
  tWholePixel<B> get(const u8* row, u64 x) const {
    tWholePixel<B> pixel = 0;
    std::memcpy(&pixel, row + x * B, B);
    return pixel;
  }
  void put(u8* row, u64 x, tWholePixel<B> pixel) const { std::memcpy(row + x * B, &pixel, B); }
};

// Calls work(access) with the pixel access for `bits`.
template <class Work>
void withPixelAccess(u32 bits, Work work) {
  switch (bits) {
    case 8:
      return work(WholeBytes<1>{});
    case 16:
      return work(WholeBytes<2>{});
    case 24:
      return work(WholeBytes<3>{});
    case 32:
      return work(WholeBytes<4>{});
    case 40:
      return work(WholeBytes<5>{});
    default:
      return work(AnyDepth{bits});
  }
}

// Moves source row y (width pixels) to its place in the turned pixels.
void placeRow(const u8* source, u32 y, const Turn& turn, u32 bits, u8* turned, u32 turnedRowBytes) {
  for (u32 x = 0; x < turn.width; ++x) {
    upmPutPixel(turned + u64(turn.row(x)) * turnedRowBytes, turn.column(y), bits, upmGetPixel(source, x, bits));
  }
}

// Writes the turned pixels of a whole map into `turned`, tile by tile.
template <class Access>
void turnInto(const u8* source, u32 rowBytes, const Turn& turn, u8* turned, u32 turnedRowBytes, Access access) {
  for (u32 top = 0; top < turn.height; top += kTile) {
    const u32 bottom = std::min(top + kTile, turn.height);
    for (u32 left = 0; left < turn.width; left += kTile) {
      const u32 right = std::min(left + kTile, turn.width);
      // Each row of the turned tile is a column of the source tile.
      for (u32 x = left; x < right; ++x) {
        u8* const out = turned + u64(turn.row(x)) * turnedRowBytes;
        for (u32 y = top; y < bottom; ++y) access.put(out, turn.column(y), access.get(source + u64(y) * rowBytes, x));
      }
    }
  }
}

// Turns a square of n x n pixels in place. Pixel (i, j) of the top-left
// quadrant (rows below n / 2, columns below (n + 1) / 2) moves with the
// three pixels that a turn brings to its place, ring positions that lie at
// the same distance from the four corners; the quadrant goes tile by tile,
// so that the four tiles in play stay in the cache. The centre of an odd
// square stays.
template <class Access>
void turnSquare(u8* base, u32 n, u32 rowBytes, bool clockwise, Access access) {
  const auto row = [&](u32 r) { return base + u64(r) * rowBytes; };
  const u32 rows = n / 2, columns = (n + 1) / 2;
  for (u32 top = 0; top < rows; top += kTile) {
    const u32 bottom = std::min(top + kTile, rows);
    for (u32 left = 0; left < columns; left += kTile) {
      const u32 right = std::min(left + kTile, columns);
      for (u32 i = top; i < bottom; ++i) {
        const u32 last = n - 1 - i;
        for (u32 j = left; j < right; ++j) {
          const u32 k = n - 1 - j;
          // (row, column): top-left (i, j), top-right (j, last), bottom-right
          // (last, k), bottom-left (k, i).
          const auto topLeft = access.get(row(i), j), topRight = access.get(row(j), last);
          const auto bottomRight = access.get(row(last), k), bottomLeft = access.get(row(k), i);
          access.put(row(i), j, clockwise ? bottomLeft : topRight);
          access.put(row(j), last, clockwise ? topLeft : bottomRight);
          access.put(row(last), k, clockwise ? topRight : bottomLeft);
          access.put(row(k), i, clockwise ? bottomRight : topLeft);
        }
      }
    }
  }
}

// A temporary file, closed and removed when the object goes.
class ScratchFile {
 public:
  ScratchFile() = default;
  ~ScratchFile() {
    if (fd_ >= 0) ofiClose(fd_);
    if (ref_) {
      if (created_) ofiDelete(ref_);
      ofiDisposeFileRef(ref_);
    }
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int open() {
    if (!ofiMakeTempFileRef(CXString("upmRotate"), &ref_) || !ofiCreate(ref_)) return 0;
    created_ = true;
    return ofiOpen(ref_, kofiReadWrite, &fd_);
  }
  // ofiWrite and ofiRead count in int: long runs go in pieces.
  int write(const u8* data, u64 size) {
    for (u64 done = 0; done < size; done += kPiece) {
      if (!ofiWrite(fd_, int(std::min(size - done, kPiece)), data + done)) return 0;
    }
    return 1;
  }
  int read(u8* data, u64 size) {
    for (u64 done = 0; done < size; done += kPiece) {
      if (!ofiRead(fd_, int(std::min(size - done, kPiece)), data + done)) return 0;
    }
    return 1;
  }
  int rewind() { return ofiSetPos(fd_, 0); }

 private:
  static constexpr u64 kPiece = u64(1) << 30;
  unsigned char** ref_ = nullptr;
  int fd_ = -1;
  bool created_ = false;
};

// Largest file the file layer positions in (its offsets are 32 bits).
constexpr u64 kMaxScratchFileBytes = 0xFFFFFFFEu;

}  // namespace

int CPixelMap::rotatePixelMap(int quarterTurns) {
  const int turns = (quarterTurns % 4 + 4) % 4;
  if (turns == 0 || width == 0 || height == 0) return 1;
  if (!pixels) return 0;
  if (turns == 2) return flipPixelMap(1, 1);
  const bool clockwise = turns == 1;
  if (width == height) {
    upmPixelsLocked px(this);
    withPixelAccess(bitsPerPixel, [&](auto access) { turnSquare(px.base(), width, rowBytes, clockwise, access); });
    return 1;
  }

  const u64 turnedRowBytes = calculateRowBytes(height, bitsPerPixel, alignment);
  if (!upmImageFits(width, turnedRowBytes)) return 0;
  const Turn turn{width, height, clockwise};

  CPixelMap turned;
  int allocated;
  {
    // Running short here is expected: the file below takes over.
    CuerSilentScope quiet;
    allocated = turned.newPixelMap(height, width, bitsPerPixel, sampleOrder, alignment, isColor, hasColorTable);
  }
  if (allocated) {
    {
      upmPixelsLocked from(this), to(&turned);
      withPixelAccess(bitsPerPixel,
                      [&](auto access) { turnInto(from.base(), rowBytes, turn, to.base(), turned.rowBytes, access); });
    }
    takeOver(&turned);
    return 1;
  }

  // Through a file: the pixels go out whole and come back row by row, each
  // row landing as a column of the turned image in the same handle.
  const u64 imageBytes = u64(height) * rowBytes, turnedBytes = u64(width) * turnedRowBytes;
  if (imageBytes > kMaxScratchFileBytes) return 0;
  upmScratch rowBuffer;
  if (!rowBuffer.allocate(rowBytes)) return 0;
  ScratchFile file;
  if (!file.open()) return 0;
  {
    upmPixelsLocked px(this);
    if (!file.write(px.base(), imageBytes) || !file.rewind()) return 0;
  }
  if (ommGetHdlSize(pixels) < turnedBytes && !ommResizeHdl(pixels, u32(turnedBytes))) return 0;
  {
    upmPixelsLocked px(this);
    // Cleared so that padding reads the same as in a new map.
    std::memset(px.base(), 0, turnedBytes);
    for (u32 y = 0; y < height; ++y) {
      if (!file.read(rowBuffer.as<u8>(), rowBytes)) return 0;
      placeRow(rowBuffer.as<u8>(), y, turn, bitsPerPixel, px.base(), u32(turnedRowBytes));
    }
  }
  std::swap(width, height);
  rowBytes = u32(turnedRowBytes);
  return 1;
}

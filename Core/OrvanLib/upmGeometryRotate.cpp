// Rotation of pixel maps by quarter turns (CPixelMap.h). Square maps turn
// in place, four pixels at a time; other maps are written into a second
// map, or, when memory for it cannot be had, through a temporary file
// (ofiFileRef.h) so that only one row of extra memory is needed.
//
// The sizes of the rotated image are computed in 64 bits and checked before
// anything is allocated or moved.

#include <algorithm>
#include <cstring>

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

// Moves source row y (width pixels) to its place in the turned pixels.
void placeRow(const u8* source, u32 y, const Turn& turn, u32 bits, u8* turned, u32 turnedRowBytes) {
  for (u32 x = 0; x < turn.width; ++x) {
    upmPutPixel(turned + u64(turn.row(x)) * turnedRowBytes, turn.column(y), bits, upmGetPixel(source, x, bits));
  }
}

// Turns a square of n x n pixels ring by ring; each step moves the four
// pixels that lie at the same distance from the four corners.
void turnSquare(u8* base, u32 n, u32 bits, u32 rowBytes, bool clockwise) {
  const auto row = [&](u32 r) { return base + u64(r) * rowBytes; };
  for (u32 i = 0; i < n / 2; ++i) {
    const u32 last = n - 1 - i;
    for (u32 j = i; j < last; ++j) {
      const u32 k = n - 1 - j;
      // (row, column): top-left (i, j), top-right (j, last), bottom-right
      // (last, k), bottom-left (k, i).
      const upmPixel topLeft = upmGetPixel(row(i), j, bits), topRight = upmGetPixel(row(j), last, bits);
      const upmPixel bottomRight = upmGetPixel(row(last), k, bits), bottomLeft = upmGetPixel(row(k), i, bits);
      upmPutPixel(row(i), j, bits, clockwise ? bottomLeft : topRight);
      upmPutPixel(row(j), last, bits, clockwise ? topLeft : bottomRight);
      upmPutPixel(row(last), k, bits, clockwise ? topRight : bottomLeft);
      upmPutPixel(row(k), i, bits, clockwise ? bottomRight : topLeft);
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
    turnSquare(px.base(), width, bitsPerPixel, rowBytes, clockwise);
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
      for (u32 y = 0; y < height; ++y) placeRow(from.row(y), y, turn, bitsPerPixel, to.base(), turned.rowBytes);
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

// Bit matrix in a memory handle (CBitMatrix.h). Rows are moved in place when
// the width changes: from the front when they shrink and from the back when
// they grow, so that no row is overwritten before it has been moved.

#include "CBitMatrix.h"

#include <cassert>
#include <cstdint>

#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBits.h"

namespace {

constexpr unsigned kZeroDimension = 505;

}  // namespace

CBitMatrix::CBitMatrix() { initMembers(); }

CBitMatrix::CBitMatrix(unsigned width, unsigned height) {
  initMembers();
  CuerSilentScope silent;
  setSize(width, height);
}

CBitMatrix::~CBitMatrix() { ommDisposeHdl(bits_); }

void CBitMatrix::initMembers() {
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
}

int32 CBitMatrix::setSize(unsigned width, unsigned height) {
  if (width == 0) width = width_;
  if (height == 0) height = height_;
  if (width == 0 || height == 0) {
    uerNoModuleErr_func(kZeroDimension, nullptr, 0, 0, nullptr, nullptr, __FILE__, __LINE__);
    return kFailed;
  }
  if (!bits_) {
    const int32 result = memoryResize(width, height);
    if (result == 0) {
      width_ = width;
      height_ = height;
    }
    return result;
  }
  const int64 dw = int64(width) - width_;
  const int64 dh = int64(height) - height_;
  if (dh < 0) {
    const int32 result = heightResize(dh);
    return dw != 0 ? widthResize(dw) : result;
  }
  if (dw != 0) {
    const int32 result = widthResize(dw);
    if (result != 0 || dh == 0) return result;
  }
  return heightResize(dh);
}

void CBitMatrix::setBit(unsigned x, unsigned y) {
  if (x >= width_ || y >= height_) return;
  CommHdlLock lock(bits_);
  ummSetBit(lock.data(), x + y * width_);
}

void CBitMatrix::clearBit(unsigned x, unsigned y) {
  if (x >= width_ || y >= height_) return;
  CommHdlLock lock(bits_);
  ummClearBit(lock.data(), x + y * width_);
}

int CBitMatrix::getBit(unsigned x, unsigned y) const {
  if (x >= width_ || y >= height_) return 0;
  CommHdlLock lock(bits_);
  return ummTestBit(lock.data(), x + y * width_);
}

void CBitMatrix::getBitMatrixPtr(void** bits, unsigned* byteCount) {
  if (!bits) return;
  if (!bits_) {
    *bits = nullptr;
    return;
  }
  ommSetHdlLock(bits_, 1);
  *bits = *bits_;
  if (byteCount) *byteCount = ommGetHdlSize(bits_);
}

void CBitMatrix::releaseBitMatrixPtr() {
  if (bits_) ommSetHdlLock(bits_, 0);
}

int32 CBitMatrix::memoryResize(unsigned width, unsigned height) {
  // Cells are numbered by 32-bit bit numbers.
  const u64 cells = u64(width) * height;
  if (cells > UINT32_MAX) {
    uerNoError(1000);
    return kFailed;
  }
  const u32 bytes = u32((cells + 7) / 8);
  if (!bits_) return ommNewHdl(bytes, 0, &bits_) ? 0 : kFailed;
  if (ommGetHdlSize(bits_) == bytes) return 0;
  return ommResizeHdl(bits_, bytes) ? 0 : kFailed;
}

int32 CBitMatrix::widthResize(int64 delta) {
  assert(delta >= -int64(width_));
  const unsigned w = width_;
  const unsigned h = height_;
  const unsigned newWidth = unsigned(w + delta);
  if (delta < 0) {
    if (bits_) {
      CommHdlLock lock(bits_);
      for (unsigned r = 1; r < h; ++r) ummCopyBits(lock.data(), r * w, lock.data(), r * newWidth, newWidth);
    }
    CuerSilentScope silent;  // a failed shrink leaves a larger handle, which does no harm
    memoryResize(newWidth, h);
  } else if (delta > 0) {
    const int32 result = memoryResize(newWidth, h);
    if (result != 0) return result;
    CommHdlLock lock(bits_);
    for (unsigned r = h; r-- > 1;) ummCopyBits(lock.data(), r * w, lock.data(), r * newWidth, w);
    for (unsigned r = 0; r < h; ++r) ummClearBits(lock.data(), r * newWidth + w, newWidth - w);
  }
  width_ = newWidth;
  return 0;
}

int32 CBitMatrix::heightResize(int64 delta) {
  assert(delta >= -int64(height_));
  const unsigned newHeight = unsigned(height_ + delta);
  if (delta < 0) {
    CuerSilentScope silent;  // a failed shrink leaves a larger handle, which does no harm
    memoryResize(width_, newHeight);
  } else if (delta > 0) {
    const int32 result = memoryResize(width_, newHeight);
    if (result != 0) return result;
    // The last byte may hold bits of cells cut off earlier.
    CommHdlLock lock(bits_);
    ummClearBits(lock.data(), height_ * width_, width_ * unsigned(delta));
  }
  height_ = newHeight;
  return 0;
}

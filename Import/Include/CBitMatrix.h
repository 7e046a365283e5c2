// CBitMatrix: a two-dimensional array of bits in a memory handle that can be
// resized keeping every cell's bit. The bit of column x and row y is bit
// x + y * width of the handle (ummBits.h numbering); rows follow each other
// without padding, and the handle holds ceil(width * height / 8) bytes.
// Not locked: its owner serialises access.
//
// Operations that can fail return a result code: 0, or kFailed after
// recording error 505 (a zero dimension), 1000 (no memory, or more than
// 2^32 - 1 cells) or 1004 (the handle is held through getBitMatrixPtr and
// would have to move).

#ifndef CBIT_MATRIX_H
#define CBIT_MATRIX_H

#include "OrvanTypes.h"

class CBitMatrix {
 public:
  static constexpr int32 kFailed = int32(0x80000008u);

  // Empty: no bits, width and height 0.
  CBitMatrix();
  // setSize(width, height) with error recording silenced; a failure leaves
  // the matrix empty.
  CBitMatrix(unsigned width, unsigned height);
  virtual ~CBitMatrix();
  CBitMatrix(const CBitMatrix&) = delete;
  CBitMatrix& operator=(const CBitMatrix&) = delete;

  // Forgets the bits and the size without freeing anything.
  void initMembers();

  unsigned getWidth() const { return width_; }
  unsigned getHeight() const { return height_; }

  // Changes the dimensions keeping each cell's bit; new cells are clear. A
  // 0 argument keeps that dimension. When a step fails, what earlier steps
  // changed stays: growing the width first and then the height can leave the
  // new width with the old height.
  int32 setSize(unsigned width, unsigned height);

  // Cells outside the matrix are left alone and read as 0.
  void setBit(unsigned x, unsigned y);
  void clearBit(unsigned x, unsigned y);
  int getBit(unsigned x, unsigned y) const;

  // Locks the bits and returns their address and, when `byteCount` is
  // given, their size in bytes. Without bits `*bits` becomes null. Nothing
  // happens when `bits` is null. The caller calls releaseBitMatrixPtr before
  // the matrix is resized.
  void getBitMatrixPtr(void** bits, unsigned* byteCount);
  void releaseBitMatrixPtr();

  // The steps of setSize. memoryResize sizes the handle for the given
  // dimensions (creating it zero-filled when there is none) without moving
  // bits or changing the dimensions. widthResize and heightResize change one
  // dimension by `delta`, moving the rows; shrinking never fails.
  // REQUIRES: the dimension stays non-negative.
  int32 memoryResize(unsigned width, unsigned height);
  int32 widthResize(int64 delta);
  int32 heightResize(int64 delta);

 private:
  unsigned char** bits_;
  unsigned width_;
  unsigned height_;
};

#endif  // CBIT_MATRIX_H

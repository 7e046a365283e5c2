// CMemoryStream: a byte stream over a growable memory handle (ommMemory.h),
// handed out empty by the components factory (createMemoryStreamInstance).
//
// Invariant: position <= size <= 0xFFFFFFFF; the handle (null until the
// first size other than 0) is exactly `size` bytes long, and bytes that come
// into being by growth read as zero. The position cannot pass the end.
//
// Errors (this module's): 10 for a position, read or write beyond what the
// stream allows, or a size above 0xFFFFFFFF; 14 when the handle cannot be
// made or resized (also for a size above the largest handle). Each failure
// leaves the stream as it was.

#ifndef CMEMORY_STREAM_H
#define CMEMORY_STREAM_H

#include "CDataStream.h"

class CMemoryStream : public CDataStream {
 public:
  CMemoryStream() = default;
  ~CMemoryStream() override;

  int getSize(u64* size) override;
  // Truncates or extends; a position past the new end moves to it.
  int setSize(u64 size) override;
  int getPos(u64* position) override;
  int setPos(u64 position) override;
  // setPos(position + distance) in unsigned arithmetic: a target before the
  // start counts as beyond the end.
  int movePos(int64 distance) override;
  int read(void* buffer, u64 count) override;
  // Extends the stream to exactly the end of the write first when needed.
  int write(const void* buffer, u64 count) override;
  // Does nothing.
  int flush() override;

 private:
  unsigned char** m_handle = nullptr;
  u64 m_position = 0;
  u64 m_size = 0;
};

#endif  // CMEMORY_STREAM_H

// The byte stream of the whole system, over memory, files, sub-ranges and
// network transfers. Sizes and positions are unsigned 64-bit byte counts.
//
// Every operation returns a result code: 0 on success, 0x80000008 on failure
// after an error was recorded in the calling thread's error state. There is
// no end-of-stream indication short of a failing read: a reader that must
// stop at the end compares the position with getSize.

#ifndef I_DATA_STREAM_H
#define I_DATA_STREAM_H

#include "IUnknown.h"

// {E0D741A0-496B-11D2-8F06-0000C0E166DC}
inline constexpr _GUID IID_IDataStream = {0xE0D741A0, 0x496B, 0x11D2, {0x8F, 0x06, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};

class IDataStream : public IUnknown {
 public:
  virtual int32 getSize(u64* size) = 0;
  // Truncates or extends the stream.
  virtual int32 setSize(u64 size) = 0;
  virtual int32 getPos(u64* position) = 0;
  virtual int32 setPos(u64 position) = 0;
  virtual int32 movePos(int64 distance) = 0;
  // Reads exactly `count` bytes at the position and advances it; fewer bytes
  // available is a failure.
  virtual int32 read(void* buffer, u64 count) = 0;
  // Writes exactly `count` bytes at the position, extending the stream when
  // they run past its end, and advances the position.
  virtual int32 write(const void* buffer, u64 count) = 0;
  // Hands written data to the underlying store.
  virtual int32 flush() = 0;

 protected:
  ~IDataStream() = default;
};

#endif  // I_DATA_STREAM_H

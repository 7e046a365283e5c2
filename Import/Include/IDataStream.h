// The byte stream of the whole system, over memory, files, sub-ranges and
// network transfers. Sizes and positions are unsigned 64-bit byte counts.
//
// Every operation returns a result code: 0 on success, 0x80000008 on failure
// after an error was recorded in the calling thread's error state. There is
// no end-of-stream indication short of a failing read: a reader that must
// stop at the end compares the position with getSize.
//
// Also here: ISubDataStream, answered by a stream that is a window of
// another, and IDataStreamFastCopy, answered by streams that copy their
// bytes into another stream faster than reading and writing them would.

#ifndef I_DATA_STREAM_H
#define I_DATA_STREAM_H

#include "IUnknown.h"

class IProgress;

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

// {41B42AAA-C01C-41FD-AF95-F711904D7DD0}
inline constexpr _GUID IID_ISubDataStream = {
    0x41B42AAA, 0xC01C, 0x41FD, {0xAF, 0x95, 0xF7, 0x11, 0x90, 0x4D, 0x7D, 0xD0}};

class ISubDataStream : public IUnknown {
 public:
  // The stream that the window shows (a reference added, when `base` is not
  // null) and the window's offset in it (when `offset` is not null).
  // Returns 0.
  virtual int32 getBaseDataStream(IDataStream** base, unsigned long long* offset) = 0;

 protected:
  ~ISubDataStream() = default;
};

// {E6751EA9-7C09-401D-AEC1-DFDD601A8A49}
inline constexpr _GUID IID_IDataStreamFastCopy = {
    0xE6751EA9, 0x7C09, 0x401D, {0xAE, 0xC1, 0xDF, 0xDD, 0x60, 0x1A, 0x8A, 0x49}};

class IDataStreamFastCopy : public IUnknown {
 public:
  // Copies the whole stream, or `count` bytes from `start`, into
  // `destination`, reporting to `progress` (may be null). Neither moves
  // this stream's position. 0 or 0x80000008.
  virtual int32 copyTo(IDataStream* destination, IProgress* progress) = 0;
  virtual int32 copyTo(const unsigned long long& start, const unsigned long long& count, IDataStream* destination,
                       IProgress* progress) = 0;

 protected:
  ~IDataStreamFastCopy() = default;
};

#endif  // I_DATA_STREAM_H

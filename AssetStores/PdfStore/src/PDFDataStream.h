// CPDFDataStream: a write-buffering wrapper around another data stream,
// through which a page's one-page document is written into its temporary
// file: the writer's many small writes reach the file in blocks of up to
// kBufferSize bytes. A single write larger than the room left in the
// buffer flushes it and goes straight to the target.
//
// The buffered bytes always belong at the positions just below the
// wrapper's position. Every call that lets the target be read, moved or
// resized at a non-zero size flushes first, and a flush that fails drops
// the buffered bytes and fails that call. The final release flushes too,
// but cannot report a failure: a caller that must know the data arrived
// whole calls flush itself. A flush writes the bytes to the target and
// never asks the target to synchronise them with its device: a temporary
// file needs no durability, and a sync for every page took a third of the
// time its writing took.
//
// The IDataStream part answers 0 or 0x80000008. No lock: one thread at a
// time.

#ifndef PDF_DATA_STREAM_H
#define PDF_DATA_STREAM_H

#include <memory>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "IDataStream.h"

class CPDFDataStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  static constexpr u32 kBufferSize = 8192;

  CPDFDataStream();
  ~CPDFDataStream() override;
  CPDFDataStream(const CPDFDataStream&) = delete;
  CPDFDataStream& operator=(const CPDFDataStream&) = delete;

  // A new wrapper over `target`, initialised and handed out as IDataStream
  // with one reference. Fails for a null target; error 1000 when the
  // object cannot be made.
  static tResultCode newObject(IDataStream* target, int writable, IDataStream** out);

  // Holds `target` from position 0 with nothing buffered; a writable
  // wrapper gets its buffer (without one, writes go straight through).
  virtual tResultCode initialize(IDataStream* target, int writable);

  void OnFinalRelease() override;

  // ---- IDataStream
  // The target's size plus the buffered bytes.
  tResultCode getSize(u64* size);
  // Refused when read only; a non-zero size flushes first.
  tResultCode setSize(u64 size);
  tResultCode getPos(u64* position);
  tResultCode setPos(u64 position);
  tResultCode movePos(int64 distance);
  tResultCode read(void* buffer, u64 count);
  // Refused when read only.
  tResultCode write(const void* buffer, u64 count);
  // The buffered bytes written to the target (never the target's own
  // flush); refused when read only.
  tResultCode flush();

  ORVAN_BEGIN_INTERFACE_PART(IDataStream, IDataStream)
  int32 getSize(u64* size) override;
  int32 setSize(u64 size) override;
  int32 getPos(u64* position) override;
  int32 setPos(u64 position) override;
  int32 movePos(int64 distance) override;
  int32 read(void* buffer, u64 count) override;
  int32 write(const void* buffer, u64 count) override;
  int32 flush() override;
  ORVAN_END_INTERFACE_PART(IDataStream)

 private:
  // Writes the buffered bytes where they belong and empties the buffer,
  // whether or not that worked. True with nothing buffered.
  bool flushBuffer();
  // On a writable wrapper, flush() before the target is touched.
  bool flushIfWritable();

  CInterfacePtr<IDataStream> m_target;
  u64 m_position = 0;
  bool m_writable = false;
  std::unique_ptr<unsigned char[]> m_buffer;
  u64 m_buffered = 0;
};

#endif  // PDF_DATA_STREAM_H

// CEmptyDataStream: the data stream of length 0 from which the video
// readers have the asset-store manager make new, empty temporary files.
// Everything but asking its size and position, and setting the position
// to 0, answers 0x80000001.

#ifndef IMPORT_VIDEO_EMPTY_DATA_STREAM_H
#define IMPORT_VIDEO_EMPTY_DATA_STREAM_H

#include "COrvanTarget.h"
#include "IDataStream.h"

class CEmptyDataStream final : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new stream with one reference for the caller: 1, or 0 when memory
  // runs out.
  static int createInstance(IDataStream** out);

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
  CEmptyDataStream();
  ~CEmptyDataStream() override;
};

#endif  // IMPORT_VIDEO_EMPTY_DATA_STREAM_H

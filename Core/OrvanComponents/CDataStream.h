// CDataStream: the base of this module's byte streams over memory and files
// (CMemoryStream.h, CUnixFileStream.h). It answers IDataStream (IDataStream.h)
// through one nested part that forwards each operation to the virtual
// method of the same name, so that a stream class overrides single
// operations; the methods return success flags, which the part turns into
// 0 or kcomFailure.
//
// Streams are not creatable by class ID: the components factory and file
// references make them. Each counts among the module's live objects.

#ifndef CDATA_STREAM_H
#define CDATA_STREAM_H

#include "COrvanTarget.h"
#include "IDataStream.h"

class CDataStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CDataStream();
  ~CDataStream() override;

  virtual int getSize(u64* size) = 0;
  virtual int setSize(u64 size) = 0;
  virtual int getPos(u64* position) = 0;
  virtual int setPos(u64 position) = 0;
  virtual int movePos(int64 distance) = 0;
  virtual int read(void* buffer, u64 count) = 0;
  virtual int write(const void* buffer, u64 count) = 0;
  virtual int flush() = 0;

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
};

#endif  // CDATA_STREAM_H

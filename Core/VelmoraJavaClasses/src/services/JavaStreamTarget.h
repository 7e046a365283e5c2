// CJavaStreamTarget: the base of the bridge's IDataStream components over
// Java streams (JDataStream.h, InputOutputStream.h). It answers IDataStream
// through one nested part that forwards each operation to the virtual
// method of the same name, whose result code is the operation's. Each
// object counts among the module's live objects until destroyed.

#ifndef VELMORAJC_JAVA_STREAM_TARGET_H
#define VELMORAJC_JAVA_STREAM_TARGET_H

#include "COrvanTarget.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CJavaStreamTarget : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  virtual tResultCode getSize(u64* size) = 0;
  virtual tResultCode setSize(u64 size) = 0;
  virtual tResultCode getPos(u64* position) = 0;
  virtual tResultCode setPos(u64 position) = 0;
  virtual tResultCode movePos(int64 distance) = 0;
  virtual tResultCode read(void* buffer, u64 count) = 0;
  virtual tResultCode write(const void* buffer, u64 count) = 0;
  virtual tResultCode flush() = 0;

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

 protected:
  CJavaStreamTarget();
  ~CJavaStreamTarget() override;
};

#endif  // VELMORAJC_JAVA_STREAM_TARGET_H

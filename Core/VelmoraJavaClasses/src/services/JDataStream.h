// CJDataStream: a read-only IDataStream over a Java java/io/InputStream,
// for native code that consumes a stream Java handed in. It reads forward
// only, moving the Java stream's bytes in blocks through one transfer
// array made at initialisation; its size is what the Java stream's
// available() said then.
//
// It belongs to the native call that made it: the Java stream is the
// caller's reference, valid on that thread during that call only. One
// thread reads it at a time. The creator owns the first reference and
// lets go through IDataStream::Release.

#ifndef VELMORAJC_J_DATA_STREAM_H
#define VELMORAJC_J_DATA_STREAM_H

#include <jni.h>

#include "IDataStream.h"
#include "JavaStreamTarget.h"
#include "OrvanTypes.h"

class CJDataStream : public CJavaStreamTarget {
 public:
  CJDataStream();

  // Keeps `stream`, asks its available() once for the size and makes the
  // transfer array. False when the thread cannot be attached or Java threw
  // (its message recorded as error 51003).
  virtual bool initialize(jobject stream);
  // The size given at initialisation; 0.
  tResultCode getSize(u64* size) override;
  // Not provided: 0x80000001.
  tResultCode setSize(u64 size) override;
  // The bytes delivered so far; 0.
  tResultCode getPos(u64* position) override;
  // 0 for the current position, else 0x80000001: the stream reads forward.
  tResultCode setPos(u64 position) override;
  // Not provided: 0x80000001.
  tResultCode movePos(int64 distance) override;
  // Exactly `count` bytes, or 0x80000008: when Java threw (error 51003) or
  // its stream ended first, the bytes it did give are in the buffer and
  // the position counts them.
  tResultCode read(void* buffer, u64 count) override;
  // Not provided: 0x80000001.
  tResultCode write(const void* buffer, u64 count) override;
  tResultCode flush() override;

 protected:
  // Deletes the transfer array.
  ~CJDataStream() override;

 private:
  // Copies what the transfer array holds, fetching a block from Java when
  // it is empty, until `count` bytes went or Java gave none; false when
  // the array's bytes could not be had.
  bool deliver(JNIEnv* env, unsigned char* buffer, u64 count);

  u64 m_size = 0;
  u64 m_position = 0;
  jmethodID m_read = nullptr;
  jbyteArray m_transfer = nullptr;  // a global reference
  u32 m_transferOffset = 0;
  u32 m_transferCount = 0;
  jobject m_stream = nullptr;
};

#endif  // VELMORAJC_J_DATA_STREAM_H

// CInputOutputStream: an IDataStream over a Java java/io/OutputStream or a
// Java java/io/InputStream, for the exchange files that the class library's
// exporters write and its importers read. Unlike CJDataStream it may be
// used on any thread and outlive the native call that made it: it holds
// global references to the Java stream, and each operation attaches its
// thread on demand and runs inside a local frame of its own.
//
// A stream wraps one direction only. Writing does not move it; reading
// moves it forward only, and it cannot be repositioned: setPos answers
// success without moving, which is what the importers ask at their start.
// Every read and write crosses into Java with a new byte array, so callers
// hand in buffered Java streams.
//
// A Java exception during an operation is cleared and recorded as error
// 51003 with its message, and the operation fails.

#ifndef VELMORAJC_INPUT_OUTPUT_STREAM_H
#define VELMORAJC_INPUT_OUTPUT_STREAM_H

#include <jni.h>

#include "COrvanTarget.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CInputOutputStream : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new stream over the Java output stream (input stream of `size`
  // bytes) as its IDataStream, which is its only owner. Error 1000 without
  // memory; fails when no global reference can be made.
  static int newOutput(JNIEnv* env, jobject output, IDataStream** out);
  static int newInput(JNIEnv* env, jobject input, u64 size, IDataStream** out);

  // The size given for an input stream, 0 for an output stream.
  virtual tResultCode getSize(u64* size);
  // Accepted without effect on an output stream; refused on an input stream.
  virtual tResultCode setSize(u64 size);
  // The bytes read so far.
  virtual tResultCode getPos(u64* position);
  // Success, without moving.
  virtual tResultCode setPos(u64 position);
  // Refused: 0x80000008.
  virtual tResultCode movePos(int64 distance);
  // Exactly `count` bytes, in as many Java reads as the stream needs;
  // 0x80000008 when the stream ends first or Java throws. A read of 0
  // bytes does not call Java.
  virtual tResultCode read(void* buffer, u64 count);
  // The bytes in one Java write.
  virtual tResultCode write(const void* buffer, u64 count);
  virtual tResultCode flush();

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
  // Counts itself among the module's live objects until destroyed.
  CInputOutputStream();
  // Deletes the global references when the thread can be attached.
  ~CInputOutputStream() override;

 private:
  // The new object's IDataStream, its creation reference dropped.
  static int handOut(CInputOutputStream* made, bool ready, IDataStream** out);
  bool keep(JNIEnv* env, jobject stream, jobject* global);
  // Fills `buffer` from the Java stream inside the caller's frame.
  bool receive(JNIEnv* env, unsigned char* buffer, u64 count);

  jobject m_output = nullptr;  // global references
  jobject m_input = nullptr;
  u64 m_size = 0;
  u64 m_position = 0;
};

#endif  // VELMORAJC_INPUT_OUTPUT_STREAM_H

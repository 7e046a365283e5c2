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

#include "IDataStream.h"
#include "JavaStreamTarget.h"
#include "OrvanTypes.h"

class CInputOutputStream : public CJavaStreamTarget {
 public:
  // A new stream over the Java output stream (input stream of `size`
  // bytes) as its IDataStream, which is its only owner. Error 1000 without
  // memory; fails when no global reference can be made.
  static int newOutput(JNIEnv* env, jobject output, IDataStream** out);
  static int newInput(JNIEnv* env, jobject input, u64 size, IDataStream** out);

  // The size given for an input stream, 0 for an output stream.
  tResultCode getSize(u64* size) override;
  // Accepted without effect on an output stream; refused on an input stream.
  tResultCode setSize(u64 size) override;
  // The bytes read so far.
  tResultCode getPos(u64* position) override;
  // Success, without moving.
  tResultCode setPos(u64 position) override;
  // Refused: 0x80000008.
  tResultCode movePos(int64 distance) override;
  // Exactly `count` bytes, in as many Java reads as the stream needs;
  // 0x80000008 when the stream ends first or Java throws. A read of 0
  // bytes does not call Java.
  tResultCode read(void* buffer, u64 count) override;
  // The bytes in one Java write.
  tResultCode write(const void* buffer, u64 count) override;
  tResultCode flush() override;

 protected:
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

// What the Java classes InputDataStream and OutputDataStream share
// (InputDataStream.cpp, OutputDataStream.cpp): each Java object wraps one
// of the class library's session streams (VelmoraClasses/CDataStream.h)
// and owns one reference on it, and both serve the session, close,
// size and position natives alike. A native on a stream without its
// native one, or after close, fails with the stream's error.

#ifndef VELMORAJC_DATA_STREAM_NATIVES_H
#define VELMORAJC_DATA_STREAM_NATIVES_H

#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CVelmoraSession.h"
#include "JavaFrame.h"
#include "VelmoraClasses/CDataStream.h"
#include "VelmoraSession.h"
#include "uerErrors.h"

// A negative offset or length of a bulk native: the bridge's exception
// table gives this unit's 28 the invalid-argument exception.
constexpr int kjcInvalidSlice = 28;
// The most the bulk natives move between a Java array and the native
// stream at once.
constexpr jint kjcStreamSlice = 65536;

// The bytes of (array, offset, length) that lie inside the array: the
// smaller of length and (array length - offset), negative for an offset
// beyond the array. A null array or a negative offset or length fails with
// kjcInvalidSlice, so that nothing is read or written.
inline int jcSliceLength(JNIEnv* env, jbyteArray array, jint offset, jint length, jint* out) {
  if (!array || offset < 0 || length < 0) return uerNoError(kjcInvalidSlice);
  *out = std::min(env->GetArrayLength(array) - offset, length);
  return 1;
}

// The stream's position and what is left after it (0 at or past the end).
inline int jcStreamRemaining(velmoraclasses::CDataStream* stream, u64* position, u64* left) {
  u64 size = 0;
  if (!stream->getSize(&size) || !stream->getPos(position)) return 0;
  *left = *position < size ? size - *position : 0;
  return 1;
}

// `move(done, piece, buffer)` for each slice of at most kjcStreamSlice of
// `count` bytes (none when it is not above 0), through one buffer,
// stopping at the first failure. Only the slice's bytes of a Java array are
// ever copied, never the rest.
template <class Move>
int jcInSlices(jint count, Move move) {
  if (count <= 0) return 1;
  std::vector<jbyte> buffer(size_t(std::min(count, kjcStreamSlice)));
  for (jint done = 0; done < count;) {
    const jint piece = std::min(count - done, kjcStreamSlice);
    if (!move(done, piece, buffer.data())) return 0;
    done += piece;
  }
  return 1;
}

// The natives both classes share, over `registration`'s field.
template <CJNIClassRegistration& registration>
class CDataStreamNatives {
 public:
  using tWrapper = CJavaWrapper<velmoraclasses::CDataStream, registration>;

  CDataStreamNatives() = delete;

  // `body(stream, out)` inside the call bracket on the attached stream; on
  // failure `failed` is returned with the exception pending.
  template <class Result, class Body>
  static Result withStream(JNIEnv* env, jobject self, Result failed, Body body) {
    beginNativeCall();
    Result result{};
    velmoraclasses::CDataStream* stream = nullptr;
    const int success = tWrapper::getNative(env, self, &stream) && stream && body(stream, &result) ? 1 : 0;
    endNativeCall(success, env);
    return success ? result : failed;
  }

  template <class Body>
  static void withStreamVoid(JNIEnv* env, jobject self, Body body) {
    tWrapper::withNativeVoid(env, self, body);
  }

  static jobject JNICALL getVelmoraSession1(JNIEnv* env, jobject self) {
    return tWrapper::template wrapMade<CVelmoraSession>(
        env, self,
        [](velmoraclasses::CDataStream* stream, CVelmoraSession** session) {
          return stream->getVelmoraSession(session);
        },
        createJava_VelmoraSession);
  }

  // A second close fails like every other stream native after the first.
  static void JNICALL close1(JNIEnv* env, jobject self) {
    withStreamVoid(env, self, [](velmoraclasses::CDataStream* stream) {
      CInterfacePtr<IDataStream> open;
      return stream->getIDataStream(&open) && stream->close();
    });
  }

  static jlong JNICALL getSize1(JNIEnv* env, jobject self) {
    return withStream<jlong>(env, self, -1, [](velmoraclasses::CDataStream* stream, jlong* out) {
      u64 size = 0;
      if (!stream->getSize(&size)) return 0;
      *out = jlong(size);
      return 1;
    });
  }

  static jlong JNICALL getPos1(JNIEnv* env, jobject self) {
    return withStream<jlong>(env, self, -1, [](velmoraclasses::CDataStream* stream, jlong* out) {
      u64 position = 0;
      if (!stream->getPos(&position)) return 0;
      *out = jlong(position);
      return 1;
    });
  }

  static void JNICALL setPos1(JNIEnv* env, jobject self, jlong position) {
    withStreamVoid(env, self, [&](velmoraclasses::CDataStream* stream) { return stream->setPos(u64(position)); });
  }

  static void JNICALL movePos1(JNIEnv* env, jobject self, jlong distance) {
    withStreamVoid(env, self, [&](velmoraclasses::CDataStream* stream) { return stream->movePos(int64(distance)); });
  }

  static void JNICALL finalizeNative1(JNIEnv* env, jobject self) { tWrapper::finalizeNative(env, self); }
};

#endif  // VELMORAJC_DATA_STREAM_NATIVES_H

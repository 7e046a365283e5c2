// The Java class com/orvan/velmora/InputDataStream (InputDataStream.h):
// its registration and the reading natives; the session, close, size and
// position natives are those of DataStreamNatives.h. Reads at the end give
// -1 without an exception, as Java's streams do.

#include "InputDataStream.h"

#include <jni.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "CJNIClassRegistration.h"
#include "DataStreamNatives.h"
#include "JavaFrame.h"
#include "VelmoraClasses/CDataStream.h"

namespace {

using velmoraclasses::CDataStream;

extern CJNIClassRegistration g_JNIClassRegistration;
using tNatives = CDataStreamNatives<g_JNIClassRegistration>;

jint JNICALL JNI_InputDataStream_read1(JNIEnv* env, jobject self) {
  return tNatives::withStream<jint>(env, self, -1, [](CDataStream* stream, jint* out) {
    u64 position = 0, left = 0;
    if (!jcStreamRemaining(stream, &position, &left)) return 0;
    unsigned char byte = 0;
    if (left && !stream->read(&byte, 1)) return 0;
    *out = left ? jint(byte) : -1;
    return 1;
  });
}

// Fills the slice's first bytes that the stream still holds, one slice of
// the transfer at a time, so that the rest of the array stays as it was.
jint JNICALL JNI_InputDataStream_read2(JNIEnv* env, jobject self, jbyteArray array, jint offset, jint length) {
  return tNatives::withStream<jint>(env, self, -1, [&](CDataStream* stream, jint* out) {
    jint fits = 0;
    u64 position = 0, left = 0;
    if (!jcSliceLength(env, array, offset, length, &fits) || !jcStreamRemaining(stream, &position, &left)) return 0;
    if (!left) {
      *out = -1;
      return 1;
    }
    *out = fits <= 0 ? fits : jint(std::min(u64(fits), left));
    return jcInSlices(*out, [&](jint done, jint piece, jbyte* buffer) {
      if (!stream->read(buffer, u64(piece))) return 0;
      env->SetByteArrayRegion(array, offset + done, piece, buffer);
      return 1;
    });
  });
}

// A negative count, as an unsigned one, skips to the end.
jlong JNICALL JNI_InputDataStream_skip1(JNIEnv* env, jobject self, jlong count) {
  return tNatives::withStream<jlong>(env, self, -1, [&](CDataStream* stream, jlong* out) {
    u64 position = 0, left = 0;
    if (!jcStreamRemaining(stream, &position, &left)) return 0;
    const u64 step = std::min(u64(count), left);
    if (!stream->setPos(position + step)) return 0;
    *out = jlong(step);
    return 1;
  });
}

// What is left, at most the largest Java int: a stream of 4 GiB or more
// would otherwise report a wrapped, possibly negative, estimate.
jint JNICALL JNI_InputDataStream_available1(JNIEnv* env, jobject self) {
  return tNatives::withStream<jint>(env, self, 0, [](CDataStream* stream, jint* out) {
    u64 position = 0, left = 0;
    if (!jcStreamRemaining(stream, &position, &left)) return 0;
    *out = jint(std::min(left, u64(INT_MAX)));
    return 1;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", tNatives::getVelmoraSession1),
    jcNative("read1", "()I", JNI_InputDataStream_read1),
    jcNative("read2", "([BII)I", JNI_InputDataStream_read2),
    jcNative("skip1", "(J)J", JNI_InputDataStream_skip1),
    jcNative("available1", "()I", JNI_InputDataStream_available1),
    jcNative("close1", "()V", tNatives::close1),
    jcNative("getSize1", "()J", tNatives::getSize1),
    jcNative("getPos1", "()J", tNatives::getPos1),
    jcNative("setPos1", "(J)V", tNatives::setPos1),
    jcNative("movePos1", "(J)V", tNatives::movePos1),
    jcNative("finalizeNative1", "()V", tNatives::finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/InputDataStream", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_InputDataStream(JNIEnv* env, CDataStream* stream, jobject* out) {
  return tNatives::tWrapper::wrap(env, stream, out);
}

int getCDataStreamFromInputDataStream(JNIEnv* env, jobject object, CDataStream** out) {
  return tNatives::tWrapper::getNative(env, object, out);
}

int setInputDataStreamNativeObject(JNIEnv* env, jobject object, CDataStream* stream) {
  return tNatives::tWrapper::setNative(env, object, stream);
}

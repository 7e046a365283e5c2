// The Java class com/orvan/velmora/OutputDataStream (OutputDataStream.h):
// its registration and the writing natives; the session, close, size and
// position natives are those of DataStreamNatives.h.

#include "OutputDataStream.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "DataStreamNatives.h"
#include "JavaFrame.h"
#include "VelmoraClasses/CDataStream.h"

namespace {

using velmoraclasses::CDataStream;

extern CJNIClassRegistration g_JNIClassRegistration;
using tNatives = CDataStreamNatives<g_JNIClassRegistration>;

// Java passes a byte as the low 8 bits of an int.
void JNICALL JNI_OutputDataStream_write1(JNIEnv* env, jobject self, jint value) {
  tNatives::withStreamVoid(env, self, [&](CDataStream* stream) {
    const unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    return stream->write(&byte, 1);
  });
}

// Writes the slice's bytes that lie inside the array; an empty slice writes
// nothing.
void JNICALL JNI_OutputDataStream_write2(JNIEnv* env, jobject self, jbyteArray array, jint offset, jint length) {
  tNatives::withStreamVoid(env, self, [&](CDataStream* stream) {
    jint fits = 0;
    if (!jcSliceLength(env, array, offset, length, &fits)) return 0;
    return jcInSlices(fits, [&](jint done, jint piece, jbyte* buffer) {
      env->GetByteArrayRegion(array, offset + done, piece, buffer);
      return stream->write(buffer, u64(piece));
    });
  });
}

void JNICALL JNI_OutputDataStream_flush1(JNIEnv* env, jobject self) {
  tNatives::withStreamVoid(env, self, [](CDataStream* stream) { return stream->flush(); });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", tNatives::getVelmoraSession1),
    jcNative("write1", "(I)V", JNI_OutputDataStream_write1),
    jcNative("write2", "([BII)V", JNI_OutputDataStream_write2),
    jcNative("flush1", "()V", JNI_OutputDataStream_flush1),
    jcNative("close1", "()V", tNatives::close1),
    jcNative("getSize1", "()J", tNatives::getSize1),
    jcNative("getPos1", "()J", tNatives::getPos1),
    jcNative("setPos1", "(J)V", tNatives::setPos1),
    jcNative("movePos1", "(J)V", tNatives::movePos1),
    jcNative("finalizeNative1", "()V", tNatives::finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/OutputDataStream", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_OutputDataStream(JNIEnv* env, CDataStream* stream, jobject* out) {
  return tNatives::tWrapper::wrap(env, stream, out);
}

int getCDataStreamFromOutputDataStream(JNIEnv* env, jobject object, CDataStream** out) {
  return tNatives::tWrapper::getNative(env, object, out);
}

int setOutputDataStreamNativeObject(JNIEnv* env, jobject object, CDataStream* stream) {
  return tNatives::tWrapper::setNative(env, object, stream);
}

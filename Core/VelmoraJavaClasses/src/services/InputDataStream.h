// The Java class com/orvan/velmora/InputDataStream: a session's byte stream
// (VelmoraClasses/CDataStream.h) that Java reads, one per Java object.

#ifndef VELMORAJC_INPUT_DATA_STREAM_H
#define VELMORAJC_INPUT_DATA_STREAM_H

#include <jni.h>

namespace velmoraclasses {
class CDataStream;
}

// A new InputDataStream for `stream`, owning one new reference on it; fails
// for a stream whose final release has begun.
int createJava_InputDataStream(JNIEnv* env, velmoraclasses::CDataStream* stream, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCDataStreamFromInputDataStream(JNIEnv* env, jobject object, velmoraclasses::CDataStream** out);
// Writes "m_native", counting no reference.
int setInputDataStreamNativeObject(JNIEnv* env, jobject object, velmoraclasses::CDataStream* stream);

#endif  // VELMORAJC_INPUT_DATA_STREAM_H

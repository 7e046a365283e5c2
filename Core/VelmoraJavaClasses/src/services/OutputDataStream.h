// The Java class com/orvan/velmora/OutputDataStream: a session's byte stream
// (VelmoraClasses/CDataStream.h) that Java writes, one per Java object.

#ifndef VELMORAJC_OUTPUT_DATA_STREAM_H
#define VELMORAJC_OUTPUT_DATA_STREAM_H

#include <jni.h>

namespace velmoraclasses {
class CDataStream;
}

// A new OutputDataStream for `stream`, owning one new reference on it; fails
// for a stream whose final release has begun.
int createJava_OutputDataStream(JNIEnv* env, velmoraclasses::CDataStream* stream, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCDataStreamFromOutputDataStream(JNIEnv* env, jobject object, velmoraclasses::CDataStream** out);
// Writes "m_native", counting no reference.
int setOutputDataStreamNativeObject(JNIEnv* env, jobject object, velmoraclasses::CDataStream* stream);

#endif  // VELMORAJC_OUTPUT_DATA_STREAM_H

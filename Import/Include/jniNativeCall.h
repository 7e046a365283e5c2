// Java exceptions and the system's errors: what native code does after it
// called into Java.

#ifndef JNI_NATIVE_CALL_H
#define JNI_NATIVE_CALL_H

#include <jni.h>

extern "C" {

// 1 when no Java exception is pending. Otherwise clears it and records
// error 51003 (kjniErrJavaCall, jniJavaHost.h) of the base library with the
// exception's message, or its toString when the message is null, as the
// parameter (an error the thread holds already stays); returns 0, also when
// neither text can be had (then nothing is recorded).
int jniConvertJavaExceptionToVelmoraError(JNIEnv* env);

}  // extern "C"

#endif  // JNI_NATIVE_CALL_H

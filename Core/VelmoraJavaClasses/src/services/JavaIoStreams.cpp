// The methods of java/io/InputStream and java/io/OutputStream that native
// code calls (JavaIoStreams.h), registered without natives.

#include "JavaIoStreams.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

enum : unsigned { kRead = 0 };
enum : unsigned { kWrite = 0, kFlush = 1 };

tJavaMethodDescriptor g_inputMethods[] = {
    {0, "read", "([B)I", nullptr},
};

tJavaMethodDescriptor g_outputMethods[] = {
    {0, "write", "([B)V", nullptr},
    {0, "flush", "()V", nullptr},
};

CJNIClassRegistration g_inputStreamRegistration("java/io/InputStream", nullptr, nullptr, nullptr, 0, g_inputMethods,
                                                unsigned(std::size(g_inputMethods)));
CJNIClassRegistration g_outputStreamRegistration("java/io/OutputStream", nullptr, nullptr, nullptr, 0,
                                                 g_outputMethods, unsigned(std::size(g_outputMethods)));

}  // namespace

bool JJavaIoInputStream_read(jobject stream, jbyteArray buffer, int* count) {
  if (!stream || !count) return false;
  jint read = -1;
  const int called = jcCallJava(g_inputStreamRegistration, kRead, [&](JNIEnv* env, jclass, jmethodID method) {
    read = env->CallIntMethod(stream, method, buffer);
  });
  if (called) *count = read;
  return called != 0;
}

bool JJavaIoOutputStream_write(jobject stream, jbyteArray buffer) {
  return stream && jcCallJava(g_outputStreamRegistration, kWrite, [&](JNIEnv* env, jclass, jmethodID method) {
           env->CallVoidMethod(stream, method, buffer);
         });
}

bool JJavaIoOutputStream_flush(jobject stream) {
  return stream && jcCallJava(g_outputStreamRegistration, kFlush, [&](JNIEnv* env, jclass, jmethodID method) {
           env->CallVoidMethod(stream, method);
         });
}

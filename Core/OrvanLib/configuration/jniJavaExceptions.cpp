// Turning a pending Java exception into the thread's error
// (jniNativeCall.h).

#include "CXString.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"
#include "uerErrors.h"

namespace {

// The result of the exception's String method `name`, or null; a Java
// exception the call raises is cleared.
jstring callStringMethod(JNIEnv* env, jthrowable exception, const char* name) {
  const jclass type = env->GetObjectClass(exception);
  const jmethodID method = type ? env->GetMethodID(type, name, "()Ljava/lang/String;") : nullptr;
  const jobject result = method ? env->CallObjectMethod(exception, method) : nullptr;
  env->ExceptionClear();
  if (type) env->DeleteLocalRef(type);
  return static_cast<jstring>(result);
}

}  // namespace

int jniConvertJavaExceptionToVelmoraError(JNIEnv* env) {
  const jthrowable exception = env->ExceptionOccurred();
  if (!exception) return 1;
  env->ExceptionClear();
  jstring text = callStringMethod(env, exception, "getMessage");
  if (!text) text = callStringMethod(env, exception, "toString");
  env->DeleteLocalRef(exception);
  if (!text) return 0;
  CXString param;
  const int converted = to_CXString(env, text, &param);
  env->DeleteLocalRef(text);
  if (converted) uerNoErrorParam(kjniErrJavaCall, &param);
  return 0;
}

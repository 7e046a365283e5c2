// The methods of java/lang/Thread that native code calls (JavaRuntime.h):
// the current thread, its stack trace, and the caller check that decides
// from that stack trace which Java class called a native.

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "JavaFrame.h"
#include "JavaRuntime.h"
#include "jniConversions.h"

namespace {

enum : unsigned { kCurrentThread = 0, kGetStackTrace = 1 };

tJavaMethodDescriptor g_JavaMethods[] = {
    {1, "currentThread", "()Ljava/lang/Thread;", nullptr},
    {0, "getStackTrace", "()[Ljava/lang/StackTraceElement;", nullptr},
};

CJNIClassRegistration g_JNIClassRegistration("java/lang/Thread", nullptr, nullptr, nullptr, 0, g_JavaMethods,
                                             unsigned(std::size(g_JavaMethods)));

// The frames of the thread itself (getStackTrace and what it calls) come
// first on every trace.
const CXString kThreadClass("java.lang.Thread");

// The dotted class name of stack trace element `index`; 0 when it cannot
// be had.
int classNameAt(JNIEnv* env, jobjectArray trace, jsize index, CXString* name) {
  const jobject element = env->GetObjectArrayElement(trace, index);
  if (!element) return 0;
  jstring text = nullptr;
  const int found = JJavaLangStackTraceElement_getClassName(element, &text) && text && to_CXString(env, text, name);
  if (text) env->DeleteLocalRef(text);
  env->DeleteLocalRef(element);
  return found;
}

// The walk of the caller check over a trace, innermost frame first.
int innermostIsAllowed(JNIEnv* env, jobjectArray trace, const CStdSet<CXString>& allowed,
                       const CStdSet<CXString>& skipped) {
  const jsize length = env->GetArrayLength(trace);
  for (jsize index = 0; index < length; ++index) {
    CXString name;
    if (!classNameAt(env, trace, index, &name)) return 0;
    if (name == kThreadClass || skipped.contains(name)) continue;
    return allowed.contains(name);
  }
  return 0;
}

}  // namespace

int JJavaLangThread_getCurrentThread(jobject* thread) {
  return jcCallJavaForObject(
      g_JNIClassRegistration, kCurrentThread,
      [](JNIEnv* env, jclass type, jmethodID method) { return env->CallStaticObjectMethod(type, method); }, thread);
}

int JJavaLangThread_getStackTrace_asGlobalRef(jobject thread, jobjectArray* trace) {
  *trace = nullptr;
  if (!thread) return 0;
  jobject global = nullptr;
  jobject none = nullptr;
  const int called = jcCallJavaForObject(
      g_JNIClassRegistration, kGetStackTrace,
      [&](JNIEnv* env, jclass, jmethodID method) -> jobject {
        const jobject local = env->CallObjectMethod(thread, method);
        if (local && !env->ExceptionCheck()) jniNewGlobalRef(env, local, &global);
        return nullptr;
      },
      &none);
  if (!called || !global) {
    JNIEnv* env = nullptr;
    if (global && jniAttachCurrentThread(&env)) jniDeleteGlobalRef(env, global);
    return 0;
  }
  *trace = static_cast<jobjectArray>(global);
  return 1;
}

int JJavaLangThread_isCallingClass(JNIEnv* env, const CStdSet<CXString>* allowed, const CStdSet<CXString>* skipped) {
  if (!env || !allowed || !skipped) return 0;
  jobject thread = nullptr;
  if (!JJavaLangThread_getCurrentThread(&thread) || !thread) return 0;
  jobjectArray trace = nullptr;
  const int traced = JJavaLangThread_getStackTrace_asGlobalRef(thread, &trace);
  env->DeleteLocalRef(thread);
  if (!traced) return 0;
  const int result = innermostIsAllowed(env, trace, *allowed, *skipped);
  jniDeleteGlobalRef(env, trace);
  return result;
}

// The method of java/lang/StackTraceElement that native code calls
// (JavaRuntime.h): the caller check reads the class of each frame with it.

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "JavaFrame.h"
#include "JavaRuntime.h"

namespace {

tJavaMethodDescriptor g_JavaMethods[] = {{0, "getClassName", "()Ljava/lang/String;", nullptr}};

CJNIClassRegistration g_JNIClassRegistration("java/lang/StackTraceElement", nullptr, nullptr, nullptr, 0, g_JavaMethods,
                                             unsigned(std::size(g_JavaMethods)));

}  // namespace

int JJavaLangStackTraceElement_getClassName(jobject element, jstring* name) {
  return jcCallStringMethod(g_JNIClassRegistration, 0, element, name);
}

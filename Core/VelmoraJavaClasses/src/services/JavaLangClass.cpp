// The method of java/lang/Class that native code calls (JavaRuntime.h).

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "JavaFrame.h"
#include "JavaRuntime.h"

namespace {

tJavaMethodDescriptor g_JavaMethods[] = {{0, "getName", "()Ljava/lang/String;", nullptr}};

CJNIClassRegistration g_JNIClassRegistration("java/lang/Class", nullptr, nullptr, nullptr, 0, g_JavaMethods,
                                             unsigned(std::size(g_JavaMethods)));

}  // namespace

int JJavaLangClass_getName(jobject classObject, jstring* name) {
  return jcCallStringMethod(g_JNIClassRegistration, 0, classObject, name);
}

// The method of java/util/Map that native code calls (JavaRuntime.h): the
// multi-catalog record collection's find looks its items up in a Java map.

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "JavaFrame.h"
#include "JavaRuntime.h"

namespace {

tJavaMethodDescriptor g_JavaMethods[] = {{0, "get", "(Ljava/lang/Object;)Ljava/lang/Object;", nullptr}};

CJNIClassRegistration g_JNIClassRegistration("java/util/Map", nullptr, nullptr, nullptr, 0, g_JavaMethods,
                                             unsigned(std::size(g_JavaMethods)));

}  // namespace

int JJavaUtilMap_get(jobject map, jobject key, jobject* value) {
  return jcCallObjectMethod(g_JNIClassRegistration, 0, map, value, key);
}

// Calls from native code into a few methods of the Java runtime, and the
// caller check built on them. Each unit of a runtime class
// (JavaLangThread.cpp, JavaLangClass.cpp, JavaLangStackTraceElement.cpp,
// JavaUtilMap.cpp) registers the methods it calls without natives and
// exports its helpers by name for the class library and the other units.
//
// Every helper attaches the calling thread, calls its method in a local
// reference frame of its own (JavaFrame.h, jcCallJavaForObject) and
// returns 1 with the method's result, or 0 when the method is not known or
// threw: the Java exception is cleared and recorded as base-library error
// 51003. A result is a local reference of the caller's frame, except the
// stack trace, which is a global reference the caller deletes
// (jniDeleteGlobalRef).

#ifndef VELMORAJC_JAVA_RUNTIME_H
#define VELMORAJC_JAVA_RUNTIME_H

#include <jni.h>

#include "CStdSet.h"
#include "CXString.h"
#include "JavaFrame.h"

// Thread.currentThread().
VELMORAJC_EXPORT int JJavaLangThread_getCurrentThread(jobject* thread);
// thread.getStackTrace(), as a new global reference.
VELMORAJC_EXPORT int JJavaLangThread_getStackTrace_asGlobalRef(jobject thread, jobjectArray* trace);
// element.getClassName().
VELMORAJC_EXPORT int JJavaLangStackTraceElement_getClassName(jobject element, jstring* name);
// classObject.getName().
VELMORAJC_EXPORT int JJavaLangClass_getName(jobject classObject, jstring* name);
// map.get(key).
VELMORAJC_EXPORT int JJavaUtilMap_get(jobject map, jobject key, jobject* value);

// Whether the innermost frame of the calling thread's Java stack that is
// neither of java.lang.Thread nor of a class in `skipped` belongs to a
// class in `allowed` (dotted names, compared exactly). A stack of skipped
// frames only, or any failure to read the stack, gives 0.
VELMORAJC_EXPORT int JJavaLangThread_isCallingClass(JNIEnv* env, const CStdSet<CXString>* allowed,
                                                    const CStdSet<CXString>* skipped);

#endif  // VELMORAJC_JAVA_RUNTIME_H

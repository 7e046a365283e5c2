// The Java VM library, found at run time: the JNI invocation entry point
// JNI_CreateJavaVM comes from a libjvm.so loaded with the shared-library
// functions (osuSharedLibrary.h), so the base library never links it.
//
// Candidates, tried in order until one loads and exports the entry point:
// the configured path (when not empty), $JAVA_HOME/lib/server/libjvm.so
// (when JAVA_HOME is set and not empty), and Debian's
// /usr/lib/jvm/default-java/lib/server/libjvm.so. A loaded library stays
// loaded. Not exported.

#ifndef JVM_LIBRARY_H
#define JVM_LIBRARY_H

#include <jni.h>

#include <string>
#include <vector>

typedef jint (*tJNICreateJavaVM)(JavaVM** vm, void** env, void* args);

// The candidate paths for `configuredPath` and the value of JAVA_HOME
// (null when it is not set).
std::vector<std::string> jvmLibraryCandidates(const std::string& configuredPath, const char* javaHome);
// The entry point of the first candidate that provides it, or null.
tJNICreateJavaVM jvmFindCreateJavaVM(const std::string& configuredPath);

#endif  // JVM_LIBRARY_H

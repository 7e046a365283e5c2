// What the tests of the Java bridge share. Each case runs its body in a
// child process (a process has one virtual machine and one start) that
// creates a virtual machine of the build's JDK the way a Java application
// has one, under -Xcheck:jni, with the shipped Java API (velmora.jar) and
// the fixture classes of tests/java on its class path; every line the
// child prints goes to a log, and a "WARNING" line of the checks fails the
// case.
//
// The bridge's home is an application folder of the case's own: lib holds
// the built bridge as a file of the folder (a hard link where the file
// system allows, so that its path resolves into this folder) beside
// symbolic links to the build's libraries, resources and module folders;
// conf is a copy of the build's configuration and var starts empty, so
// that the options and the registry file the case changes are its own,
// and the build's folder, which other test programs copy, stays as built.

#ifndef VELMORAJC_TESTS_BRIDGE_TEST_SUPPORT_H
#define VELMORAJC_TESTS_BRIDGE_TEST_SUPPORT_H

#include <jni.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "ChildProcess.h"
#include "TestFolder.h"

// The API's classes, slashed.
constexpr char kVelmoraClass[] = "com/orvan/velmora/Velmora";
constexpr char kConfigurationClass[] = "com/orvan/velmora/utils/Configuration";
constexpr char kWrappedClass[] = "com/orvan/velmora/fixtures/Wrapped";
constexpr char kEncryptionClass[] = "com/orvan/velmora/utils/Encryption";

// The bridge's exception for a failure without an error of its own.
constexpr char kGeneral[] = "com.orvan.velmora.VelmoraException";

// What the child's class path holds: the shipped jar with the fixtures, the
// same jar without the class Configuration, or the shipped jar with the
// API's Java tests and their JUnit platform. The cases of the first two
// release native objects through the natives themselves, so the API's
// release of collected objects is off there.
enum tClassPath { kShippedAPI, kWithoutConfiguration, kAPITests };

class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs `body(env)` in a child process with a virtual machine whose class
  // path is `classPath`, and expects the child to end without a failure or
  // a warning of the JNI checks.
  template <class Body>
  void inJavaProcess(Body body, tClassPath classPath = kShippedAPI) {
    inChildProcess([&] {
      JNIEnv* const env = startJavaProcess(classPath);
      // Room for the local references the case keeps.
      if (env && env->PushLocalFrame(256) == 0) body(env);
    });
    expectCleanLog();
  }

  // Options of the child's virtual machine beside those every case gets
  // ("-Dname=value").
  std::vector<std::string> javaOptions;

  // The child's working folder, entered before its virtual machine starts
  // (the machine resolves relative paths against the folder it started
  // in); empty: the test program's.
  std::string javaFolder;

  // The application folder with its links resolved, as the file layer
  // reports it.
  std::string home() const { return root.resolvedRoot(); }

  TestFolder root;

 private:
  JNIEnv* startJavaProcess(tClassPath classPath) const;
  void expectCleanLog() const;
};

// ---- Calls into the API. Each keeps its local references in a
// frame of its own (an object result is handed out of it), so that a case
// may call as often as it likes, and leaves a Java exception pending for
// takeException.

constexpr jint kjcTestCallFrame = 16;

// Velmora.VelmoraStart1 with `home` (null: a null argument), loading the
// bridge first when the class is not loaded yet; then the fixtures'
// listeners of the API's events are set up.
void startBridge(JNIEnv* env, const char* home);
void stopBridge(JNIEnv* env);

// The class and (in *out) its static method; *out is null, with Java's
// exception pending, when either is missing.
jclass findStaticMethod(JNIEnv* env, const char* className, const char* method, const char* signature, jmethodID* out);

// Stands for the result of a void method.
struct tVoid {};

// Calls the method `id` of `object`, or the static method of `type` when
// `object` is null; the result of type Result (jint, jlong, jbyte, jshort,
// jdouble, jboolean, jobject or tVoid).
template <class Result, class... Arguments>
Result invokeMethod(JNIEnv* env, jclass type, jobject object, jmethodID id, Arguments... arguments) {
  if constexpr (std::is_same_v<Result, jint>)
    return object ? env->CallIntMethod(object, id, arguments...) : env->CallStaticIntMethod(type, id, arguments...);
  else if constexpr (std::is_same_v<Result, jlong>)
    return object ? env->CallLongMethod(object, id, arguments...) : env->CallStaticLongMethod(type, id, arguments...);
  else if constexpr (std::is_same_v<Result, jbyte>)
    return object ? env->CallByteMethod(object, id, arguments...) : env->CallStaticByteMethod(type, id, arguments...);
  else if constexpr (std::is_same_v<Result, jshort>)
    return object ? env->CallShortMethod(object, id, arguments...) : env->CallStaticShortMethod(type, id, arguments...);
  else if constexpr (std::is_same_v<Result, jdouble>)
    return object ? env->CallDoubleMethod(object, id, arguments...)
                  : env->CallStaticDoubleMethod(type, id, arguments...);
  else if constexpr (std::is_same_v<Result, jboolean>)
    return object ? env->CallBooleanMethod(object, id, arguments...)
                  : env->CallStaticBooleanMethod(type, id, arguments...);
  else if constexpr (std::is_same_v<Result, jobject>)
    return object ? env->CallObjectMethod(object, id, arguments...)
                  : env->CallStaticObjectMethod(type, id, arguments...);
  else
    object ? env->CallVoidMethod(object, id, arguments...) : env->CallStaticVoidMethod(type, id, arguments...);
  return Result();
}

// The result of `call(env)` made in a frame of its own: an object result is
// handed out of it; the zero value when a Java exception is pending.
template <class Result, class Call>
Result inCallFrame(JNIEnv* env, Call call) {
  if (env->PushLocalFrame(kjcTestCallFrame) != 0) return Result();
  Result result = call();
  if (env->ExceptionCheck()) result = Result();
  if constexpr (std::is_same_v<Result, jobject>) return env->PopLocalFrame(result);
  env->PopLocalFrame(nullptr);
  return result;
}

// The static method's result, or the zero value when it threw.
template <class Result, class... Arguments>
Result callStatic(JNIEnv* env, const char* className, const char* method, const char* signature,
                  Arguments... arguments) {
  return inCallFrame<Result>(env, [&] {
    jmethodID id = nullptr;
    const jclass type = findStaticMethod(env, className, method, signature, &id);
    return id ? invokeMethod<Result>(env, type, nullptr, id, arguments...) : Result();
  });
}

// The instance method's result, or the zero value when it threw.
template <class Result, class... Arguments>
Result callMethod(JNIEnv* env, jobject object, const char* method, const char* signature, Arguments... arguments) {
  return inCallFrame<Result>(env, [&] {
    const jmethodID id = env->GetMethodID(env->GetObjectClass(object), method, signature);
    return id ? invokeMethod<Result>(env, nullptr, object, id, arguments...) : Result();
  });
}

// A new object of the class with the constructor of `signature`; null, with
// Java's exception pending, when it cannot be made.
template <class... Arguments>
jobject newObject(JNIEnv* env, const char* className, const char* signature, Arguments... arguments) {
  return inCallFrame<jobject>(env, [&]() -> jobject {
    const jclass type = env->FindClass(className);
    const jmethodID constructor = type ? env->GetMethodID(type, "<init>", signature) : nullptr;
    return constructor ? env->NewObject(type, constructor, arguments...) : nullptr;
  });
}

// The value of a long field, -1 when there is none.
jlong longField(JNIEnv* env, jobject object, const char* field);

// The native object whose address the wrapper's "m_native" holds.
template <class Native>
Native* nativeOf(JNIEnv* env, jobject object) {
  return reinterpret_cast<Native*>(static_cast<intptr_t>(longField(env, object, "m_native")));
}

template <class... Arguments>
void callStaticVoid(JNIEnv* env, const char* className, const char* method, const char* signature,
                    Arguments... arguments) {
  callStatic<tVoid>(env, className, method, signature, arguments...);
}

int staticIntField(JNIEnv* env, const char* className, const char* field);

// The pending Java exception, which is cleared: its class's name (dotted),
// its message ("<null>" for none), and for the bridge's exceptions their
// error number and module. The class is empty when none is pending.
struct tThrown {
  std::string className;
  int number = 0;
  std::string module;
  std::string message;
};
tThrown takeException(JNIEnv* env);

// The Java string's characters in UTF-8; "<null>" for null.
std::string javaString(JNIEnv* env, jobject text);
// A new Java string of the UTF-8 `text`.
jstring javaText(JNIEnv* env, const std::string& text);
// The texts of a Java string array; empty for null.
std::vector<std::string> javaStrings(JNIEnv* env, jobject array);

// Records a product of this name for the process: preferences are stored
// per product, so a case that stores some names one.
void setProduct(const char* name);

// The process's framework users: comExit is called until the framework is
// gone, so this ends the process's use of it.
int frameworkUsersUntilGone();

#endif  // VELMORAJC_TESTS_BRIDGE_TEST_SUPPORT_H

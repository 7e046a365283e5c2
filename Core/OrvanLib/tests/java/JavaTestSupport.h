// What the tests that start a virtual machine share. A process can create
// one virtual machine, and computes its application folders once, so every
// case runs its body in a child process of its own (the test program itself
// never starts one). Each case lays out an application folder of its own:
// bin/tool (the program path the child gives the file layer), the fixture
// configuration conf/JVMConfig.xml, and the fixture bridge library
// lib/libVelmoraJC.so when the case asks for it.

#ifndef ORVANLIB_TESTS_JAVA_TEST_SUPPORT_H
#define ORVANLIB_TESTS_JAVA_TEST_SUPPORT_H

#include <jni.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ComponentTestSupport.h"

// The fixture classes' package, slashed.
#define FIXTURE_PACKAGE "com/orvan/velmora/fixtures/"

// What the fixture configuration names besides the fixture's class path,
// its JVM library and its lean options.
struct tFixtureConfig {
  std::string startMethod = "start";
  std::string stopMethod = "stop";
  std::string version = "5.0";
  std::string ignoreUnrecognized;  // no element when empty
  std::vector<std::string> args;
};

class JavaHostTest : public ::testing::Test {
 protected:
  void SetUp() override;

  void writeConfig(const tFixtureConfig& config = tFixtureConfig()) const;
  void installBridge() const;
  // The application folder, as the file layer reports it.
  std::string appFolder() const;

  // Runs `body` in a child process that uses the test's application folder
  // and expects it to end without a failure.
  template <class Body>
  void inOwnProcess(Body body) {
    inChildProcess([&] {
      if (enterAppFolder()) body();
    });
  }

  TestFolder root;

 private:
  bool enterAppFolder() const;
};

// ---- Calls into the fixture classes; each fails the test on a Java
// exception.

int staticIntField(JNIEnv* env, const char* className, const char* field);
bool callStaticBoolean(JNIEnv* env, const char* className, const char* method);
void callStaticVoid(JNIEnv* env, const char* className, const char* method);
std::string systemProperty(JNIEnv* env, const char* name);

// ---- Reading Java values in the conversion tests

// The string's UTF-16 units; "<null>" for a null string.
std::u16string javaText(JNIEnv* env, jstring text);
jstring newJavaText(JNIEnv* env, const std::u16string& text);
// The dotted name of the object's class.
std::string javaClassName(JNIEnv* env, jobject object);
// An object of class `className` made with its no-argument constructor.
jobject newJavaObjectOf(JNIEnv* env, const char* className);
// The attached main thread's environment, starting the fixture machine.
JNIEnv* attachedEnv();
// Registers the pack objects of OrvanComponents as the components factory.
void registerOrvanComponents();

#endif  // ORVANLIB_TESTS_JAVA_TEST_SUPPORT_H

// Class registrations against a real virtual machine: each case starts one
// (in a child process, JavaTestSupport.h) with no registration pending,
// then makes its own registrations of the fixture classes Registered$A, $B
// and $C and registers them.

#include "CJNIClassRegistration.h"

#include <gtest/gtest.h>

#include <string>

#include "JavaTestSupport.h"
#include "jniJavaHost.h"

namespace {

#define REGISTERED FIXTURE_PACKAGE "Registered$"

// The order in which the initialisation callbacks ran.
std::string g_order;

template <char name>
void recordInit() {
  g_order += name;
}

JNINativeMethod nativeMethod(const char* name, const char* signature, void* function) {
  return {const_cast<char*>(name), const_cast<char*>(signature), function};
}

jint JNICALL valueA(JNIEnv*, jclass) { return 1; }
jint JNICALL valueB(JNIEnv*, jclass) { return 2; }
jint JNICALL valueC(JNIEnv*, jclass) { return 3; }

JNINativeMethod g_nativesA[] = {nativeMethod("nativeValue", "()I", reinterpret_cast<void*>(valueA))};
JNINativeMethod g_nativesB[] = {nativeMethod("nativeValue", "()I", reinterpret_cast<void*>(valueB))};
JNINativeMethod g_nativesC[] = {nativeMethod("nativeValue", "()I", reinterpret_cast<void*>(valueC))};

// The methods native code calls: index 0 the static callNative.
tJavaMethodDescriptor g_methodsA[] = {{1, "callNative", "()I", nullptr}, {0, "value", "()I", nullptr}};
tJavaMethodDescriptor g_methodsB[] = {{1, "callNative", "()I", nullptr}};
tJavaMethodDescriptor g_methodsC[] = {{1, "callNative", "()I", nullptr}};

// A virtual machine started from the fixture configuration, with nothing
// pending.
JNIEnv* startedMachine() {
  JNIEnv* env = nullptr;
  EXPECT_EQ(1, jniAttachCurrentThread(&env));
  return env;
}

// callNative through the registration's first method.
int callNative(JNIEnv* env, const CJNIClassRegistration& registration) {
  jclass type = nullptr;
  jmethodID method = nullptr;
  if (!registration.getClass(&type) || !registration.getMethod(0, &method)) return -1;
  return env->CallStaticIntMethod(type, method);
}

using JavaClassRegistration = JavaHostTest;

TEST_F(JavaClassRegistration, TheLastConstructedRegistersFirst) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* const env = startedMachine();
    ASSERT_NE(nullptr, env);
    CJNIClassRegistration a(REGISTERED "A", "(I)V", recordInit<'A'>, g_nativesA, 1, g_methodsA, 2);
    CJNIClassRegistration b(REGISTERED "B", nullptr, recordInit<'B'>, g_nativesB, 1, g_methodsB, 1);
    CJNIClassRegistration c(REGISTERED "C", nullptr, recordInit<'C'>, g_nativesC, 1, g_methodsC, 1);
    EXPECT_EQ(&b, c.getNextClass());
    EXPECT_EQ(&a, b.getNextClass());

    ASSERT_EQ(1, registerNativeMethods(env));
    EXPECT_EQ("CBA", g_order);
    EXPECT_EQ(1, callNative(env, a));  // the natives are bound
    EXPECT_EQ(2, callNative(env, b));
    EXPECT_EQ(3, callNative(env, c));

    jmethodID constructor = nullptr;
    EXPECT_EQ(0, b.getConstructorMid(&constructor));  // B has no constructor signature
    ASSERT_EQ(1, a.getConstructorMid(&constructor));
    jclass type = nullptr;
    ASSERT_EQ(1, a.getClass(&type));
    jobject object = nullptr;
    ASSERT_EQ(1, newJavaObject(&object, env, type, constructor, jint(5)));
    jmethodID value = nullptr;
    ASSERT_EQ(1, a.getMethod(1, &value));
    EXPECT_EQ(5, env->CallIntMethod(object, value));

    jmethodID untouched = value;
    EXPECT_EQ(0, a.getMethod(2, &untouched));  // the descriptor count
    EXPECT_EQ(value, untouched);

    jfieldID native = nullptr;
    ASSERT_EQ(1, a.getNativeFid(env, &native));
    env->SetLongField(object, native, jlong(0x1234));
    const jclass objectClass = env->GetObjectClass(object);
    EXPECT_EQ(jlong(0x1234), env->GetLongField(object, env->GetFieldID(objectClass, "m_native", "J")));
    EXPECT_EQ(0, b.getNativeFid(env, &native));  // B has no native object
    env->ExceptionClear();

    // The list is empty afterwards.
    g_order.clear();
    EXPECT_EQ(1, registerNativeMethods(env));
    EXPECT_EQ("", g_order);
  });
}

TEST_F(JavaClassRegistration, AFailingClassStopsTheWalkAndEmptiesTheList) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* const env = startedMachine();
    ASSERT_NE(nullptr, env);
    CJNIClassRegistration a(REGISTERED "A", "(I)V", recordInit<'A'>, g_nativesA, 1, g_methodsA, 2);
    CJNIClassRegistration missing(REGISTERED "Missing", nullptr, recordInit<'M'>, nullptr, 0, nullptr, 0);
    CJNIClassRegistration c(REGISTERED "C", nullptr, recordInit<'C'>, g_nativesC, 1, g_methodsC, 1);

    EXPECT_EQ(0, registerNativeMethods(env));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ("C", g_order);
    jclass type = nullptr;
    EXPECT_EQ(0, a.getClass(&type));  // never reached

    EXPECT_EQ(1, registerNativeMethods(env));  // nothing pending any more
    EXPECT_EQ("C", g_order);
  });
}

TEST_F(JavaClassRegistration, EveryMethodIsLookedUpThoughOneIsMissing) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* const env = startedMachine();
    ASSERT_NE(nullptr, env);
    tJavaMethodDescriptor methods[] = {
        {1, "noSuchMethod", "()V", nullptr}, {0, "value", "()I", nullptr}, {1, "value", "()I", nullptr}};  // not static
    CJNIClassRegistration a(REGISTERED "A", "(I)V", recordInit<'A'>, g_nativesA, 1, methods, 3);
    EXPECT_EQ(0, a.registerNativeMethods(env));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(nullptr, methods[0].methodID);
    EXPECT_NE(nullptr, methods[1].methodID);
    EXPECT_EQ(nullptr, methods[2].methodID);
    EXPECT_EQ("", g_order);      // no initialisation after a failure
    registerNativeMethods(env);  // empties the list
  });
}

TEST_F(JavaClassRegistration, AMissingConstructorOrNativeFailsTheClass) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* const env = startedMachine();
    ASSERT_NE(nullptr, env);
    CJNIClassRegistration noConstructor(REGISTERED "B", "(I)V", nullptr, g_nativesB, 1, g_methodsB, 1);
    EXPECT_EQ(0, noConstructor.registerNativeMethods(env));
    EXPECT_FALSE(env->ExceptionCheck());

    JNINativeMethod unknown[] = {nativeMethod("noSuchNative", "()I", reinterpret_cast<void*>(valueC))};
    CJNIClassRegistration badNative(REGISTERED "C", nullptr, nullptr, unknown, 1, g_methodsC, 1);
    EXPECT_EQ(0, badNative.registerNativeMethods(env));
    env->ExceptionClear();
    registerNativeMethods(env);  // empties the list
  });
}

}  // namespace

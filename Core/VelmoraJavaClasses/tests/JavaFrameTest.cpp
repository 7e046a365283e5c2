// The frame the natives share (JavaFrame.h), on a registration of the
// tests' own for their wrapper class fixtures/Wrapped: wrapping and
// finalising a class-library object, errors of threads failing at once, and
// native threads calling a fire method.

#include "JavaFrame.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <thread>

#include "BridgeTestSupport.h"
#include "CObjectHeap.h"
#include "CXString.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

// A class-library object that counts its destruction and, when asked, tries
// to be wrapped while its final release runs.
class CProbeObject : public virtual CObjectHeap {
 public:
  CProbeObject() : CObjectHeap("BridgeProbeObject") {}
  ~CProbeObject() override;
  void reset() override {}
};

int g_destroyed = 0;
JNIEnv* g_wrapWhileFinalising = nullptr;  // the environment to wrap with, or null
int g_wrappedWhileFinalising = -1;

void JNICALL finalizeNative(JNIEnv* env, jobject self);

// Fails with error `number` of this program.
void JNICALL fail(JNIEnv* env, jclass, jint number) {
  jcNativeCallVoid(env, [&] { return uerNoError(number); });
}

JNINativeMethod g_natives[] = {jcNative("finalizeNative1", "()V", finalizeNative), jcNative("fail", "(I)V", fail)};
tJavaMethodDescriptor g_methods[] = {{1, "fireEvent", "(JLjava/lang/String;)V", nullptr}};
// Pending from the program's start, so the bridge's start registers it.
CJNIClassRegistration g_registration(kWrappedClass, "(J)V", nullptr, g_natives, unsigned(std::size(g_natives)),
                                     g_methods, unsigned(std::size(g_methods)));

using tWrapper = CJavaWrapper<CProbeObject, g_registration>;

void JNICALL finalizeNative(JNIEnv* env, jobject self) { tWrapper::finalizeNative(env, self); }

CProbeObject::~CProbeObject() {
  ++g_destroyed;
  if (!g_wrapWhileFinalising) return;
  jobject wrapper = nullptr;
  g_wrappedWhileFinalising = tWrapper::wrap(g_wrapWhileFinalising, this, &wrapper);
  if (wrapper) g_wrappedWhileFinalising = 2;
}

// Calls the wrapper's finalizeNative1.
void finalize(JNIEnv* env, jobject wrapper) {
  const jmethodID method = env->GetMethodID(env->GetObjectClass(wrapper), "finalizeNative1", "()V");
  env->CallVoidMethod(wrapper, method);
  env->ExceptionCheck();
}

using JavaFrame = JavaBridgeTest;

TEST_F(JavaFrame, AWrapperOwnsOneReferenceAndReleasesItOnce) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CProbeObject* const object = new CProbeObject;
    jobject wrapper = nullptr;
    ASSERT_EQ(1, tWrapper::wrap(env, object, &wrapper));
    CProbeObject* stored = nullptr;
    ASSERT_EQ(1, tWrapper::getNative(env, wrapper, &stored));
    EXPECT_EQ(object, stored);
    object->Release();  // the reference the object was made with
    EXPECT_EQ(0, g_destroyed) << "the Java object holds its own";

    finalize(env, wrapper);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(1, g_destroyed);
    ASSERT_EQ(1, tWrapper::getNative(env, wrapper, &stored));
    EXPECT_EQ(nullptr, stored);

    finalize(env, wrapper);
    const tThrown second = takeException(env);
    EXPECT_EQ("com.orvan.velmora.VelmoraException", second.className);
    EXPECT_EQ(0, second.number);
    EXPECT_EQ(1, g_destroyed) << "released once";
  });
}

TEST_F(JavaFrame, NoWrapperIsMadeForAnObjectBeingFinalisedOrNone) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    jobject wrapper = reinterpret_cast<jobject>(env);  // anything but null
    EXPECT_EQ(0, tWrapper::wrap(env, nullptr, &wrapper));
    EXPECT_EQ(nullptr, wrapper);

    g_wrapWhileFinalising = env;
    (new CProbeObject)->Release();
    g_wrapWhileFinalising = nullptr;
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(0, g_wrappedWhileFinalising);
    EXPECT_EQ("", takeException(env).className);
  });
}

TEST_F(JavaFrame, ThreadsFailingAtOnceEachGetTheirOwnError) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    EXPECT_TRUE(callStatic<jboolean>(env, kWrappedClass, "eachThreadGetsItsOwnError", "(I)Z", jint(500)));
    EXPECT_EQ("", takeException(env).className);
  });
}

// A thread of the class library's own, not a Java thread, calls the fire
// method many times: it is attached on the first call and stays so, and the
// checks of the JNI would warn of local references left behind.
TEST_F(JavaFrame, ANativeThreadCallsJavaAttachedAndGetsJavasFailureAsAnError) {
  inJavaProcess([this](JNIEnv* env) {
    constexpr int kCalls = 10000;
    startBridge(env, root.path().c_str());
    JavaVM* machine = nullptr;
    ASSERT_EQ(JNI_OK, env->GetJavaVM(&machine));
    std::thread worker([&] {
      JNIEnv* own = nullptr;
      EXPECT_EQ(JNI_EDETACHED, machine->GetEnv(reinterpret_cast<void**>(&own), JNI_VERSION_1_8));
      const auto fire = [](const char* text, jlong id) {
        return [=](JNIEnv* callEnv, jclass type, jmethodID method) {
          callEnv->CallStaticVoidMethod(type, method, id, callEnv->NewStringUTF(text));
        };
      };
      int called = 0;
      for (int i = 0; i < kCalls; ++i) called += jcCallJava(g_registration, 0, fire("event", i));
      EXPECT_EQ(kCalls, called);
      EXPECT_EQ(JNI_OK, machine->GetEnv(reinterpret_cast<void**>(&own), JNI_VERSION_1_8)) << "it stays attached";

      EXPECT_EQ(0, jcCallJava(g_registration, 0, fire("throw: the listener failed", -5)));
      EXPECT_FALSE(own->ExceptionCheck()) << "nothing is left pending";
      unsigned number = 0;
      uisString255 param{};
      uerGetError_func(&number, sizeof param, &param, __FILE__, __LINE__);
      EXPECT_EQ(51003u, number);
      EXPECT_EQ("throw: the listener failed", CXString(&param).getUTF8String());
      uerResetError();

      EXPECT_EQ(0, jcCallJava(g_registration, 1, fire("unknown method", 0))) << "no such descriptor";
      jniDetachCurrentThread();
    });
    worker.join();
    EXPECT_EQ(kCalls + 1, staticIntField(env, kWrappedClass, "fired"));
    EXPECT_EQ("", takeException(env).className);
  });
}

}  // namespace

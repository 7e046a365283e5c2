// The tests' stand-in for the Java bridge library (libVelmoraJC.so): one
// class registration, made when the library loads, that binds the native of
// com.orvan.velmora.fixtures.BridgeProbe, and two exported functions.

#include <jni.h>

#include "CJNIClassRegistration.h"

namespace {

int g_initCount = 0;

jint JNICALL answer(JNIEnv*, jclass) { return 42; }

void countInit() { ++g_initCount; }

JNINativeMethod g_natives[] = {
    {const_cast<char*>("answer"), const_cast<char*>("()I"), reinterpret_cast<void*>(answer)}};
tJavaMethodDescriptor g_methods[] = {{1, "ask", "()I", nullptr}};

CJNIClassRegistration g_bridgeProbe("com/orvan/velmora/fixtures/BridgeProbe", nullptr, countInit, g_natives, 1,
                                    g_methods, 1);

}  // namespace

// How often the registration's initialisation ran.
extern "C" __attribute__((visibility("default"))) int fixtureBridgeInitCount() { return g_initCount; }

// BridgeProbe.ask() through the registration's method, on the caller's
// environment; -1 when it cannot be called.
extern "C" __attribute__((visibility("default"))) int fixtureBridgeAsk(JNIEnv* env) {
  jclass type = nullptr;
  jmethodID ask = nullptr;
  if (!g_bridgeProbe.getClass(&type) || !g_bridgeProbe.getMethod(0, &ask)) return -1;
  return env->CallStaticIntMethod(type, ask);
}

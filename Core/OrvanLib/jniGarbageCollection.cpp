// Java objects made from native code and the garbage collections native
// code asks for (jniJavaHost.h), on the schedule of CJNIGCSchedule.h.

#include <cstdarg>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CJNIGCSchedule.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"
#include "oiuTime.h"

namespace {

// Made when the library loads, so the first collection falls one interval
// after that.
CJNIGCSchedule g_schedule(oiuCurrentPreciseTime);

// java/lang/System and its static methods gc and runFinalization, looked
// up on first use; all empty until all three are found.
struct tSystemMethods {
  CCthSimpleLock lock;
  jclass system = nullptr;
  jmethodID gc = nullptr;
  jmethodID runFinalization = nullptr;
};
tSystemMethods g_systemMethods;

// Fills the cache when it is empty; true when it holds all three. A
// failed lookup leaves its Java exception pending.
bool findSystemMethods(JNIEnv* env, jclass* system, jmethodID* gc, jmethodID* runFinalization) {
  CCthLockGuard<CCthSimpleLock> guard(g_systemMethods.lock);
  if (!guard.locked()) return false;
  tSystemMethods& cache = g_systemMethods;
  if (!cache.system) {
    const jclass local = env->FindClass("java/lang/System");
    jmethodID foundGC = local ? env->GetStaticMethodID(local, "gc", "()V") : nullptr;
    jmethodID foundFinalization = foundGC ? env->GetStaticMethodID(local, "runFinalization", "()V") : nullptr;
    if (foundFinalization) {
      cache.system = static_cast<jclass>(env->NewGlobalRef(local));
      cache.gc = foundGC;
      cache.runFinalization = foundFinalization;
    }
    if (local) env->DeleteLocalRef(local);
    if (!cache.system) return false;
  }
  *system = cache.system;
  *gc = cache.gc;
  *runFinalization = cache.runFinalization;
  return true;
}

void collect(JNIEnv* env) {
  jclass system;
  jmethodID gc, runFinalization;
  if (findSystemMethods(env, &system, &gc, &runFinalization)) {
    env->CallStaticVoidMethod(system, gc);
    env->CallStaticVoidMethod(system, runFinalization);
    env->ExceptionClear();
  }
  jniConvertJavaExceptionToVelmoraError(env);
}

}  // namespace

int newJavaObject(jobject* out, JNIEnv* env, jclass type, jmethodID constructor, ...) {
  va_list args;
  va_start(args, constructor);
  *out = env->NewObjectV(type, constructor, args);
  va_end(args);
  if (!*out) return 0;
  g_schedule.countObject();
  return 1;
}

int setAutomaticGarbageCollection(int threshold) {
  g_schedule.setThreshold(threshold);
  return 1;
}

int requestGarbageCollection() {
  g_schedule.request();
  return 1;
}

int setAutomaticGarbageCollectionInterval(int seconds) {
  g_schedule.setInterval(seconds);
  return 1;
}

int jniRunGC(int force) {
  if (!jniIsJavaVMStarted() || !g_schedule.takeDueCollection(force)) return 1;
  JNIEnv* env = nullptr;
  if (jniAttachCurrentThread(&env) && env->PushLocalFrame(10) == 0) {
    collect(env);
    env->PopLocalFrame(nullptr);
  }
  g_schedule.collectionDone();
  return 1;
}

int jniDoIdle() { return jniRunGC(0); }

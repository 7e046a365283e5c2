// Java objects made from native code and the garbage collections native
// code asks for (jniJavaHost.h), on the schedule of CJNIGCSchedule.h.

#include <cstdarg>

#include "CJNIClassCache.h"
#include "CJNIGCSchedule.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"
#include "oiuTime.h"

namespace {

// Made when the library loads, so the first collection falls one interval
// after that.
CJNIGCSchedule g_schedule(oiuCurrentPreciseTime);

// java/lang/System and its static methods gc and runFinalization, looked
// up on first use.
constexpr tJNIMember kSystemMethods[] = {{tJNIMember::kStaticMethod, "gc", "()V"},
                                         {tJNIMember::kStaticMethod, "runFinalization", "()V"}};
CJNIClassCache g_system("java/lang/System", nullptr, kSystemMethods, 2);

void collect(JNIEnv* env) {
  tJNICachedClass system;
  if (g_system.get(env, &system)) {
    // No JNI call may follow one that left an exception pending.
    env->CallStaticVoidMethod(system.type, static_cast<jmethodID>(system.members[0]));
    if (!env->ExceptionCheck()) env->CallStaticVoidMethod(system.type, static_cast<jmethodID>(system.members[1]));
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

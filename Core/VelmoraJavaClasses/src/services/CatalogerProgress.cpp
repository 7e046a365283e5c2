// The static methods of com/orvan/velmora/cataloger/CatalogerProgress
// (CatalogerProgress.h), registered without natives or constructor.

#include "CatalogerProgress.h"

#include <jni.h>

#include <iterator>

#include "CItem.h"
#include "CJNIClassRegistration.h"
#include "CVelmoraSession.h"
#include "Item.h"
#include "JavaFrame.h"
#include "VelmoraSession.h"
#include "jniConversions.h"

namespace {

enum : unsigned { kStarted = 0, kFinished = 1, kCounting = 2, kIsCanceled = 3, kProcessItem = 4 };

tJavaMethodDescriptor g_JavaMethods[] = {
    {1, "catalogingStarted", "(JLcom/orvan/velmora/VelmoraSession;Ljava/lang/String;)V", nullptr},
    {1, "catalogingFinished", "(J)V", nullptr},
    {1, "countingAssets", "(JIIIII)V", nullptr},
    {1, "isCanceled", "(J)Z", nullptr},
    {1, "processItem", "(JLcom/orvan/velmora/Item;)I", nullptr},
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/cataloger/CatalogerProgress", nullptr, nullptr,
                                             nullptr, 0, g_JavaMethods, unsigned(std::size(g_JavaMethods)));

}  // namespace

int JCatalogerProgress_catalogingStarted(long long run, CVelmoraSession* session, const CXString& text) {
  return jcCallJavaIfMade(g_JNIClassRegistration, kStarted, [&](JNIEnv* env, jclass type, jmethodID method) {
    jobject javaSession = nullptr;
    jstring javaText = nullptr;
    if (!createJava_VelmoraSession(env, session, &javaSession) || !to_jstring(env, text, &javaText)) return false;
    env->CallStaticVoidMethod(type, method, jlong(run), javaSession, javaText);
    return true;
  });
}

int JCatalogerProgress_catalogingFinished(long long run) {
  return jcCallJavaIfMade(g_JNIClassRegistration, kFinished, [&](JNIEnv* env, jclass type, jmethodID method) {
    env->CallStaticVoidMethod(type, method, jlong(run));
    return true;
  });
}

int JCatalogerProgress_countingAssets(long long run, u32 total, u32 added, u32 updated, u32 ignored, u32 failed) {
  return jcCallJavaIfMade(g_JNIClassRegistration, kCounting, [&](JNIEnv* env, jclass type, jmethodID method) {
    env->CallStaticVoidMethod(type, method, jlong(run), jint(total), jint(added), jint(updated), jint(ignored),
                              jint(failed));
    return true;
  });
}

int JCatalogerProgress_isCanceled(long long run, int* canceled) {
  return jcCallJavaIfMade(g_JNIClassRegistration, kIsCanceled, [&](JNIEnv* env, jclass type, jmethodID method) {
    const jboolean answer = env->CallStaticBooleanMethod(type, method, jlong(run));
    *canceled = answer ? 1 : 0;
    return true;
  });
}

int JCatalogerProgress_processItem(long long run, CItem* item, int32* result) {
  return jcCallJavaIfMade(g_JNIClassRegistration, kProcessItem, [&](JNIEnv* env, jclass type, jmethodID method) {
    jobject javaItem = nullptr;
    if (!createJava_Item(env, item, &javaItem)) return false;
    *result = env->CallStaticIntMethod(type, method, jlong(run), javaItem);
    return true;
  });
}

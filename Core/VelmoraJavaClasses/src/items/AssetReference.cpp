// The Java class com/orvan/velmora/fieldvalue/AssetReference (AssetReference.h): its registration, wrapping and
// finalising. Relies on the class library's CAssetReference.h.

#include "AssetReference.h"

#include <jni.h>

#include <iterator>

#include "CAssetReference.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_AssetReference_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_AssetReference_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/AssetReference", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tAssetReferenceWrapper = CJavaWrapper<CAssetReference, g_JNIClassRegistration>;

void JNICALL JNI_AssetReference_finalizeNative1(JNIEnv* env, jobject self) {
  tAssetReferenceWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_AssetReference(JNIEnv* env, CAssetReference* value, jobject* out) {
  *out = nullptr;
  return value && tAssetReferenceWrapper::wrap(env, value, out);
}

int getCAssetReferenceFromAssetReference(JNIEnv* env, jobject object, CAssetReference** out) {
  return tAssetReferenceWrapper::getNative(env, object, out);
}

int setAssetReferenceNativeObject(JNIEnv* env, jobject object, CAssetReference* value) {
  return tAssetReferenceWrapper::setNative(env, object, value);
}

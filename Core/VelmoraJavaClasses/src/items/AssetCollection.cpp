// The Java class com/orvan/velmora/AssetCollection (AssetCollection.h): its registration, wrapping and finalising.
// Relies on the class library's CAssetCollection.h.

#include "AssetCollection.h"

#include <jni.h>

#include <iterator>

#include "CAssetCollection.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_AssetCollection_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_AssetCollection_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/AssetCollection", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tAssetCollectionWrapper = CJavaWrapper<CAssetCollection, g_JNIClassRegistration>;

void JNICALL JNI_AssetCollection_finalizeNative1(JNIEnv* env, jobject self) {
  tAssetCollectionWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_AssetCollection(JNIEnv* env, CAssetCollection* value, jobject* out) {
  *out = nullptr;
  return value && tAssetCollectionWrapper::wrap(env, value, out);
}

int getCAssetCollectionFromAssetCollection(JNIEnv* env, jobject object, CAssetCollection** out) {
  return tAssetCollectionWrapper::getNative(env, object, out);
}

int setAssetCollectionNativeObject(JNIEnv* env, jobject object, CAssetCollection* value) {
  return tAssetCollectionWrapper::setNative(env, object, value);
}

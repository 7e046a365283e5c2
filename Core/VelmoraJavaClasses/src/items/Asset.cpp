// The Java class com/orvan/velmora/Asset (Asset.h): its registration, wrapping and finalising.
// Relies on the class library's CAsset.h.

#include "Asset.h"

#include <jni.h>

#include <iterator>

#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CStdPtrVector.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_Asset_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_Asset_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Asset", "(J)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tAssetWrapper = CJavaWrapper<CAsset, g_JNIClassRegistration>;

void JNICALL JNI_Asset_finalizeNative1(JNIEnv* env, jobject self) { tAssetWrapper::finalizeNative(env, self); }

}  // namespace

int createJava_Asset(JNIEnv* env, CAsset* value, jobject* out) {
  *out = nullptr;
  return value && tAssetWrapper::wrap(env, value, out);
}

int getCAssetFromAsset(JNIEnv* env, jobject object, CAsset** out) { return tAssetWrapper::getNative(env, object, out); }

int setAssetNativeObject(JNIEnv* env, jobject object, CAsset* value) {
  return tAssetWrapper::setNative(env, object, value);
}

int createJava_Asset_ArrayFromVector(JNIEnv* env, const CStdPtrVector<CAsset*>& assets, jobjectArray* out) {
  *out = nullptr;
  jclass type = nullptr;
  if (!g_JNIClassRegistration.getClass(&type)) return 0;
  *out = env->NewObjectArray(jsize(assets.size()), type, nullptr);
  if (!*out) return 0;
  for (unsigned i = 0; i < assets.size(); ++i) {
    CInterfacePtr<CAsset> asset;
    jobject element = nullptr;
    if (!assets.get(i, &asset) || !createJava_Asset(env, asset, &element)) return 0;
    env->SetObjectArrayElement(*out, jsize(i), element);
    env->DeleteLocalRef(element);
  }
  return 1;
}

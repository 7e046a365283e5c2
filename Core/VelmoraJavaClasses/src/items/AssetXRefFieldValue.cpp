// The Java class com/orvan/velmora/fieldvalue/AssetXRefFieldValue (AssetXRefFieldValue.h): its registration, wrapping
// and finalising. Relies on the class library's CAssetXRefFieldValue.h.

#include "AssetXRefFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CAssetXRefFieldValue.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_AssetXRefFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_AssetXRefFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/AssetXRefFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tAssetXRefFieldValueWrapper = CJavaWrapper<CAssetXRefFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_AssetXRefFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tAssetXRefFieldValueWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_AssetXRefFieldValue(JNIEnv* env, CAssetXRefFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tAssetXRefFieldValueWrapper::wrap(env, value, out);
}

int getCAssetXRefFieldValueFromAssetXRefFieldValue(JNIEnv* env, jobject object, CAssetXRefFieldValue** out) {
  return tAssetXRefFieldValueWrapper::getNative(env, object, out);
}

int setAssetXRefFieldValueNativeObject(JNIEnv* env, jobject object, CAssetXRefFieldValue* value) {
  return tAssetXRefFieldValueWrapper::setNative(env, object, value);
}

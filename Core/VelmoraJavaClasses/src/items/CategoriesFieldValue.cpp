// The Java class com/orvan/velmora/fieldvalue/CategoriesFieldValue (CategoriesFieldValue.h): its registration, wrapping
// and finalising. Relies on the class library's CCategoriesFieldValue.h.

#include "CategoriesFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CCategoriesFieldValue.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_CategoriesFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_CategoriesFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/CategoriesFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tCategoriesFieldValueWrapper = CJavaWrapper<CCategoriesFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_CategoriesFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tCategoriesFieldValueWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_CategoriesFieldValue(JNIEnv* env, CCategoriesFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tCategoriesFieldValueWrapper::wrap(env, value, out);
}

int getCCategoriesFieldValueFromCategoriesFieldValue(JNIEnv* env, jobject object, CCategoriesFieldValue** out) {
  return tCategoriesFieldValueWrapper::getNative(env, object, out);
}

int setCategoriesFieldValueNativeObject(JNIEnv* env, jobject object, CCategoriesFieldValue* value) {
  return tCategoriesFieldValueWrapper::setNative(env, object, value);
}

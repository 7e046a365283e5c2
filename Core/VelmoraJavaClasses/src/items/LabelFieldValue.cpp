// The Java class com/orvan/velmora/fieldvalue/LabelFieldValue (LabelFieldValue.h): its registration, wrapping and
// finalising. Relies on the class library's CLabelFieldValue.h.

#include "LabelFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CLabelFieldValue.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_LabelFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_LabelFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/LabelFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tLabelFieldValueWrapper = CJavaWrapper<CLabelFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_LabelFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tLabelFieldValueWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_LabelFieldValue(JNIEnv* env, CLabelFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tLabelFieldValueWrapper::wrap(env, value, out);
}

int getCLabelFieldValueFromLabelFieldValue(JNIEnv* env, jobject object, CLabelFieldValue** out) {
  return tLabelFieldValueWrapper::getNative(env, object, out);
}

int setLabelFieldValueNativeObject(JNIEnv* env, jobject object, CLabelFieldValue* value) {
  return tLabelFieldValueWrapper::setNative(env, object, value);
}

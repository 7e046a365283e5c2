// The Java class com/orvan/velmora/fieldvalue/StringEnumFieldValue (StringEnumFieldValue.h): its registration, wrapping
// and finalising. Relies on the class library's CStringEnumFieldValue.h.

#include "StringEnumFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CStringEnumFieldValue.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_StringEnumFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_StringEnumFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/StringEnumFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tStringEnumFieldValueWrapper = CJavaWrapper<CStringEnumFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_StringEnumFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tStringEnumFieldValueWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_StringEnumFieldValue(JNIEnv* env, CStringEnumFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tStringEnumFieldValueWrapper::wrap(env, value, out);
}

int getCStringEnumFieldValueFromStringEnumFieldValue(JNIEnv* env, jobject object, CStringEnumFieldValue** out) {
  return tStringEnumFieldValueWrapper::getNative(env, object, out);
}

int setStringEnumFieldValueNativeObject(JNIEnv* env, jobject object, CStringEnumFieldValue* value) {
  return tStringEnumFieldValueWrapper::setNative(env, object, value);
}

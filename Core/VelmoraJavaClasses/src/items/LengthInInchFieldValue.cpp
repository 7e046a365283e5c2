// The Java class com/orvan/velmora/fieldvalue/LengthInInchFieldValue (LengthInInchFieldValue.h): its registration,
// wrapping and finalising. Relies on the class library's CLengthInInchFieldValue.h.

#include "LengthInInchFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CLengthInInchFieldValue.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_LengthInInchFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_LengthInInchFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/LengthInInchFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tLengthInInchFieldValueWrapper = CJavaWrapper<CLengthInInchFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_LengthInInchFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tLengthInInchFieldValueWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_LengthInInchFieldValue(JNIEnv* env, CLengthInInchFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tLengthInInchFieldValueWrapper::wrap(env, value, out);
}

int getCLengthInInchFieldValueFromLengthInInchFieldValue(JNIEnv* env, jobject object, CLengthInInchFieldValue** out) {
  return tLengthInInchFieldValueWrapper::getNative(env, object, out);
}

int setLengthInInchFieldValueNativeObject(JNIEnv* env, jobject object, CLengthInInchFieldValue* value) {
  return tLengthInInchFieldValueWrapper::setNative(env, object, value);
}

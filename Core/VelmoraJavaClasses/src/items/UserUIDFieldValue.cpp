// The Java class com/orvan/velmora/fieldvalue/UserUIDFieldValue (UserUIDFieldValue.h): its registration, wrapping and
// finalising. Relies on the class library's CUserUIDFieldValue.h.

#include "UserUIDFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CUserUIDFieldValue.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_UserUIDFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_UserUIDFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/UserUIDFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tUserUIDFieldValueWrapper = CJavaWrapper<CUserUIDFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_UserUIDFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tUserUIDFieldValueWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_UserUIDFieldValue(JNIEnv* env, CUserUIDFieldValue* value, jobject* out) {
  *out = nullptr;
  return value && tUserUIDFieldValueWrapper::wrap(env, value, out);
}

int getCUserUIDFieldValueFromUserUIDFieldValue(JNIEnv* env, jobject object, CUserUIDFieldValue** out) {
  return tUserUIDFieldValueWrapper::getNative(env, object, out);
}

int setUserUIDFieldValueNativeObject(JNIEnv* env, jobject object, CUserUIDFieldValue* value) {
  return tUserUIDFieldValueWrapper::setNative(env, object, value);
}

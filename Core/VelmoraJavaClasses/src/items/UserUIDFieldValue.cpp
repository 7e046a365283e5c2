// The Java class com/orvan/velmora/fieldvalue/UserUIDFieldValue (UserUIDFieldValue.h): its registration, wrapping and
// finalising, the field-value natives (FieldValueNatives.h), the UID text read and set, and a user's name looked up
// through a server. Java code gets one only from an item; it has no initNative1.
// Relies on the class library's CUserUIDFieldValue.h, the server natives (Server.h) and the base library's
// conversions (jniConversions.h).

#include "UserUIDFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CUserUIDFieldValue.h"
#include "CXString.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"
#include "Server.h"
#include "jniConversions.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tUserUIDFieldValueWrapper = CJavaWrapper<CUserUIDFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CUserUIDFieldValue, g_JNIClassRegistration>;

// The user's name through the server; the receiver is not used, so it works
// on an object without a native value. A null server fails.
jstring JNICALL JNI_UserUIDFieldValue_getDisplayString3(JNIEnv* env, jobject, jobject server, jstring uid) {
  return jcNativeCall<jstring>(env, [&](jstring* out) {
    CServer* native = nullptr;
    CXString id;
    CXString name;
    return getCServerFromServer(env, server, &native) && native && tFieldValue::toText(env, uid, &id) &&
                   CUserUIDFieldValue::getDisplayString(native, id, &name) && to_jstring(env, name, out)
               ? 1
               : 0;
  });
}

jstring JNICALL JNI_UserUIDFieldValue_getUserUID1(JNIEnv* env, jobject self) {
  return tUserUIDFieldValueWrapper::withNative<jstring>(env, self, [env](CUserUIDFieldValue* value, jstring* out) {
    CXString uid;
    return value->getUserUID(&uid) && to_jstring(env, uid, out);
  });
}

// Null is the empty text.
void JNICALL JNI_UserUIDFieldValue_setUserUID1(JNIEnv* env, jobject self, jstring uid) {
  tUserUIDFieldValueWrapper::withNativeVoid(env, self, [&](CUserUIDFieldValue* value) {
    CXString id;
    return tFieldValue::toText(env, uid, &id) && value->setUserUID(id);
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    jcNative("getDisplayString3", "(Lcom/orvan/velmora/Server;Ljava/lang/String;)Ljava/lang/String;",
             JNI_UserUIDFieldValue_getDisplayString3),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("getUserUID1", "()Ljava/lang/String;", JNI_UserUIDFieldValue_getUserUID1),
    jcNative("setUserUID1", "(Ljava/lang/String;)V", JNI_UserUIDFieldValue_setUserUID1),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/UserUIDFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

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

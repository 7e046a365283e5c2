// The Java class com/orvan/velmora/fieldvalue/LengthInInchFieldValue (LengthInInchFieldValue.h): its registration,
// wrapping and finalising, the field-value natives (FieldValueNatives.h) with a display form in a chosen unit, making
// an empty value for a session or none, and the length read and set.
// Relies on the class library's CLengthInInchFieldValue.h, the session natives (VelmoraSession.h) and the base
// library's conversions (jniConversions.h).

#include "LengthInInchFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLengthInInchFieldValue.h"
#include "CLocaleDescriptor.h"
#include "CXString.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"
#include "VelmoraSession.h"
#include "jniConversions.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tLengthInInchFieldValueWrapper = CJavaWrapper<CLengthInInchFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CLengthInInchFieldValue, g_JNIClassRegistration>;

// A null session gives a value without one (shown in inches); a session
// object without its native one fails.
void JNICALL JNI_LengthInInchFieldValue_initNative1(JNIEnv* env, jobject self, jobject session) {
  tFieldValue::initNative(env, self, [&](CLengthInInchFieldValue** made) {
    CVelmoraSession* native = nullptr;
    if (session && (!getCVelmoraSessionFromVelmoraSession(env, session, &native) || !native)) return 0;
    return CLengthInInchFieldValue::newObject(native, made);
  });
}

// The unit is its low 8 bits, as the class library takes it.
jstring JNICALL JNI_LengthInInchFieldValue_getDisplayString3(JNIEnv* env, jobject self, jstring locale, jint unit) {
  return tLengthInInchFieldValueWrapper::withNative<jstring>(
      env, self, [&](CLengthInInchFieldValue* value, jstring* out) {
        CInterfacePtr<CLocaleDescriptor> descriptor;
        CXString text;
        return tFieldValue::toLocale(env, locale, descriptor) &&
               value->getDisplayString(descriptor, static_cast<unsigned char>(unit & 0xFF), &text) &&
               to_jstring(env, text, out);
      });
}

// An empty value fails without an error of its own, as a data size does.
jdouble JNICALL JNI_LengthInInchFieldValue_getCoreValue1(JNIEnv* env, jobject self) {
  return tLengthInInchFieldValueWrapper::withNative<jdouble>(env, self,
                                                             [](CLengthInInchFieldValue* value, jdouble* out) {
                                                               int has = 0;
                                                               double inches = 0;
                                                               if (!value->getCoreValue(&has, &inches) || !has)
                                                                 return 0;
                                                               *out = inches;
                                                               return 1;
                                                             });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("initNative1", "(Lcom/orvan/velmora/VelmoraSession;)V", JNI_LengthInInchFieldValue_initNative1),
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    jcNative("getDisplayString3", "(Ljava/lang/String;I)Ljava/lang/String;",
             JNI_LengthInInchFieldValue_getDisplayString3),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("getCoreValue1", "()D", JNI_LengthInInchFieldValue_getCoreValue1),
    jcNative("setCoreValue1", "(D)V", tFieldValue::setNumber<jdouble, double, &CLengthInInchFieldValue::setCoreValue>),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/LengthInInchFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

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

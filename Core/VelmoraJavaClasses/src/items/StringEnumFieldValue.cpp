// The Java class com/orvan/velmora/fieldvalue/StringEnumFieldValue (StringEnumFieldValue.h): its registration,
// wrapping and finalising, the field-value natives (FieldValueNatives.h), making an empty value for a field, and the
// selected value IDs read and set.
// Relies on the class library's CStringEnumFieldValue.h.

#include "StringEnumFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CStringEnumFieldValue.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tStringEnumFieldValueWrapper = CJavaWrapper<CStringEnumFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CStringEnumFieldValue, g_JNIClassRegistration>;

jboolean JNICALL JNI_StringEnumFieldValue_supportsMultipleValues1(JNIEnv* env, jobject self) {
  return tStringEnumFieldValueWrapper::withNative<jboolean>(env, self, [](CStringEnumFieldValue* value, jboolean* out) {
    int supports = 0;
    if (!value->supportsMultipleValues(&supports)) return 0;
    *out = supports ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    tFieldValue::initNativeForField1(),
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("supportsMultipleValues1", "()Z", JNI_StringEnumFieldValue_supportsMultipleValues1),
    jcNative("getID1", "()I", tFieldValue::number<jint, int, &CStringEnumFieldValue::getID>),
    jcNative("setID1", "(I)V", tFieldValue::setNumber<jint, int, &CStringEnumFieldValue::setID>),
    jcNative("getIDs1", "()[I", tFieldValue::idSet<&CStringEnumFieldValue::getIDs>),
    jcNative("setIDs1", "([I)V", tFieldValue::withIDSet<&CStringEnumFieldValue::setIDs>),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/StringEnumFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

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

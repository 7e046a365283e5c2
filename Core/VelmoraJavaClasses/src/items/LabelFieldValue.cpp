// The Java class com/orvan/velmora/fieldvalue/LabelFieldValue (LabelFieldValue.h): its registration, wrapping and
// finalising, the field-value natives (FieldValueNatives.h), making an empty value for a field, and the label chosen
// by ID or by colour.
// Relies on the class library's CLabelFieldValue.h.

#include "LabelFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CJNIClassRegistration.h"
#include "CLabelFieldValue.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tLabelFieldValueWrapper = CJavaWrapper<CLabelFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CLabelFieldValue, g_JNIClassRegistration>;

JNINativeMethod g_JNIRegisteredMethods[] = {
    tFieldValue::initNativeForField1(),
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    tFieldValue::getDisplayString2(),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("getColor1", "()I", tFieldValue::number<jint, unsigned, &CLabelFieldValue::getColor>),
    jcNative("setColor1", "(I)V", tFieldValue::setNumber<jint, unsigned, &CLabelFieldValue::setColor>),
    jcNative("getID1", "()I", tFieldValue::number<jint, int, &CLabelFieldValue::getID>),
    jcNative("setID1", "(I)V", tFieldValue::setNumber<jint, int, &CLabelFieldValue::setID>),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/LabelFieldValue", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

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

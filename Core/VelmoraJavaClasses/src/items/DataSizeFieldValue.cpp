// The Java class com/orvan/velmora/fieldvalue/DataSizeFieldValue (DataSizeFieldValue.h): its registration, wrapping
// and finalising, the field-value natives (FieldValueNatives.h) with a display form of its own that takes the
// formatting flag, making an empty value, and the byte count read and set.
// Relies on the class library's CDataSizeFieldValue.h and the base library's conversions (jniConversions.h).

#include "DataSizeFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CDataSizeFieldValue.h"
#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CLocaleDescriptor.h"
#include "CXString.h"
#include "FieldValueNatives.h"
#include "JavaFrame.h"
#include "jniConversions.h"

namespace {

extern CJNIClassRegistration g_JNIClassRegistration;
using tDataSizeFieldValueWrapper = CJavaWrapper<CDataSizeFieldValue, g_JNIClassRegistration>;
using tFieldValue = CFieldValueNatives<CDataSizeFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_DataSizeFieldValue_initNative1(JNIEnv* env, jobject self) {
  tFieldValue::initNative(env, self, [](CDataSizeFieldValue** made) { return CDataSizeFieldValue::newObject(made); });
}

// The flag picks the class library's formatting style as 0 or 1.
jstring JNICALL JNI_DataSizeFieldValue_getDisplayString2(JNIEnv* env, jobject self, jstring locale, jboolean flag) {
  return tDataSizeFieldValueWrapper::withNative<jstring>(env, self, [&](CDataSizeFieldValue* value, jstring* out) {
    CInterfacePtr<CLocaleDescriptor> descriptor;
    CXString text;
    return tFieldValue::toLocale(env, locale, descriptor) && value->getDisplayString(descriptor, flag ? 1 : 0, &text) &&
           to_jstring(env, text, out);
  });
}

// An empty value fails without an error of its own: Java sees the general
// exception, and hasValue1 tells beforehand.
jlong JNICALL JNI_DataSizeFieldValue_getCoreValue1(JNIEnv* env, jobject self) {
  return tDataSizeFieldValueWrapper::withNative<jlong>(env, self, [](CDataSizeFieldValue* value, jlong* out) {
    int has = 0;
    unsigned long long bytes = 0;
    if (!value->getCoreValue(&has, &bytes) || !has) return 0;
    *out = static_cast<jlong>(bytes);
    return 1;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("initNative1", "()V", JNI_DataSizeFieldValue_initNative1),
    tFieldValue::hasValue1(),
    tFieldValue::clearValue1(),
    tFieldValue::getDisplayString1(),
    jcNative("getDisplayString2", "(Ljava/lang/String;Z)Ljava/lang/String;", JNI_DataSizeFieldValue_getDisplayString2),
    tFieldValue::setFromDisplayString1(),
    tFieldValue::setFromDisplayString2(),
    jcNative("getCoreValue1", "()J", JNI_DataSizeFieldValue_getCoreValue1),
    // The Java long is read as unsigned: -1 is the largest count.
    jcNative("setCoreValue1", "(J)V",
             tFieldValue::setNumber<jlong, unsigned long long, &CDataSizeFieldValue::setCoreValue>),
    tFieldValue::finalizeNative1(),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/DataSizeFieldValue", "(JZ)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_DataSizeFieldValue(JNIEnv* env, CDataSizeFieldValue* value, jobject* out) {
  *out = nullptr;
  return !value || tDataSizeFieldValueWrapper::wrap(env, value, out, jboolean(JNI_FALSE));
}

int getCDataSizeFieldValueFromDataSizeFieldValue(JNIEnv* env, jobject object, CDataSizeFieldValue** out) {
  return tDataSizeFieldValueWrapper::getNative(env, object, out);
}

int setDataSizeFieldValueNativeObject(JNIEnv* env, jobject object, CDataSizeFieldValue* value) {
  return tDataSizeFieldValueWrapper::setNative(env, object, value);
}

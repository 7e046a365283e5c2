// The Java class com/orvan/velmora/fieldvalue/DataSizeFieldValue (DataSizeFieldValue.h): its registration, wrapping and
// finalising. Relies on the class library's CDataSizeFieldValue.h.

#include "DataSizeFieldValue.h"

#include <jni.h>

#include <iterator>

#include "CDataSizeFieldValue.h"
#include "CJNIClassRegistration.h"
#include "JavaFrame.h"

namespace {

void JNICALL JNI_DataSizeFieldValue_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_DataSizeFieldValue_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/fieldvalue/DataSizeFieldValue", "(JZ)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tDataSizeFieldValueWrapper = CJavaWrapper<CDataSizeFieldValue, g_JNIClassRegistration>;

void JNICALL JNI_DataSizeFieldValue_finalizeNative1(JNIEnv* env, jobject self) {
  tDataSizeFieldValueWrapper::finalizeNative(env, self);
}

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

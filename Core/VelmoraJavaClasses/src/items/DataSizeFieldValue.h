// The Java class com/orvan/velmora/fieldvalue/DataSizeFieldValue: a data size in bytes (CDataSizeFieldValue.h), made
// with its address and false. So far its registration record serves the wrapping and finalising; the natives that read
// and change the object are added to the same record.

#ifndef VELMORAJC_DATA_SIZE_FIELD_VALUE_H
#define VELMORAJC_DATA_SIZE_FIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CDataSizeFieldValue;

// A new DataSizeFieldValue for `value`, owning one new reference on it; a null value, the answer "no value", succeeds
// with null.
VELMORAJC_EXPORT int createJava_DataSizeFieldValue(JNIEnv* env, CDataSizeFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCDataSizeFieldValueFromDataSizeFieldValue(JNIEnv* env, jobject object,
                                                                  CDataSizeFieldValue** out);
// Writes "m_native", counting no reference.
int setDataSizeFieldValueNativeObject(JNIEnv* env, jobject object, CDataSizeFieldValue* value);

#endif  // VELMORAJC_DATA_SIZE_FIELD_VALUE_H

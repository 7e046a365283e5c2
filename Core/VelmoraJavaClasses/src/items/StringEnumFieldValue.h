// The Java class com/orvan/velmora/fieldvalue/StringEnumFieldValue: the selected values of a string enumeration field
// (CStringEnumFieldValue.h). So far its registration record serves the wrapping and finalising; the natives that read
// and change the object are added to the same record.

#ifndef VELMORAJC_STRING_ENUM_FIELD_VALUE_H
#define VELMORAJC_STRING_ENUM_FIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CStringEnumFieldValue;

// A new StringEnumFieldValue for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_StringEnumFieldValue(JNIEnv* env, CStringEnumFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCStringEnumFieldValueFromStringEnumFieldValue(JNIEnv* env, jobject object,
                                                                      CStringEnumFieldValue** out);
// Writes "m_native", counting no reference.
int setStringEnumFieldValueNativeObject(JNIEnv* env, jobject object, CStringEnumFieldValue* value);

#endif  // VELMORAJC_STRING_ENUM_FIELD_VALUE_H

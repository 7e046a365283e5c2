// The Java class com/orvan/velmora/fieldvalue/LengthInInchFieldValue: a length in inches (CLengthInInchFieldValue.h).
// So far its registration record serves the wrapping and finalising; the
// natives that read and change the object are added to the same record.

#ifndef VELMORAJC_LENGTH_IN_INCH_FIELD_VALUE_H
#define VELMORAJC_LENGTH_IN_INCH_FIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CLengthInInchFieldValue;

// A new LengthInInchFieldValue for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_LengthInInchFieldValue(JNIEnv* env, CLengthInInchFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCLengthInInchFieldValueFromLengthInInchFieldValue(JNIEnv* env, jobject object,
                                                                          CLengthInInchFieldValue** out);
// Writes "m_native", counting no reference.
int setLengthInInchFieldValueNativeObject(JNIEnv* env, jobject object, CLengthInInchFieldValue* value);

#endif  // VELMORAJC_LENGTH_IN_INCH_FIELD_VALUE_H

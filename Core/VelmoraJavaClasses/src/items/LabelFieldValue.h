// The Java class com/orvan/velmora/fieldvalue/LabelFieldValue: one label of a label field's list (CLabelFieldValue.h).
// So far its registration record serves the wrapping and finalising; the
// natives that read and change the object are added to the same record.

#ifndef VELMORAJC_LABEL_FIELD_VALUE_H
#define VELMORAJC_LABEL_FIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CLabelFieldValue;

// A new LabelFieldValue for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_LabelFieldValue(JNIEnv* env, CLabelFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCLabelFieldValueFromLabelFieldValue(JNIEnv* env, jobject object, CLabelFieldValue** out);
// Writes "m_native", counting no reference.
int setLabelFieldValueNativeObject(JNIEnv* env, jobject object, CLabelFieldValue* value);

#endif  // VELMORAJC_LABEL_FIELD_VALUE_H

// The Java class com/orvan/velmora/fieldvalue/RatingFieldValue: a rating in stars (CRatingFieldValue.h).
// So far its registration record serves the wrapping and finalising; the
// natives that read and change the object are added to the same record.

#ifndef VELMORAJC_RATING_FIELD_VALUE_H
#define VELMORAJC_RATING_FIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CRatingFieldValue;

// A new RatingFieldValue for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_RatingFieldValue(JNIEnv* env, CRatingFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCRatingFieldValueFromRatingFieldValue(JNIEnv* env, jobject object, CRatingFieldValue** out);
// Writes "m_native", counting no reference.
int setRatingFieldValueNativeObject(JNIEnv* env, jobject object, CRatingFieldValue* value);

#endif  // VELMORAJC_RATING_FIELD_VALUE_H

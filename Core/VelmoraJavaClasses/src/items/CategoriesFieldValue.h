// The Java class com/orvan/velmora/fieldvalue/CategoriesFieldValue: the categories assigned to an asset record
// (CCategoriesFieldValue.h). So far its registration record serves the wrapping and finalising; the natives that read
// and change the object are added to the same record.

#ifndef VELMORAJC_CATEGORIES_FIELD_VALUE_H
#define VELMORAJC_CATEGORIES_FIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CCategoriesFieldValue;

// A new CategoriesFieldValue for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_CategoriesFieldValue(JNIEnv* env, CCategoriesFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCCategoriesFieldValueFromCategoriesFieldValue(JNIEnv* env, jobject object,
                                                                      CCategoriesFieldValue** out);
// Writes "m_native", counting no reference.
int setCategoriesFieldValueNativeObject(JNIEnv* env, jobject object, CCategoriesFieldValue* value);

#endif  // VELMORAJC_CATEGORIES_FIELD_VALUE_H

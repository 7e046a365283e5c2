// The Java class com/orvan/velmora/fieldvalue/AssetXRefFieldValue: the value of an asset cross-reference field, the
// items an item references by relation with their names (CAssetXRefFieldValue.h), read and changed by Java code.

#ifndef VELMORAJC_ASSET_XREF_FIELD_VALUE_H
#define VELMORAJC_ASSET_XREF_FIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CAssetXRefFieldValue;

// A new AssetXRefFieldValue for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_AssetXRefFieldValue(JNIEnv* env, CAssetXRefFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCAssetXRefFieldValueFromAssetXRefFieldValue(JNIEnv* env, jobject object,
                                                                    CAssetXRefFieldValue** out);
// Writes "m_native", counting no reference.
int setAssetXRefFieldValueNativeObject(JNIEnv* env, jobject object, CAssetXRefFieldValue* value);

#endif  // VELMORAJC_ASSET_XREF_FIELD_VALUE_H

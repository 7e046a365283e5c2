// The Java class com/orvan/velmora/fieldvalue/AssetReference: the value of an asset reference field, where an asset
// lives (CAssetReference.h), read and built by Java code, resolved to its asset and taken apart into its parts
// (AssetReferencePart.h).

#ifndef VELMORAJC_ASSET_REFERENCE_H
#define VELMORAJC_ASSET_REFERENCE_H

#include <jni.h>

#include "JavaFrame.h"

class CAssetReference;

// A new AssetReference for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_AssetReference(JNIEnv* env, CAssetReference* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCAssetReferenceFromAssetReference(JNIEnv* env, jobject object, CAssetReference** out);
// Writes "m_native", counting no reference.
int setAssetReferenceNativeObject(JNIEnv* env, jobject object, CAssetReference* value);

#endif  // VELMORAJC_ASSET_REFERENCE_H

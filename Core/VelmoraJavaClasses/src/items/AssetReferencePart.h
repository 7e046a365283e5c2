// The Java class com/orvan/velmora/fieldvalue/AssetReferencePart: one part of an asset reference, a store's GUID, the
// level and the store's own reference bytes (CAssetReference.h, CAssetReferencePart). Java objects of it are made only
// here, for the parts an AssetReference hands out.

#ifndef VELMORAJC_ASSET_REFERENCE_PART_H
#define VELMORAJC_ASSET_REFERENCE_PART_H

#include <jni.h>

#include "JavaFrame.h"

class CAssetReferencePart;

// A new AssetReferencePart for `value`, owning one new reference on it; a null value fails.
int createJava_AssetReferencePart(JNIEnv* env, CAssetReferencePart* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCAssetReferencePartFromAssetReferencePart(JNIEnv* env, jobject object, CAssetReferencePart** out);
// Writes "m_native", counting no reference.
int setAssetReferencePartNativeObject(JNIEnv* env, jobject object, CAssetReferencePart* value);

#endif  // VELMORAJC_ASSET_REFERENCE_PART_H

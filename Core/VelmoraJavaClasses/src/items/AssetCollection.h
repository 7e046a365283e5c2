// The Java class com/orvan/velmora/AssetCollection: a sequence of assets handed between Java and native code
// (CAssetCollection.h). So far its registration record serves the wrapping and finalising; the natives that read and
// change the object are added to the same record.

#ifndef VELMORAJC_ASSET_COLLECTION_H
#define VELMORAJC_ASSET_COLLECTION_H

#include <jni.h>

#include "JavaFrame.h"

class CAssetCollection;

// A new AssetCollection for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_AssetCollection(JNIEnv* env, CAssetCollection* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCAssetCollectionFromAssetCollection(JNIEnv* env, jobject object, CAssetCollection** out);
// Writes "m_native", counting no reference.
int setAssetCollectionNativeObject(JNIEnv* env, jobject object, CAssetCollection* value);

#endif  // VELMORAJC_ASSET_COLLECTION_H

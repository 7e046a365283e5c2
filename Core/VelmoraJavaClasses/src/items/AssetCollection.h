// The Java classes com/orvan/velmora/AssetCollection and com/orvan/velmora/AssetCollection$Iterator: a sequence of
// assets handed between Java and native code (CAssetCollection.h) and a walk over one, with their natives
// (AssetCollection.cpp).

#ifndef VELMORAJC_ASSET_COLLECTION_H
#define VELMORAJC_ASSET_COLLECTION_H

#include <jni.h>

#include "CAssetCollection.h"
#include "JavaFrame.h"

// A new AssetCollection for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_AssetCollection(JNIEnv* env, CAssetCollection* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCAssetCollectionFromAssetCollection(JNIEnv* env, jobject object, CAssetCollection** out);
// Writes "m_native", counting no reference.
int setAssetCollectionNativeObject(JNIEnv* env, jobject object, CAssetCollection* value);

// The same three for the iterator class.
int createJava_AssetCollection$Iterator(JNIEnv* env, CAssetCollection::CIterator* value, jobject* out);
int getCAssetCollectionCIteratorFromAssetCollection$Iterator(JNIEnv* env, jobject object,
                                                             CAssetCollection::CIterator** out);
int setAssetCollection$IteratorNativeObject(JNIEnv* env, jobject object, CAssetCollection::CIterator* value);

#endif  // VELMORAJC_ASSET_COLLECTION_H

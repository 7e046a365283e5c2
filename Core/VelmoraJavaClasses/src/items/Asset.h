// The Java class com/orvan/velmora/Asset: one asset of an asset store (CAsset.h).
// So far its registration record serves the wrapping and finalising; the
// natives that read and change the object are added to the same record.

#ifndef VELMORAJC_ASSET_H
#define VELMORAJC_ASSET_H

#include <jni.h>

#include "JavaFrame.h"

class CAsset;
template <typename P>
class CStdPtrVector;

// A new Asset for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_Asset(JNIEnv* env, CAsset* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCAssetFromAsset(JNIEnv* env, jobject object, CAsset** out);
// A Java Asset array of the assets in order, each owning one new reference;
// the first asset that cannot be wrapped fails, with the array made so far
// in *out.
int createJava_Asset_ArrayFromVector(JNIEnv* env, const CStdPtrVector<CAsset*>& assets, jobjectArray* out);
// Writes "m_native", counting no reference.
int setAssetNativeObject(JNIEnv* env, jobject object, CAsset* value);

#endif  // VELMORAJC_ASSET_H

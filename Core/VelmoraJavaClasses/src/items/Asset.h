// The Java class com/orvan/velmora/Asset: one asset of an asset store (CAsset.h), with the natives that read,
// change and derive it (Asset.cpp), and the helpers of other classes' natives that take or give assets.

#ifndef VELMORAJC_ASSET_H
#define VELMORAJC_ASSET_H

#include <jni.h>

#include "CInterfacePtr.h"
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
// The asset of an Asset argument, which must be given and attached, held
// with a reference for the native's call, so that a finaliser on another
// thread cannot release it meanwhile.
int jcAssetArgument(JNIEnv* env, jobject object, CInterfacePtr<CAsset>& out);
// Writes "m_native", counting no reference.
int setAssetNativeObject(JNIEnv* env, jobject object, CAsset* value);

#endif  // VELMORAJC_ASSET_H

// The Java class com/orvan/velmora/Pack: an editable pack that lives on the
// native side, one typed package of the class library (COrvanPackage.h) per
// Java object. Every native that hands a Pack to Java or takes one from it
// goes through these helpers.

#ifndef VELMORAJC_PACK_H
#define VELMORAJC_PACK_H

#include <jni.h>

#include "JavaFrame.h"

class COrvanPackage;

// A new Pack for `package`, owning one new reference on it (JavaFrame.h,
// CJavaWrapper::wrap); none is added on failure.
VELMORAJC_EXPORT int createJava_Pack(JNIEnv* env, COrvanPackage* package, jobject* out);
// The address in "m_native"; 1 when `pack` is not null and the field is
// known, with *out possibly null. Adds no reference.
VELMORAJC_EXPORT int getCOrvanPackageFromPack(JNIEnv* env, jobject pack, COrvanPackage** out);
// Writes "m_native", counting no reference.
int setPackNativeObject(JNIEnv* env, jobject pack, COrvanPackage* package);

#endif  // VELMORAJC_PACK_H

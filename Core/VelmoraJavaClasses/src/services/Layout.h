// The Java class com/orvan/velmora/Layout: the layout of one table of a
// catalog (CLayout.h), its field definitions, made with the table's name.

#ifndef VELMORAJC_LAYOUT_H
#define VELMORAJC_LAYOUT_H

#include <jni.h>

class CLayout;

// A new Layout for `layout`, owning one new reference on it.
int createJava_Layout(JNIEnv* env, CLayout* layout, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCLayoutFromLayout(JNIEnv* env, jobject object, CLayout** out);
// Writes "m_native", counting no reference.
int setLayoutNativeObject(JNIEnv* env, jobject object, CLayout* layout);

#endif  // VELMORAJC_LAYOUT_H

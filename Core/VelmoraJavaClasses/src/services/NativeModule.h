// The Java class com/orvan/velmora/modules/NativeModule: one plug-in module
// of the system, or the system itself, as the class library's handle on it
// (CNativeModule.h). Java objects are made by the module registry's natives
// (ModuleRegistry.cpp).

#ifndef VELMORAJC_NATIVE_MODULE_H
#define VELMORAJC_NATIVE_MODULE_H

#include <jni.h>

class CNativeModule;

// A new NativeModule for `module`, owning one new reference on it; fails
// for a null module and one whose final release has begun.
int createJava_NativeModule(JNIEnv* env, CNativeModule* module, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCNativeModuleFromNativeModule(JNIEnv* env, jobject object, CNativeModule** out);
// Writes "m_native", counting no reference.
int setNativeModuleNativeObject(JNIEnv* env, jobject object, CNativeModule* module);

#endif  // VELMORAJC_NATIVE_MODULE_H

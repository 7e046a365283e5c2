// The Java class com/orvan/velmora/usermanagement/AuthenticationManager:
// the user administration of a catalog server (CAuthenticationManager.h),
// made with the manager's server connection as a Java Server. The changes
// of every manager in the process reach Java through the class's static
// fire methods.

#ifndef VELMORAJC_AUTHENTICATION_MANAGER_H
#define VELMORAJC_AUTHENTICATION_MANAGER_H

#include <jni.h>

class CAuthenticationManager;

// A new AuthenticationManager for `manager`, owning one new reference on
// it; a null manager, one whose final release has begun, or one without a
// server connection fails.
int createJava_AuthenticationManager(JNIEnv* env, CAuthenticationManager* manager, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCAuthenticationManagerFromAuthenticationManager(JNIEnv* env, jobject object, CAuthenticationManager** out);

#endif  // VELMORAJC_AUTHENTICATION_MANAGER_H

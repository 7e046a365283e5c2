// The Java class com/orvan/velmora/UserContext: the user context of a
// session (CUserContext.h), made with whether its user is a guest and
// whether an administrator.

#ifndef VELMORAJC_USER_CONTEXT_H
#define VELMORAJC_USER_CONTEXT_H

#include <jni.h>

class CUserContext;

// A new UserContext for `context`, owning one new reference on it.
int createJava_UserContext(JNIEnv* env, CUserContext* context, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
int getCUserContextFromUserContext(JNIEnv* env, jobject object, CUserContext** out);
// Writes "m_native", counting no reference.
int setUserContextNativeObject(JNIEnv* env, jobject object, CUserContext* context);

#endif  // VELMORAJC_USER_CONTEXT_H

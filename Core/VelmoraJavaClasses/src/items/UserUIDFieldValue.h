// The Java class com/orvan/velmora/fieldvalue/UserUIDFieldValue: the UID of a user (CUserUIDFieldValue.h).
// So far its registration record serves the wrapping and finalising; the
// natives that read and change the object are added to the same record.

#ifndef VELMORAJC_USER_UIDFIELD_VALUE_H
#define VELMORAJC_USER_UIDFIELD_VALUE_H

#include <jni.h>

#include "JavaFrame.h"

class CUserUIDFieldValue;

// A new UserUIDFieldValue for `value`, owning one new reference on it; a null value fails.
VELMORAJC_EXPORT int createJava_UserUIDFieldValue(JNIEnv* env, CUserUIDFieldValue* value, jobject* out);
// The address in "m_native" (JavaFrame.h, CJavaWrapper::getNative).
VELMORAJC_EXPORT int getCUserUIDFieldValueFromUserUIDFieldValue(JNIEnv* env, jobject object, CUserUIDFieldValue** out);
// Writes "m_native", counting no reference.
int setUserUIDFieldValueNativeObject(JNIEnv* env, jobject object, CUserUIDFieldValue* value);

#endif  // VELMORAJC_USER_UIDFIELD_VALUE_H

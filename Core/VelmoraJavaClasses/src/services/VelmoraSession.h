// The Java class com/orvan/velmora/VelmoraSession: a client session of the
// class library (CVelmoraSession.h), local or remote. The helpers every
// native uses that takes or returns a session.

#ifndef VELMORAJC_VELMORA_SESSION_H
#define VELMORAJC_VELMORA_SESSION_H

#include <jni.h>

class CVelmoraSession;

// A new VelmoraSession for `session`, remote as the session says, owning
// one new reference on it (JavaFrame.h, CJavaWrapper::wrap).
int createJava_VelmoraSession(JNIEnv* env, CVelmoraSession* session, jobject* out);
// The address in "m_native"; 1 when `object` is not null and the field is
// known, with *out possibly null.
int getCVelmoraSessionFromVelmoraSession(JNIEnv* env, jobject object, CVelmoraSession** out);
// Writes "m_native", counting no reference.
int setVelmoraSessionNativeObject(JNIEnv* env, jobject object, CVelmoraSession* session);

#endif  // VELMORAJC_VELMORA_SESSION_H

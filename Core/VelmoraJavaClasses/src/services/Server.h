// The Java class com/orvan/velmora/Server: one connection of the class
// library to a catalog server (CServer.h). The helpers every native uses
// that takes or returns a server connection.

#ifndef VELMORAJC_SERVER_H
#define VELMORAJC_SERVER_H

#include <jni.h>

#include "JavaFrame.h"

class CServer;

// A new Server for `server`, owning one new reference on it (JavaFrame.h,
// CJavaWrapper::wrap); a null server, or one whose final release has
// begun, fails. The class library looks it up by name to hand its
// connection to a Java trigger action.
VELMORAJC_EXPORT int createJava_Server(JNIEnv* env, CServer* server, jobject* out);
// The address in "m_native"; 1 when `object` is not null and the field is
// known, with *out possibly null. Adds no reference.
int getCServerFromServer(JNIEnv* env, jobject object, CServer** out);
// Writes "m_native", counting no reference.
int setServerNativeObject(JNIEnv* env, jobject object, CServer* server);

#endif  // VELMORAJC_SERVER_H

// The worker's trigger action: a static method of the Java trigger classes,
// which the Java bridge provides, called for the held server connection.
// The calling thread stays attached for the next trigger.

#include <jni.h>

#include "CCatalogerClient.h"
#include "CServer.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "jniNativeCall.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

namespace {

constexpr char kTriggerManagerClass[] = "com/orvan/velmora/db/trigger/TriggerManager";
constexpr char kPerformAction[] = "performAction";
constexpr char kPerformActionSignature[] =
    "(Lcom/orvan/velmora/Server;Lcom/orvan/velmora/utils/JPack;ILcom/orvan/velmora/utils/JPack;"
    "Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/utils/JPack;Lcom/orvan/velmora/utils/JPack;)V";
constexpr jint kLocalFrameCapacity = 10;

typedef int (*tCreateJavaServer)(JNIEnv* env, CServer* server, jobject* out);

// A pack as Java sees it: null for none.
int toJavaPack(JNIEnv* env, IPack* pack, jobject* out) {
  *out = nullptr;
  return !pack || to_JPack(env, pack, out);
}

// The Java objects of the call's arguments; the local frame owns them.
struct tTriggerArguments {
  jobject server = nullptr;
  jobject info = nullptr;
  jobject condition = nullptr;
  jobject actionID = nullptr;
  jobject actionData = nullptr;
  jobject recordData = nullptr;
};

// A failed step of the call: the pending Java exception, if any, becomes
// the error.
int failedJavaStep(JNIEnv* env) {
  jniConvertJavaExceptionToVelmoraError(env);
  return 0;
}

int callTriggerManager(JNIEnv* env, CServer* server, IPack* info, int conditionType, IPack* condition,
                       const _GUID& actionID, IPack* actionData, IPack* recordData) {
  if (!server) return uerNoError(kMissingMember);
  const jclass manager = env->FindClass(kTriggerManagerClass);
  const jmethodID perform =
      manager ? env->GetStaticMethodID(manager, kPerformAction, kPerformActionSignature) : nullptr;
  if (!perform) return jniConvertJavaExceptionToVelmoraError(env) ? uerNoError(kNotStarted) : 0;
  // The bridge is what makes Java objects of the system's: without it
  // nothing is installed that could serve the trigger.
  const auto createServer = reinterpret_cast<tCreateJavaServer>(jniFindVelmoraJCFunction("createJava_Server"));
  if (!createServer) return uerNoError(kNotStarted);
  tTriggerArguments java;
  if (!createServer(env, server, &java.server) || !toJavaPack(env, info, &java.info) ||
      !toJavaPack(env, condition, &java.condition) || !to_jGUID(env, actionID, &java.actionID) ||
      !toJavaPack(env, actionData, &java.actionData) || !toJavaPack(env, recordData, &java.recordData))
    return failedJavaStep(env);
  env->CallStaticVoidMethod(manager, perform, java.server, java.info, jint(conditionType), java.condition,
                            java.actionID, java.actionData, java.recordData);
  return jniConvertJavaExceptionToVelmoraError(env);
}

}  // namespace

int CCatalogerClient::performVJCTriggerAction(IPack* info, int conditionType, IPack* condition, const _GUID& actionID,
                                              IPack* actionData, IPack* recordData) {
  if (!acknowledge(kPerformingTriggerAction)) return 0;
  JNIEnv* env = nullptr;
  if (!jniAttachCurrentThread(&env) || !env || env->PushLocalFrame(kLocalFrameCapacity) != 0) return 0;
  const int done = callTriggerManager(env, m_server, info, conditionType, condition, actionID, actionData, recordData);
  env->PopLocalFrame(nullptr);
  return done;
}

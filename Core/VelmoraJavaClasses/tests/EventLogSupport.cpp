// The waits on the fixtures' event logs (EventLogSupport.h).

#include "EventLogSupport.h"

#include "BridgeTestSupport.h"

namespace {

constexpr char kEventLogSignature[] = "Lcom/orvan/velmora/fixtures/EventLog;";
// Events of another process (the server) reach the log within this bound
// in any run that passes.
constexpr jlong kEventBoundMillis = 60000;

}  // namespace

// Each helper keeps its local references in a frame of its own, so that a
// case may wait as often as it likes.

jobject eventLogOf(JNIEnv* env, const char* className) {
  return inCallFrame<jobject>(env, [&]() -> jobject {
    const jclass type = env->FindClass(className);
    const jfieldID field = type ? env->GetStaticFieldID(type, "events", kEventLogSignature) : nullptr;
    return field ? env->GetStaticObjectField(type, field) : nullptr;
  });
}

namespace {

::testing::AssertionResult awaitLine(JNIEnv* env, jobject log, const char* method, const std::string& line) {
  std::vector<std::string> arrived;
  const jboolean found = inCallFrame<jboolean>(env, [&] {
    const jboolean seen = callMethod<jboolean>(env, log, method, "(Ljava/lang/String;J)Z",
                                               env->NewStringUTF(line.c_str()), kEventBoundMillis);
    if (!seen) arrived = javaStrings(env, callMethod<jobject>(env, log, "lines", "()[Ljava/lang/String;"));
    return seen;
  });
  if (found) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << line << "\" among " << ::testing::PrintToString(arrived);
}

}  // namespace

::testing::AssertionResult awaitLogged(JNIEnv* env, jobject log, const std::string& line) {
  return awaitLine(env, log, "await", line);
}

::testing::AssertionResult awaitLoggedPrefix(JNIEnv* env, jobject log, const std::string& prefix) {
  return awaitLine(env, log, "awaitPrefix", prefix);
}

std::vector<std::string> takeLogged(JNIEnv* env, jobject log) {
  std::vector<std::string> lines;
  inCallFrame<tVoid>(env, [&] {
    lines = javaStrings(env, callMethod<jobject>(env, log, "take", "()[Ljava/lang/String;"));
    return tVoid();
  });
  return lines;
}

void throwInFire(JNIEnv* env, jobject log, const char* method) {
  inCallFrame<tVoid>(env, [&] {
    const jfieldID field = env->GetFieldID(env->GetObjectClass(log), "throwIn", "Ljava/lang/String;");
    env->SetObjectField(log, field, method ? env->NewStringUTF(method) : nullptr);
    return tVoid();
  });
}

// The natives of the Java class com/orvan/velmora/Velmora: the bridge's
// start and stop (BridgeStart.h), the process's language, the query
// language's tokens, the worker pool's bounds and the Java garbage
// collection that native code asks for. Relies on the class library's
// start (CVelmora.h), worker pool (CCatalogerManager.h, CCatalogerChannel.h)
// and query tokens (QueryUtils.h), and on the base library's Java host.

#include <jni.h>

#include <iterator>

#include "BridgeStart.h"
#include "CCatalogerChannel.h"
#include "CCatalogerManager.h"
#include "CJNIClassRegistration.h"
#include "CVelmora.h"
#include "CXString.h"
#include "JavaFrame.h"
#include "QueryUtils.h"
#include "jniConversions.h"
#include "jniJavaHost.h"
#include "uiuLanguage.h"

// The start entry, the one native the virtual machine binds by its name
// before any class is registered.
VELMORAJC_EXPORT void JNICALL Java_com_orvan_velmora_Velmora_VelmoraStart1(JNIEnv* env, jclass, jstring home) {
  jcStartBridge(env, home);
}

namespace {

void JNICALL JNI_Velmora_VelmoraStop1(JNIEnv*, jclass) { jcStopBridge(); }

jint JNICALL JNI_Velmora_getLanguageID(JNIEnv* env, jclass) {
  return jcNativeCall<jint>(env, [](jint* language) {
    *language = jint(uiuGetModuleDefaultLanguage());
    return 1;
  });
}

jstring JNICALL JNI_Velmora_findToken(JNIEnv* env, jclass, jint token) {
  return jcNativeCall<jstring>(env, [&](jstring* text) {
    CXString found;
    return CVelmora::findToken(token, &found) && to_jstring(env, found, text) ? 1 : 0;
  });
}

void JNICALL JNI_Velmora_setMaxTools(JNIEnv* env, jclass, jint count) {
  jcNativeCallVoid(env, [&] { return CCatalogerManager::setMaxCatalogers(u32(count)); });
}

void JNICALL JNI_Velmora_setToolTimeout(JNIEnv* env, jclass, jint milliseconds) {
  jcNativeCallVoid(env, [&] { return CCatalogerChannel::setReadTimeout(u32(milliseconds)); });
}

void JNICALL JNI_Velmora_setAutomaticGarbageCollection(JNIEnv* env, jclass, jint threshold) {
  jcNativeCallVoid(env, [&] { return setAutomaticGarbageCollection(threshold); });
}

void JNICALL JNI_Velmora_requestGarbageCollection1(JNIEnv* env, jclass) {
  jcNativeCallVoid(env, [] { return requestGarbageCollection(); });
}

void JNICALL JNI_Velmora_setAutomaticGarbageCollectionInterval1(JNIEnv* env, jclass, jint seconds) {
  jcNativeCallVoid(env, [&] { return setAutomaticGarbageCollectionInterval(seconds); });
}

// A text that is no token gives -1 and no exception.
jint JNICALL JNI_Velmora_getTokenID1(JNIEnv* env, jclass, jstring text) {
  return jcNativeCall<jint>(env, [&](jint* code) {
    CXString word;
    if (!to_CXString(env, text, &word)) return 0;
    unsigned token = 0;
    *code = quGetTokenNumCodeFromString(word, &token) ? jint(token) : -1;
    return 1;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("VelmoraStart1", "(Ljava/lang/String;)V", Java_com_orvan_velmora_Velmora_VelmoraStart1),
    jcNative("VelmoraStop1", "()V", JNI_Velmora_VelmoraStop1),
    jcNative("getLanguageID", "()I", JNI_Velmora_getLanguageID),
    jcNative("findToken", "(I)Ljava/lang/String;", JNI_Velmora_findToken),
    jcNative("setMaxTools", "(I)V", JNI_Velmora_setMaxTools),
    jcNative("setToolTimeout", "(I)V", JNI_Velmora_setToolTimeout),
    jcNative("setAutomaticGarbageCollection", "(I)V", JNI_Velmora_setAutomaticGarbageCollection),
    jcNative("requestGarbageCollection1", "()V", JNI_Velmora_requestGarbageCollection1),
    jcNative("setAutomaticGarbageCollectionInterval1", "(I)V", JNI_Velmora_setAutomaticGarbageCollectionInterval1),
    jcNative("getTokenID1", "(Ljava/lang/String;)I", JNI_Velmora_getTokenID1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/Velmora", nullptr, nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

}  // namespace

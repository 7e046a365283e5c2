// The Java class com/orvan/velmora/prefs/PreferencesImpl (PreferencesImpl.h).
// Its natives are static and take the session first; packs cross in the
// JPack form. Relies on the session's preference calls (CVelmoraSession.h)
// and its named-set lists (CNamedSets.h).

#include "PreferencesImpl.h"

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CJNIClassRegistration.h"
#include "CNamedSets.h"
#include "CPreferences.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IPack.h"
#include "JavaFrame.h"
#include "NotifyPrefsContainer.h"
#include "VelmoraSession.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

enum : unsigned { kPreferencesChanged = 0 };

jobject JNICALL JNI_PreferencesImpl_loadPreferences1(JNIEnv* env, jclass, jobject session, jstring path);
void JNICALL JNI_PreferencesImpl_savePreferences1(JNIEnv* env, jclass, jobject session, jstring path, jobject pack);
jobject JNICALL JNI_PreferencesImpl_createNamedSet1(JNIEnv* env, jclass, jobject session, jint kind, jstring name,
                                                    jboolean shared, jobject contents);
void JNICALL JNI_PreferencesImpl_renameNamedSet1(JNIEnv* env, jclass, jobject session, jint kind, jstring oldName,
                                                 jstring newName);
void JNICALL JNI_PreferencesImpl_deleteNamedSet1(JNIEnv* env, jclass, jobject session, jint kind, jstring name);
jobject JNICALL JNI_PreferencesImpl_createNotifyPrefsContainer1(JNIEnv* env, jclass, jobject session);
void JNICALL JNI_PreferencesImpl_writePreferencesForLocalUser1(JNIEnv* env, jclass, jobject session);

#define VELMORAJC_SESSION "Lcom/orvan/velmora/VelmoraSession;"
#define VELMORAJC_JPACK "Lcom/orvan/velmora/utils/JPack;"

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("loadPreferences1", "(" VELMORAJC_SESSION "Ljava/lang/String;)" VELMORAJC_JPACK,
             JNI_PreferencesImpl_loadPreferences1),
    jcNative("savePreferences1", "(" VELMORAJC_SESSION "Ljava/lang/String;" VELMORAJC_JPACK ")V",
             JNI_PreferencesImpl_savePreferences1),
    jcNative("createNamedSet1", "(" VELMORAJC_SESSION "ILjava/lang/String;Z" VELMORAJC_JPACK ")" VELMORAJC_JPACK,
             JNI_PreferencesImpl_createNamedSet1),
    jcNative("renameNamedSet1", "(" VELMORAJC_SESSION "ILjava/lang/String;Ljava/lang/String;)V",
             JNI_PreferencesImpl_renameNamedSet1),
    jcNative("deleteNamedSet1", "(" VELMORAJC_SESSION "ILjava/lang/String;)V", JNI_PreferencesImpl_deleteNamedSet1),
    jcNative("createNotifyPrefsContainer1", "(" VELMORAJC_SESSION ")Lcom/orvan/velmora/prefs/NotifyPrefsContainer;",
             JNI_PreferencesImpl_createNotifyPrefsContainer1),
    jcNative("writePreferencesForLocalUser1", "(" VELMORAJC_SESSION ")V",
             JNI_PreferencesImpl_writePreferencesForLocalUser1),
};

tJavaMethodDescriptor g_JavaMethods[] = {
    {1, "preferencesChanged", "(" VELMORAJC_SESSION "Ljava/lang/String;Ljava/lang/String;)V", nullptr},
};

#undef VELMORAJC_JPACK
#undef VELMORAJC_SESSION

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/prefs/PreferencesImpl", nullptr, nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             g_JavaMethods, unsigned(std::size(g_JavaMethods)));

// The session of a Java VelmoraSession, or null (no error) for a null or
// finalised one.
CVelmoraSession* sessionOf(JNIEnv* env, jobject javaSession) {
  CVelmoraSession* session = nullptr;
  return getCVelmoraSessionFromVelmoraSession(env, javaSession, &session) ? session : nullptr;
}

// `body(session, out)` on the Java session's native one inside the call
// bracket; a session without one fails with the general exception.
template <class Result, class Body>
Result withSession(JNIEnv* env, jobject javaSession, Body body) {
  return jcNativeCall<Result>(env, [&](Result* out) {
    CVelmoraSession* const session = sessionOf(env, javaSession);
    return session && body(session, out) ? 1 : 0;
  });
}

template <class Body>
void withSessionVoid(JNIEnv* env, jobject javaSession, Body body) {
  jcNativeCallVoid(env, [&] {
    CVelmoraSession* const session = sessionOf(env, javaSession);
    return session && body(session) ? 1 : 0;
  });
}

// `change(sets)` on a new named-set list of `kind` of the session.
template <class Change>
int changeNamedSets(CVelmoraSession* session, jint kind, Change change) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CNamedSets> sets;
  return session->getPreferences(&preferences) && preferences->getNamedSets(unsigned(kind), &sets) &&
         change(static_cast<CNamedSets*>(sets));
}

jobject JNICALL JNI_PreferencesImpl_loadPreferences1(JNIEnv* env, jclass, jobject javaSession, jstring path) {
  return withSession<jobject>(env, javaSession, [&](CVelmoraSession* session, jobject* out) {
    CXString text;
    if (!to_CXString(env, path, &text)) return 0;
    CInterfacePtr<IPack> pack;
    int found = 0;
    {
      // A path without a pack is an answer, not a failure: nothing of its
      // failure is recorded.
      CuerSilentScope silent;
      found = session->getOptionsPack(text, &pack);
    }
    return !found || to_JPack(env, pack, out) ? 1 : 0;
  });
}

void JNICALL JNI_PreferencesImpl_savePreferences1(JNIEnv* env, jclass, jobject javaSession, jstring path,
                                                  jobject jpack) {
  withSessionVoid(env, javaSession, [&](CVelmoraSession* session) {
    CXString text;
    CInterfacePtr<IPack> pack;
    return to_CXString(env, path, &text) && to_IPack(env, jpack, &pack) && session->saveOptionsPack(text, pack);
  });
}

jobject JNICALL JNI_PreferencesImpl_createNamedSet1(JNIEnv* env, jclass, jobject javaSession, jint kind, jstring name,
                                                    jboolean shared, jobject contents) {
  return withSession<jobject>(env, javaSession, [&](CVelmoraSession* session, jobject* out) {
    CXString text;
    CInterfacePtr<IPack> pack;
    if (!to_CXString(env, name, &text) || !to_IPack(env, contents, &pack)) return 0;
    const int toServer = shared ? 1 : 0;
    // The pack goes back as the list stored it, with what it wrote into it.
    const auto create = [&](CNamedSets* sets) { return sets->newSetFromPack(text, toServer, pack); };
    return changeNamedSets(session, kind, create) && to_JPack(env, pack, out) ? 1 : 0;
  });
}

void JNICALL JNI_PreferencesImpl_renameNamedSet1(JNIEnv* env, jclass, jobject javaSession, jint kind, jstring oldName,
                                                 jstring newName) {
  withSessionVoid(env, javaSession, [&](CVelmoraSession* session) {
    CXString from;
    CXString to;
    return to_CXString(env, oldName, &from) && to_CXString(env, newName, &to) &&
           changeNamedSets(session, kind, [&](CNamedSets* sets) { return sets->renameSet(from, to); });
  });
}

void JNICALL JNI_PreferencesImpl_deleteNamedSet1(JNIEnv* env, jclass, jobject javaSession, jint kind, jstring name) {
  withSessionVoid(env, javaSession, [&](CVelmoraSession* session) {
    CXString text;
    return to_CXString(env, name, &text) &&
           changeNamedSets(session, kind, [&](CNamedSets* sets) { return sets->deleteSet(text); });
  });
}

jobject JNICALL JNI_PreferencesImpl_createNotifyPrefsContainer1(JNIEnv* env, jclass, jobject javaSession) {
  return withSession<jobject>(env, javaSession, [&](CVelmoraSession* session, jobject* out) {
    CInterfacePtr<CNotifyPrefsContainer> container;
    // Released here whatever happens: on failure that destroys the
    // container, which unregisters it.
    return CNotifyPrefsContainer::newObject(&container) && container->registerTo(session) &&
           createJava_NotifyPrefsContainer(env, container, out);
  });
}

void JNICALL JNI_PreferencesImpl_writePreferencesForLocalUser1(JNIEnv* env, jclass, jobject javaSession) {
  withSessionVoid(env, javaSession, [](CVelmoraSession* session) { return session->writePreferencesForLocalUser(); });
}

}  // namespace

int JPreferencesImpl_firePreferencesChanged(CVelmoraSession* session, const CXString& changedPath,
                                            const CXString& listenedPath) {
  bool called = false;
  const int clean =
      jcCallJava(g_JNIClassRegistration, kPreferencesChanged, [&](JNIEnv* env, jclass type, jmethodID method) {
        jstring changed = nullptr;
        jstring listened = nullptr;
        jobject javaSession = nullptr;
        if (!to_jstring(env, changedPath, &changed) || !to_jstring(env, listenedPath, &listened) ||
            !createJava_VelmoraSession(env, session, &javaSession))
          return;
        env->CallStaticVoidMethod(type, method, javaSession, changed, listened);
        called = true;
      });
  return clean && called ? 1 : 0;
}

// The Java class com/orvan/velmora/VelmoraSession (VelmoraSession.h): the
// binding of a Java object to the process's local session, the session
// user's language and context, and the local catalogs and multi-catalog
// collections opened through a session. Relies on the class library's
// start (CVelmora.h), sessions (CVelmoraSession.h), user context
// (CUserContext.h) and local catalogs (CLocalCatalogs.h).

#include "VelmoraSession.h"

#include <jni.h>

#include <iterator>

#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CLocalCatalogs.h"
#include "CUserContext.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "Catalog.h"
#include "JavaFrame.h"
#include "MultiItemCollection.h"
#include "UserContext.h"
#include "jniConversions.h"

namespace {

constexpr char kNotStarted[] = "Velmora Module not initialized. VelmoraStart has not been called";

void JNICALL JNI_VelmoraSession_finalizeNative1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_VelmoraSession_initNative1(JNIEnv* env, jobject self);
jint JNICALL JNI_VelmoraSession_getLanguageID1(JNIEnv* env, jobject self);
void JNICALL JNI_VelmoraSession_setLanguageID1(JNIEnv* env, jobject self, jint language);
jobject JNICALL JNI_VelmoraSession_getUserContext1(JNIEnv* env, jobject self);
jobject JNICALL JNI_VelmoraSession_newMultiRecordItemCollection1(JNIEnv* env, jobject self);
jobject JNICALL JNI_VelmoraSession_newMultiCategoryItemCollection1(JNIEnv* env, jobject self);
jobject JNICALL JNI_VelmoraSession_openCatalog1(JNIEnv* env, jobject self, jstring location);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("initNative1", "()Z", JNI_VelmoraSession_initNative1),
    jcNative("getLanguageID1", "()I", JNI_VelmoraSession_getLanguageID1),
    jcNative("setLanguageID1", "(I)V", JNI_VelmoraSession_setLanguageID1),
    jcNative("getUserContext1", "()Lcom/orvan/velmora/UserContext;", JNI_VelmoraSession_getUserContext1),
    jcNative("newMultiRecordItemCollection1", "()Lcom/orvan/velmora/MultiRecordItemCollection;",
             JNI_VelmoraSession_newMultiRecordItemCollection1),
    jcNative("newMultiCategoryItemCollection1", "()Lcom/orvan/velmora/MultiCategoryItemCollection;",
             JNI_VelmoraSession_newMultiCategoryItemCollection1),
    jcNative("openCatalog1", "(Ljava/lang/String;)Lcom/orvan/velmora/Catalog;", JNI_VelmoraSession_openCatalog1),
    jcNative("finalizeNative1", "()V", JNI_VelmoraSession_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/VelmoraSession", "(JZ)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tSessionWrapper = CJavaWrapper<CVelmoraSession, g_JNIClassRegistration>;

// The session this Java object holds; 0 for none.
int sessionOf(JNIEnv* env, jobject self, CVelmoraSession** session) {
  return tSessionWrapper::getNative(env, self, session) && *session;
}

// A native that returns an object the class library hands out with a
// reference of its own: `make(&object)` makes it and `wrap` wraps it, and
// that first reference goes when the native ends, whatever the outcome.
template <class Native, class Make, class Wrap>
jobject wrappedResult(JNIEnv* env, jobject self, Make make, Wrap wrap) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CVelmoraSession* session = nullptr;
    CInterfacePtr<Native> made;
    return sessionOf(env, self, &session) && make(session, &made) && wrap(env, made, out) ? 1 : 0;
  });
}

jboolean JNICALL JNI_VelmoraSession_initNative1(JNIEnv* env, jobject self) {
  if (!CVelmora::g_bInited) {
    const jclass exception = env->FindClass("java/lang/Exception");
    if (exception) env->ThrowNew(exception, kNotStarted);
    return JNI_FALSE;
  }
  return jcNativeCall<jboolean>(env, [&](jboolean* bound) {
    CInterfacePtr<CVelmoraSession> session;
    CVelmoraSession* earlier = nullptr;
    if (!CVelmoraSession::getLocalVelmoraSession(&session) || !session ||
        !tSessionWrapper::getNative(env, self, &earlier) || !tSessionWrapper::setNative(env, self, session))
      return 0;
    static_cast<CObjectHeap*>(static_cast<CVelmoraSession*>(session))->AddRef();
    // A second binding of the same object gives up the reference of the
    // first rather than keeping it for good.
    if (earlier) static_cast<CObjectHeap*>(earlier)->Release();
    *bound = JNI_TRUE;
    return 1;
  });
}

// The class library's language, read outside the bracket: it never fails.
jint JNICALL JNI_VelmoraSession_getLanguageID1(JNIEnv*, jobject) { return jint(CVelmora::g_LanguageID); }

void JNICALL JNI_VelmoraSession_setLanguageID1(JNIEnv* env, jobject self, jint language) {
  jcNativeCallVoid(env, [&] {
    CVelmoraSession* session = nullptr;
    return sessionOf(env, self, &session) && session->setDefaultLanguage(unsigned(language)) ? 1 : 0;
  });
}

jobject JNICALL JNI_VelmoraSession_getUserContext1(JNIEnv* env, jobject self) {
  return wrappedResult<CUserContext>(
      env, self, [](CVelmoraSession* session, CUserContext** context) { return session->getUserContext(context); },
      createJava_UserContext);
}

// The process's local catalogs, whatever session the object holds.
CLocalCatalogs* localCatalogs() { return CLocalCatalogs::getInstance(); }

// An empty multi-catalog collection that `create` makes over the local
// catalogs.
template <class Typed>
jobject newLocalCollection(JNIEnv* env, jobject self, int (CLocalCatalogs::*create)(Typed**)) {
  return wrappedResult<Typed>(
      env, self,
      [&](CVelmoraSession*, Typed** collection) {
        CLocalCatalogs* const local = localCatalogs();
        return local && (local->*create)(collection);
      },
      createJava_MultiItemCollection);
}

jobject JNICALL JNI_VelmoraSession_newMultiRecordItemCollection1(JNIEnv* env, jobject self) {
  return newLocalCollection(env, self, &CLocalCatalogs::createMultiRecordItemCollection);
}

jobject JNICALL JNI_VelmoraSession_newMultiCategoryItemCollection1(JNIEnv* env, jobject self) {
  return newLocalCollection(env, self, &CLocalCatalogs::createMultiCategoryItemCollection);
}

jobject JNICALL JNI_VelmoraSession_openCatalog1(JNIEnv* env, jobject self, jstring location) {
  return wrappedResult<CCatalog>(
      env, self,
      [&](CVelmoraSession*, CCatalog** catalog) {
        CXString path;
        CLocalCatalogs* const local = localCatalogs();
        return to_CXString(env, location, &path) && local && local->open(path, 0, catalog);
      },
      createJava_Catalog);
}

void JNICALL JNI_VelmoraSession_finalizeNative1(JNIEnv* env, jobject self) {
  tSessionWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_VelmoraSession(JNIEnv* env, CVelmoraSession* session, jobject* out) {
  *out = nullptr;
  int remote = 0;
  return session && session->isRemoteSession(&remote) &&
         tSessionWrapper::wrap(env, session, out, jboolean(remote ? JNI_TRUE : JNI_FALSE));
}

int getCVelmoraSessionFromVelmoraSession(JNIEnv* env, jobject object, CVelmoraSession** out) {
  return tSessionWrapper::getNative(env, object, out);
}

int setVelmoraSessionNativeObject(JNIEnv* env, jobject object, CVelmoraSession* session) {
  return tSessionWrapper::setNative(env, object, session);
}

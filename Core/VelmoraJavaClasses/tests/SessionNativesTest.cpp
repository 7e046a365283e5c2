// The natives of VelmoraSession, called from Java: the binding to the
// process's local session before and after a start, its references, the
// session user's language and context, and the local catalogs and
// multi-catalog collections opened through it, on catalog files the engine
// makes in the case's folder.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CCatalog.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CLocalCatalogs.h"
#include "CMultiItemCollection.h"
#include "CObjectHeap.h"
#include "CUserContext.h"
#include "CVelmora.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IUserInfo.h"
#include "TestErrors.h"

namespace {

constexpr char kSessionClass[] = "com/orvan/velmora/VelmoraSession";

jobject newSession(JNIEnv* env) { return newObject(env, kSessionClass, "()V"); }

// A session object bound by initNative1, or null.
jobject boundSession(JNIEnv* env) {
  const jobject session = newSession(env);
  const bool bound = callMethod<jboolean>(env, session, "initNative1", "()Z");
  EXPECT_EQ("", takeException(env).className);
  return bound ? session : nullptr;
}

void finalizeObject(JNIEnv* env, jobject object) { callMethod<tVoid>(env, object, "finalizeNative1", "()V"); }

CVelmoraSession* localSession() {
  CInterfacePtr<CVelmoraSession> session;
  EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  return session;  // the process keeps its own reference
}

// A catalog file made by the engine and closed again.
std::string makeCatalog(const std::string& path) {
  CInterfacePtr<CCatalog> catalog;
  EXPECT_EQ(1, CLocalCatalogs::getInstance()->create(CXString(path.c_str()), &catalog)) << takeError();
  if (catalog) catalog->reset();
  return path;
}

using SessionNatives = JavaBridgeTest;

// Before a start, and after a start whose registration failed: the class
// library is not started, so no session is bound.
TEST_F(SessionNatives, BindingWithoutAStartedLibraryThrowsAPlainException) {
  for (const tClassPath classPath : {kShippedAPI, kWithoutConfiguration}) {
    SCOPED_TRACE(classPath == kShippedAPI ? "before the start" : "after a failed registration");
    inJavaProcess(
        [&](JNIEnv* env) {
          if (classPath == kShippedAPI) {
            ASSERT_NE(nullptr, env->FindClass(kVelmoraClass)) << "loads the bridge";
            ASSERT_EQ(1, registerNativeMethods(env));
          } else {
            startBridge(env, root.path().c_str());
          }
          ASSERT_EQ(0, CVelmora::g_bInited);
          const jobject session = newSession(env);
          EXPECT_FALSE(callMethod<jboolean>(env, session, "initNative1", "()Z"));
          const tThrown thrown = takeException(env);
          EXPECT_EQ("java.lang.Exception", thrown.className);
          EXPECT_EQ("Velmora Module not initialized. VelmoraStart has not been called", thrown.message);
          EXPECT_EQ(0, longField(env, session, "m_native"));
        },
        classPath);
  }
}

TEST_F(SessionNatives, BoundObjectsShareTheLocalSessionEachWithItsOwnReference) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    CVelmoraSession* const session = localSession();
    const int objectsBefore = CObjectHeap::countObjects();
    const jobject first = boundSession(env);
    const jobject second = boundSession(env);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(session, nativeOf<CVelmoraSession>(env, first));
    EXPECT_EQ(session, nativeOf<CVelmoraSession>(env, second));
    EXPECT_TRUE(callMethod<jboolean>(env, first, "initNative1", "()Z")) << "bound again";
    EXPECT_EQ(session, nativeOf<CVelmoraSession>(env, first));

    finalizeObject(env, first);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0, longField(env, first, "m_native"));
    const jobject context = callMethod<jobject>(env, second, "getUserContext1", "()Lcom/orvan/velmora/UserContext;");
    EXPECT_EQ("", takeException(env).className) << "the other is still usable";
    EXPECT_NE(nullptr, context);
    finalizeObject(env, context);
    finalizeObject(env, second);
    EXPECT_EQ("", takeException(env).className);

    // With the Java objects' references gone (the second binding kept
    // none of the first's), the process's own was the last: dropping it
    // ends the session.
    CVelmoraSession::releaseLocalVelmoraSession();
    EXPECT_LT(CObjectHeap::countObjects(), objectsBefore);
  });
}

TEST_F(SessionNatives, EightThreadsBindingAtOnceGetTheSameSession) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const auto addresses = static_cast<jlongArray>(
        callStatic<jobject>(env, "com/orvan/velmora/fixtures/SessionThreads", "bindAtOnce", "(I)[J", jint(8)));
    ASSERT_NE(nullptr, addresses);
    ASSERT_EQ(8, env->GetArrayLength(addresses));
    std::vector<jlong> values(8);
    env->GetLongArrayRegion(addresses, 0, 8, values.data());
    const jlong expected = static_cast<jlong>(reinterpret_cast<intptr_t>(localSession()));
    for (const jlong value : values) EXPECT_EQ(expected, value);
    EXPECT_EQ("", takeException(env).className);
  });
}

TEST_F(SessionNatives, TheLanguageIsTheLibrarysAndSettingItSetsTheUsers) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject unbound = newSession(env);
    EXPECT_EQ(jint(CVelmora::g_LanguageID), callMethod<jint>(env, unbound, "getLanguageID1", "()I"));
    EXPECT_EQ("", takeException(env).className) << "an unbound object answers too";

    const jobject session = boundSession(env);
    CInterfacePtr<IUserInfo> user;
    ASSERT_EQ(1, localSession()->getIUserInfo(&user)) << takeError();
    for (const jint language : {3, 1}) {
      callMethod<tVoid>(env, session, "setLanguageID1", "(I)V", language);
      EXPECT_EQ("", takeException(env).className) << language;
      unsigned stored = 0;
      ASSERT_FALSE(comFailed(user->getDefaultLanguage(&stored)));
      EXPECT_EQ(unsigned(language), stored);
    }
  });
}

TEST_F(SessionNatives, ACatalogOpensOnceForEveryJavaObjectOfItsLocation) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::string path = makeCatalog(root.path("Photos.vkf"));
    const jobject session = boundSession(env);
    const auto open = [&](const std::string& location) {
      return callMethod<jobject>(env, session, "openCatalog1", "(Ljava/lang/String;)Lcom/orvan/velmora/Catalog;",
                                 env->NewStringUTF(location.c_str()));
    };
    const jobject first = open(path);
    EXPECT_EQ("", takeException(env).className);
    const jobject second = open(path);
    EXPECT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(env->IsSameObject(first, second));
    CCatalog* const catalog = nativeOf<CCatalog>(env, first);
    EXPECT_EQ(catalog, nativeOf<CCatalog>(env, second)) << "one native catalog";
    int id = 0;
    ASSERT_EQ(1, catalog->getID(&id));
    const jfieldID idField = env->GetFieldID(env->GetObjectClass(first), "catalogID", "I");
    EXPECT_EQ(id, env->GetIntField(first, idField));
    finalizeObject(env, first);
    finalizeObject(env, second);
    EXPECT_EQ("", takeException(env).className);

    // The error the class library records for a location it cannot open.
    const std::string missing = root.path("nowhere/Missing.vkf");
    CInterfacePtr<CCatalog> none;
    ASSERT_EQ(0, CLocalCatalogs::getInstance()->open(CXString(missing.c_str()), 0, &none));
    const unsigned number = takeError();
    EXPECT_EQ(nullptr, open(missing));
    const tThrown thrown = takeException(env);
    EXPECT_NE("", thrown.className);
    EXPECT_EQ(int(number), thrown.number);
  });
}

TEST_F(SessionNatives, TheCollectionsAndTheUserContextAreOfTheirClasses) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject session = boundSession(env);
    const jobject records = callMethod<jobject>(env, session, "newMultiRecordItemCollection1",
                                                "()Lcom/orvan/velmora/MultiRecordItemCollection;");
    const jobject categories = callMethod<jobject>(env, session, "newMultiCategoryItemCollection1",
                                                   "()Lcom/orvan/velmora/MultiCategoryItemCollection;");
    EXPECT_EQ("", takeException(env).className);
    ASSERT_TRUE(env->IsInstanceOf(records, env->FindClass("com/orvan/velmora/MultiRecordItemCollection")));
    ASSERT_TRUE(env->IsInstanceOf(categories, env->FindClass("com/orvan/velmora/MultiCategoryItemCollection")));
    EXPECT_NE(nullptr, dynamic_cast<CMultiRecordItemCollection*>(nativeOf<CMultiItemCollection>(env, records)));
    EXPECT_NE(nullptr, dynamic_cast<CMultiCategoryItemCollection*>(nativeOf<CMultiItemCollection>(env, categories)));
    struct tCase {
      jobject collection;
      const char* table;
    };
    for (const tCase& c : {tCase{records, "AssetRecords"}, tCase{categories, "Categories"}}) {
      CMultiItemCollection* const multi = nativeOf<CMultiItemCollection>(env, c.collection);
      ASSERT_NE(nullptr, multi) << c.table;
      CXString table;
      ASSERT_EQ(1, multi->getTableName(&table)) << takeError();
      EXPECT_EQ(c.table, table.getUTF8String());
      CStdSet<int> catalogs;
      ASSERT_EQ(1, multi->getCatalogIDs(&catalogs));
      EXPECT_EQ(0u, catalogs.size()) << "empty";
      finalizeObject(env, c.collection);
    }

    const jobject context = callMethod<jobject>(env, session, "getUserContext1", "()Lcom/orvan/velmora/UserContext;");
    EXPECT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, context);
    CUserContext* const native = nativeOf<CUserContext>(env, context);
    CInterfacePtr<CUserContext> expected;
    ASSERT_EQ(1, localSession()->getUserContext(&expected));
    EXPECT_EQ(static_cast<CUserContext*>(expected), native);
    int guest = -1;
    int admin = -1;
    ASSERT_EQ(1, native->isGuest(&guest));
    ASSERT_EQ(1, native->isAdmin(&admin));
    const jclass type = env->GetObjectClass(context);
    EXPECT_EQ(bool(guest), bool(env->GetBooleanField(context, env->GetFieldID(type, "guest", "Z"))));
    EXPECT_EQ(bool(admin), bool(env->GetBooleanField(context, env->GetFieldID(type, "admin", "Z"))));
    finalizeObject(env, context);
    EXPECT_EQ("", takeException(env).className);
  });
}

// Every native but getLanguageID1 needs a session.
TEST_F(SessionNatives, AnObjectWithoutASessionThrowsTheGeneralException) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::string path = makeCatalog(root.path("Photos.vkf"));
    const jobject unbound = newSession(env);
    const jstring location = env->NewStringUTF(path.c_str());
    const auto objectResult = [&](const char* method, const char* signature, auto... arguments) {
      EXPECT_EQ(nullptr, callMethod<jobject>(env, unbound, method, signature, arguments...)) << method;
    };
    struct tCase {
      const char* method;
      std::function<void()> call;
    };
    const tCase cases[] = {
        {"setLanguageID1", [&] { callMethod<tVoid>(env, unbound, "setLanguageID1", "(I)V", jint(1)); }},
        {"getUserContext1", [&] { objectResult("getUserContext1", "()Lcom/orvan/velmora/UserContext;"); }},
        {"newMultiRecordItemCollection1",
         [&] { objectResult("newMultiRecordItemCollection1", "()Lcom/orvan/velmora/MultiRecordItemCollection;"); }},
        {"newMultiCategoryItemCollection1",
         [&] { objectResult("newMultiCategoryItemCollection1", "()Lcom/orvan/velmora/MultiCategoryItemCollection;"); }},
        {"openCatalog1",
         [&] { objectResult("openCatalog1", "(Ljava/lang/String;)Lcom/orvan/velmora/Catalog;", location); }},
        {"finalizeNative1", [&] { finalizeObject(env, unbound); }},
    };
    for (const tCase& c : cases) {
      c.call();
      const tThrown thrown = takeException(env);
      EXPECT_EQ(kGeneral, thrown.className) << c.method;
      EXPECT_EQ(0, thrown.number) << c.method;
    }
  });
}

}  // namespace

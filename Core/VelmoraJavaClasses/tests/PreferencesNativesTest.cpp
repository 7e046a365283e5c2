// The preference natives of the bridge over the local session's options
// store of the case's own application folder: option packs by path, named
// sets, the copy to the local user, and the change listeners, whose calls
// of PreferencesImpl.preferencesChanged the cases' listener of every change
// records (fixtures/PreferenceCalls).

#include <jni.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CNamedSets.h"
#include "CObjectHeap.h"
#include "CPreferences.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IOptionsMgr.h"
#include "IPack.h"
#include "ServedInstallation.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "ThreadTestSupport.h"
#include "jniConversions.h"
#include "support/PackObjects.h"
#include "updProductInfo.h"

namespace preferences_natives {
namespace {

namespace fs = std::filesystem;

// The class names and signatures below are matched by the virtual machine at run time, as text. A
// changed Java class, parameter or return type therefore has to be changed here too, since the
// compiler cannot notice a mismatch.
constexpr char kPrefsClass[] = "com/orvan/velmora/prefs/PreferencesImpl";
// The cases' listener of every change, with its records and its holds.
constexpr char kCallsClass[] = "com/orvan/velmora/fixtures/PreferenceCalls";
constexpr char kSessionClass[] = "com/orvan/velmora/VelmoraSession";
constexpr char kLoad[] = "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;";
constexpr char kSave[] = "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;)V";
// Takes the session, the kind as an int, the name, the shared flag as a boolean and the contents,
// in that order, and returns a pack. createSet passes its arguments in the same order.
constexpr char kCreateSet[] =
    "(Lcom/orvan/velmora/VelmoraSession;ILjava/lang/String;ZLcom/orvan/velmora/utils/JPack;)"
    "Lcom/orvan/velmora/utils/JPack;";
constexpr char kRenameSet[] = "(Lcom/orvan/velmora/VelmoraSession;ILjava/lang/String;Ljava/lang/String;)V";
constexpr char kDeleteSet[] = "(Lcom/orvan/velmora/VelmoraSession;ILjava/lang/String;)V";
constexpr char kCreateContainer[] =
    "(Lcom/orvan/velmora/VelmoraSession;)Lcom/orvan/velmora/prefs/NotifyPrefsContainer;";
constexpr char kSessionOnly[] = "(Lcom/orvan/velmora/VelmoraSession;)V";
constexpr char kPathOnly[] = "(Ljava/lang/String;)V";
// packOf writes this key, and stringIn, storeValue and storedValue read it, so one value can be
// followed from a Java pack to the options store and back.
constexpr u32 kValue = "Valu"_4cc;
// The one kind of named set these cases use. It goes to Java as a jint and to the native list as
// an unsigned number.
constexpr u32 kColumns = "Cols"_4cc;
// The error number left on the notifying thread when a listener throws out of a change call.
constexpr unsigned kJavaThrew = 51003;

// A Java session bound to the local session, or null.
jobject localSession(JNIEnv* env) {
  // The constructor alone leaves the Java object without a native session; initNative1 binds it.
  // The first case relies on this to get an unbound session by leaving the second step out.
  const jobject session = newObject(env, kSessionClass, "()V");
  const bool bound = session && callMethod<jboolean>(env, session, "initNative1", "()Z");
  // An expectation rather than an assertion, because the fatal gtest macros need a function
  // returning void. Callers that need the session check for null themselves.
  EXPECT_EQ("", takeException(env).className);
  return bound ? session : nullptr;
}

// Expects Java's pending exception to be the bridge's with the error
// `number`.
void expectThrown(JNIEnv* env, unsigned number) {
  const tThrown thrown = takeException(env);
  EXPECT_EQ(int(number), thrown.number) << thrown.className << " " << thrown.module << " " << thrown.message;
}

// A JPack of a record holding `value` under 'Valu'.
jobject packOf(JNIEnv* env, const std::string& value) {
  // Two result conventions meet here: the pack's own calls return kcom codes, to be compared with
  // kcomSuccess or tested with comFailed, while the conversions to and from JPack return 1 for
  // success.
  CInterfacePtr<IPack> pack = newRec();
  EXPECT_EQ(kcomSuccess, pack->putString(kValue, CXString(value.c_str())));
  jobject jpack = nullptr;
  EXPECT_EQ(1, to_JPack(env, pack, &jpack));
  return jpack;
}

// The record's string under `key`; "<none>" without one, "<null>" for no
// pack.
std::string stringIn(JNIEnv* env, jobject jpack, u32 key = kValue) {
  if (!jpack) return "<null>";
  CInterfacePtr<IPack> pack;
  CXString value;
  // A pack that cannot be converted and a pack without the key give the same text. The conversion
  // comes first, so getString is not called on a pack that was never set.
  if (!to_IPack(env, jpack, &pack) || comFailed(pack->getString(key, &value))) return "<none>";
  return value.getUTF8String();
}

jobject load(JNIEnv* env, jobject session, const char* path) {
  return callStatic<jobject>(env, kPrefsClass, "loadPreferences1", kLoad, session,
                             path ? javaText(env, path) : nullptr);
}

// Does not look at exceptions itself. Each case takes the exception after the call, whether it
// expects one or expects none, and the same holds for the other thin wrappers below.
void save(JNIEnv* env, jobject session, const std::string& path, jobject jpack) {
  callStaticVoid(env, kPrefsClass, "savePreferences1", kSave, session, javaText(env, path), jpack);
}

jobject createSet(JNIEnv* env, jobject session, const char* name, jobject contents, bool shared = false) {
  return callStatic<jobject>(env, kPrefsClass, "createNamedSet1", kCreateSet, session, jint(kColumns),
                             javaText(env, name), shared ? JNI_TRUE : JNI_FALSE, contents);
}

jobject newContainer(JNIEnv* env, jobject session) {
  return callStatic<jobject>(env, kPrefsClass, "createNotifyPrefsContainer1", kCreateContainer, session);
}

void watch(JNIEnv* env, jobject container, const char* path) {
  callMethod<tVoid>(env, container, "addPreferencesChangeListener1", kPathOnly, javaText(env, path));
}

void unwatch(JNIEnv* env, jobject container, const char* path) {
  callMethod<tVoid>(env, container, "removePreferencesChangeListener1", kPathOnly, javaText(env, path));
}

// Calls the finaliser's native directly, so a case decides at which point the container goes
// instead of depending on the garbage collector.
void finalizeObject(JNIEnv* env, jobject object) { callMethod<tVoid>(env, object, "finalizeNative1", "()V"); }

// Splits the recorded text into one entry a line. Empty text gives an empty vector, which is how
// the cases state that nothing was heard. Taking also empties the record, so the next check sees
// just the calls made since.
std::vector<std::string> takeCalls(JNIEnv* env) {
  const std::string lines = javaString(env, callStatic<jobject>(env, kCallsClass, "takeCalls", "()Ljava/lang/String;"));
  std::vector<std::string> calls;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

void setStaticFlag(JNIEnv* env, const char* field, bool value) {
  const jclass type = env->FindClass(kCallsClass);
  // A fatal failure here leaves this helper and not the case that called it; the case goes on with
  // the field unset.
  ASSERT_NE(nullptr, type);
  env->SetStaticBooleanField(type, env->GetStaticFieldID(type, field, "Z"), value ? JNI_TRUE : JNI_FALSE);
  env->DeleteLocalRef(type);
}

void setStaticText(JNIEnv* env, const char* field, const char* value) {
  const jclass type = env->FindClass(kCallsClass);
  ASSERT_NE(nullptr, type);
  // A null value clears the field, which is how a case switches the listener's extra load off
  // again.
  env->SetStaticObjectField(type, env->GetStaticFieldID(type, field, "Ljava/lang/String;"),
                            value ? javaText(env, value) : nullptr);
  env->DeleteLocalRef(type);
}

// The line the listener records for a call on `thread`.
std::string callLine(JNIEnv* env, jobject session, const std::string& changed, const std::string& watched,
                     const std::string& thread) {
  // With m_native 42, a save at "/A/B/C" heard through a watch on "/A/B" on the thread "saver"
  // gives "42 /A/B/C /A/B saver". The leading number ties the call to the native session it was
  // made for, and the thread has to stay last because threadOf cuts at the final space.
  return std::to_string(longField(env, session, "m_native")) + " " + changed + " " + watched + " " + thread;
}

CInterfacePtr<CVelmoraSession> localNativeSession() {
  CInterfacePtr<CVelmoraSession> session;
  EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  return session;
}

// The pack that the session's cache (the local session's by default)
// holds at `path`, or null.
CInterfacePtr<IPack> cachedPack(const char* path, CVelmoraSession* session = nullptr) {
  CInterfacePtr<IPack> pack;
  // The smart pointer returned by localNativeSession is a temporary that lives until the end of
  // this whole expression, so the raw pointer taken from it is still valid while getOptionsPack
  // runs. Do not split it off into a raw pointer variable of its own.
  EXPECT_EQ(
      1,
      (session ? session : static_cast<CVelmoraSession*>(localNativeSession()))->getOptionsPack(CXString(path), &pack))
      << takeError();
  return pack;
}

CInterfacePtr<IPack> nativePack(JNIEnv* env, jobject jpack) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, to_IPack(env, jpack, &pack)) << takeError();
  return pack;
}

// The local user's options ("/USRS/[UUID]:[<the user's UID>]"), the
// user named at the root of the options tree.
std::string userPath(CVelmoraSession* session = nullptr) {
  CXString uid;
  CXString path;
  const CInterfacePtr<IPack> root = cachedPack("/", session);
  // The order matters: the root must be there before its string is read, and the path is built
  // only from a UID that was read.
  EXPECT_TRUE(root && !comFailed(root->getString("CUID"_4cc, &uid)) && CUtils::getUserOptionsPath(uid, &path));
  return path.getUTF8String();
}

// The 'Valu' of the pack that the options store holds at `path`,
// "<missing>" without one.
std::string storeValue(const char* path, CVelmoraSession* session = nullptr) {
  CInterfacePtr<IOptionsMgr> store;
  CInterfacePtr<IPack> pack;
  CXString value;
  // Goes to the options manager instead of the session's cache that cachedPack reads, so a value
  // found here has reached the store and is not merely held by the session.
  EXPECT_EQ(1, (session ? session : static_cast<CVelmoraSession*>(localNativeSession()))->getIOptionsMgr(&store))
      << takeError();
  if (!store || comFailed(store->loadOptionsPack(CXString(path), &pack)) || !pack) {
    // A failed load may leave an error on this thread, and a thread keeps its first one. Dropping
    // it here keeps a later takeError in the case from reporting this lookup.
    takeError();
    return "<missing>";
  }
  return comFailed(pack->getString(kValue, &value)) ? "<none>" : value.getUTF8String();
}

// The files below `folder` whose bytes hold `text`.
std::vector<std::string> filesHolding(const std::string& folder, const std::string& text) {
  std::vector<std::string> found;
  // With an error code, a folder that cannot be opened yields an empty walk and so an empty result
  // instead of an exception. The code covers the opening alone, not the later steps of the walk.
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The parentheses around the first iterator keep this from being read as the declaration of a
    // function. The file is opened in binary mode so that the search sees the bytes as they lie on
    // disk.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(text) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

// The sets of `kind` of the local session, bound now.
CInterfacePtr<CNamedSets> namedSets(unsigned kind) {
  // Walks from the session to its preferences and on to the sets at each call, so a case asks for
  // the list again after a change made through Java instead of keeping one from before it.
  CInterfacePtr<CVelmoraSession> session;
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CNamedSets> sets;
  EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  EXPECT_EQ(1, session->getPreferences(&preferences)) << takeError();
  EXPECT_EQ(1, preferences->getNamedSets(kind, &sets)) << takeError();
  return sets;
}

// Whether `session`'s tree holds a user set `name` of `kind`.
bool holdsUserSet(CVelmoraSession* session, unsigned kind, const char* name) {
  CInterfacePtr<CPreferences> preferences;
  CInterfacePtr<CNamedSets> sets;
  // Uses no expectations, because it is polled while the set has yet to arrive and a false answer
  // is then normal. Errors left by such looks are for the caller to drop.
  return session->getPreferences(&preferences) && preferences->getNamedSets(kind, &sets) &&
         sets->isUserSet(CXString(name)) == 1;
}

// The stored set's 'Valu', "<missing>" when there is no such set.
std::string storedValue(unsigned kind, const char* name) {
  CInterfacePtr<IPack> set;
  CXString value;
  const CInterfacePtr<CNamedSets> sets = namedSets(kind);
  if (!sets || !sets->getSetPack(CXString(name), &set, nullptr)) {
    // Clears what the failed lookup left, so that a case can look for an absent set and then read
    // the error of its next call without mixing the two.
    takeError();
    return "<missing>";
  }
  return comFailed(set->getString(kValue, &value)) ? "<none>" : value.getUTF8String();
}

class PreferencesNatives : public JavaBridgeTest {
 protected:
  // Starts the bridge for a product of the case's and hands the local
  // session to `body(env, session)`.
  template <class Body>
  void withLocalSession(Body body) {
    inJavaProcess([&](JNIEnv* env) {
      startBridge(env, root.path().c_str());
      setProduct("PreferencesNativesTest");
      const jobject session = localSession(env);
      // The assertion returns from the lambda, so the body never runs with a null session.
      ASSERT_NE(nullptr, session);
      body(env, session);
    });
  }
};

// Packs below the local user's options, read back through the session's
// cache and seen in the options store.
TEST_F(PreferencesNatives, PacksAreStoredByPathAndAPathWithoutOneReadsAsNull) {
  withLocalSession([](JNIEnv* env, jobject session) {
    const std::string stored = userPath() + "/PTst";
    const std::string nulled = userPath() + "/PNul";
    // These pointers go into the two strings above, which must stay alive and unchanged for the
    // rest of the case.
    const char* const storedPath = stored.c_str();
    const char* const nullPath = nulled.c_str();
    // Two kinds of absence: a missing entry below a user's options that exist, and a path whose
    // very root does not exist. Both must read as null without an exception.
    for (const char* path : {storedPath, "/NoSuchRoot/Deeper"}) {
      SCOPED_TRACE(path);
      // Empties the thread's error first, so that the zero expected after the load speaks of the
      // load alone.
      takeError();
      EXPECT_EQ(nullptr, load(env, session, path));
      EXPECT_EQ("", takeException(env).className);
      EXPECT_EQ(0u, takeError()) << "a missing pack leaves no error";
    }
    const jobject shared = load(env, session, "/SSET");
    EXPECT_EQ("", takeException(env).className);
    // Compares the key names of the pack that came through Java with those of the pack in the
    // session's cache, which shows that an existing path is answered with its real contents.
    EXPECT_EQ(keyNamesOf(cachedPack("/SSET")), keyNamesOf(nativePack(env, shared)));

    save(env, session, storedPath, packOf(env, "stored"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ("stored", storeValue(storedPath));
    EXPECT_EQ("stored", stringIn(env, load(env, session, storedPath)));
    // The second Java object is bound to the same local session, so what was saved through the
    // first can be read through it.
    EXPECT_EQ("stored", stringIn(env, load(env, localSession(env), storedPath))) << "a second session object";
    // A null pack throws and stores nothing; so does a session without a
    // native one, for every native.
    save(env, session, nullPath, nullptr);
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_EQ("<missing>", storeValue(nullPath));
    const jobject unbound = newObject(env, kSessionClass, "()V");
    // Covers a session object that was never bound and a plain null reference. The cast gives both
    // list entries the type jobject; with a bare nullptr the list's type could not be deduced.
    for (const jobject without : {unbound, jobject(nullptr)}) {
      EXPECT_EQ(nullptr, load(env, without, "/SSET"));
      EXPECT_EQ(kGeneral, takeException(env).className);
      save(env, without, nullPath, packOf(env, "not stored"));
      EXPECT_EQ(kGeneral, takeException(env).className);
      EXPECT_EQ(nullptr, newContainer(env, without));
      EXPECT_EQ(kGeneral, takeException(env).className);
      callStaticVoid(env, kPrefsClass, "writePreferencesForLocalUser1", kSessionOnly, without);
      EXPECT_EQ(kGeneral, takeException(env).className);
    }
    // One look after the loop is enough for both sessions, as either refused save would have left
    // its value at this same path.
    EXPECT_EQ("<missing>", storeValue(nullPath));
  });
}

TEST_F(PreferencesNatives, NamedSetsAreCreatedRenamedAndDeletedWithTheStoresErrors) {
  withLocalSession([](JNIEnv* env, jobject session) {
    const jobject given = packOf(env, "columns");
    const jobject made = createSet(env, session, "Mine", given);
    ASSERT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, made);
    // The given pack holds nothing but 'Valu', so the set name read from the returned one next
    // proves that it was made from the stored set and is not the argument handed back.
    EXPECT_FALSE(env->IsSameObject(given, made));
    EXPECT_EQ("Mine", stringIn(env, made, "SNam"_4cc)) << "the pack as the list stored it";
    EXPECT_EQ("columns", stringIn(env, made));
    EXPECT_EQ("columns", storedValue(kColumns, "Mine"));
    EXPECT_EQ(1, namedSets(kColumns)->isUserSet(CXString("Mine")));
    // The returned pack is a copy: changing it changes nothing stored.
    const jobject other = packOf(env, "changed");
    // Swaps the byte array inside the returned Java pack for that of another pack. No native is
    // called, so the stored set could change only if the two shared their data.
    const jfieldID coreData = env->GetFieldID(env->GetObjectClass(made), "coreData", "[B");
    env->SetObjectField(made, coreData, env->GetObjectField(other, coreData));
    EXPECT_EQ("columns", storedValue(kColumns, "Mine"));

    // A second set of the name fails with the list's own error, taken on
    // a thread that holds no earlier one (a thread keeps its first error).
    CInterfacePtr<IPack> again = newRec();
    uerResetError();
    EXPECT_EQ(0, namedSets(kColumns)->newSetFromPack(CXString("Mine"), 0, again));
    // The number is learned from the native list and then expected from Java, so the case needs no
    // fixed value. Taking it also leaves the thread without an error before the Java call, which
    // would otherwise report the older one.
    const unsigned duplicate = takeError();
    EXPECT_NE(0u, duplicate);
    EXPECT_EQ(nullptr, createSet(env, session, "Mine", packOf(env, "again")));
    expectThrown(env, duplicate);
    EXPECT_EQ("columns", storedValue(kColumns, "Mine"));
    EXPECT_EQ(nullptr, createSet(env, session, "Null", nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);
    EXPECT_EQ("<missing>", storedValue(kColumns, "Null"));

    createSet(env, session, "Gone", packOf(env, "to delete"));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ("to delete", storedValue(kColumns, "Gone"));
    // Shared: filed among the shared sets (the local user is an
    // administrator, who may make them).
    EXPECT_NE(nullptr, createSet(env, session, "Shared", packOf(env, "for all"), true));
    EXPECT_EQ("", takeException(env).className);
    // storedValue finds sets of both sorts by name, so only these two questions tell a shared set
    // from a user's own.
    EXPECT_EQ(1, namedSets(kColumns)->isServerSet(CXString("Shared")));
    EXPECT_EQ(0, namedSets(kColumns)->isUserSet(CXString("Shared")));
    EXPECT_EQ("for all", storedValue(kColumns, "Shared"));

    // Deleting goes as the list's own call goes.
    for (const char* name : {"Gone", "Never"}) {
      SCOPED_TRACE(name);
      CInterfacePtr<CNamedSets> sets = namedSets(kColumns);
      // Has to be read before the deletion, as a deleted set can no longer tell whether it was
      // there. It is true for "Gone", created above, and false for "Never".
      const bool exists = sets->isUserSet(CXString(name));
      callStaticVoid(env, kPrefsClass, "deleteNamedSet1", kDeleteSet, session, jint(kColumns), javaText(env, name));
      const tThrown thrown = takeException(env);
      // Repeats the deletion natively after the Java one. If a set that existed was deleted
      // without an exception, it must be missing now; in any other outcome the list itself must
      // refuse too. Either way both routes have to agree.
      const int deletedNatively = namedSets(kColumns)->deleteSet(CXString(name));
      if (exists && thrown.className.empty()) {
        EXPECT_EQ("<missing>", storedValue(kColumns, name));
      } else {
        EXPECT_EQ(0, deletedNatively) << thrown.className << " " << thrown.number;
      }
      // Drops the error of a refused deletion, so that the next name and the rename below start
      // without one.
      takeError();
    }

    callStaticVoid(env, kPrefsClass, "renameNamedSet1", kRenameSet, session, jint(kColumns), javaText(env, "Mine"),
                   javaText(env, "Ours"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ("<missing>", storedValue(kColumns, "Mine"));
    EXPECT_EQ("columns", storedValue(kColumns, "Ours"));
    // "Mine" no longer exists, so the list refuses. The lookup of "Mine" above has already cleared
    // its own error, which makes the number taken next that of this call.
    EXPECT_EQ(0, namedSets(kColumns)->renameSet(CXString("Mine"), CXString("Theirs")));
    const unsigned renamedMissing = takeError();
    callStaticVoid(env, kPrefsClass, "renameNamedSet1", kRenameSet, session, jint(kColumns), javaText(env, "Mine"),
                   javaText(env, "Theirs"));
    expectThrown(env, renamedMissing);
    EXPECT_EQ("<missing>", storedValue(kColumns, "Theirs"));
  });
}

TEST_F(PreferencesNatives, TheLocalSessionHasNoLocalUserToCopyTo) {
  withLocalSession([](JNIEnv* env, jobject session) {
    callStaticVoid(env, kPrefsClass, "writePreferencesForLocalUser1", kSessionOnly, session);
    // The same native succeeds for the client connection in the last case, so this refusal belongs
    // to the local session and not to the call as such.
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// Saves at each path, each heard or not by a container watching "/A/B":
// the test compares text, case-sensitively, in both directions.
TEST_F(PreferencesNatives, AContainerHearsSavesAtItsPathBelowItAndAboveIt) {
  withLocalSession([](JNIEnv* env, jobject session) {
    const jobject container = newContainer(env, session);
    ASSERT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, container);
    watch(env, container, "/A/B");
    ASSERT_EQ("", takeException(env).className);
    // A save is heard when either text begins with the other. "/A/BX" begins with "/A/B" and
    // counts although it is a sibling and not a child; "/" is itself the beginning of "/A/B".
    // "/A/C" differs at the fourth character and "/a/b" in case, so neither is heard.
    const struct {
      const char* path;
      bool heard;
    } saves[] = {{"/A/B/C", true}, {"/A/BX", true}, {"/A/C", false}, {"/a/b", false}, {"/A/B", true}, {"/", true}};
    for (const auto& row : saves) {
      SCOPED_TRACE(row.path);
      // On a Java thread of its own, which the call runs on before the save
      // returns.
      const jobject thread =
          callStatic<jobject>(env, kCallsClass, "saveOnThread",
                              "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;"
                              "Ljava/lang/String;)Ljava/lang/Thread;",
                              session, javaText(env, row.path), packOf(env, row.path), javaText(env, "saver"));
      ASSERT_NE(nullptr, thread);
      // Once the thread has ended, any call made during its save has been recorded, so an empty
      // record means that no call was made and not that it is still to come.
      callMethod<tVoid>(env, thread, "join", "()V");
      const std::vector<std::string> expected =
          row.heard ? std::vector<std::string>{callLine(env, session, row.path, "/A/B", "saver")}
                    : std::vector<std::string>{};
      EXPECT_EQ(expected, takeCalls(env));
    }
    finalizeObject(env, container);
  });
}

TEST_F(PreferencesNatives, EachWatchedPathThatMatchesIsToldOnceAndAPathIsWatchedOnce) {
  withLocalSession([](JNIEnv* env, jobject session) {
    const jobject container = newContainer(env, session);
    ASSERT_NE(nullptr, container);
    watch(env, container, "/A");
    watch(env, container, "/A/B");
    // The path begins with both watched texts, so this one save makes two calls, each naming the
    // watch it matched.
    save(env, session, "/A/B/C", packOf(env, "two"));
    std::vector<std::string> calls = takeCalls(env);
    // The case does not depend on the order in which the watches are told. After sorting, the line
    // with "/A main" comes before the one with "/A/B main", since a space sorts before a slash.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ((std::vector<std::string>{callLine(env, session, "/A/B/C", "/A", "main"),
                                        callLine(env, session, "/A/B/C", "/A/B", "main")}),
              calls);

    unwatch(env, container, "/A");
    // "/A/B" is still watched from above, so this adds it a second time. Were watches counted, the
    // single removal that follows would leave one behind and the next save would be heard.
    watch(env, container, "/A/B");
    unwatch(env, container, "/A/B");
    EXPECT_EQ("", takeException(env).className);
    save(env, session, "/A/B/C", packOf(env, "none"));
    EXPECT_EQ(std::vector<std::string>{}, takeCalls(env)) << "one removal ends a path added twice";
    finalizeObject(env, container);
  });
}

TEST_F(PreferencesNatives, WhatTheListenerThrowsStaysWithTheNotifyingThreadAndItsNativesWork) {
  withLocalSession([](JNIEnv* env, jobject session) {
    const std::string path = userPath() + "/T";
    const jobject container = newContainer(env, session);
    ASSERT_NE(nullptr, container);
    watch(env, container, path.c_str());
    setStaticFlag(env, "throwOnChange", true);
    // Makes the listener load a pack from inside the change call, which shows that the natives can
    // be entered again on the thread that is notifying.
    setStaticText(env, "loadOnChange", "/SSET");
    takeError();
    save(env, session, path, packOf(env, "thrown at"));
    EXPECT_EQ("", takeException(env).className) << "the save itself succeeded";
    // The listener's exception does not reach the Java caller of the save; it is left as an error
    // on the thread that ran the listener, here the saving thread itself.
    EXPECT_EQ(kJavaThrew, takeError());
    EXPECT_EQ((std::vector<std::string>{callLine(env, session, path, path, "main"), "loaded /SSET true"}),
              takeCalls(env));
    // The fields are static and would keep their values for every later call of the listener, so
    // they are put back before the container goes.
    setStaticFlag(env, "throwOnChange", false);
    setStaticText(env, "loadOnChange", nullptr);
    finalizeObject(env, container);
  });
}

TEST_F(PreferencesNatives, AFinalisedContainerHearsNothingAndRefusesPaths) {
  withLocalSession([](JNIEnv* env, jobject session) {
    const jobject container = newContainer(env, session);
    ASSERT_NE(nullptr, container);
    watch(env, container, "/F");
    finalizeObject(env, container);
    EXPECT_EQ("", takeException(env).className);
    // Finalising clears the handle. From then on both a new watch and a second finalisation end in
    // an exception, while a save at the old path passes unheard.
    EXPECT_EQ(0, longField(env, container, "m_native"));
    save(env, session, "/F/G", packOf(env, "unheard"));
    EXPECT_EQ(std::vector<std::string>{}, takeCalls(env));
    watch(env, container, "/F");
    EXPECT_EQ(kGeneral, takeException(env).className);
    finalizeObject(env, container);
    EXPECT_EQ(kGeneral, takeException(env).className) << "a second finalisation releases nothing";
  });
}

TEST_F(PreferencesNatives, FinalisingWaitsForANotificationInProgressOnAnotherThread) {
  withLocalSession([](JNIEnv* env, jobject session) {
    const jobject container = newContainer(env, session);
    ASSERT_NE(nullptr, container);
    watch(env, container, "/H");
    const jclass type = env->FindClass(kCallsClass);
    const jclass latch = env->FindClass("java/util/concurrent/CountDownLatch");
    const jmethodID makeLatch = env->GetMethodID(latch, "<init>", "(I)V");
    // Both latches are in place before the saver thread starts, since the listener uses them on
    // that thread to hold its call open while the main thread finalises.
    env->SetStaticObjectField(type, env->GetStaticFieldID(type, "entered", "Ljava/util/concurrent/CountDownLatch;"),
                              env->NewObject(latch, makeLatch, jint(1)));
    env->SetStaticObjectField(type, env->GetStaticFieldID(type, "release", "Ljava/util/concurrent/CountDownLatch;"),
                              env->NewObject(latch, makeLatch, jint(1)));
    const jobject thread =
        callStatic<jobject>(env, kCallsClass, "saveOnThread",
                            "(Lcom/orvan/velmora/VelmoraSession;Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;"
                            "Ljava/lang/String;)Ljava/lang/Thread;",
                            session, javaText(env, "/H"), packOf(env, "held"), javaText(env, "saver"));
    ASSERT_NE(nullptr, thread);
    // This call also finalises the container, so there is no finalizeObject in this case, and the
    // save at the end must go unheard.
    EXPECT_TRUE(callStatic<jboolean>(env, kCallsClass, "finaliserWaited",
                                     "(Lcom/orvan/velmora/prefs/NotifyPrefsContainer;)Z", container));
    EXPECT_EQ("", takeException(env).className);
    callMethod<tVoid>(env, thread, "join", "()V");
    // The call that was under way when finalising began still ran to its end and left its one
    // line.
    EXPECT_EQ(std::vector<std::string>{callLine(env, session, "/H", "/H", "saver")}, takeCalls(env));
    env->SetStaticObjectField(type, env->GetStaticFieldID(type, "release", "Ljava/util/concurrent/CountDownLatch;"),
                              nullptr);
    save(env, session, "/H", packOf(env, "after"));
    EXPECT_EQ(std::vector<std::string>{}, takeCalls(env));
  });
}

TEST_F(PreferencesNatives, ManyContainersMadeAndFinalisedLeaveNothingBehind) {
  withLocalSession([](JNIEnv* env, jobject session) {
    // Counted with the session already bound, so that only objects made by the loop can change the
    // figure.
    const int before = CObjectHeap::countObjects();
    for (int index = 0; index < 10000; ++index) {
      // Each round creates local references, at least for the container and the path text. Without
      // a frame of their own they would pile up over all the rounds, since they are otherwise
      // freed only on return to Java.
      env->PushLocalFrame(8);
      const jobject container = newContainer(env, session);
      watch(env, container, "/M");
      finalizeObject(env, container);
      env->PopLocalFrame(nullptr);
    }
    EXPECT_EQ("", takeException(env).className);
    // One object left behind by each round would show as a difference of 10000, so even a small
    // leak for each container cannot hide.
    EXPECT_EQ(before, CObjectHeap::countObjects());
    save(env, session, "/M", packOf(env, "unheard"));
    EXPECT_EQ(std::vector<std::string>{}, takeCalls(env));
  });
}

// ---- A remote session: two connections of one user to the served
// installation's server on loopback.

constexpr char kServerClass[] = "com/orvan/velmora/Server";
constexpr char kOpenConnection[] =
    "(Ljava/lang/String;ZLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/Server;";

class ServedPreferences : public PreferencesNatives {
 protected:
  void SetUp() override {
    PreferencesNatives::SetUp();
    // make and startServer answer with a text that is empty on success, so a failure prints its
    // reason. The installation has to exist before its server can start, and a fatal failure here
    // keeps the case from running.
    ASSERT_EQ("", served.make(VELMORA_APP_DIR));
    ASSERT_EQ("", served.startServer());
  }

  // The session of a new administrator's connection, or null.
  jobject remoteSession(JNIEnv* env) {
    // Every call opens a connection of its own for the same user. The last case calls it twice, to
    // have one client that saves and another that listens.
    const jobject server =
        callStatic<jobject>(env, kServerClass, "openConnection1", kOpenConnection, javaText(env, ""), JNI_TRUE,
                            javaText(env, served.address()), javaText(env, CServedInstallation::kAdministrator),
                            javaText(env, CServedInstallation::kPassword));
    EXPECT_EQ("", takeException(env).className);
    return server ? callMethod<jobject>(env, server, "getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;")
                  : nullptr;
  }

  CServedInstallation served;
};

bool awaitCalls(JNIEnv* env, int count) {
  // A remote change is reported some time after the save has returned, so a case has to wait
  // before it takes the calls. The casts give the arguments the exact widths that "(IJ)Z" asks
  // for, the second being a 64-bit long.
  return callStatic<jboolean>(env, kCallsClass, "awaitCalls", "(IJ)Z", jint(count), jlong(60000));
}

// The thread a recorded call ran on: its last word.
std::string threadOf(const std::string& call) { return call.substr(call.rfind(' ') + 1); }

TEST_F(ServedPreferences, ASaveOfAnotherClientArrivesOnTheNetworkThreadAndTheTreeCopiesToTheLocalUser) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    // Only a client product copies a user's options to the local user.
    tProductInfo product{};
    // The structure starts zeroed and the copy stops one byte short of the field, so the name
    // stays terminated even if it were longer than the field.
    std::strncpy(product.productName, "PreferencesNativesTest", sizeof product.productName - 1);
    product.productKind = kupdKindPellarClient;
    updSetInfo(&product);
    const jobject listening = remoteSession(env);
    const jobject saving = remoteSession(env);
    ASSERT_NE(nullptr, listening);
    ASSERT_NE(nullptr, saving);
    // The native session behind the listening connection. It is handed to the helpers below, which
    // would otherwise look at the local session.
    CVelmoraSession* const native = nativeOf<CVelmoraSession>(env, listening);
    const std::string path = userPath(native) + "/PRmt";
    const jobject container = newContainer(env, listening);
    ASSERT_EQ("", takeException(env).className);
    watch(env, container, path.c_str());

    std::vector<std::string> threads;
    for (const char* value : {"first", "second"}) {
      SCOPED_TRACE(value);
      save(env, saving, path, packOf(env, value));
      ASSERT_EQ("", takeException(env).className);
      ASSERT_TRUE(awaitCalls(env, 1));
      const std::vector<std::string> calls = takeCalls(env);
      // Asserted before the first entry is used, and exact: a save that was reported twice would
      // fail here.
      ASSERT_EQ(1u, calls.size());
      // The name of the network thread is not known beforehand, so the expected line borrows it
      // from the call. This checks the session, the changed path and the watched path; the thread
      // is judged separately.
      EXPECT_EQ(callLine(env, listening, path, path, threadOf(calls[0])), calls[0]);
      EXPECT_NE("main", threadOf(calls[0]));
      threads.push_back(threadOf(calls[0]));
    }
    // The name serves as the thread's identity. A thread that was detached and attached again for
    // each report would normally come back under a new generated name.
    EXPECT_EQ(threads[0], threads[1]) << "the network thread stays attached";
    EXPECT_EQ("second", storeValue(path.c_str(), native));

    // The copy carries the user's named sets.
    createSet(env, listening, "Remote", packOf(env, "copied"));
    ASSERT_EQ("", takeException(env).className);
    // The session's tree learns of the set from the store's change report,
    // on the network thread, and the copy is of that tree.
    ASSERT_TRUE(eventually([&] { return holdsUserSet(native, kColumns, "Remote"); }));
    takeError();  // of the looks before the set arrived
    const std::string users = root.path("conf/Options/Users");
    // The name must be absent before the copy; only then does the file found afterwards prove that
    // the copy wrote it.
    EXPECT_EQ(std::vector<std::string>{}, filesHolding(users, "Remote"));
    callStaticVoid(env, kPrefsClass, "writePreferencesForLocalUser1", kSessionOnly, listening);
    EXPECT_EQ("", takeException(env).className);
    // The local user's files of record (one folder per user UID).
    const std::vector<std::string> copied = filesHolding(users, "Remote");
    // Exactly one file, so the set went to a single user's folder and to one file in it. The
    // assertion also guards the use of the first entry below.
    ASSERT_EQ(1u, copied.size());
    EXPECT_EQ("Collections.xml", fs::path(copied[0]).filename().string());
    finalizeObject(env, container);
  });
}

}  // namespace
}  // namespace preferences_natives

// The exported helpers that call the Java runtime, found in the bridge by
// name as the class library finds them: what each gives, a Java method that
// throws, the global references of the stack traces, and the caller check
// that guards reading protected texts back.

#include <jvmti.h>

#include <gtest/gtest.h>

#include <string>

#include "BridgeTestSupport.h"
#include "CPrefs.h"
#include "CStdSet.h"
#include "CXString.h"
#include "Encryption.h"
#include "TestErrors.h"
#include "jniJavaHost.h"

namespace {

// The helpers, as the bridge exports them.
struct tHelpers {
  // The cases below read 1 as success and 0 as failure, and the object comes back through the last
  // pointer. isCallingClass has no such pointer, since its result is the answer itself.
  int (*currentThread)(jobject*);
  // The trace comes back as a global reference, which the caller has to delete.
  int (*stackTrace)(jobject, jobjectArray*);
  int (*className)(jobject, jstring*);
  int (*classGetName)(jobject, jstring*);
  int (*mapGet)(jobject, jobject, jobject*);
  // The first set holds the allowed classes and the second those passed over. Both have the same
  // type, so swapping them would still compile.
  int (*isCallingClass)(JNIEnv*, const CStdSet<CXString>*, const CStdSet<CXString>*);
};

// The target type is deduced from the field that `out` points to, so the signatures written in
// tHelpers are the ones used for the calls. The cast checks nothing: a helper whose parameters
// change must be changed there too.
template <class Function>
void find(const char* name, Function* out) {
  *out = reinterpret_cast<Function>(jniFindVelmoraJCFunction(name));
  // A name that is not found fails the case but does not end it, and the pointer stays null. That
  // is why the cases assert a pointer before they call through it.
  EXPECT_NE(nullptr, *out) << name;
}

tHelpers helpers() {
  tHelpers found{};
  find("JJavaLangThread_getCurrentThread", &found.currentThread);
  find("JJavaLangThread_getStackTrace_asGlobalRef", &found.stackTrace);
  find("JJavaLangStackTraceElement_getClassName", &found.className);
  find("JJavaLangClass_getName", &found.classGetName);
  find("JJavaUtilMap_get", &found.mapGet);
  find("JJavaLangThread_isCallingClass", &found.isCallingClass);
  return found;
}

// The caller check with one allowed class and nothing else passed over.
int calledFrom(const tHelpers& call, JNIEnv* env, const char* allowedClass) {
  CStdSet<CXString> allowed;
  // Class names are given with dots here, as Java reports them, not with the slashes that
  // FindClass takes.
  allowed.add(CXString(allowedClass));
  const CStdSet<CXString> skipped;
  return call.isCallingClass(env, &allowed, &skipped);
}

// The number of JNI global references the virtual machine holds, through
// its tool interface.
int globalReferences(JNIEnv* env) {
  JavaVM* machine = nullptr;
  jvmtiEnv* tool = nullptr;
  // Any step that fails gives -1, which no real count can be.
  if (env->GetJavaVM(&machine) != JNI_OK ||
      machine->GetEnv(reinterpret_cast<void**>(&tool), JVMTI_VERSION_1_2) != JNI_OK)
    return -1;
  jvmtiCapabilities wanted{};
  // FollowReferences may only be used by an environment that has this capability, though nothing
  // is tagged here.
  wanted.can_tag_objects = 1;
  if (tool->AddCapabilities(&wanted) != JVMTI_ERROR_NONE) return -1;
  jvmtiHeapCallbacks callbacks{};
  // The tool interface takes a plain function pointer, so the lambda captures nothing and reaches
  // the counter through the user data pointer, the last argument of FollowReferences.
  callbacks.heap_reference_callback = [](jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo*, jlong, jlong,
                                         jlong, jlong*, jlong*, jint, void* count) -> jint {
    if (kind == JVMTI_HEAP_REFERENCE_JNI_GLOBAL) ++*static_cast<int*>(count);
    return 0;  // the roots are enough
  };
  int count = 0;
  // With no starting object the walk begins at the heap roots, where the JNI global references are
  // reported, and no class or heap filter leaves any out.
  if (tool->FollowReferences(0, nullptr, nullptr, &callbacks, &count) != JVMTI_ERROR_NONE) return -1;
  // GetEnv makes a new tool environment for each request, so each count gives its own back.
  tool->DisposeEnvironment();
  return count;
}

// "secret" protected under variant 5.
jbyteArray scrambledSecret(JNIEnv* env) {
  // The same 5 is passed to the decrypt calls below, so a refusal there does not come from a
  // differing variant.
  return static_cast<jbyteArray>(callStatic<jobject>(env, kEncryptionClass, "encrypt1", "(ILjava/lang/String;)[B",
                                                     jint(5), env->NewStringUTF("secret")));
}

using RuntimeHelpers = JavaBridgeTest;

// The calls build on each other: the thread from the first helper is asked for its trace, and the
// first element of that trace for its class name.
TEST_F(RuntimeHelpers, EachGivesWhatItsJavaMethodReturns) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const tHelpers call = helpers();
    ASSERT_NE(nullptr, call.mapGet);

    jobject thread = nullptr;
    ASSERT_EQ(1, call.currentThread(&thread));
    const jclass threadClass = env->FindClass("java/lang/Thread");
    const jobject expectedThread = env->CallStaticObjectMethod(
        threadClass, env->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;"));
    ASSERT_FALSE(env->ExceptionCheck());
    // Two references to one object can differ as pointers, so only IsSameObject can compare them.
    EXPECT_TRUE(env->IsSameObject(expectedThread, thread));

    jobjectArray trace = nullptr;
    ASSERT_EQ(1, call.stackTrace(thread, &trace));
    EXPECT_EQ(JNIGlobalRefType, env->GetObjectRefType(trace));
    ASSERT_GT(env->GetArrayLength(trace), 0);
    jstring name = nullptr;
    ASSERT_EQ(1, call.className(env->GetObjectArrayElement(trace, 0), &name));
    EXPECT_EQ("java.lang.Thread", javaString(env, name)) << "the innermost frame is getStackTrace";
    // Unlike a local reference, this one would keep the array alive after the native code returns.
    jniDeleteGlobalRef(env, trace);

    // The name goes in with slashes and must come out with dots, as Class.getName writes it.
    ASSERT_EQ(1, call.classGetName(env->FindClass("java/lang/String"), &name));
    EXPECT_EQ("java.lang.String", javaString(env, name));

    const jobject map = newObject(env, "com/orvan/velmora/fixtures/ThrowingMap", "()V");
    const jmethodID put =
        env->GetMethodID(env->GetObjectClass(map), "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;");
    env->CallObjectMethod(map, put, env->NewStringUTF("key"), env->NewStringUTF("value"));
    ASSERT_FALSE(env->ExceptionCheck());
    jobject value = nullptr;
    ASSERT_EQ(1, call.mapGet(map, env->NewStringUTF("key"), &value));
    EXPECT_EQ("value", javaString(env, value));
    // An absent key is a success with a null object, not a failure. `value` still holds the text
    // of the call before, so the null shows that the helper wrote it.
    EXPECT_EQ(1, call.mapGet(map, env->NewStringUTF("absent"), &value));
    EXPECT_EQ(nullptr, value);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(0u, takeError());
  });
}

TEST_F(RuntimeHelpers, AMethodThatThrowsIsError51003AndNoObjectNothingCalled) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const tHelpers call = helpers();
    ASSERT_NE(nullptr, call.mapGet);
    const jobject map = newObject(env, "com/orvan/velmora/fixtures/ThrowingMap", "()V");
    // Starts as a real object, so that the null expected below proves that a failing call clears
    // the result.
    jobject value = env->NewStringUTF("stale");
    EXPECT_EQ(0, call.mapGet(map, env->NewStringUTF("throw"), &value));
    EXPECT_EQ(nullptr, value);
    EXPECT_FALSE(env->ExceptionCheck()) << "nothing is left pending";
    // The exception's message has become the parameter of the pending error, which is read before
    // takeError takes the error.
    EXPECT_EQ("the map refused the key", pendingErrorParam());
    EXPECT_EQ(51003u, takeError());

    jstring name = nullptr;
    jobjectArray trace = nullptr;
    // A null map, stack element, class or thread gives 0 and leaves no Java exception pending.
    EXPECT_EQ(0, call.mapGet(nullptr, env->NewStringUTF("key"), &value));
    EXPECT_EQ(0, call.className(nullptr, &name));
    EXPECT_EQ(0, call.classGetName(nullptr, &name));
    EXPECT_EQ(0, call.stackTrace(nullptr, &trace));
    EXPECT_EQ(nullptr, trace);
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

// A trace left behind at every check would hold one global reference each.
TEST_F(RuntimeHelpers, TheCallerCheckLeavesNoGlobalReferenceBehind) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const tHelpers call = helpers();
    ASSERT_NE(nullptr, call.isCallingClass);
    const int before = globalReferences(env);
    // Rules out the -1 of a count that failed, which would make the difference below meaningless.
    ASSERT_GE(before, 0);
    // The answer is 0 each time because the allowed class is not on the stack of a call from
    // native code.
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(0, calledFrom(call, env, "com.orvan.velmora.fixtures.AllowedCaller"));
    // One reference left per check would add 10000. The bound of 100 leaves room for references
    // that the virtual machine itself makes meanwhile.
    EXPECT_LT(globalReferences(env) - before, 100);
  });
}

// Called from native code the stack holds only java.lang.Thread, which is
// always passed over, even when it is listed as allowed.
TEST_F(RuntimeHelpers, AStackOfPassedOverFramesOnlyIsNoAllowedCaller) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const tHelpers call = helpers();
    ASSERT_NE(nullptr, call.isCallingClass);
    EXPECT_EQ(0, calledFrom(call, env, "java.lang.Thread"));
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

// Reading back is for the classes of the setting; Encryption's own frames
// are passed over.
TEST_F(RuntimeHelpers, OnlyTheInnermostOtherClassDecidesWhoReadsBack) {
  constexpr char kAllowedCaller[] = "com/orvan/velmora/fixtures/AllowedCaller";
  struct tCase {
    const char* className;
    const char* method;
    bool allowed;
  };
  // The third row is the telling one: an allowed class starts the call, but another class stands
  // between it and Encryption, so the text is refused.
  const tCase cases[] = {
      {kAllowedCaller, "decryptDirectly", true},
      {kAllowedCaller, "decryptThroughHelpers", true},
      {kAllowedCaller, "decryptThroughOutsider", false},
      {"com/orvan/velmora/fixtures/Outsider", "decrypt", false},
      {kEncryptionClass, "decrypt", false},  // called from native code: Encryption frames only
  };
  inJavaProcess([&](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    setProduct("BridgeCallers");
    // The allowed class is the second entry, after a comma and a space, so the case also covers
    // how the list is split.
    ASSERT_EQ(1, CPrefs().setPrefString(kjcDecryptCallersKey,
                                        CXString("com.example.Other, com.orvan.velmora.fixtures.AllowedCaller"), 1));
    const jbyteArray scrambled = scrambledSecret(env);
    ASSERT_NE(nullptr, scrambled);
    for (const tCase& c : cases) {
      const jobject text =
          callStatic<jobject>(env, c.className, c.method, "(I[B)Ljava/lang/String;", jint(5), scrambled);
      // The exception is taken before the text is looked at, since most JNI functions must not be
      // called while one is pending.
      const tThrown thrown = takeException(env);
      EXPECT_EQ(c.allowed ? "secret" : "<null>", javaString(env, text)) << c.className << "." << c.method;
      EXPECT_EQ(c.allowed ? "" : kGeneral, thrown.className) << c.className << "." << c.method;
    }
  });
}

TEST_F(RuntimeHelpers, WithoutTheSettingNoClassReadsBack) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    // This product name differs from the one under which the case above writes its setting.
    setProduct("BridgeNoCallers");
    const jbyteArray scrambled = scrambledSecret(env);
    // The same class and method that read the text back above, so only the setting makes the
    // difference.
    const jobject text = callStatic<jobject>(env, "com/orvan/velmora/fixtures/AllowedCaller", "decryptDirectly",
                                             "(I[B)Ljava/lang/String;", jint(5), scrambled);
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

}  // namespace

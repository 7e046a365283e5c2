// The Java host with a real virtual machine: start from the fixture
// configuration, the fixture application, attached threads, garbage
// collection and the fixture bridge library. Each case runs in a child
// process of its own (JavaTestSupport.h).

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <fstream>
#include <thread>

#include "CJNIClassRegistration.h"
#include "JavaTestSupport.h"
#include "TestErrors.h"
#include "VelmoraNamespaces.h"
#include "jniJavaHost.h"

namespace {

constexpr char kApplication[] = FIXTURE_PACKAGE "FixtureApplication";
constexpr char kGCProbe[] = FIXTURE_PACKAGE "GCProbe";

using JavaHost = JavaHostTest;

TEST_F(JavaHost, StartsTheMachineAndTheApplicationAndStopsTheApplication) {
  tFixtureConfig config;
  config.args = {"-Dvelmora.home=${APPLICATION_HOME}"};
  writeConfig(config);
  inOwnProcess([&] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(1, jniAttachCurrentThread(&env));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(1, jniIsJavaVMStarted());
    // The configured options reached the machine, placeholders replaced;
    // the requested "5.0" was asked for as JNI 1.4, which the machine takes.
    EXPECT_EQ(appFolder(), systemProperty(env, "velmora.home"));
    EXPECT_EQ(0, staticIntField(env, kApplication, "starts"));

    EXPECT_EQ(1, jniStartJavaApplication());
    EXPECT_EQ(1, jniStartJavaApplication());
    EXPECT_EQ(1, staticIntField(env, kApplication, "starts"));

    // A second thread is attached as a daemon, to the same machine.
    std::thread([] {
      JNIEnv* threadEnv = nullptr;
      ASSERT_EQ(1, jniAttachCurrentThread(&threadEnv));
      EXPECT_TRUE(callStaticBoolean(threadEnv, kApplication, "currentThreadIsDaemon"));
      EXPECT_EQ(1, jniDetachCurrentThread());
    }).join();

    EXPECT_EQ(1, jniStopJavaVM());
    EXPECT_EQ(1, staticIntField(env, kApplication, "stops"));
    EXPECT_EQ(1, jniIsJavaVMStarted());  // the machine stays
    JavaVM* vm = nullptr;
    EXPECT_EQ(1, jniGetJavaVM(&vm));
    EXPECT_NE(nullptr, vm);

    // The configuration is gone: nothing starts or stops any more.
    EXPECT_EQ(1, jniStopJavaVM());
    EXPECT_EQ(1, jniStartJavaApplication());
    EXPECT_EQ(1, staticIntField(env, kApplication, "stops"));
    EXPECT_EQ(1, staticIntField(env, kApplication, "starts"));
  });
}

TEST_F(JavaHost, AnExceptionOfTheStopMethodIsNotLeftPending) {
  tFixtureConfig config;
  config.stopMethod = "stopThrowing";
  writeConfig(config);
  inOwnProcess([] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(1, jniAttachCurrentThread(&env));
    EXPECT_EQ(1, jniStopJavaVM());
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(1, staticIntField(env, kApplication, "stops"));
  });
}

TEST_F(JavaHost, AMissingStartMethodIsReportedAndNothingRuns) {
  tFixtureConfig config;
  config.startMethod = "noSuchMethod";
  writeConfig(config);
  inOwnProcess([] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(1, jniAttachCurrentThread(&env));
    EXPECT_EQ(0, jniStartJavaApplication());
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(0, staticIntField(env, kApplication, "starts"));
  });

  config.startMethod = "";
  writeConfig(config);
  inOwnProcess([] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(1, jniAttachCurrentThread(&env));
    EXPECT_EQ(1, jniStartJavaApplication());  // nothing to start
    EXPECT_EQ(0, staticIntField(env, kApplication, "starts"));
  });
}

TEST_F(JavaHost, AMachineThatCannotBeCreatedIsError2) {
  tFixtureConfig config;
  config.ignoreUnrecognized = "false";
  config.args = {"-Xvelmora-no-such-option"};
  writeConfig(config);
  inOwnProcess([] {
    takeError();
    JNIEnv* env = nullptr;
    EXPECT_EQ(0, jniAttachCurrentThread(&env));
    EXPECT_EQ(nullptr, env);
    EXPECT_EQ(unsigned(kjniErrUnavailable), takeError());
    EXPECT_EQ(0, jniIsJavaVMStarted());
  });
}

TEST_F(JavaHost, AMissingOrInvalidConfigurationStartsNothing) {
  auto startsNothing = [] {
    JavaVM* vm = nullptr;
    EXPECT_EQ(0, jniGetJavaVM(&vm));
    EXPECT_EQ(nullptr, vm);
    JNIEnv* env = nullptr;
    EXPECT_EQ(0, jniAttachCurrentThread(&env));
    EXPECT_EQ(0, jniIsJavaVMStarted());
    EXPECT_EQ(nullptr, jniFindVelmoraJCFunction("fixtureBridgeInitCount"));
  };
  installBridge();
  inOwnProcess(startsNothing);

  // An empty "Args" makes the whole configuration invalid.
  std::ofstream(root.path("conf/JVMConfig.xml")) << "<JVMConfig xmlns='" << kServerConfigNamespaceURI
                                                 << "'><Args/><Class>" << kApplication << "</Class></JVMConfig>";
  inOwnProcess(startsNothing);
}

TEST_F(JavaHost, AMachineOfTheHostingJavaProcessIsOnlyRecorded) {
  writeConfig();  // never read
  inOwnProcess([] {
    JavaVM* const hosting = reinterpret_cast<JavaVM*>(0x1000);  // never called
    EXPECT_EQ(1, jniSetJavaVM(hosting));
    EXPECT_EQ(1, jniIsJavaVMStarted());
    JavaVM* vm = nullptr;
    EXPECT_EQ(1, jniGetJavaVM(&vm));
    EXPECT_EQ(hosting, vm);
    EXPECT_EQ(1, jniStopJavaVM());  // no configuration: nothing to stop
    EXPECT_EQ(1, jniIsJavaVMStarted());
  });
}

// The registration of the concurrent-start case: its initialisation runs
// inside the start, slowly, so that the second caller arrives while the
// first start runs.
std::atomic<int> g_slowInits{0};
void slowInit() {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ++g_slowInits;
}

TEST_F(JavaHost, TwoFirstUsersAtOnceSeeOneStart) {
  writeConfig();
  inOwnProcess([] {
    static tJavaMethodDescriptor methods[] = {{1, "callNative", "()I", nullptr}};
    static CJNIClassRegistration registration(FIXTURE_PACKAGE "Registered$C", nullptr, slowInit, nullptr, 0, methods,
                                              1);
    std::barrier meeting(2);
    std::atomic<int> attached{0}, sawFinishedStart{0};
    auto firstUse = [&] {
      meeting.arrive_and_wait();
      JNIEnv* env = nullptr;
      if (jniAttachCurrentThread(&env) && env) ++attached;
      if (g_slowInits == 1) ++sawFinishedStart;
    };
    std::thread first(firstUse), second(firstUse);
    first.join();
    second.join();
    EXPECT_EQ(2, attached.load());
    EXPECT_EQ(2, sawFinishedStart.load());  // neither returned before the start ended
    EXPECT_EQ(1, g_slowInits.load());
  });
}

TEST_F(JavaHost, AForcedCollectionAlwaysRunsAndAnIdleRoundOnlyWhenDue) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(1, jniAttachCurrentThread(&env));
    // A long interval, so that a slow run does not reach the next time.
    EXPECT_EQ(1, setAutomaticGarbageCollectionInterval(3600));
    callStaticVoid(env, kGCProbe, "arm");
    EXPECT_EQ(1, jniDoIdle());  // nothing requested
    EXPECT_FALSE(callStaticBoolean(env, kGCProbe, "collected"));
    EXPECT_EQ(1, requestGarbageCollection());
    EXPECT_EQ(1, jniDoIdle());  // requested, but the interval has not passed
    EXPECT_FALSE(callStaticBoolean(env, kGCProbe, "collected"));

    EXPECT_EQ(1, jniRunGC(1));
    EXPECT_TRUE(callStaticBoolean(env, kGCProbe, "collected"));
    EXPECT_EQ(0u, takeError());
  });
}

TEST_F(JavaHost, ObjectsAndGlobalReferences) {
  writeConfig();
  inOwnProcess([] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(1, jniAttachCurrentThread(&env));
    const jclass type = env->FindClass("java/lang/StringBuilder");
    const jmethodID constructor = env->GetMethodID(type, "<init>", "(I)V");
    jobject object = nullptr;
    ASSERT_EQ(1, newJavaObject(&object, env, type, constructor, jint(16)));
    jobject global = nullptr;
    ASSERT_EQ(1, jniNewGlobalRef(env, object, &global));
    EXPECT_TRUE(env->IsSameObject(object, global));
    EXPECT_EQ(1, jniDeleteGlobalRef(env, global));

    // A constructor that throws makes no object.
    const jclass array = env->FindClass("java/util/ArrayList");
    jobject none = nullptr;
    EXPECT_EQ(0, newJavaObject(&none, env, array, env->GetMethodID(array, "<init>", "(I)V"), jint(-1)));
    EXPECT_EQ(nullptr, none);
    EXPECT_TRUE(env->ExceptionCheck());
    env->ExceptionClear();
  });
}

TEST_F(JavaHost, TheBridgeLibraryLoadsOnceAndKeepsItsClassesRegistered) {
  writeConfig();
  installBridge();
  inOwnProcess([] {
    EXPECT_EQ(nullptr, jniFindVelmoraJCFunction("JItem_validate"));  // not exported by the fixture
    auto initCount = reinterpret_cast<int (*)()>(jniFindVelmoraJCFunction("fixtureBridgeInitCount"));
    auto ask = reinterpret_cast<int (*)(JNIEnv*)>(jniFindVelmoraJCFunction("fixtureBridgeAsk"));
    ASSERT_NE(nullptr, initCount);
    ASSERT_NE(nullptr, ask);
    EXPECT_EQ(1, jniLoadVelmoraJC());
    EXPECT_EQ(1, initCount());  // registered once
    JNIEnv* env = nullptr;
    ASSERT_EQ(1, jniAttachCurrentThread(&env));
    EXPECT_EQ(42, ask(env));  // the bridge's native answers through its Java method
  });
}

TEST_F(JavaHost, AMissingBridgeLibraryFailsEveryLookup) {
  writeConfig();
  inOwnProcess([] {
    EXPECT_EQ(0, jniLoadVelmoraJC());
    EXPECT_EQ(nullptr, jniFindVelmoraJCFunction("fixtureBridgeInitCount"));
    EXPECT_EQ(1, jniIsJavaVMStarted());  // the machine was started for it
  });
}

}  // namespace

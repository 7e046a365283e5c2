// The Java API as a plain Java program uses it: the registration of every
// class of the shipped velmora.jar alone, and the API's Java tests
// (tests/java/com/orvan/velmora/apitests, JUnit 5), those that reach a
// server against the project's server program serving a catalog of
// sample photos. Each JUnit class runs
// in a virtual machine of its own, in a child process (BridgeTestSupport.h),
// through the JUnit platform's console launcher; the runner gives the tests
// the installation as system properties and natives that kill and start
// the server and count the process's native objects.

#include <jni.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CJNIClassRegistration.h"
#include "CObjectHeap.h"
#include "ServedBridgeTest.h"
#include "TestPaths.h"

namespace {

constexpr char kInstallationClass[] = "com/orvan/velmora/apitests/Installation";
constexpr char kLauncherClass[] = "org/junit/platform/console/ConsoleLauncher";
// The sample photos cataloged into the served catalog, and the searches
// of each of the eight threads (a count, not a time: the same comparisons
// on a loaded machine as on an idle one).
constexpr unsigned kSamples = 40;
constexpr int kThreadRounds = 25;
// The bounds of a login's collections and of its server-side files in the
// installation of the forgotten collections' case, lowered from the
// defaults (1,024 and 4,000) through the server's configuration, so that
// its searches pass them several times over in a fifth of the searches
// that passed the defaults once.
constexpr int kLoginBound = 256;

// The installation of the running case, for the natives of its tests.
CServedInstallation* g_served = nullptr;

// Whether the process has exited (a zombie its parent has not reaped).
bool exited(pid_t pid) {
  const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
}

void JNICALL killServer(JNIEnv*, jclass) {
  const pid_t server = g_served->serverProcess();
  if (server <= 0) return;
  kill(server, SIGKILL);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!exited(server) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The server is the parent's child: this process only forgets it.
  g_served->endServer(SIGKILL);
}

void JNICALL startServer(JNIEnv* env, jclass) {
  const std::string failed = g_served->startServer();
  if (!failed.empty()) env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), failed.c_str());
}

jint JNICALL liveNativeObjects(JNIEnv*, jclass) { return CObjectHeap::countObjects(); }

JNINativeMethod g_installationNatives[] = {
    {const_cast<char*>("killServer"), const_cast<char*>("()V"), reinterpret_cast<void*>(killServer)},
    {const_cast<char*>("startServer"), const_cast<char*>("()V"), reinterpret_cast<void*>(startServer)},
    {const_cast<char*>("liveNativeObjects"), const_cast<char*>("()I"), reinterpret_cast<void*>(liveNativeObjects)},
};

// Runs the JUnit class `className` through the JUnit platform's console
// launcher: its exit code, -1 when it cannot run.
int launchJUnit(JNIEnv* env, const std::string& className) {
  const std::vector<std::string> texts = {"--disable-banner", "--disable-ansi-colors", "--details=tree",
                                          "--fail-if-no-tests", "--select-class=" + className};
  const jobjectArray arguments = env->NewObjectArray(jsize(texts.size()), env->FindClass("java/lang/String"), nullptr);
  for (size_t i = 0; i < texts.size(); ++i) env->SetObjectArrayElement(arguments, jsize(i), javaText(env, texts[i]));
  const jclass system = env->FindClass("java/lang/System");
  const jobject out = env->GetStaticObjectField(system, env->GetStaticFieldID(system, "out", "Ljava/io/PrintStream;"));
  const jobject err = env->GetStaticObjectField(system, env->GetStaticFieldID(system, "err", "Ljava/io/PrintStream;"));
  jmethodID execute = nullptr;
  const jclass launcher = findStaticMethod(env, kLauncherClass, "execute",
                                           "(Ljava/io/PrintStream;Ljava/io/PrintStream;[Ljava/lang/String;)"
                                           "Lorg/junit/platform/console/ConsoleLauncherExecutionResult;",
                                           &execute);
  if (!execute) return -1;
  const jobject result = env->CallStaticObjectMethod(launcher, execute, out, err, arguments);
  if (!result || env->ExceptionCheck()) {
    env->ExceptionDescribe();
    return -1;
  }
  return callMethod<jint>(env, result, "getExitCode", "()I");
}

// The classes of the shipped jar, registered as the bridge's start
// registers them: every class the bridge serves must be there, with each
// native, constructor and Java method the bridge names, of its signature.
// (The fixtures beside the jar serve only the registrations of this test
// program's own cases; the API's classes come from the jar, which the
// JUnit class RegistrationTest checks.)
using JavaAPIRegistration = JavaBridgeTest;

TEST_F(JavaAPIRegistration, EveryClassOfTheShippedJarRegistersWithTheBridge) {
  inJavaProcess([](JNIEnv* env) {
    ASSERT_NE(nullptr, env->FindClass(kVelmoraClass)) << "loads the bridge";
    EXPECT_EQ(1, registerNativeMethods(env));
    EXPECT_FALSE(env->ExceptionCheck());
  });
}

// The JUnit class of what the bridge requires of the jar's classes, which
// reaches no server: run without the served installation.
TEST_F(JavaAPIRegistration, TheClassesAreThoseTheBridgeRequires) {
  javaFolder = root.path();
  inJavaProcess([](JNIEnv* env) { EXPECT_EQ(0, launchJUnit(env, "com.orvan.velmora.apitests.RegistrationTest")); },
                kAPITests);
}

class JavaAPI : public ServedBridgeTest {
 protected:
  void SetUp() override {
    ServedBridgeTest::SetUp();
    if (HasFatalFailure()) return;
    const std::string samples = served.writeSamples("samples", kSamples);
    ASSERT_NE("", samples);
    const tToolRun cataloged = served.runProgram("VelmoraTool", served.toolArguments("-catalog", {samples}));
    // One "A" line a photo; the manifest beside them is a file no filter reads.
    ASSERT_EQ(size_t(kSamples), occurrencesIn("\n" + cataloged.out, "\nA\t")) << cataloged.out;
    // The README's example reads the password where a user keeps it.
    setenv("VELMORA_PASSWORD", CServedInstallation::kPassword, 1);
  }
  void TearDown() override {
    unsetenv("VELMORA_PASSWORD");
    ServedBridgeTest::TearDown();
  }
  // Lowers both bounds of a login to `loginBound` when a fixture sets it.
  void beforeStart() override {
    if (loginBound == 0) return;
    const std::string bound = std::to_string(loginBound);
    ASSERT_EQ("", addServerSettings(served.root(),
                                    {{"MaxCollectionsPerLogin", bound}, {"MaxTemporaryFilesPerLogin", bound}}));
  }

  // The bound of a login's collections and of its server-side files; 0:
  // the defaults.
  int loginBound = 0;

  // Runs the JUnit class `className` of the API's tests; every test of it
  // must pass.
  void runTests(const std::string& className) {
    javaOptions = {"-Dvelmora.home=" + root.path(),
                   "-Dvelmora.test.home=" + root.path(),
                   "-Dvelmora.test.server=" + served.address(),
                   std::string("-Dvelmora.test.login=") + CServedInstallation::kAdministrator,
                   std::string("-Dvelmora.test.password=") + CServedInstallation::kPassword,
                   std::string("-Dvelmora.test.catalog=") + CServedInstallation::kCatalog,
                   "-Dvelmora.test.samples=" + std::to_string(kSamples),
                   "-Dvelmora.test.serverLog=" + served.root() + "/var/logs/VelmoraServer.log",
                   "-Dvelmora.test.threadRounds=" + std::to_string(kThreadRounds),
                   "-Dvelmora.test.loginBound=" + std::to_string(loginBound),
                   std::string("-Dvelmora.test.readme=") + VELMORA_README,
                   std::string("-Dvelmora.test.example=") + VELMORA_JAVA_EXAMPLE};
    // What the tests write goes into the case's folder.
    javaFolder = root.path();
    const pid_t original = served.serverProcess();
    inJavaProcess(
        [&](JNIEnv* env) {
          g_served = &served;
          const jclass installation = env->FindClass(kInstallationClass);
          ASSERT_NE(nullptr, installation);
          ASSERT_EQ(0,
                    env->RegisterNatives(installation, g_installationNatives, jint(std::size(g_installationNatives))));
          EXPECT_EQ(0, launchJUnit(env, className));
          // A server this process started goes with it.
          if (served.serverProcess() != original) served.endServer(SIGTERM);
        },
        kAPITests);
  }
};

TEST_F(JavaAPI, IdiomsAndFailureTexts) { runTests("com.orvan.velmora.apitests.ApiTest"); }

TEST_F(JavaAPI, TheReadmesExampleRunsAsPrinted) { runTests("com.orvan.velmora.apitests.ExampleTest"); }

TEST_F(JavaAPI, EightThreadsOfOneLoginGetWhatOneThreadGot) { runTests("com.orvan.velmora.apitests.ThreadsTest"); }

class JavaAPIOfLowBounds : public JavaAPI {
 protected:
  JavaAPIOfLowBounds() { loginBound = kLoginBound; }
};

TEST_F(JavaAPIOfLowBounds, ForgottenCollectionsAreReleasedInTime) {
  runTests("com.orvan.velmora.apitests.ForgottenCollectionsTest");
}

TEST_F(JavaAPI, ALostServerGivesClearExceptionsAndANewLoginWorks) {
  runTests("com.orvan.velmora.apitests.ServerRestartTest");
}

}  // namespace

// The worker's trigger action in a virtual machine of the test's own: the
// stand-in trigger classes (tests/java) record what they are handed, and
// the stand-in bridge library wraps the client's connection to the served
// logins (ServerTestSupport.h) as a Java server. The case runs with a
// library folder of its own (hard links of the application folder's) that
// holds the stand-in bridge: since a process works out its folders once,
// in a new process of this program that enters that folder before
// anything else, and there in a child, since a process can create one
// machine only.

#include <dlfcn.h>
#include <jni.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CCatalogerClient.h"
#include "ApplicationFolderCopy.h"
#include "ChildProcess.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "cataloging/WorkerClientProcess.h"
#include "jniJavaHost.h"
#include "ofiFiles.h"
#include "ospAppFolders.h"
#include "session/ServerTestSupport.h"
#include "support/CaseInNewProcess.h"
#include "support/PackObjects.h"

namespace fs = std::filesystem;

namespace {

// Names the program's path in the test's application folder to the new
// process.
constexpr char kProgramVariable[] = "VELMORA_TRIGGER_TEST_PROGRAM";

constexpr char kTriggerManager[] = "com/orvan/velmora/db/trigger/TriggerManager";
constexpr unsigned kJavaCallFailed = 51003;

// {6F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9}
constexpr _GUID kActionID = {0x6F1E2D3C, 0x4B5A, 0x4978, {0x86, 0x95, 0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xF9}};

// The application folder laid out under `root` (its modules hard links,
// so that they are where they are and not reached through symbolic links),
// with the stand-in bridge in its library folder; the program path of its
// bin.
std::string linkedApplicationFolder(const std::string& root) {
  std::error_code error = copyApplicationFolder(VELMORA_APP_DIR, root);
  EXPECT_FALSE(error) << error.message();
  // The run starts knowing no server, as a served installation does.
  fs::remove(root + "/conf/known_servers", error);
  EXPECT_FALSE(error) << error.message();
  // The link to the build's own bridge goes first: copying over it would
  // write the stand-in into the build's file.
  fs::remove(root + "/lib/libVelmoraJC.so", error);
  EXPECT_FALSE(error) << error.message();
  fs::copy_file(TRIGGER_BRIDGE_LIBRARY, root + "/lib/libVelmoraJC.so", error);
  EXPECT_FALSE(error) << error.message();
  return root + "/bin/VelmoraClassesTests";
}

// A small, quiet machine over the stand-in classes.
JavaVM* newMachine() {
  void* library = dlopen(JAVA_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  const auto create =
      library ? reinterpret_cast<jint (*)(JavaVM**, void**, void*)>(dlsym(library, "JNI_CreateJavaVM")) : nullptr;
  if (!create) return nullptr;
  std::string classPath = std::string("-Djava.class.path=") + TRIGGER_FIXTURES_JAR + ":" + ORVANLIB_JAVA_FIXTURES_JAR;
  JavaVMOption options[] = {{classPath.data(), nullptr},
                            {const_cast<char*>("-XX:-UsePerfData"), nullptr},
                            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
                            {const_cast<char*>("-Xmx64m"), nullptr}};
  JavaVMInitArgs args{JNI_VERSION_1_8, jint(std::size(options)), options, JNI_FALSE};
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  return create(&vm, reinterpret_cast<void**>(&env), &args) == JNI_OK ? vm : nullptr;
}

// The stand-in's static fields.
struct tRecorded {
  explicit tRecorded(JNIEnv* env) : m_env(env), m_class(env->FindClass(kTriggerManager)) {}

  int number(const char* field) {
    return m_env->GetStaticIntField(m_class, m_env->GetStaticFieldID(m_class, field, "I"));
  }
  jobject object(const char* field, const char* signature) {
    return m_env->GetStaticObjectField(m_class, m_env->GetStaticFieldID(m_class, field, signature));
  }
  jobject pack(const char* field) { return object(field, "Lcom/orvan/velmora/utils/JPack;"); }
  // The first field of the recorded action ID.
  long long actionData1() {
    const jobject id = object("actionID", "Lcom/orvan/velmora/GUID;");
    if (!id) return -1;
    return m_env->GetLongField(id, m_env->GetFieldID(m_env->GetObjectClass(id), "m_data1", "J"));
  }
  void failWith(const char* message) {
    m_env->SetStaticObjectField(m_class, m_env->GetStaticFieldID(m_class, "failure", "Ljava/lang/String;"),
                                message ? m_env->NewStringUTF(message) : nullptr);
  }

 private:
  JNIEnv* const m_env;
  const jclass m_class;
};

}  // namespace

TEST(CatalogerClientTrigger, TheJavaTriggerGetsTheServerThePacksTheConditionAndTheAction) {
  const TestFolder folder;
  runCaseInNewProcess("CatalogerClientTrigger.DISABLED_InItsApplicationFolder", kProgramVariable,
                      linkedApplicationFolder(folder.path("app")));
}

// The case's own process (run by the case above, skipped otherwise).
TEST(CatalogerClientTrigger, DISABLED_InItsApplicationFolder) {
  const char* program = std::getenv(kProgramVariable);
  if (!program) GTEST_SKIP() << "runs in a process of its own";
  const fs::path root = fs::path(program).parent_path().parent_path();
  inChildProcess([program, &root] {
    ASSERT_EQ(1, ofiInit(program));
    ASSERT_EQ(root / "lib", fs::path(ospGetLibDir())) << "the library folder is the test's";
    JavaVM* const vm = newMachine();
    ASSERT_TRUE(vm);
    ASSERT_EQ(1, jniSetJavaVM(vm));

    ServedLogins logins;
    tInProcessWorker worker;
    ASSERT_EQ(1, worker.client.connect(CXString(kServerAddress), 1, CXString(kLogin), CXString(kPassword), CXString()))
        << takeError();
    CInterfacePtr<IPack> info = newRec();
    info->putLong("Kind"_4cc, 7);
    CInterfacePtr<IPack> record = newRec();
    record->putString("Name"_4cc, CXString("a.tif"));
    ASSERT_EQ(1, worker.client.performVJCTriggerAction(info, 3, nullptr, kActionID, nullptr, record)) << takeError();
    EXPECT_EQ(u32(kPerformingTriggerAction), worker.reply().command);

    JNIEnv* env = nullptr;
    ASSERT_EQ(JNI_OK, vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4)) << "the thread stays attached";
    tRecorded recorded(env);
    EXPECT_EQ(1, recorded.number("calls"));
    EXPECT_NE(nullptr, recorded.object("server", "Lcom/orvan/velmora/Server;"));
    EXPECT_NE(nullptr, recorded.pack("info"));
    EXPECT_EQ(3, recorded.number("conditionType"));
    EXPECT_EQ(nullptr, recorded.pack("condition")) << "an absent pack is null";
    EXPECT_EQ(kActionID.Data1, u32(recorded.actionData1()));
    EXPECT_EQ(nullptr, recorded.pack("actionData"));
    EXPECT_NE(nullptr, recorded.pack("recordData"));

    // The trigger's exception is the request's error, with its message.
    recorded.failWith("no mail server");
    EXPECT_EQ(0, worker.client.performVJCTriggerAction(info, 3, nullptr, kActionID, nullptr, record));
    char line[512] = "";
    getErrorMessage(CXString("trigger"), line, sizeof line);
    EXPECT_NE(std::string::npos, std::string(line).find("no mail server")) << line;
    EXPECT_EQ(kJavaCallFailed, takeError());
    EXPECT_EQ(u32(kPerformingTriggerAction), worker.reply().command);

    // The next trigger runs on the same attachment.
    recorded.failWith(nullptr);
    EXPECT_EQ(1, worker.client.performVJCTriggerAction(nullptr, 0, nullptr, kActionID, nullptr, nullptr))
        << takeError();
    EXPECT_EQ(3, recorded.number("calls"));
    EXPECT_EQ(nullptr, recorded.pack("info"));
  });
  caseInNewProcessPassed();
}

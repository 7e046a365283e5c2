// The child processes, virtual machines and Java calls of the bridge's
// tests (BridgeTestSupport.h).

#include "BridgeTestSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ApplicationFolderCopy.h"
#include "COrvanCOM.h"
#include "TestPaths.h"
#include "updProductInfo.h"

namespace {

constexpr char kLog[] = "java.log";

// Sends the child's output, the virtual machine's included, to the log.
void captureOutput(const std::string& log) {
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return;
  dup2(fd, STDOUT_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

std::string classPathOf(tClassPath classPath) {
  switch (classPath) {
    case kAPITests:
      // The fixtures serve this program's own registrations, which the
      // bridge's start walks after the API's.
      return std::string(VELMORAJC_API_JAR) + ":" + VELMORAJC_API_TESTS_JAR + ":" + JUNIT_PLATFORM_JAR + ":" +
             VELMORAJC_FIXTURES_JAR + ":" + ORVANLIB_JAVA_FIXTURES_JAR;
    case kWithoutConfiguration:
      return std::string(VELMORAJC_API_WITHOUT_CONFIGURATION_JAR) + ":" + VELMORAJC_FIXTURES_JAR + ":" +
             ORVANLIB_JAVA_FIXTURES_JAR;
    case kShippedAPI:
      break;
  }
  return std::string(VELMORAJC_API_JAR) + ":" + VELMORAJC_FIXTURES_JAR + ":" + ORVANLIB_JAVA_FIXTURES_JAR;
}

// Whether the case releases native objects through the natives itself.
bool releasesByHand(tClassPath classPath) { return classPath == kShippedAPI || classPath == kWithoutConfiguration; }

jclass findClass(JNIEnv* env, const char* className) {
  const jclass type = env->FindClass(className);
  return env->ExceptionCheck() ? nullptr : type;
}

jmethodID staticMethod(JNIEnv* env, jclass type, const char* method, const char* signature) {
  const jmethodID id = type ? env->GetStaticMethodID(type, method, signature) : nullptr;
  return env->ExceptionCheck() ? nullptr : id;
}

}  // namespace

void JavaBridgeTest::SetUp() {
  ASSERT_TRUE(root.ok());
  for (const char* folder : {"bin", "lib", "var"}) root.makeFolder(folder);
  const std::filesystem::path appLib = std::filesystem::path(VELMORA_APP_DIR) / "lib";
  for (const auto& entry : std::filesystem::directory_iterator(appLib)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("libVelmoraJC", 0) != 0) std::filesystem::create_symlink(entry.path(), root.path("lib/" + name));
  }
  // The bridge's own file (a link to the build's where the file system
  // allows), not a symbolic link: its path resolves into this folder.
  ASSERT_FALSE(linkOrCopyFile(VELMORAJC_LIBRARY, root.path("lib/libVelmoraJC.so")));
  std::filesystem::copy(std::filesystem::path(VELMORA_APP_DIR) / "conf", root.path("conf"),
                        std::filesystem::copy_options::recursive);
}

JNIEnv* JavaBridgeTest::startJavaProcess(tClassPath classPath) const {
  captureOutput(root.path(kLog));
  if (!javaFolder.empty() && chdir(javaFolder.c_str()) != 0) {
    ADD_FAILURE() << "cannot enter " << javaFolder;
    return nullptr;
  }
  void* const jvm = dlopen(JAVA_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
  using tCreate = jint (*)(JavaVM**, void**, void*);
  const auto create = jvm ? reinterpret_cast<tCreate>(dlsym(jvm, "JNI_CreateJavaVM")) : nullptr;
  EXPECT_NE(nullptr, create) << dlerror();
  if (!create) return nullptr;
  std::vector<std::string> texts = {"-Djava.class.path=" + classPathOf(classPath),
                                    "-Djava.library.path=" + root.path("lib"),
                                    "-Xcheck:jni",
                                    "-XX:-UsePerfData",
                                    "-XX:+UseSerialGC",
                                    "-Xmx64m",
                                    // A case's machine lives for a second or so: the
                                    // quick compiler alone, on one thread, starts
                                    // sooner and costs less than the optimising one,
                                    // whose code would come too late to pay.
                                    "-XX:TieredStopAtLevel=1",
                                    "-XX:CICompilerCount=1"};
  // A case that releases the native objects through the natives itself
  // must not have the API release collected ones a second time.
  if (releasesByHand(classPath)) texts.push_back("-Dvelmora.releaseOnCollect=false");
  texts.insert(texts.end(), javaOptions.begin(), javaOptions.end());
  std::vector<JavaVMOption> options;
  for (std::string& text : texts) options.push_back({text.data(), nullptr});
  JavaVMInitArgs arguments{};
  arguments.version = JNI_VERSION_1_8;
  arguments.nOptions = jint(options.size());
  arguments.options = options.data();
  JavaVM* machine = nullptr;
  JNIEnv* env = nullptr;
  EXPECT_EQ(JNI_OK, create(&machine, reinterpret_cast<void**>(&env), &arguments));
  return env;
}

void JavaBridgeTest::expectCleanLog() const {
  const std::string log = TestFolder::read(root.path(kLog));
  EXPECT_EQ(std::string::npos, log.find("WARNING")) << "the JNI checks warned";
  if (::testing::Test::HasFailure()) std::cout << "---- the child's output\n" << log << "----\n";
}

void startBridge(JNIEnv* env, const char* home) {
  if (env->PushLocalFrame(kjcTestCallFrame) != 0) return;
  callStaticVoid(env, kVelmoraClass, "VelmoraStart1", "(Ljava/lang/String;)V",
                 home ? env->NewStringUTF(home) : nullptr);
  // The fixtures' listeners hear the events from the start on.
  callStaticVoid(env, "com/orvan/velmora/fixtures/EventFixtures", "install", "()V");
  env->PopLocalFrame(nullptr);
}

void stopBridge(JNIEnv* env) { callStaticVoid(env, kVelmoraClass, "VelmoraStop1", "()V"); }

jclass findStaticMethod(JNIEnv* env, const char* className, const char* method, const char* signature, jmethodID* out) {
  const jclass type = findClass(env, className);
  *out = staticMethod(env, type, method, signature);
  return type;
}

int staticIntField(JNIEnv* env, const char* className, const char* field) {
  if (env->PushLocalFrame(kjcTestCallFrame) != 0) return -1;
  const jclass type = findClass(env, className);
  const jfieldID id = type ? env->GetStaticFieldID(type, field, "I") : nullptr;
  const int value = env->ExceptionCheck() || !id ? -1 : int(env->GetStaticIntField(type, id));
  env->PopLocalFrame(nullptr);
  return value;
}

jlong longField(JNIEnv* env, jobject object, const char* field) {
  if (!object) return -1;
  const jfieldID id = env->GetFieldID(env->GetObjectClass(object), field, "J");
  if (!id) {
    env->ExceptionClear();
    return -1;
  }
  return env->GetLongField(object, id);
}

tThrown takeException(JNIEnv* env) {
  tThrown thrown;
  const jthrowable exception = env->ExceptionOccurred();
  if (!exception) return thrown;
  env->ExceptionClear();
  if (env->PushLocalFrame(kjcTestCallFrame) != 0) return thrown;
  const jclass type = env->GetObjectClass(exception);
  const jmethodID getName = env->GetMethodID(env->FindClass("java/lang/Class"), "getName", "()Ljava/lang/String;");
  const jobject name = env->CallObjectMethod(type, getName);
  if (!env->ExceptionCheck()) thrown.className = javaString(env, name);
  env->ExceptionClear();
  const jmethodID getMessage =
      env->GetMethodID(env->FindClass("java/lang/Throwable"), "getMessage", "()Ljava/lang/String;");
  const jobject message = env->CallObjectMethod(exception, getMessage);
  if (!env->ExceptionCheck()) thrown.message = javaString(env, message);
  const jclass bridgeException = findClass(env, "com/orvan/velmora/VelmoraException");
  if (bridgeException && env->IsInstanceOf(exception, bridgeException)) {
    thrown.number = env->GetIntField(exception, env->GetFieldID(bridgeException, "number", "I"));
    thrown.module = javaString(
        env, env->GetObjectField(exception, env->GetFieldID(bridgeException, "module", "Ljava/lang/String;")));
  }
  env->ExceptionClear();
  env->PopLocalFrame(nullptr);
  env->DeleteLocalRef(exception);
  return thrown;
}

jstring javaText(JNIEnv* env, const std::string& text) { return env->NewStringUTF(text.c_str()); }

std::string javaString(JNIEnv* env, jobject text) {
  if (!text) return "<null>";
  const jstring string = static_cast<jstring>(text);
  const char* const chars = env->GetStringUTFChars(string, nullptr);
  const std::string value = chars ? chars : "";
  if (chars) env->ReleaseStringUTFChars(string, chars);
  return value;
}

std::vector<std::string> javaStrings(JNIEnv* env, jobject array) {
  std::vector<std::string> texts;
  const auto strings = static_cast<jobjectArray>(array);
  const jsize count = strings ? env->GetArrayLength(strings) : 0;
  for (jsize index = 0; index < count; ++index) {
    const jobject element = env->GetObjectArrayElement(strings, index);
    texts.push_back(javaString(env, element));
    env->DeleteLocalRef(element);
  }
  return texts;
}

void setProduct(const char* name) {
  tProductInfo info{};
  std::strncpy(info.productName, name, sizeof info.productName - 1);
  updSetInfo(&info);
}

int frameworkUsersUntilGone() {
  int users = 0;
  for (; comGetFramework() && users < 1000; ++users) comExit();
  return users;
}

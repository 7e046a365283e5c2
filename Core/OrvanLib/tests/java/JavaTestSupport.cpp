// The application folders, configuration and Java calls of the virtual
// machine tests (JavaTestSupport.h).

#include "JavaTestSupport.h"

#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "IComponentsFactory.h"
#include "TestPaths.h"
#include "VelmoraNamespaces.h"
#include "comRegistry.h"
#include "jniJavaHost.h"
#include "ofiFiles.h"

namespace {

std::string element(const char* name, const std::string& text) {
  return "<" + std::string(name) + ">" + text + "</" + name + ">";
}

// The options that keep a test's virtual machine small and quiet: no
// performance-data file in /tmp, the serial collector, a small heap.
const char* const kLeanOptions[] = {"-XX:-UsePerfData", "-XX:+UseSerialGC", "-Xmx64m", "-Xss1m"};

bool noException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return true;
  env->ExceptionDescribe();
  env->ExceptionClear();
  ADD_FAILURE() << "a Java exception is pending";
  return false;
}

}  // namespace

void JavaHostTest::SetUp() {
  registerFakeDOM();
  for (const char* folder : {"bin", "conf", "lib"}) std::filesystem::create_directories(root.path(folder));
  std::ofstream(root.path("bin/tool")) << "";
}

void JavaHostTest::writeConfig(const tFixtureConfig& config) const {
  std::string args;
  for (const char* option : kLeanOptions) args += element("Arg", option);
  for (const std::string& arg : config.args) args += element("Arg", arg);
  std::ofstream(root.path("conf/JVMConfig.xml"))
      << "<?xml version='1.0' encoding='UTF-8'?>\n"
      << "<JVMConfig xmlns='" << kServerConfigNamespaceURI << "'>" << element("JVMPath", JAVA_JVM_LIBRARY)
      << element("Classpath", element("Path", JAVA_FIXTURES_JAR)) << element("Args", args)
      << element("Version", config.version)
      << (config.ignoreUnrecognized.empty() ? "" : element("IgnoreUnrecognizedArgs", config.ignoreUnrecognized))
      << element("Class", FIXTURE_PACKAGE "FixtureApplication") << element("StartMethod", config.startMethod)
      << element("StopMethod", config.stopMethod) << "</JVMConfig>\n";
}

void JavaHostTest::installBridge() const { root.copyFixture("libVelmoraJC", "lib/libVelmoraJC.so"); }

std::string JavaHostTest::appFolder() const {
  char resolved[PATH_MAX];
  return realpath(root.path().c_str(), resolved) ? resolved : root.path();
}

bool JavaHostTest::enterAppFolder() const {
  EXPECT_EQ(1, ofiInit(root.path("bin/tool").c_str()));
  return !::testing::Test::HasFailure();
}

int staticIntField(JNIEnv* env, const char* className, const char* field) {
  const jclass type = env->FindClass(className);
  const jfieldID id = type ? env->GetStaticFieldID(type, field, "I") : nullptr;
  const int value = id ? env->GetStaticIntField(type, id) : -1;
  noException(env);
  return value;
}

bool callStaticBoolean(JNIEnv* env, const char* className, const char* method) {
  const jclass type = env->FindClass(className);
  const jmethodID id = type ? env->GetStaticMethodID(type, method, "()Z") : nullptr;
  const bool value = id && env->CallStaticBooleanMethod(type, id);
  return noException(env) && value;
}

void callStaticVoid(JNIEnv* env, const char* className, const char* method) {
  const jclass type = env->FindClass(className);
  const jmethodID id = type ? env->GetStaticMethodID(type, method, "()V") : nullptr;
  if (id) env->CallStaticVoidMethod(type, id);
  noException(env);
}

std::string systemProperty(JNIEnv* env, const char* name) {
  const jclass type = env->FindClass(FIXTURE_PACKAGE "FixtureApplication");
  const jmethodID id =
      type ? env->GetStaticMethodID(type, "property", "(Ljava/lang/String;)Ljava/lang/String;") : nullptr;
  const jstring value =
      id ? static_cast<jstring>(env->CallStaticObjectMethod(type, id, env->NewStringUTF(name))) : nullptr;
  if (!noException(env) || !value) return "<none>";
  const char* chars = env->GetStringUTFChars(value, nullptr);
  const std::string text = chars ? chars : "";
  env->ReleaseStringUTFChars(value, chars);
  return text;
}

std::u16string javaText(JNIEnv* env, jstring text) {
  if (!text) return u"<null>";
  const jsize length = env->GetStringLength(text);
  std::u16string units(size_t(length), u'\0');
  env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
  return units;
}

jstring newJavaText(JNIEnv* env, const std::u16string& text) {
  return env->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
}

std::string javaClassName(JNIEnv* env, jobject object) {
  const jclass type = env->GetObjectClass(object);
  const jclass classClass = env->GetObjectClass(type);
  const jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
  const jstring name = static_cast<jstring>(env->CallObjectMethod(type, getName));
  if (!noException(env) || !name) return "<none>";
  const char* chars = env->GetStringUTFChars(name, nullptr);
  const std::string text = chars ? chars : "";
  env->ReleaseStringUTFChars(name, chars);
  return text;
}

jobject newJavaObjectOf(JNIEnv* env, const char* className) {
  const jclass type = env->FindClass(className);
  const jmethodID constructor = type ? env->GetMethodID(type, "<init>", "()V") : nullptr;
  const jobject object = constructor ? env->NewObject(type, constructor) : nullptr;
  noException(env);
  return object;
}

JNIEnv* attachedEnv() {
  JNIEnv* env = nullptr;
  EXPECT_EQ(1, jniAttachCurrentThread(&env));
  return env;
}

void registerOrvanComponents() {
  const osFileSpec path(ORVANCOMPONENTS_MODULE_PATH);
  ASSERT_EQ(1, comregRegister(&path, &CLSID_CComponentsFactory, nullptr, nullptr, 0, nullptr));
}

// The shared parts of the asset natives' tests (AssetTestSupport.h).

#include "AssetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BridgeTestSupport.h"
#include "TestErrors.h"
#include "jniConversions.h"

CInterfacePtr<CAsset> tAssetWorld::native(const std::string& name) const {
  CInterfacePtr<CAsset> asset;
  EXPECT_EQ(1, CAsset::newObject(nullptr, session, CXString(path(name).c_str()), CXString(), 1, &asset)) << takeError();
  return asset;
}

tAssetWorld assetWorld(JNIEnv* env, const std::string& home) {
  startBridge(env, home.c_str());
  tAssetWorld world;
  world.files = home + "/files";
  std::filesystem::create_directory(world.files);
  world.catalog = openRecords(home + "/Assets.vkf");
  if (world.catalog.catalog) {
    EXPECT_EQ(1, world.catalog.catalog->getVelmoraSession(&world.session)) << takeError();
  }
  return world;
}

std::string javaFailure(JNIEnv* env) {
  const tThrown exception = takeException(env);
  if (exception.className.empty()) return "";
  return exception.className + " " + std::to_string(exception.number) + " " + exception.module + " " +
         exception.message;
}

std::string textOf(JNIEnv* env, jobject object, const char* method) {
  return javaString(env, callMethod<jobject>(env, object, method, kTextResult));
}

jobject javaDate(JNIEnv* env, jlong milliseconds) { return newObject(env, "java/util/Date", "(J)V", milliseconds); }

jlong millisecondsOf(JNIEnv* env, jobject date) { return date ? callMethod<jlong>(env, date, "getTime", "()J") : -1; }

jbyteArray javaByteArray(JNIEnv* env, const std::string& bytes) {
  const jbyteArray array = env->NewByteArray(jsize(bytes.size()));
  env->SetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
  return array;
}

std::string utf8Of(JNIEnv* env, const CXString& text) {
  jstring made = nullptr;
  EXPECT_EQ(1, to_jstring(env, text, &made));
  return javaString(env, made);
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

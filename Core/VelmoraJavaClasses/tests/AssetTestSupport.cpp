// The shared parts of the asset natives' tests (AssetTestSupport.h).

#include "AssetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <utility>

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

_GUID nativeGUID(JNIEnv* env, jobject guid) {
  _GUID id{};
  EXPECT_EQ(1, to_GUID(env, guid, &id));
  return id;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

namespace {

// The little-endian `bytes` low bytes of `value`, appended.
void appendLittleEndian(std::string* out, uint32_t value, int bytes) {
  for (int index = 0; index < bytes; ++index) out->push_back(char((value >> (8 * index)) & 0xFF));
}

uint32_t crc32Of(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

// A ZIP archive of one stored (uncompressed) entry: its local header and
// data, its central directory entry and the end record.
std::string storedZip(const std::string& name, const std::string& data) {
  const uint32_t crc = crc32Of(data);
  const uint32_t size = uint32_t(data.size());
  const uint32_t nameSize = uint32_t(name.size());
  std::string zip;
  const auto put = [&](std::initializer_list<std::pair<uint32_t, int>> fields) {
    for (const auto& [value, bytes] : fields) appendLittleEndian(&zip, value, bytes);
  };
  put({{0x04034b50, 4},
       {20, 2},
       {0, 2},
       {0, 2},
       {0, 2},
       {0x21, 2},
       {crc, 4},
       {size, 4},
       {size, 4},
       {nameSize, 2},
       {0, 2}});
  zip += name + data;
  const uint32_t central = uint32_t(zip.size());
  put({{0x02014b50, 4},
       {20, 2},
       {20, 2},
       {0, 2},
       {0, 2},
       {0, 2},
       {0x21, 2},
       {crc, 4},
       {size, 4},
       {size, 4},
       {nameSize, 2},
       {0, 2},
       {0, 2},
       {0, 2},
       {0, 2},
       {0, 4},
       {0, 4}});
  zip += name;
  const uint32_t centralSize = uint32_t(zip.size()) - central;
  put({{0x06054b50, 4}, {0, 2}, {0, 2}, {1, 2}, {1, 2}, {centralSize, 4}, {central, 4}, {0, 2}});
  return zip;
}

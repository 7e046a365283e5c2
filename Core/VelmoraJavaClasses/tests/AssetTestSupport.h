// What the tests of the Java asset natives share: the case's started bridge
// with a local session that has the default asset-handling set and a folder
// of files reached through the file system's store, and short forms of the
// calls and checks they make again and again.

#ifndef VELMORAJC_TESTS_ASSET_TEST_SUPPORT_H
#define VELMORAJC_TESTS_ASSET_TEST_SUPPORT_H

#include <jni.h>

#include <string>

#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "ItemTestSupport.h"
#include "OrvanGUID.h"

constexpr char kAssetClass[] = "com/orvan/velmora/Asset";
constexpr char kAssetCollectionClass[] = "com/orvan/velmora/AssetCollection";
constexpr char kInvalidArgumentException[] = "com.orvan.velmora.exceptions.InvalidArgumentException";
constexpr char kTextResult[] = "()Ljava/lang/String;";
constexpr char kAssetResult[] = "()Lcom/orvan/velmora/Asset;";
constexpr char kAssetArgument[] = "(Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/Asset;";
constexpr char kSessionResult[] = "()Lcom/orvan/velmora/VelmoraSession;";

// The case's bridge, started on `home`, a local session with the default
// asset-handling set (given through a catalog of `home`) and the folder
// "files" of `home`, in which the case's assets lie.
struct tAssetWorld {
  tRecords catalog;
  CInterfacePtr<CVelmoraSession> session;
  std::string files;

  // The path of `name` in the folder; the folder itself for "".
  std::string path(const std::string& name) const { return name.empty() ? files : files + "/" + name; }
  // The file-store asset of `name`.
  CInterfacePtr<CAsset> native(const std::string& name) const;
  // The same as a Java Asset.
  jobject asset(JNIEnv* env, const std::string& name) const { return javaAsset(env, native(name)); }
};

tAssetWorld assetWorld(JNIEnv* env, const std::string& home);

// The pending Java exception as one line (class, number, module, message);
// "" when none is pending, which it then stays.
std::string javaFailure(JNIEnv* env);

// The text the method without arguments gives, "<null>" for null.
std::string textOf(JNIEnv* env, jobject object, const char* method);
jobject javaDate(JNIEnv* env, jlong milliseconds);
// The date's milliseconds; -1 for null.
jlong millisecondsOf(JNIEnv* env, jobject date);
jbyteArray javaByteArray(JNIEnv* env, const std::string& bytes);
// The GUID a Java GUID holds.
_GUID nativeGUID(JNIEnv* env, jobject guid);
// The text in UTF-8, through Java's conversion.
std::string utf8Of(JNIEnv* env, const CXString& text);

// A ZIP archive of one stored (uncompressed) entry.
std::string storedZip(const std::string& name, const std::string& data);

std::string fileBytes(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

#endif  // VELMORAJC_TESTS_ASSET_TEST_SUPPORT_H

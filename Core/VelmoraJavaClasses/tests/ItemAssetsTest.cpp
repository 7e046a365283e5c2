// The item natives on a record whose asset reference names a real file of
// the case's folder, reached through the file system's store: copying
// hands Java an Asset array, and deleting with the asset removes the file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CAssetReference.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"

namespace {

namespace fs = std::filesystem;

CInterfacePtr<CAsset> fileAsset(CVelmoraSession* session, const std::string& path) {
  CInterfacePtr<CAsset> asset;
  EXPECT_EQ(1, CAsset::newObject(nullptr, session, CXString(path.c_str()), CXString(), 1, &asset)) << takeError();
  return asset;
}

// The case's record with the file "photo.tif" of the folder as its asset.
struct tRecordWithFile {
  tOneRecord record;
  CInterfacePtr<CVelmoraSession> session;
  std::string file;
};

tRecordWithFile recordWithFile(JNIEnv* env, const std::string& folder) {
  tRecordWithFile made;
  made.record = oneRecord(env, folder);
  made.file = folder + "/photo.tif";
  std::ofstream(made.file) << "tiff";
  if (!made.record.item || !made.record.item->getVelmoraSession(&made.session)) return made;
  CInterfacePtr<CAsset> asset = fileAsset(made.session, made.file);
  CInterfacePtr<CAssetReference> reference;
  if (!asset || !CAssetReference::newObject(made.session, asset, 1, CXString(), &reference) ||
      !made.record.item->setAssetReferenceValue(g_fidAssetReference, reference) || !made.record.item->save())
    made.record.java = nullptr;
  return made;
}

jobject javaAsset(JNIEnv* env, CAsset* asset) {
  using tCreate = int (*)(JNIEnv*, CAsset*, jobject*);
  jobject made = nullptr;
  const auto create = bridgeFunction<tCreate>("createJava_Asset");
  EXPECT_TRUE(create && create(env, asset, &made));
  return made;
}

using ItemAssets = JavaBridgeTest;

}  // namespace

// The copy and its side-car copies come back as Java Asset objects, each
// with a native asset of its own; the item's file stays.
TEST_F(ItemAssets, CopyingHandsBackTheNewAssets) {
  inJavaProcess([this](JNIEnv* env) {
    tRecordWithFile record = recordWithFile(env, root.path());
    ASSERT_NE(nullptr, record.record.java) << takeError();
    fs::create_directory(root.path("out"));
    CInterfacePtr<CAsset> folder = fileAsset(record.session, root.path("out"));
    ASSERT_TRUE(folder);
    const jobject copies =
        callMethod<jobject>(env, record.record.java, "copyAsset1",
                            "(Lcom/orvan/velmora/Asset;)[Lcom/orvan/velmora/Asset;", javaAsset(env, folder));
    const tThrown thrown = takeException(env);
    ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.module << " " << thrown.message;
    ASSERT_NE(nullptr, copies);
    const jsize count = env->GetArrayLength(static_cast<jobjectArray>(copies));
    ASSERT_LE(1, count);
    for (jsize i = 0; i < count; ++i) {
      const jobject copy = env->GetObjectArrayElement(static_cast<jobjectArray>(copies), i);
      ASSERT_NE(nullptr, copy);
      EXPECT_EQ("com.orvan.velmora.Asset", className(env, copy));
      EXPECT_NE(0, longField(env, copy, "m_native"));
      callMethod<tVoid>(env, copy, "finalizeNative1", "()V");
      EXPECT_EQ("", takeException(env).className);
    }
    EXPECT_TRUE(fs::exists(root.path("out/photo.tif")));
    EXPECT_TRUE(fs::exists(record.file));
  });
}

// Deleting the item with its asset removes the record and the file.
TEST_F(ItemAssets, DeletingWithTheAssetRemovesTheFile) {
  inJavaProcess([this](JNIEnv* env) {
    tRecordWithFile record = recordWithFile(env, root.path());
    ASSERT_NE(nullptr, record.record.java) << takeError();
    int id = 0;
    ASSERT_EQ(1, record.record.item->getID(nullptr, &id));
    callMethod<tVoid>(env, record.record.java, "deleteItem1", "(Z)V", jboolean(JNI_TRUE));
    const tThrown thrown = takeException(env);
    ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.module << " " << thrown.message;
    EXPECT_FALSE(fs::exists(record.file));
    CInterfacePtr<CRecordItem> gone;
    EXPECT_EQ(0, record.record.catalog.records->getRecordItemByID(id, &gone));
    takeError();
  });
}

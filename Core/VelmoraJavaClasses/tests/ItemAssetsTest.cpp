// The item natives on a record whose asset reference names a real file of
// the case's folder, reached through the file system's store: copying
// and moving hand Java an Asset array, deleting with the asset removes the
// file, and re-cataloging answers the orphaned items.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"
#include "jniConversions.h"

namespace {

namespace fs = std::filesystem;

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
  if (!made.record.item || !made.record.item->getVelmoraSession(&made.session) ||
      !attachFile(made.session, made.record.item, made.file))
    made.record.java = nullptr;
  return made;
}

using ItemAssets = JavaBridgeTest;

}  // namespace

// The new asset and its side-car copies come back as Java Asset objects,
// each with a native asset of its own; a copy leaves the item's file, a
// move takes it away.
TEST_F(ItemAssets, CopyingAndMovingHandBackTheNewAssets) {
  inJavaProcess([this](JNIEnv* env) {
    tRecordWithFile record = recordWithFile(env, root.path());
    ASSERT_NE(nullptr, record.record.java) << takeError();
    const struct {
      const char* native;
      const char* folder;
      bool sourceStays;
    } cases[] = {{"copyAsset1", "copies", true}, {"moveAsset1", "moved", false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.native);
      fs::create_directory(root.path(c.folder));
      CInterfacePtr<CAsset> folder = fileAsset(record.session, root.path(c.folder));
      ASSERT_TRUE(folder);
      const jobject made =
          callMethod<jobject>(env, record.record.java, c.native,
                              "(Lcom/orvan/velmora/Asset;)[Lcom/orvan/velmora/Asset;", javaAsset(env, folder));
      const tThrown thrown = takeException(env);
      ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.module << " " << thrown.message;
      ASSERT_NE(nullptr, made);
      const jsize count = env->GetArrayLength(static_cast<jobjectArray>(made));
      ASSERT_LE(1, count);
      for (jsize i = 0; i < count; ++i) {
        const jobject asset = env->GetObjectArrayElement(static_cast<jobjectArray>(made), i);
        ASSERT_NE(nullptr, asset);
        EXPECT_EQ("com.orvan.velmora.Asset", className(env, asset));
        EXPECT_NE(0, longField(env, asset, "m_native"));
        callMethod<tVoid>(env, asset, "finalizeNative1", "()V");
        EXPECT_EQ("", takeException(env).className);
      }
      EXPECT_TRUE(fs::exists(root.path(std::string(c.folder) + "/photo.tif")));
      EXPECT_EQ(c.sourceStays, fs::exists(record.file));
    }
  });
}

// Deleting the item removes the record, and with the asset the file too.
TEST_F(ItemAssets, DeletingRemovesTheFileOnlyWithTheAsset) {
  inJavaProcess([this](JNIEnv* env) {
    tRecordWithFile first = recordWithFile(env, root.path());
    ASSERT_NE(nullptr, first.record.java) << takeError();
    CInterfacePtr<CRecordItem> second = first.record.catalog.saved("second");
    ASSERT_TRUE(second);
    ASSERT_EQ(1, attachFile(first.session, second, root.path("kept.tif"))) << takeError();
    const struct {
      CItem* item;
      jobject java;
      std::string file;
      jboolean withAsset;
    } cases[] = {
        {second, javaItem(env, second), root.path("kept.tif"), JNI_FALSE},
        {first.record.item, first.record.java, first.file, JNI_TRUE},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      int id = 0;
      ASSERT_EQ(1, c.item->getID(nullptr, &id));
      callMethod<tVoid>(env, c.java, "deleteItem1", "(Z)V", c.withAsset);
      const tThrown thrown = takeException(env);
      ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.module << " " << thrown.message;
      EXPECT_EQ(!c.withAsset, fs::exists(c.file));
      CInterfacePtr<CRecordItem> gone;
      EXPECT_EQ(0, first.record.catalog.records->getRecordItemByID(id, &gone));
      takeError();
    }
  });
}

// Re-cataloging with deleted orphans answers null, else the orphans, here
// none; an empty field array is no field set, as null is.
TEST_F(ItemAssets, UpdatingAnswersTheOrphansUnlessTheyAreDeleted) {
  inJavaProcess([this](JNIEnv* env) {
    tRecordWithFile record = recordWithFile(env, root.path());
    ASSERT_NE(nullptr, record.record.java) << takeError();
    jobject run = nullptr;
    ASSERT_EQ(1, to_jGUID(env, _GUID{0x11112222, 0x3333, 0x4444, {5, 5, 6, 6, 7, 7, 8, 8}}, &run));
    jobjectArray noFields = nullptr;
    ASSERT_EQ(1, newJavaGUIDArray(env, 0, &noFields));
    const struct {
      jboolean deleteOrphans;
      jobject fields;
      bool answersArray;
    } cases[] = {
        {JNI_TRUE, nullptr, false},
        {JNI_FALSE, nullptr, true},
        {JNI_FALSE, noFields, true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(int(c.deleteOrphans));
      const jobject orphans = callMethod<jobject>(
          env, record.record.java, "update1",
          "(Lcom/orvan/velmora/GUID;Ljava/lang/String;Ljava/lang/String;ZZZ[Lcom/orvan/velmora/GUID;)[I", run,
          jobject(nullptr), jobject(nullptr), jboolean(JNI_FALSE), jboolean(JNI_FALSE), c.deleteOrphans, c.fields);
      const tThrown thrown = takeException(env);
      ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.module << " " << thrown.message;
      ASSERT_EQ(c.answersArray, orphans != nullptr);
      if (orphans) {
        EXPECT_EQ(0, env->GetArrayLength(static_cast<jarray>(orphans)));
      }
    }
  });
}

// An asset action's name and a null asset reach the class library, which
// answers an action it does not know with its own error and the name.
TEST_F(ItemAssets, AnAssetActionReachesTheClassLibraryWithoutAnAsset) {
  inJavaProcess([this](JNIEnv* env) {
    tRecordWithFile record = recordWithFile(env, root.path());
    ASSERT_NE(nullptr, record.record.java) << takeError();
    const jobject results =
        callMethod<jobject>(env, record.record.java, "doAssetAction1",
                            "(Lcom/orvan/velmora/Asset;Ljava/lang/String;)Lcom/orvan/velmora/AssetCollection;",
                            jobject(nullptr), jobject(env->NewStringUTF("Print contact sheet")));
    const tThrown thrown = takeException(env);
    EXPECT_EQ(nullptr, results);
    EXPECT_EQ(33087, thrown.number);
    EXPECT_EQ("com.orvan.velmora.exceptions.InvalidArgumentException", thrown.className);
    EXPECT_NE(std::string::npos, thrown.message.find("Print contact sheet")) << thrown.message;
  });
}

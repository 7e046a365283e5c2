// The natives of the Java classes AssetCollection and its Iterator: building
// a collection from a Java array of assets of the file system's store,
// closing it, walking it with independent iterators, and the one reference
// each Java object owns, counted over the class library's live objects
// while the sub-assets of a real folder are walked again and again.

#include <jni.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "CVelmoraSession.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"

namespace {

constexpr char kCreate[] = "([Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/AssetCollection;";
constexpr char kIteratorResult[] = "()Lcom/orvan/velmora/AssetCollection$Iterator;";
constexpr int kMissingMember = 54;

// A Java Asset array of the objects in order (null ones stay null).
jobjectArray assetArray(JNIEnv* env, const std::vector<jobject>& assets) {
  const jobjectArray array = env->NewObjectArray(jsize(assets.size()), env->FindClass(kAssetClass), nullptr);
  for (size_t index = 0; index < assets.size(); ++index) env->SetObjectArrayElement(array, jsize(index), assets[index]);
  return array;
}

jobject createCollection(JNIEnv* env, jobject array) {
  return callStatic<jobject>(env, kAssetCollectionClass, "create1", kCreate, array);
}

// The names of the assets the iterator has left, walking it to its end.
std::vector<std::string> walkNames(JNIEnv* env, jobject iterator) {
  std::vector<std::string> names;
  while (callMethod<jboolean>(env, iterator, "hasNext1", "()Z") && names.size() < 100) {
    const jobject asset = callMethod<jobject>(env, iterator, "next1", kAssetResult);
    names.push_back(textOf(env, asset, "getNameInContainer1"));
    env->DeleteLocalRef(asset);
  }
  return names;
}

void finalizeJava(JNIEnv* env, jobject object) { callMethod<tVoid>(env, object, "finalizeNative1", "()V"); }

using AssetCollections = JavaBridgeTest;

}  // namespace

// An empty array is an empty collection on the local session; three assets
// come back in array order; a null array or element is an invalid argument,
// an Asset without its asset the general failure.
TEST_F(AssetCollections, ACollectionFromAnArrayHoldsItsAssetsInOrder) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    for (const char* name : {"c.tif", "a.tif", "b.tif"}) writeFile(world.path(name), name);
    const jobject empty = createCollection(env, assetArray(env, {}));
    ASSERT_EQ("", javaFailure(env));
    ASSERT_NE(nullptr, empty);
    const jobject session = callMethod<jobject>(env, empty, "getVelmoraSession1", kSessionResult);
    ASSERT_EQ("", javaFailure(env));
    CInterfacePtr<CVelmoraSession> local;
    ASSERT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&local)) << takeError();
    EXPECT_EQ(jlong(reinterpret_cast<intptr_t>(static_cast<CVelmoraSession*>(local))),
              longField(env, session, "m_native"));
    const jobject none = callMethod<jobject>(env, empty, "iterator1", kIteratorResult);
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, none, "hasNext1", "()Z"));

    const jobject three = createCollection(
        env, assetArray(env, {world.asset(env, "c.tif"), world.asset(env, "a.tif"), world.asset(env, "b.tif")}));
    ASSERT_EQ("", javaFailure(env));
    const jobject walk = callMethod<jobject>(env, three, "iterator1", kIteratorResult);
    EXPECT_EQ((std::vector<std::string>{"c.tif", "a.tif", "b.tif"}), walkNames(env, walk));
    EXPECT_EQ("", javaFailure(env));

    const struct {
      const char* what;
      jobject array;
      const char* exception;
    } failures[] = {
        {"a null array", nullptr, kInvalidArgumentException},
        {"a null first element", assetArray(env, {nullptr, world.asset(env, "a.tif")}), kInvalidArgumentException},
        {"a null later element", assetArray(env, {world.asset(env, "a.tif"), nullptr}), kInvalidArgumentException},
        {"an Asset without its asset", assetArray(env, {world.asset(env, "a.tif"), newObject(env, kAssetClass, "()V")}),
         kGeneral},
    };
    for (const auto& failure : failures) {
      SCOPED_TRACE(failure.what);
      EXPECT_EQ(nullptr, createCollection(env, failure.array));
      EXPECT_EQ(failure.exception, takeException(env).className);
    }
  });
}

// Closing empties the collection, after which it makes no iterator; an
// iterator made before still walks what it started with, and each iterator
// walks on its own.
TEST_F(AssetCollections, IteratorsWalkOnTheirOwnAndOutliveTheClose) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    for (const char* name : {"a.tif", "b.tif"}) writeFile(world.path(name), name);
    const jobject collection =
        createCollection(env, assetArray(env, {world.asset(env, "a.tif"), world.asset(env, "b.tif")}));
    ASSERT_EQ("", javaFailure(env));
    const jobject first = callMethod<jobject>(env, collection, "iterator1", kIteratorResult);
    const jobject second = callMethod<jobject>(env, collection, "iterator1", kIteratorResult);
    ASSERT_EQ("", javaFailure(env));
    const jobject taken = callMethod<jobject>(env, first, "next1", kAssetResult);
    EXPECT_EQ("a.tif", textOf(env, taken, "getNameInContainer1"));
    callMethod<tVoid>(env, collection, "close1", "()V");
    ASSERT_EQ("", javaFailure(env));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, collection, "iterator1", kIteratorResult));
    EXPECT_EQ(kMissingMember, takeException(env).number);
    EXPECT_EQ((std::vector<std::string>{"b.tif"}), walkNames(env, first));
    EXPECT_EQ((std::vector<std::string>{"a.tif", "b.tif"}), walkNames(env, second));
    EXPECT_EQ("", javaFailure(env));
  });
}

// Every Asset, collection and iterator handed to Java owns exactly one
// reference: 100,000 assets walked from a folder's sub-assets and finalised
// leave the class library's live objects as many as before.
TEST_F(AssetCollections, FinalisedJavaObjectsLeaveNoNativeObjectBehind) {
  inJavaProcess([this](JNIEnv* env) {
    const tAssetWorld world = assetWorld(env, home());
    ASSERT_TRUE(world.session);
    constexpr int kFiles = 500;
    constexpr int kWalks = 200;
    std::filesystem::create_directory(world.path("many"));
    for (int index = 0; index < kFiles; ++index) writeFile(world.path("many/" + std::to_string(index) + ".tif"), "x");
    const jobject folder = world.asset(env, "many");
    const auto walkAll = [&] {
      int walked = 0;
      if (env->PushLocalFrame(32) != 0) return -1;
      const jobject assets = callMethod<jobject>(env, folder, "getSubAssets1", "()Lcom/orvan/velmora/AssetCollection;");
      const jobject iterator = assets ? callMethod<jobject>(env, assets, "iterator1", kIteratorResult) : nullptr;
      while (iterator && callMethod<jboolean>(env, iterator, "hasNext1", "()Z")) {
        const jobject asset = callMethod<jobject>(env, iterator, "next1", kAssetResult);
        if (!asset) break;
        finalizeJava(env, asset);
        env->DeleteLocalRef(asset);
        ++walked;
      }
      if (iterator) finalizeJava(env, iterator);
      if (assets) finalizeJava(env, assets);
      env->PopLocalFrame(nullptr);
      return walked;
    };
    // The first walk makes what the session keeps for later ones.
    ASSERT_EQ(kFiles, walkAll());
    ASSERT_EQ("", javaFailure(env));
    const int before = CObjectHeap::countObjects();
    int walked = 0;
    for (int walk = 0; walk < kWalks; ++walk) walked += walkAll();
    EXPECT_EQ("", javaFailure(env));
    EXPECT_EQ(kFiles * kWalks, walked);
    EXPECT_EQ(before, CObjectHeap::countObjects());
  });
}

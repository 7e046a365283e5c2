// The shared parts of the item natives' tests (ItemTestSupport.h).

#include "ItemTestSupport.h"

#include <fstream>

#include "CAssetReference.h"
#include "CLocalCatalogs.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CUtils.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "scSessionContext.h"

CInterfacePtr<CRecordItem> tRecords::saved(const char* name) {
  CInterfacePtr<CRecordItem> item;
  EXPECT_EQ(1, records->createRecordItem(CXString(""), &item)) << takeError();
  if (!item) return item;
  EXPECT_EQ(1, item->setStringValue(g_fidRecordName, CXString(name))) << takeError();
  EXPECT_EQ(1, item->save()) << takeError();
  return reread(item);
}

CInterfacePtr<CRecordItem> tRecords::reread(CItem* item) {
  int id = 0;
  CInterfacePtr<CRecordItem> again;
  EXPECT_EQ(1, item->getID(nullptr, &id));
  EXPECT_EQ(1, records->getRecordItemByID(id, &again)) << takeError();
  return again;
}

namespace {

CInterfacePtr<IPack> newPack(tResultCode (*create)(IPack**)) {
  CInterfacePtr<IPack> made;
  EXPECT_EQ(kcomSuccess, create(&made));
  return made;
}

}  // namespace

CInterfacePtr<IPack> defaultOptionsTree() {
  CXString uid;
  CXString userPath;
  EXPECT_EQ(1, scGetUserUID(nullptr, &uid));
  CUtils::getUserOptionsPath(uid, &userPath);
  CInterfacePtr<IPack> set = newPack(createRecPackInstance);
  set->putString("SNam"_4cc, CXString("Standard"));
  set->putLong("IDEF"_4cc, 1);
  set->putLong("CWMD"_4cc, 0);
  CInterfacePtr<IPack> sets = newPack(createListPackInstance);
  sets->appendPack(set);
  CInterfacePtr<IPack> server = newPack(createRecPackInstance);
  server->putPack("AHST"_4cc, sets);
  CInterfacePtr<IPack> user = newPack(createRecPackInstance);
  user->putString("UNam"_4cc, CXString("me"));
  CInterfacePtr<IPack> tree = newPack(createRecPackInstance);
  tree->putPack("SSET"_4cc, server);
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(tree, userPath, user));
  return tree;
}

namespace {

void giveDefaultAssetHandlingSet(CVelmoraSession* session) {
  EXPECT_EQ(1, session->setTempOptionsPack(defaultOptionsTree())) << takeError();
}

// `open(&catalog)` in a local session given the default asset-handling set,
// with the catalog's record collection.
template <class Open>
tRecords recordsOf(Open open) {
  tRecords made;
  CInterfacePtr<CVelmoraSession> session;
  EXPECT_EQ(1, CVelmoraSession::getLocalVelmoraSession(&session)) << takeError();
  if (session) giveDefaultAssetHandlingSet(session);
  EXPECT_EQ(1, open(&made.catalog)) << takeError();
  if (made.catalog) {
    EXPECT_EQ(1, made.catalog->newRecordItemCollection(1, &made.records)) << takeError();
  }
  return made;
}

}  // namespace

tRecords openRecords(const std::string& path) {
  return recordsOf(
      [&](CCatalog** catalog) { return CLocalCatalogs::getInstance()->create(CXString(path.c_str()), catalog); });
}

void giveApplicationDisplay(CVelmoraSession* session, IPack* display) {
  CXString uid;
  CXString path;
  ASSERT_EQ(1, scGetUserUID(nullptr, &uid));
  CUtils::getApplicationOptionsPath(uid, 0, &path);
  CInterfacePtr<IPack> record = newPack(createRecPackInstance);
  record->putString("UID "_4cc, CXString(kApplicationIdentifier));
  record->putPack("SDis"_4cc, display);
  CInterfacePtr<IPack> tree = defaultOptionsTree();
  EXPECT_EQ(1, CUtils::setOptionsPackByPath(tree, path, record));
  session->resetTempOptionsPack();
  EXPECT_EQ(1, session->setTempOptionsPack(tree)) << takeError();
}

tRecords openExistingRecords(const std::string& path) {
  return recordsOf(
      [&](CCatalog** catalog) { return CLocalCatalogs::getInstance()->open(CXString(path.c_str()), 1, catalog); });
}

jobject javaItem(JNIEnv* env, CItem* item) {
  using tCreate = int (*)(JNIEnv*, CItem*, jobject*);
  jobject made = nullptr;
  const auto create = bridgeFunction<tCreate>("createJava_Item");
  EXPECT_TRUE(create && create(env, item, &made));
  return made;
}

jobject javaAsset(JNIEnv* env, CAsset* asset) {
  using tCreate = int (*)(JNIEnv*, CAsset*, jobject*);
  jobject made = nullptr;
  const auto create = bridgeFunction<tCreate>("createJava_Asset");
  EXPECT_TRUE(create && create(env, asset, &made));
  return made;
}

jobject javaGUID(JNIEnv* env, const _GUID& id) {
  jobject made = nullptr;
  EXPECT_EQ(1, to_jGUID(env, id, &made));
  return made;
}

std::string className(JNIEnv* env, jobject object) {
  return javaString(env, callMethod<jobject>(env, env->GetObjectClass(object), "getName", "()Ljava/lang/String;"));
}

tOneRecord oneRecord(JNIEnv* env, const std::string& folder) {
  startBridge(env, folder.c_str());
  tOneRecord made;
  made.catalog = openRecords(folder + "/Photos.vkf");
  if (made.catalog.records) made.item = made.catalog.saved("first");
  if (made.item) made.java = javaItem(env, made.item);
  return made;
}

std::vector<int> intArray(JNIEnv* env, jobject array) {
  std::vector<int> out;
  if (!array) return out;
  const auto values = static_cast<jintArray>(array);
  out.resize(size_t(env->GetArrayLength(values)));
  if (!out.empty()) env->GetIntArrayRegion(values, 0, jsize(out.size()), out.data());
  return out;
}

jintArray javaInts(JNIEnv* env, const std::vector<int>& values) {
  const jintArray array = env->NewIntArray(jsize(values.size()));
  if (!values.empty()) env->SetIntArrayRegion(array, 0, jsize(values.size()), values.data());
  return array;
}

std::vector<int> fromVector(const CStdVector<int>& ids) {
  std::vector<int> out;
  for (unsigned i = 0; i < ids.size(); ++i) {
    int id = 0;
    ids.get(i, &id);
    out.push_back(id);
  }
  return out;
}

CInterfacePtr<CAsset> fileAsset(CVelmoraSession* session, const std::string& path) {
  CInterfacePtr<CAsset> asset;
  EXPECT_EQ(1, CAsset::newObject(nullptr, session, CXString(path.c_str()), CXString(), 1, &asset)) << takeError();
  return asset;
}

int attachFile(CVelmoraSession* session, CItem* item, const std::string& path) {
  std::ofstream(path) << "tiff";
  CInterfacePtr<CAsset> asset = fileAsset(session, path);
  CInterfacePtr<CAssetReference> reference;
  return asset && CAssetReference::newObject(session, asset, 1, CXString(), &reference) &&
         item->setAssetReferenceValue(g_fidAssetReference, reference) && item->save();
}

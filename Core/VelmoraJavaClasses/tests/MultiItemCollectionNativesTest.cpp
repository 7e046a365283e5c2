// The natives of MultiItemCollection and its two subclasses, called from
// Java on three real local catalogs that the engine makes in the case's
// folder, combined through the local catalogs' multi-catalog collections:
// wrapping and identity, items and member catalogs, searches, category
// searches, sorting, statistics and saving compared with the same calls
// made natively, refused arguments, and the events that reach the fire
// methods and, through them, the fixture that listens to every
// multi-catalog collection (fixtures/MultiCollectionEvents).

#include <jni.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CCollectionSets.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLocalCatalogs.h"
#include "CServer.h"
#include "CMultiItemCollection.h"
#include "CStdPtrMap.h"
#include "CStdPtrVector.h"
#include "CStdVector.h"
#include "CFieldValueRange.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "IQuery.h"
#include "ItemTestSupport.h"
#include "QueryUtils.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "osFileSpec.h"
#include "ServedBridgeTest.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "comsComponentsFactory.h"
#include "assetrefs/ActionSets.h"
#include "fixtures/ActionPlugIns.h"
#include "jniConversions.h"

namespace multi_item_collection_natives {
namespace {

constexpr char kMultiClass[] = "com/orvan/velmora/MultiItemCollection";
// What every multi-catalog collection fires, as lines.
constexpr char kMultiEvents[] = "com/orvan/velmora/fixtures/MultiCollectionEvents";
constexpr char kInvalidArgumentClass[] = "com.orvan.velmora.exceptions.InvalidArgumentException";
constexpr char kGeneralClass[] = "com.orvan.velmora.VelmoraException";
constexpr int kInvalidArgument = 28;
constexpr int kNullGUID = 51012;
// A fire method threw.
constexpr unsigned kJavaThrew = 51003;
constexpr int kCatalogCount = 3;
constexpr int kRecordsPerCatalog = 6;
constexpr int kAnyCategory = 0x10;
constexpr int kUserFlags = 0x100000;

using tIDs = std::vector<int>;  // catalog ID, item ID, ...

std::string nameField() { return CXString(g_fidRecordName).getUTF8String(); }

// Records whose names are among `names`, in every catalog.
std::string namedIn(const std::vector<int>& names) {
  std::string query;
  for (int name : names) query += (query.empty() ? "" : " || ") + nameField() + " == r" + std::to_string(name);
  return query;
}

tIDs pairsOf(const CStdVector<tItemIdentifier>& items) {
  tIDs out;
  for (unsigned i = 0; i < items.size(); ++i) {
    tItemIdentifier item{};
    items.get(i, &item);
    out.push_back(item.catalogID);
    out.push_back(item.recordID);
  }
  return out;
}

tIDs nativePairs(CMultiItemCollection* multi) {
  unsigned count = 0;
  EXPECT_EQ(1, multi->countItems(&count, nullptr)) << takeError();
  CStdVector<tItemIdentifier> items;
  EXPECT_EQ(1, multi->getItemIdentifiers(0, count, &items)) << takeError();
  return pairsOf(items);
}

jint multiCount(JNIEnv* env, jobject multi) { return callMethod<jint>(env, multi, "getItemCount1", "()I"); }

tIDs javaPairs(JNIEnv* env, jobject multi) {
  return intArray(env, callMethod<jobject>(env, multi, "getItemIDs1", "(II)[I", jint(0), multiCount(env, multi)));
}

jobjectArray guidArray(JNIEnv* env, const std::vector<_GUID>& ids) {
  CStdVector<_GUID> given;
  for (const _GUID& id : ids) given.add(id);
  jobjectArray out = nullptr;
  EXPECT_EQ(1, to_jGUIDArrayFromVector(env, given, &out));
  return out;
}

std::vector<unsigned char> bytesOf(IPack* pack) {
  unsigned size = 0;
  const unsigned char* data = nullptr;
  if (!pack || pack->getSize(&size) != kcomSuccess || pack->getPtr(&data) != kcomSuccess) return {};
  return std::vector<unsigned char>(data, data + size);
}

std::vector<unsigned char> javaPackBytes(JNIEnv* env, jobject pack) {
  CInterfacePtr<IPack> native;
  EXPECT_EQ(1, to_IPack(env, pack, &native));
  return bytesOf(native);
}

jobject javaPack(JNIEnv* env, IPack* pack) {
  jobject out = nullptr;
  EXPECT_EQ(1, to_JPack(env, pack, &out));
  return out;
}

std::vector<std::string> multiEvents(JNIEnv* env) {
  const auto taken =
      static_cast<jobjectArray>(callStatic<jobject>(env, kMultiEvents, "takeEvents", "()[Ljava/lang/String;"));
  std::vector<std::string> lines;
  for (jsize i = 0; taken && i < env->GetArrayLength(taken); ++i)
    lines.push_back(javaString(env, env->GetObjectArrayElement(taken, i)));
  return lines;
}

void throwInMulti(JNIEnv* env, const char* method) {
  const jclass type = env->FindClass(kMultiEvents);
  ASSERT_NE(nullptr, type);
  const jfieldID field = env->GetStaticFieldID(type, "throwIn", "Ljava/lang/String;");
  ASSERT_NE(nullptr, field);
  env->SetStaticObjectField(type, field, method ? javaText(env, method) : nullptr);
}

jobject wrapMulti(JNIEnv* env, CMultiItemCollection* multi) {
  using tWrap = int (*)(JNIEnv*, CMultiItemCollection*, jobject*);
  jobject java = nullptr;
  EXPECT_EQ(1, bridgeFunction<tWrap>("createJava_MultiItemCollection")(env, multi, &java));
  return java;
}

// The three catalogs: each with records r0 to r5 (the same names in each)
// and two categories, "A" and "B"; in each catalog r1 is in A, r2 in B, r3
// in both.
struct tCatalog {
  tRecords records;
  int id = 0;
  std::vector<int> recordIDs;
  int categoryA = 0;
  int categoryB = 0;
};

int createdCategory(CCategoryItem* parent, const char* name) {
  CInterfacePtr<CCategoryItem> made;
  EXPECT_EQ(1, parent->createCategoryItem(CXString(name), &made)) << takeError();
  int id = 0;
  if (made) made->getID(nullptr, &id);
  return id;
}

void assignTo(tCatalog& catalog, int record, const std::vector<int>& categories) {
  CInterfacePtr<CRecordItem> item;
  ASSERT_EQ(1, catalog.records.records->getRecordItemByID(catalog.recordIDs[size_t(record)], &item)) << takeError();
  CInterfacePtr<CCategoriesFieldValue> value;
  ASSERT_EQ(1, item->getCategoriesValue(&value)) << takeError();
  for (int id : categories) ASSERT_EQ(1, value->addID(id)) << takeError();
  ASSERT_EQ(1, item->setCategoriesValue(value)) << takeError();
  ASSERT_EQ(1, item->save()) << takeError();
}

// The first catalog of a process comes with the options that saving
// records needs (openRecords); the later ones share them.
tRecords laterRecords(const std::string& path) {
  tRecords made;
  EXPECT_EQ(1, CLocalCatalogs::getInstance()->create(CXString(path.c_str()), &made.catalog)) << takeError();
  if (made.catalog) {
    EXPECT_EQ(1, made.catalog->newRecordItemCollection(1, &made.records)) << takeError();
  }
  return made;
}

tCatalog madeCatalog(const std::string& path, bool first) {
  tCatalog made;
  made.records = first ? openRecords(path) : laterRecords(path);
  if (!made.records.catalog) return made;
  EXPECT_EQ(1, made.records.catalog->getID(&made.id)) << takeError();
  for (int index = 0; index < kRecordsPerCatalog; ++index) {
    CInterfacePtr<CRecordItem> item = made.records.saved(("r" + std::to_string(index)).c_str());
    int id = 0;
    if (item) item->getID(nullptr, &id);
    made.recordIDs.push_back(id);
  }
  CInterfacePtr<CCategoryItemCollection> categories;
  CInterfacePtr<CCategoryItem> root;
  EXPECT_EQ(1, made.records.catalog->newCategoryItemCollection(&categories)) << takeError();
  if (categories) {
    EXPECT_EQ(1, categories->getCategoryTreeCatalogRootCategory(&root)) << takeError();
  }
  if (!root) return made;
  made.categoryA = createdCategory(root, "A");
  made.categoryB = createdCategory(root, "B");
  assignTo(made, 1, {made.categoryA});
  assignTo(made, 2, {made.categoryB});
  assignTo(made, 3, {made.categoryA, made.categoryB});
  return made;
}

// A new multi-catalog collection of the records over new collections of
// every catalog, with all their records (or none).
CInterfacePtr<CMultiRecordItemCollection> recordsOver(const std::vector<tCatalog>& catalogs, bool all) {
  CInterfacePtr<CMultiRecordItemCollection> multi;
  EXPECT_EQ(1, CLocalCatalogs::getInstance()->createMultiRecordItemCollection(&multi)) << takeError();
  for (const tCatalog& catalog : catalogs) {
    CInterfacePtr<CRecordItemCollection> records;
    EXPECT_EQ(1, catalog.records.catalog->newRecordItemCollection(all ? 1 : 0, &records)) << takeError();
    if (multi && records) {
      EXPECT_EQ(1, multi->addItemCollection(records)) << takeError();
    }
  }
  return multi;
}

class MultiItemCollectionNatives : public JavaBridgeTest {
 protected:
  // In a started bridge: the three catalogs, a multi-catalog collection of
  // all their records and its Java object.
  struct tOpened {
    std::vector<tCatalog> catalogs;
    CInterfacePtr<CMultiRecordItemCollection> multi;
    jobject java = nullptr;

    int catalogID(int index) const { return catalogs[size_t(index)].id; }
    int recordID(int catalog, int record) const {
      return catalogs[size_t(catalog)].recordIDs[size_t(record)];
    }
  };

  tOpened open(JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tOpened opened;
    for (int index = 0; index < kCatalogCount; ++index)
      opened.catalogs.push_back(madeCatalog(root.path("Catalog" + std::to_string(index) + ".vkf"), index == 0));
    for (const tCatalog& catalog : opened.catalogs)
      if (!catalog.records.catalog || !catalog.categoryB) return opened;
    opened.multi = recordsOver(opened.catalogs, true);
    if (opened.multi) opened.java = wrapMulti(env, static_cast<CMultiItemCollection*>(opened.multi));
    return opened;
  }
};

// ---- Wrapping and identity

TEST_F(MultiItemCollectionNatives, WrappersComeInTheirSubclassWithOneReferenceEach) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    EXPECT_EQ("com.orvan.velmora.MultiRecordItemCollection", className(env, opened.java));
    CInterfacePtr<CMultiCategoryItemCollection> categories;
    ASSERT_EQ(1, CLocalCatalogs::getInstance()->createMultiCategoryItemCollection(&categories)) << takeError();
    const jobject javaCategories = wrapMulti(env, static_cast<CMultiItemCollection*>(categories));
    EXPECT_EQ("com.orvan.velmora.MultiCategoryItemCollection", className(env, javaCategories));
    EXPECT_EQ("Categories", javaString(env, env->GetObjectField(javaCategories, env->GetFieldID(env->GetObjectClass(
                                                                                      javaCategories),
                                                                                  "table", "Ljava/lang/String;"))));

    const char* cloneSig = "(Z)Lcom/orvan/velmora/MultiItemCollection;";
    for (const jboolean empty : {JNI_TRUE, JNI_FALSE}) {
      const jobject copy = callMethod<jobject>(env, opened.java, "clone1", cloneSig, empty);
      ASSERT_EQ("", takeException(env).className);
      EXPECT_EQ("com.orvan.velmora.MultiRecordItemCollection", className(env, copy));
      EXPECT_NE(longField(env, opened.java, "m_native"), longField(env, copy, "m_native"));
    }
    const jobject member = callMethod<jobject>(env, opened.java, "getItemCollection1",
                                               "(I)Lcom/orvan/velmora/ItemCollection;", jint(opened.catalogID(1)));
    EXPECT_EQ("com.orvan.velmora.RecordItemCollection", className(env, member));
    const jobject typedMember =
        callMethod<jobject>(env, opened.java, "getRecordItemCollection1",
                            "(I)Lcom/orvan/velmora/RecordItemCollection;", jint(opened.catalogID(2)));
    EXPECT_EQ("com.orvan.velmora.RecordItemCollection", className(env, typedMember));
    const jobject record = callMethod<jobject>(env, opened.java, "getRecordItemByID1",
                                               "(II)Lcom/orvan/velmora/RecordItem;", jint(opened.catalogID(0)),
                                               jint(opened.recordID(0, 4)));
    ASSERT_NE(nullptr, record);
    CItem* const item = nativeOf<CItem>(env, record);
    int catalogID = 0, itemID = 0;
    ASSERT_EQ(1, item->getID(&catalogID, &itemID));
    EXPECT_EQ(opened.catalogID(0), catalogID);
    EXPECT_EQ(opened.recordID(0, 4), itemID);

    // A local collection has no server, which is no failure.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, opened.java, "getServer1", "()Lcom/orvan/velmora/Server;"));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_NE(nullptr, callMethod<jobject>(env, opened.java, "getVelmoraSession1",
                                           "()Lcom/orvan/velmora/VelmoraSession;"));

    // The typed lookups of a collection of categories.
    const tCatalog& second = opened.catalogs[1];
    CInterfacePtr<CCategoryItemCollection> secondCategories;
    ASSERT_EQ(1, second.records.catalog->newCategoryItemCollection(&secondCategories)) << takeError();
    ASSERT_EQ(1, categories->addItemCollection(secondCategories)) << takeError();
    const jobject categoryMember =
        callMethod<jobject>(env, javaCategories, "getCategoryItemCollection1",
                            "(I)Lcom/orvan/velmora/CategoryItemCollection;", jint(second.id));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(static_cast<CItemCollection*>(secondCategories), nativeOf<CItemCollection>(env, categoryMember));
    const jobject category = callMethod<jobject>(env, javaCategories, "getCategoryItemByID1",
                                                 "(II)Lcom/orvan/velmora/CategoryItem;", jint(second.id),
                                                 jint(second.categoryB));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ("com.orvan.velmora.CategoryItem", className(env, category));
    ASSERT_EQ(1, nativeOf<CItem>(env, category)->getID(&catalogID, &itemID));
    EXPECT_EQ(second.categoryB, itemID);

    // A subclass native on a collection of the other kind: the general
    // exception.
    callMethod<jobject>(env, javaCategories, "getCategoryItemByID1", "(II)Lcom/orvan/velmora/CategoryItem;",
                        jint(opened.catalogID(0)), jint(1));
    EXPECT_EQ(kInvalidArgumentClass, takeException(env).className) << "not a member";
    categories->reset();
    const jobject wrongKind = newObject(env, "com/orvan/velmora/MultiCategoryItemCollection", "(J)V",
                                        longField(env, opened.java, "m_native"));
    callMethod<jobject>(env, wrongKind, "getCategoryItemByID1", "(II)Lcom/orvan/velmora/CategoryItem;",
                        jint(opened.catalogID(0)), jint(1));
    EXPECT_EQ(kGeneralClass, takeException(env).className);
  });
}

TEST_F(MultiItemCollectionNatives, GetInstanceWrapsOnlyLiveCollections) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const char* sig = "(J)Lcom/orvan/velmora/MultiItemCollection;";
    const jlong address = longField(env, opened.java, "m_native");
    const jobject again = callMethod<jobject>(env, opened.java, "getInstance1", sig, address);
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(address, longField(env, again, "m_native"));
    // Each wrapper owns its own reference: finalising one leaves the other
    // working.
    callMethod<tVoid>(env, again, "finalizeNative1", "()V");
    EXPECT_EQ(jint(kCatalogCount * kRecordsPerCatalog), multiCount(env, opened.java));
    EXPECT_EQ("", takeException(env).className);

    CInterfacePtr<CMultiRecordItemCollection> gone = recordsOver(opened.catalogs, false);
    const jlong goneAddress = jlong(reinterpret_cast<intptr_t>(static_cast<CMultiItemCollection*>(gone)));
    gone->reset();
    gone = nullptr;
    int onStack = 0;
    const std::vector<std::pair<const char*, jlong>> refused = {
        {"null", 0},
        {"one", 1},
        {"a stack address", jlong(reinterpret_cast<intptr_t>(&onStack))},
        {"a catalog", jlong(reinterpret_cast<intptr_t>(static_cast<CCatalog*>(opened.catalogs[0].records.catalog)))},
        {"a destroyed collection", goneAddress},
    };
    for (const auto& [what, value] : refused) {
      EXPECT_EQ(nullptr, callMethod<jobject>(env, opened.java, "getInstance1", sig, value)) << what;
      EXPECT_EQ(kInvalidArgumentClass, takeException(env).className) << what;
    }
  });
}

// ---- Items and member catalogs

TEST_F(MultiItemCollectionNatives, ItemsAndCatalogsChangeAsTheNativeCollectionSays) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    const int total = kCatalogCount * kRecordsPerCatalog;
    EXPECT_EQ(jint(total), multiCount(env, java));
    EXPECT_EQ(jint(total), callMethod<jint>(env, java, "getItemTotalCount1", "()I"));
    const tIDs all = javaPairs(env, java);
    EXPECT_EQ(size_t(2 * total), all.size());
    EXPECT_EQ(nativePairs(opened.multi), all);
    const tIDs window = intArray(env, callMethod<jobject>(env, java, "getItemIDs1", "(II)[I", jint(2), jint(3)));
    EXPECT_EQ(tIDs(all.begin() + 4, all.begin() + 10), window);

    const int c0 = opened.catalogID(0), c1 = opened.catalogID(1), c2 = opened.catalogID(2);
    EXPECT_TRUE(callMethod<jboolean>(env, java, "hasItem1", "(II)Z", jint(c1), jint(opened.recordID(1, 2))));
    EXPECT_EQ(jint(2), callMethod<jint>(env, java, "getItemPosition1", "(II)I", jint(all[4]), jint(all[5])));

    // Down to r0 of each catalog, then items by pairs: the odd last element
    // is ignored.
    callMethod<tVoid>(env, java, "find1", "(Ljava/lang/String;IILjava/lang/String;)V", javaText(env, namedIn({0})),
                      jint(0), jint(0), javaText(env, ""));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(jint(kCatalogCount), multiCount(env, java));
    callMethod<tVoid>(env, java, "addItems1", "([I)V",
                      javaInts(env, {c1, opened.recordID(1, 4), c2, opened.recordID(2, 5), c0}));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(jint(kCatalogCount + 2), multiCount(env, java));
    EXPECT_FALSE(callMethod<jboolean>(env, java, "hasItem1", "(II)Z", jint(c0), jint(opened.recordID(0, 1))));
    EXPECT_EQ(nativePairs(opened.multi), javaPairs(env, java));

    callMethod<jint>(env, java, "getItemPosition1", "(II)I", jint(c0), jint(opened.recordID(0, 5)));
    EXPECT_EQ(kInvalidArgumentClass, takeException(env).className) << "not in the list";

    const jint added = callMethod<jint>(env, java, "addItem1", "(II)I", jint(c0), jint(opened.recordID(0, 5)));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(added, callMethod<jint>(env, java, "getItemPosition1", "(II)I", jint(c0), jint(opened.recordID(0, 5))));
    callMethod<tVoid>(env, java, "moveItem1", "(II)V", jint(0), jint(3));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(nativePairs(opened.multi), javaPairs(env, java));
    callMethod<jint>(env, java, "removeItem1", "(II)I", jint(c0), jint(opened.recordID(0, 5)));
    ASSERT_EQ("", takeException(env).className);
    callMethod<tVoid>(env, java, "removeItems1", "([I)V", javaInts(env, {c1, opened.recordID(1, 4)}));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(jint(kCatalogCount + 1), multiCount(env, java));
    EXPECT_EQ(nativePairs(opened.multi), javaPairs(env, java));

    const jobject item = callMethod<jobject>(env, java, "getItemByID1", "(II)Lcom/orvan/velmora/Item;", jint(c2),
                                             jint(opened.recordID(2, 5)));
    ASSERT_NE(nullptr, item);
    EXPECT_EQ("com.orvan.velmora.RecordItem", className(env, item));

    // Member catalogs: removed (which closes its collection) and added
    // again with a new one, IDs ascending and in the collection's order.
    callMethod<tVoid>(env, java, "removeItemCollection1", "(I)V", jint(c0));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ((tIDs{c1, c2}), intArray(env, callMethod<jobject>(env, java, "getCatalogIDs1", "()[I")));
    CInterfacePtr<CRecordItemCollection> fresh;
    ASSERT_EQ(1, opened.catalogs[0].records.catalog->newRecordItemCollection(1, &fresh)) << takeError();
    using tWrap = int (*)(JNIEnv*, CItemCollection*, jobject*);
    jobject member = nullptr;
    ASSERT_EQ(1, bridgeFunction<tWrap>("createJava_ItemCollection")(env, fresh, &member));
    callMethod<tVoid>(env, java, "addItemCollection1", "(Lcom/orvan/velmora/ItemCollection;)V", member);
    const tThrown readded = takeException(env);
    ASSERT_EQ("", readded.className) << readded.number << " " << readded.message;
    tIDs ascending{c0, c1, c2};
    std::sort(ascending.begin(), ascending.end());
    EXPECT_EQ(ascending, intArray(env, callMethod<jobject>(env, java, "getCatalogIDs1", "()[I")));
    EXPECT_EQ((tIDs{c1, c2, c0}), intArray(env, callMethod<jobject>(env, java, "getCatalogIDsInOrder1", "()[I")));
    callMethod<tVoid>(env, java, "addItemCollection1", "(Lcom/orvan/velmora/ItemCollection;)V", member);
    EXPECT_NE("", takeException(env).className) << "already a member";
  });
}

// A null array where one must be given, and a direction array shorter than
// the field array: InvalidArgumentException, and the list, its order and
// sorting as they were.
TEST_F(MultiItemCollectionNatives, MissingArraysAreRefusedAndChangeNothing) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    const jobjectArray one = guidArray(env, {g_fidRecordName});
    const jobjectArray two = guidArray(env, {g_fidRecordName, g_fidRecordCreationDate});
    const tIDs before = javaPairs(env, java);
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"addItems1", [&] { callMethod<tVoid>(env, java, "addItems1", "([I)V", jintArray(nullptr)); }},
        {"removeItems1", [&] { callMethod<tVoid>(env, java, "removeItems1", "([I)V", jintArray(nullptr)); }},
        {"find2",
         [&] {
           callMethod<tVoid>(env, java, "find2", "(Ljava/lang/String;[ILjava/lang/String;)V",
                             javaText(env, "AssetRecords"), jintArray(nullptr), javaText(env, "Related"));
         }},
        {"updateWantedFields1",
         [&] {
           callMethod<tVoid>(env, java, "updateWantedFields1", "([Lcom/orvan/velmora/GUID;)V", jobjectArray(nullptr));
         }},
        {"getItemFieldsWithStatistics1",
         [&] {
           callMethod<jobject>(env, java, "getItemFieldsWithStatistics1",
                               "([Lcom/orvan/velmora/GUID;Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
                               jobjectArray(nullptr), javaText(env, "en"));
         }},
        {"getItemFieldValues1",
         [&] {
           callMethod<jobject>(env, java, "getItemFieldValues1",
                               "([I[Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/utils/JPack;", jintArray(nullptr),
                               jobjectArray(nullptr));
         }},
        {"setMultiSorting1 without fields",
         [&] {
           callMethod<tVoid>(env, java, "setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", jobjectArray(nullptr),
                             javaInts(env, {0}));
         }},
        {"setMultiSorting1 without directions",
         [&] {
           callMethod<tVoid>(env, java, "setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", one, jintArray(nullptr));
         }},
        {"setMultiSorting1 with too few directions",
         [&] {
           callMethod<tVoid>(env, java, "setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", two, javaInts(env, {1}));
         }},
        {"getItemIDs1 from a negative start",
         [&] { callMethod<jobject>(env, java, "getItemIDs1", "(II)[I", jint(-1), jint(2)); }},
        {"moveItem1 to a negative position",
         [&] { callMethod<tVoid>(env, java, "moveItem1", "(II)V", jint(0), jint(-1)); }},
        {"find1 of MultiRecordItemCollection without a map",
         [&] { callMethod<tVoid>(env, java, "find1", "(Ljava/util/Map;II)V", jobject(nullptr), jint(0), jint(0)); }},
        {"getDailyStatistics1 of a negative count",
         [&] {
           jobject day = nullptr;
           to_jdate(env, 86400, &day);
           callMethod<jobject>(env, java, "getDailyStatistics1", "(Lcom/orvan/velmora/GUID;Ljava/util/Date;I)[I",
                               javaGUID(env, g_fidRecordCreationDate), day, jint(-1));
         }},
    };
    for (const auto& [what, call] : calls) {
      call();
      const tThrown thrown = takeException(env);
      EXPECT_EQ(kInvalidArgumentClass, thrown.className) << what;
      EXPECT_EQ(kInvalidArgument, thrown.number) << what;
      EXPECT_EQ(before, javaPairs(env, java)) << what;
      EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getSorting1", "()Lcom/orvan/velmora/GUID;")) << what;
    }
    // A null field: the conversion's error.
    callMethod<tVoid>(env, java, "setSorting1", "(Lcom/orvan/velmora/GUID;)V", jobject(nullptr));
    EXPECT_EQ(kNullGUID, takeException(env).number);
    // No asset for the asset action: the general exception.
    callMethod<jobject>(env, java, "doAssetAction1",
                        "(Ljava/lang/String;Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/AssetCollection;",
                        javaText(env, "Any"), jobject(nullptr));
    EXPECT_EQ(kGeneralClass, takeException(env).className);
  });
}

// ---- Searching

// A list pack of one statistics bucket: records with a name.
CInterfacePtr<IPack> namedBucket() {
  CInterfacePtr<IPack> bucket;
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&bucket));
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  if (!bucket || !list) return list;
  EXPECT_EQ(kcomSuccess, bucket->putGUID("GUID"_4cc, g_fidRecordName));
  EXPECT_EQ(kcomSuccess, list->appendPack(bucket));
  return list;
}

TEST_F(MultiItemCollectionNatives, SearchesAndFiltersFindWhatTheSameNativeCallsFind) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    CInterfacePtr<CMultiRecordItemCollection> twin = recordsOver(opened.catalogs, true);
    ASSERT_NE(nullptr, static_cast<CMultiItemCollection*>(twin));
    struct tStep {
      const char* what;
      std::vector<int> names;
      int combine;
      const char* languages;
    };
    const std::vector<tStep> steps = {
        {"new", {1, 2, 3}, 0, "en"},
        {"within", {2, 3, 4}, 1, "de"},
        {"added", {5}, 2, "en"},
    };
    for (const tStep& step : steps) {
      const std::string text = namedIn(step.names);
      callMethod<tVoid>(env, java, "find1", "(Ljava/lang/String;IILjava/lang/String;)V", javaText(env, text), jint(0),
                        jint(step.combine), javaText(env, step.languages));
      ASSERT_EQ("", takeException(env).className) << step.what;
      CStdPtrMap<int, IQuery*> queries;
      ASSERT_EQ(1, quMultiQueryFromString(CXString(text.c_str()), CXString(step.languages), twin, 0, &queries))
          << takeError();
      ASSERT_EQ(1, twin->find(queries, tQueryCombine(step.combine))) << takeError();
      EXPECT_EQ(nativePairs(twin), javaPairs(env, java)) << step.what;
    }
    EXPECT_EQ(jint(kCatalogCount * 3), multiCount(env, java));

    // A filter with the user's flags and the filter options.
    callMethod<tVoid>(env, java, "findAll1", "()V");
    ASSERT_EQ(1, twin->findAll()) << takeError();
    const std::string filterText = namedIn({0, 4});
    callMethod<tVoid>(env, java, "addFilter1", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      javaText(env, "f"), javaText(env, filterText), javaText(env, "en"));
    ASSERT_EQ("", takeException(env).className);
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, twin->getVelmoraSession(&session));
    unsigned flags = 0;
    quGetCategorySearchUserSearchFlags(session, &flags);
    CStdPtrMap<int, IQuery*> filterQueries;
    ASSERT_EQ(1, quMultiQueryFromString(CXString(filterText.c_str()), CXString("en"), twin, flags | 0xA0000,
                                        &filterQueries))
        << takeError();
    ASSERT_EQ(1, twin->addFilter(CXString("f"), filterQueries)) << takeError();
    EXPECT_EQ(nativePairs(twin), javaPairs(env, java));
    EXPECT_EQ(jint(kCatalogCount * 2), multiCount(env, java));
    callMethod<tVoid>(env, java, "removeFilter1", "(Ljava/lang/String;)V", javaText(env, "f"));
    ASSERT_EQ("", takeException(env).className);
    ASSERT_EQ(1, twin->removeFilter(CXString("f"))) << takeError();
    callMethod<tVoid>(env, java, "findAll1", "()V");
    ASSERT_EQ(1, twin->findAll()) << takeError();
    EXPECT_EQ(nativePairs(twin), javaPairs(env, java));

    // By statistics buckets, as a search and as a filter.
    CInterfacePtr<IPack> buckets = namedBucket();
    callMethod<tVoid>(env, java, "find3", "(Lcom/orvan/velmora/utils/JPack;I)V", javaPack(env, buckets), jint(0));
    ASSERT_EQ("", takeException(env).className);
    CStdPtrMap<int, IQuery*> bucketQueries;
    ASSERT_EQ(1, quMultiQueryFromStatisticsFieldListPack(buckets, twin, 0, &bucketQueries)) << takeError();
    ASSERT_EQ(1, twin->find(bucketQueries, tQueryCombine(0))) << takeError();
    EXPECT_EQ(nativePairs(twin), javaPairs(env, java));
    callMethod<tVoid>(env, java, "addFilter2", "(Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;Z)V",
                      javaText(env, "g"), javaPack(env, buckets), JNI_FALSE);
    ASSERT_EQ("", takeException(env).className);
    ASSERT_EQ(1, twin->addFilter(CXString("g"), bucketQueries)) << takeError();
    EXPECT_EQ(nativePairs(twin), javaPairs(env, java));

    // The search through a record filter waits for the multi-catalog
    // collection's record filters: it fails and the list stays.
    const tIDs before = javaPairs(env, java);
    callMethod<tVoid>(env, java, "find2", "(Ljava/lang/String;[ILjava/lang/String;)V", javaText(env, "AssetRecords"),
                      javaInts(env, {opened.catalogID(0), opened.recordID(0, 1)}), javaText(env, "Related"));
    EXPECT_NE("", takeException(env).className);
    EXPECT_EQ(before, javaPairs(env, java));
  });
}

// ---- The category search

jobject javaMap(JNIEnv* env, const std::vector<std::pair<int, jobject>>& entries) {
  const jobject map = newObject(env, "java/util/HashMap", "()V");
  for (const auto& [key, value] : entries) {
    const jobject boxed = callStatic<jobject>(env, "java/lang/Integer", "valueOf", "(I)Ljava/lang/Integer;", jint(key));
    callMethod<jobject>(env, map, "put", "(Ljava/lang/Object;Ljava/lang/Object;)Ljava/lang/Object;", boxed, value);
  }
  return map;
}

tIDs sortedPairs(const tIDs& pairs) {
  std::vector<std::pair<int, int>> items;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) items.emplace_back(pairs[i], pairs[i + 1]);
  std::sort(items.begin(), items.end());
  tIDs out;
  for (const auto& [catalog, item] : items) {
    out.push_back(catalog);
    out.push_back(item);
  }
  return out;
}

TEST_F(MultiItemCollectionNatives, TheCategorySearchFindsPerCatalogWhatItsEntrySays) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    const tCatalog& first = opened.catalogs[0];
    const tCatalog& second = opened.catalogs[1];
    // The records of catalog `index` at the given positions.
    const auto recordsOf = [&](int index, const std::vector<int>& records) {
      tIDs out;
      for (int record : records) {
        out.push_back(opened.catalogID(index));
        out.push_back(opened.recordID(index, record));
      }
      return out;
    };
    const auto joined = [](tIDs a, const tIDs& b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, opened.multi->getVelmoraSession(&session));
    // As the native does: flags that cannot be read stay as given.
    unsigned userFlags = kUserFlags | kAnyCategory;
    quGetCategorySearchUserSearchFlags(session, &userFlags);
    const std::vector<int> bothOrEither = (userFlags & kAnyCategory) ? std::vector<int>{1, 2, 3} : std::vector<int>{3};

    struct tCase {
      const char* what;
      std::vector<std::pair<int, jobject>> entries;
      int flags;
      tIDs expected;
    };
    const std::vector<tCase> cases = {
        {"no entry finds nothing", {}, 0, {}},
        {"a null entry finds nothing", {{first.id, nullptr}}, 0, {}},
        {"an empty entry finds nothing", {{first.id, javaInts(env, {})}}, 0, {}},
        {"the root finds every record", {{first.id, javaInts(env, {0})}}, 0, recordsOf(0, {0, 1, 2, 3, 4, 5})},
        {"without 0x10 a record must be in both",
         {{first.id, javaInts(env, {first.categoryA, first.categoryB})}},
         0,
         recordsOf(0, {3})},
        {"with 0x10 a record in either",
         {{first.id, javaInts(env, {first.categoryA, first.categoryB})}},
         kAnyCategory,
         recordsOf(0, {1, 2, 3})},
        {"each catalog by its own entry",
         {{first.id, javaInts(env, {first.categoryB})}, {second.id, javaInts(env, {0})}},
         0,
         joined(recordsOf(0, {2, 3}), recordsOf(1, {0, 1, 2, 3, 4, 5}))},
        {"0x100000 takes the user's flags",
         {{second.id, javaInts(env, {second.categoryA, second.categoryB})}},
         kUserFlags | kAnyCategory,
         recordsOf(1, bothOrEither)},
    };
    for (const tCase& one : cases) {
      callMethod<tVoid>(env, java, "find1", "(Ljava/util/Map;II)V", javaMap(env, one.entries), jint(one.flags),
                        jint(0));
      ASSERT_EQ("", takeException(env).className) << one.what;
      EXPECT_EQ(sortedPairs(one.expected), sortedPairs(javaPairs(env, java))) << one.what;
    }

    // A value that is not an int array: refused before anything is
    // searched, even in the catalogs whose entries are sound.
    const tIDs before = javaPairs(env, java);
    callMethod<tVoid>(env, java, "find1", "(Ljava/util/Map;II)V",
                      javaMap(env, {{first.id, javaInts(env, {0})}, {second.id, javaText(env, "3")}}), jint(0),
                      jint(0));
    EXPECT_EQ(kInvalidArgumentClass, takeException(env).className);
    EXPECT_EQ(before, javaPairs(env, java));
  });
}

// ---- Sorting and cloning

std::vector<_GUID> guidsOf(JNIEnv* env, jobject array) {
  std::vector<_GUID> out;
  const auto values = static_cast<jobjectArray>(array);
  for (jsize i = 0; values && i < env->GetArrayLength(values); ++i) {
    _GUID id{};
    EXPECT_EQ(1, to_GUID(env, env->GetObjectArrayElement(values, i), &id));
    out.push_back(id);
  }
  return out;
}

TEST_F(MultiItemCollectionNatives, SortingAndClonesFollowTheNativeCollection) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    CInterfacePtr<CMultiRecordItemCollection> twin = recordsOver(opened.catalogs, true);
    ASSERT_NE(nullptr, static_cast<CMultiItemCollection*>(twin));

    callMethod<tVoid>(env, java, "setSorting1", "(Lcom/orvan/velmora/GUID;)V", javaGUID(env, g_fidRecordName));
    ASSERT_EQ("", takeException(env).className);
    ASSERT_EQ(1, twin->setSorting(g_fidRecordName, nullptr)) << takeError();
    EXPECT_EQ(nativePairs(twin), javaPairs(env, java));
    _GUID sortedBy{};
    ASSERT_EQ(1, to_GUID(env, callMethod<jobject>(env, java, "getSorting1", "()Lcom/orvan/velmora/GUID;"), &sortedBy));
    EXPECT_TRUE(sortedBy == g_fidRecordName);

    const std::vector<_GUID> fields = {g_fidRecordName, g_fidRecordCreationDate};
    callMethod<tVoid>(env, java, "setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", guidArray(env, fields),
                      javaInts(env, {1, 0, 7}));
    ASSERT_EQ("", takeException(env).className);
    CStdVector<tSortFieldDescriptor> keys;
    keys.add({g_fidRecordName, 1});
    keys.add({g_fidRecordCreationDate, 0});
    ASSERT_EQ(1, twin->setSorting(keys, nullptr)) << takeError();
    EXPECT_EQ(nativePairs(twin), javaPairs(env, java));
    EXPECT_TRUE(fields == guidsOf(env, callMethod<jobject>(env, java, "getMultiSortFieldUIDs1",
                                                            "()[Lcom/orvan/velmora/GUID;")));
    EXPECT_EQ((tIDs{1, 0}), intArray(env, callMethod<jobject>(env, java, "getMultiSortDirections1", "()[I")));
    int mode = 0, direction = 0;
    _GUID field{};
    ASSERT_EQ(1, opened.multi->getSorting(&mode, &field, &direction));
    EXPECT_EQ(jint(direction), callMethod<jint>(env, java, "getSortDirection1", "()I"));

    // An empty clone keeps the catalogs and the sort keys, not the items.
    const char* cloneSig = "(Z)Lcom/orvan/velmora/MultiItemCollection;";
    const jobject empty = callMethod<jobject>(env, java, "clone1", cloneSig, JNI_TRUE);
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(0, multiCount(env, empty));
    EXPECT_EQ(intArray(env, callMethod<jobject>(env, java, "getCatalogIDsInOrder1", "()[I")),
              intArray(env, callMethod<jobject>(env, empty, "getCatalogIDsInOrder1", "()[I")));
    EXPECT_TRUE(fields == guidsOf(env, callMethod<jobject>(env, empty, "getMultiSortFieldUIDs1",
                                                            "()[Lcom/orvan/velmora/GUID;")));
    EXPECT_EQ((tIDs{1, 0}), intArray(env, callMethod<jobject>(env, empty, "getMultiSortDirections1", "()[I")));

    // Free order: no sort field, but a direction; a full clone keeps the
    // order.
    callMethod<tVoid>(env, java, "setFreesorted1", "()V");
    callMethod<tVoid>(env, java, "moveItem1", "(II)V", jint(0), jint(7));
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getSorting1", "()Lcom/orvan/velmora/GUID;"));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getMultiSortFieldUIDs1", "()[Lcom/orvan/velmora/GUID;"));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getMultiSortDirections1", "()[I"));
    ASSERT_EQ(1, opened.multi->getSorting(&mode, &field, &direction));
    EXPECT_EQ(jint(direction), callMethod<jint>(env, java, "getSortDirection1", "()I"));
    EXPECT_EQ("", takeException(env).className);
    const jobject full = callMethod<jobject>(env, java, "clone1", cloneSig, JNI_FALSE);
    ASSERT_EQ("", takeException(env).className);
    EXPECT_EQ(javaPairs(env, java), javaPairs(env, full));
  });
}

// ---- Statistics and field values

// The ranges' packs, in order, as one list pack's bytes.
std::vector<unsigned char> rangeListBytes(const CStdPtrVector<CFieldValueRange*>& ranges) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  for (unsigned i = 0; i < ranges.size(); ++i) {
    CInterfacePtr<CFieldValueRange> range;
    CInterfacePtr<IPack> pack;
    EXPECT_EQ(1, ranges.get(i, &range));
    EXPECT_EQ(1, range->getPack(&pack));
    EXPECT_EQ(kcomSuccess, list->appendPack(pack));
  }
  return bytesOf(list);
}

TEST_F(MultiItemCollectionNatives, StatisticsAndFieldValuesEqualTheNativeOnes) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    const char* dailySig = "(Lcom/orvan/velmora/GUID;Ljava/util/Date;I)[I";
    const unsigned firstDay = unsigned(std::time(nullptr)) / 86400 * 86400 - 15 * 86400;
    jobject day = nullptr;
    ASSERT_EQ(1, to_jdate(env, firstDay, &day));
    const tIDs daily =
        intArray(env, callMethod<jobject>(env, java, "getDailyStatistics1", dailySig,
                                          javaGUID(env, g_fidRecordCreationDate), day, jint(30)));
    ASSERT_EQ("", takeException(env).className);
    std::vector<unsigned> counts(30);
    ASSERT_EQ(1, opened.multi->getDailyStatistics(g_fidRecordCreationDate, firstDay, counts.data(), 30))
        << takeError();
    EXPECT_EQ(tIDs(counts.begin(), counts.end()), daily);
    int counted = 0;
    for (int count : daily) counted += count;
    EXPECT_LT(0, counted) << "the records were made today";
    const jobject none = callMethod<jobject>(env, java, "getDailyStatistics1", dailySig,
                                             javaGUID(env, g_fidRecordCreationDate), day, jint(0));
    ASSERT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, env->GetArrayLength(static_cast<jintArray>(none)));
    callMethod<jobject>(env, java, "getDailyStatistics1", dailySig, jobject(nullptr), day, jint(3));
    EXPECT_EQ(kNullGUID, takeException(env).number);

    // The fields with statistics, and the finer ranges of the first.
    const std::vector<_GUID> fields = {g_fidRecordName, g_fidRecordCreationDate};
    const jobject withStatistics = callMethod<jobject>(
        env, java, "getItemFieldsWithStatistics1",
        "([Lcom/orvan/velmora/GUID;Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;", guidArray(env, fields),
        javaText(env, "en"));
    ASSERT_EQ("", takeException(env).className);
    CStdSet<_GUID> fieldSet;
    for (const _GUID& id : fields) fieldSet.add(id);
    CStdPtrVector<CFieldValueRange*> ranges;
    ASSERT_EQ(1, opened.multi->getItemFieldsWithStatistics(fieldSet, CXString("en"), &ranges)) << takeError();
    ASSERT_LT(0u, ranges.size());
    EXPECT_EQ(rangeListBytes(ranges), javaPackBytes(env, withStatistics));
    CInterfacePtr<CFieldValueRange> whole;
    CInterfacePtr<IPack> wholePack;
    ASSERT_EQ(1, ranges.get(ranges.size() - 1, &whole));
    ASSERT_EQ(1, whole->getPack(&wholePack));
    const jobject finer = callMethod<jobject>(env, java, "getItemFieldStatistics1",
                                              "(Lcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;",
                                              javaPack(env, wholePack));
    ASSERT_EQ("", takeException(env).className);
    CStdPtrVector<CFieldValueRange*> finerRanges;
    ASSERT_EQ(1, opened.multi->getItemFieldStatistics(whole, &finerRanges)) << takeError();
    EXPECT_EQ(kCatalogCount, int(finerRanges.size())) << "the categories' range: one per catalog";
    EXPECT_EQ(rangeListBytes(finerRanges), javaPackBytes(env, finer));

    // Field values of two items, and of the whole list.
    const char* valuesSig = "([I[Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/utils/JPack;";
    CStdVector<tItemIdentifier> two;
    two.add({opened.catalogID(0), opened.recordID(0, 2)});
    two.add({opened.catalogID(2), opened.recordID(2, 4)});
    CStdSet<_GUID> names;
    names.add(g_fidRecordName);
    for (const bool listed : {true, false}) {
      const jobject values =
          callMethod<jobject>(env, java, "getItemFieldValues1", valuesSig,
                              listed ? javaInts(env, pairsOf(two)) : jintArray(nullptr), guidArray(env, {g_fidRecordName}));
      ASSERT_EQ("", takeException(env).className) << listed;
      CInterfacePtr<IPack> expected;
      ASSERT_EQ(1, opened.multi->getItemFieldValues(listed ? &two : nullptr, names, &expected)) << takeError();
      EXPECT_EQ(bytesOf(expected), javaPackBytes(env, values)) << listed;
    }
  });
}

// ---- Saving

TEST_F(MultiItemCollectionNatives, SaveStoresANamedSetWithItsExpiration) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    callMethod<tVoid>(env, java, "find1", "(Ljava/lang/String;IILjava/lang/String;)V", javaText(env, namedIn({1, 4})),
                      jint(0), jint(0), javaText(env, ""));
    ASSERT_EQ("", takeException(env).className);
    const char* saveSig = "(Ljava/lang/String;ZILjava/util/Date;)Lcom/orvan/velmora/utils/JPack;";
    const unsigned expires = unsigned(std::time(nullptr)) + 10 * 86400;
    jobject date = nullptr;
    ASSERT_EQ(1, to_jdate(env, expires, &date));
    // Names of this run: the user's collection sets may outlive the case.
    const std::string run = std::to_string(std::time(nullptr)) + "-" + std::to_string(::getpid());
    for (const bool dated : {true, false}) {
      const std::string text = (dated ? "Trip-" : "Plain-") + run;
      const char* name = text.c_str();
      const jobject saved =
          callMethod<jobject>(env, java, "save1", saveSig, javaText(env, name), JNI_FALSE, jint(0),
                              dated ? date : jobject(nullptr));
      const tThrown thrown = takeException(env);
      ASSERT_EQ("", thrown.className) << name << " " << thrown.number << " " << thrown.module << " " << thrown.message;
      CInterfacePtr<IPack> pack;
      ASSERT_EQ(1, to_IPack(env, saved, &pack));
      int has = 0;
      ASSERT_EQ(kcomSuccess, pack->hasKey("ExpD"_4cc, &has));
      EXPECT_EQ(dated ? 1 : 0, has) << name;
      if (dated) {
        int stored = 0;
        EXPECT_EQ(kcomSuccess, pack->getLong("ExpD"_4cc, &stored));
        EXPECT_EQ(expires, unsigned(stored));
      }
      CInterfacePtr<CMultiRecordItemCollection> reopened;
      ASSERT_EQ(1, CLocalCatalogs::getInstance()->openMultiRecordItemCollection(CXString(name), &reopened, nullptr))
          << takeError();
      EXPECT_EQ(sortedPairs(javaPairs(env, java)), sortedPairs(nativePairs(reopened))) << name;
      reopened->reset();
      // The sets are the application folder's, which later cases share.
      CInterfacePtr<CCollectionSets> sets;
      ASSERT_EQ(1, CCollectionSets::createCollectionSets(nullptr, 0, &sets)) << takeError();
      EXPECT_EQ(1, sets->deleteSet(CXString(name))) << takeError();
    }
  });
}

// ---- Events

TEST_F(MultiItemCollectionNatives, EventsReachTheFireMethodsOnceWithTheCollectionsAddress) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const jobject java = opened.java;
    const std::string address = std::to_string(longField(env, java, "m_native"));
    const int c0 = opened.catalogID(0);
    multiEvents(env);
    callMethod<tVoid>(env, java, "find1", "(Ljava/lang/String;IILjava/lang/String;)V", javaText(env, namedIn({1})),
                      jint(0), jint(0), javaText(env, ""));
    std::vector<std::string> events = multiEvents(env);
    EXPECT_FALSE(events.empty()) << "content changed";
    for (const std::string& line : events) EXPECT_EQ(0u, line.find("content " + address + " ")) << line;

    struct tStep {
      const char* what;
      std::function<void()> change;
      std::string expected;  // the one line
    };
    const int added = opened.recordID(0, 5);
    const std::vector<tStep> steps = {
        {"added",
         [&] { callMethod<jint>(env, java, "addItem1", "(II)I", jint(c0), jint(added)); },
         "added " + address + " " + std::to_string(c0) + " " + std::to_string(added) + " "},
        {"deleted",
         [&] { callMethod<jint>(env, java, "removeItem1", "(II)I", jint(c0), jint(added)); },
         "deleted " + address + " " + std::to_string(c0) + " " + std::to_string(added) + " "},
        {"sorting",
         [&] {
           callMethod<tVoid>(env, java, "setSorting1", "(Lcom/orvan/velmora/GUID;)V", javaGUID(env, g_fidRecordName));
         },
         "sorting " + address + " "},
        {"catalog removed",
         [&] { callMethod<tVoid>(env, java, "removeItemCollection1", "(I)V", jint(c0)); },
         "catalogRemoved " + address + " " + std::to_string(c0)},
        {"catalog added",
         [&] {
           CInterfacePtr<CRecordItemCollection> records;
           ASSERT_EQ(1, opened.catalogs[0].records.catalog->newRecordItemCollection(0, &records));
           ASSERT_EQ(1, opened.multi->addItemCollection(records)) << takeError();
         },
         "catalogAdded " + address + " " + std::to_string(c0)},
    };
    for (const tStep& step : steps) {
      step.change();
      ASSERT_EQ("", takeException(env).className) << step.what;
      events = multiEvents(env);
      const std::string kind = std::string(step.expected.substr(0, step.expected.find(' ')));
      size_t matching = 0;
      for (const std::string& line : events)
        if (line.rfind(kind + " ", 0) == 0) {
          ++matching;
          EXPECT_EQ(0u, line.find(step.expected)) << line;
        }
      EXPECT_EQ(1u, matching) << step.what << ": " << ::testing::PrintToString(events);
    }

    // An updated item: the changed field with it.
    CInterfacePtr<CRecordItem> record;
    ASSERT_EQ(1, opened.multi->getRecordItemByID(opened.catalogID(1), opened.recordID(1, 1), &record));
    ASSERT_EQ(1, record->setStringValue(g_fidRecordName, CXString("r1b"))) << takeError();
    ASSERT_EQ(1, record->save()) << takeError();
    size_t updated = 0;
    for (const std::string& line : multiEvents(env))
      if (line.rfind("updated " + address + " " + std::to_string(opened.catalogID(1)) + " ", 0) == 0) ++updated;
    EXPECT_EQ(1u, updated);

    // A throwing fire method loses only its event.
    throwInMulti(env, "catalogRemoved");
    callMethod<tVoid>(env, java, "removeItemCollection1", "(I)V", jint(c0));
    EXPECT_EQ("", takeException(env).className) << "the native's result stays";
    throwInMulti(env, nullptr);
    events = multiEvents(env);
    for (const std::string& line : events) EXPECT_NE(0u, line.find("catalogRemoved")) << line;
    // The Java exception stays on the thread that fired, as the error of
    // the base library, and the next event arrives.
    throwInMulti(env, "sorting");
    std::thread([&] {
      takeError();
      EXPECT_EQ(1, opened.multi->setSorting(g_fidRecordCreationDate, nullptr)) << takeError();
      EXPECT_EQ(kJavaThrew, takeError());
    }).join();
    throwInMulti(env, nullptr);
    for (const std::string& line : multiEvents(env)) EXPECT_NE(0u, line.find("sorting")) << line;
    callMethod<tVoid>(env, java, "setSorting1", "(Lcom/orvan/velmora/GUID;)V", javaGUID(env, g_fidRecordName));
    size_t sorted = 0;
    for (const std::string& line : multiEvents(env))
      if (line.rfind("sorting " + address + " ", 0) == 0) ++sorted;
    EXPECT_EQ(1u, sorted);

    // A collection no Java object wraps fires too, also on a thread of its
    // own.
    CInterfacePtr<CMultiRecordItemCollection> unwrapped = recordsOver(opened.catalogs, false);
    const std::string unwrappedAddress =
        std::to_string(jlong(reinterpret_cast<intptr_t>(static_cast<CMultiItemCollection*>(unwrapped))));
    multiEvents(env);
    std::thread([&] {
      unsigned position = 0;
      EXPECT_EQ(1, unwrapped->addItem(opened.catalogID(2), opened.recordID(2, 0), &position)) << takeError();
    }).join();
    size_t fromUnwrapped = 0;
    for (const std::string& line : multiEvents(env))
      if (line.rfind("added " + unwrappedAddress + " ", 0) == 0) ++fromUnwrapped;
    EXPECT_EQ(1u, fromUnwrapped);
    unwrapped->reset();
  });
}

// ---- Asset actions

// The action's name and the asset reach the class library, which answers
// an action it does not know with its own error and the name.
TEST_F(MultiItemCollectionNatives, AnAssetActionReachesTheClassLibraryWithItsAsset) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const std::string file = root.path("note.txt");
    writeFile(file, "a note");
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, opened.multi->getVelmoraSession(&session));
    CInterfacePtr<CAsset> asset;
    ASSERT_EQ(1, CAsset::newObject(nullptr, session, CXString(file.c_str()), CXString(), 1, &asset)) << takeError();
    const jobject results =
        callMethod<jobject>(env, opened.java, "doAssetAction1",
                            "(Ljava/lang/String;Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/AssetCollection;",
                            javaText(env, "Print contact sheet"), javaAsset(env, asset));
    const tThrown thrown = takeException(env);
    EXPECT_EQ(nullptr, results);
    EXPECT_EQ(33087, thrown.number) << thrown.message;
    EXPECT_NE(std::string::npos, thrown.message.find("Print contact sheet")) << thrown.message;
  });
}

// A test action of the preferences ("Archive", with the action tests'
// saver) run into a target folder, which takes the saver's place, gives
// Java the run's result as an AssetCollection: the copy of the one
// record's file in the folder, nothing for a collection without items.
// Without an asset the same action throws and does not run.
TEST_F(MultiItemCollectionNatives, ATestActionHandsOutItsAssetCollection) {
  inJavaProcess([this](JNIEnv* env) {
    tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.java);
    const osFileSpec savers(ACTION_PLUG_INS_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&savers));
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, opened.multi->getVelmoraSession(&session));
    ASSERT_EQ(1, session->resetTempOptionsPack());
    const CInterfacePtr<IPack> preferences =
        sharedSets("AASt"_4cc, {actionPack({"Archive", {}, {}, {{kSaver}}})}, defaultOptionsTree());
    ASSERT_EQ(1, session->setTempOptionsPack(preferences)) << takeError();
    // The environments made from now on know the saver.
    session->clearAllAppEnvs();
    const std::string file = root.path("photo.tif");
    CInterfacePtr<CRecordItem> record;
    ASSERT_EQ(1, opened.multi->getRecordItemByID(opened.catalogID(1), opened.recordID(1, 4), &record));
    ASSERT_EQ(1, attachFile(session, record, file)) << takeError();
    const std::string folder = root.path("out");
    std::filesystem::create_directory(folder);
    CInterfacePtr<CAsset> target = fileAsset(session, folder);
    ASSERT_TRUE(target);
    const char* signature = "(Ljava/lang/String;Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/AssetCollection;";

    const struct {
      const char* what;
      bool withRecord;
      std::vector<std::string> expected;
    } cases[] = {{"no items", false, {}}, {"the record with the file", true, {folder + "/photo.tif"}}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      CInterfacePtr<CMultiRecordItemCollection> records = recordsOver(opened.catalogs, false);
      unsigned position = 0;
      if (c.withRecord) {
        ASSERT_EQ(1, records->addItem(opened.catalogID(1), opened.recordID(1, 4), &position)) << takeError();
      }
      const jobject java = wrapMulti(env, static_cast<CMultiItemCollection*>(records));
      ASSERT_NE(nullptr, java);
      const jobject results = callMethod<jobject>(env, java, "doAssetAction1", signature,
                                                  javaText(env, "Archive"), javaAsset(env, target));
      const tThrown thrown = takeException(env);
      ASSERT_EQ("", thrown.className) << thrown.number << " " << thrown.message;
      ASSERT_NE(nullptr, results);
      EXPECT_EQ("com.orvan.velmora.AssetCollection", className(env, results));
      std::vector<std::string> paths;
      CAssetCollection::CIterator* assets = nullptr;
      ASSERT_EQ(1, nativeOf<CAssetCollection>(env, results)->iterator(&assets)) << takeError();
      while (assets->hasNext()) {
        CInterfacePtr<CAsset> asset;
        ASSERT_EQ(1, assets->next(&asset)) << takeError();
        CXString path;
        ASSERT_EQ(1, asset->getFilePath(&path)) << takeError();
        paths.push_back(path.getUTF8String());
      }
      assets->Release();
      EXPECT_EQ(c.expected, paths);
      for (const std::string& path : paths) EXPECT_EQ("tiff", TestFolder::read(path)) << path;

      callMethod<jobject>(env, java, "doAssetAction1", signature, javaText(env, "Archive"), jobject(nullptr));
      EXPECT_EQ(kGeneralClass, takeException(env).className);
      records->reset();
    }
  });
}

// ---- A server's collection

class ServedMultiItemCollection : public ServedBridgeTest {};

TEST_F(ServedMultiItemCollection, AServersCollectionAnswersItsServer) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const jobject server = administrator(env);
    ASSERT_NE(nullptr, server);
    CServer* const native = nativeOf<CServer>(env, server);
    CInterfacePtr<CMultiRecordItemCollection> multi;
    ASSERT_EQ(1, native->newMultiRecordItemCollection(&multi)) << takeError();
    const jobject java = wrapMulti(env, static_cast<CMultiItemCollection*>(multi));
    ASSERT_NE(nullptr, java);
    const jobject parent = callMethod<jobject>(env, java, "getServer1", "()Lcom/orvan/velmora/Server;");
    ASSERT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ(native, nativeOf<CServer>(env, parent));
    EXPECT_EQ(0, multiCount(env, java));
    EXPECT_EQ("", takeException(env).className);
    multi->reset();
  });
}

}  // namespace
}  // namespace multi_item_collection_natives

// The natives of ItemCollection and the catalog's collection creators,
// called from Java on a real local catalog the engine makes in the case's
// folder: wrapping and identity, searches and sorting compared with the
// same calls made natively, counts, items and moves, refused arguments,
// and the collection events that reach the fire methods and, through them,
// the fixture that listens to every item collection
// (fixtures/ItemCollectionEvents).

#include <jni.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CStdVector.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "ItemTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "jniConversions.h"
#include "support/JPEGFiles.h"

namespace item_collection_natives {
namespace {

constexpr char kCollectionClass[] = "com/orvan/velmora/ItemCollection";
// What every item collection fires, as lines.
constexpr char kCollectionEvents[] = "com/orvan/velmora/fixtures/ItemCollectionEvents";
constexpr char kRecordsTable[] = "AssetRecords";
constexpr int kInvalidArgument = 28;
// The class library's error for a permission template the catalog lacks.
constexpr int kMissingTemplate = 33087;
constexpr char kParserException[] = "com.orvan.velmora.exceptions.QueryParserException";
constexpr int kRecordCount = 120;
constexpr char kRecordsClass[] = "com.orvan.velmora.RecordItemCollection";
constexpr char kCategoriesClass[] = "com.orvan.velmora.CategoryItemCollection";

std::string nameField() { return CXString(g_fidRecordName).getUTF8String(); }

// A query of records whose names are among `names`.
std::string namedQuery(const std::vector<int>& names) {
  std::string query;
  for (int name : names) query += (query.empty() ? "" : " || ") + nameField() + " == r" + std::to_string(name);
  return query;
}

jobject javaCatalog(JNIEnv* env, const std::string& path) {
  const jobject session = newObject(env, "com/orvan/velmora/VelmoraSession", "()V");
  EXPECT_TRUE(callMethod<jboolean>(env, session, "initNative1", "()Z"));
  const jobject catalog = callMethod<jobject>(env, session, "openCatalog1",
                                              "(Ljava/lang/String;)Lcom/orvan/velmora/Catalog;", javaText(env, path));
  EXPECT_EQ("", takeException(env).className);
  return catalog;
}

CItemCollection* nativeOf(JNIEnv* env, jobject collection) {
  return reinterpret_cast<CItemCollection*>(static_cast<intptr_t>(longField(env, collection, "m_native")));
}

std::vector<int> nativeIDs(CItemCollection* collection) {
  int count = 0;
  EXPECT_EQ(1, collection->countItems(&count, nullptr)) << takeError();
  CStdVector<int> ids;
  EXPECT_EQ(1, collection->getItemIDs(0, count, &ids)) << takeError();
  return fromVector(ids);
}

jobjectArray javaGUIDs(JNIEnv* env, const std::vector<_GUID>& ids) {
  CStdVector<_GUID> given;
  for (const _GUID& id : ids) given.add(id);
  jobjectArray out = nullptr;
  EXPECT_EQ(1, to_jGUIDArrayFromVector(env, given, &out));
  return out;
}

jint itemCount(JNIEnv* env, jobject collection) { return callMethod<jint>(env, collection, "getItemCount1", "()I"); }

std::vector<int> javaIDs(JNIEnv* env, jobject collection) {
  return intArray(env,
                  callMethod<jobject>(env, collection, "getItemIDs1", "(II)[I", jint(0), itemCount(env, collection)));
}

jobject allRecords(JNIEnv* env, jobject catalog, bool all = true) {
  return callMethod<jobject>(env, catalog, "newRecordItemCollection2", "(Z)Lcom/orvan/velmora/RecordItemCollection;",
                             all ? JNI_TRUE : JNI_FALSE);
}

CInterfacePtr<IQuery> nativeQuery(CCatalog* catalog, const std::string& query, unsigned options) {
  CInterfacePtr<IQuery> parsed;
  EXPECT_EQ(1, quFromString(CXString(query.c_str()), CXString(), catalog, CXString(kRecordsTable), options, &parsed))
      << takeError();
  return parsed;
}

std::vector<std::string> takeEvents(JNIEnv* env) {
  const jobject taken = callStatic<jobject>(env, kCollectionEvents, "takeEvents", "()[Ljava/lang/String;");
  std::vector<std::string> lines;
  const auto array = static_cast<jobjectArray>(taken);
  for (jsize i = 0; array && i < env->GetArrayLength(array); ++i)
    lines.push_back(javaString(env, env->GetObjectArrayElement(array, i)));
  return lines;
}

// The events whose first word is `kind`.
std::vector<std::string> eventsOf(const std::vector<std::string>& events, const std::string& kind) {
  std::vector<std::string> found;
  for (const std::string& line : events)
    if (line.rfind(kind + " ", 0) == 0) found.push_back(line);
  return found;
}

void throwIn(JNIEnv* env, const char* method) {
  const jclass type = env->FindClass(kCollectionEvents);
  ASSERT_NE(nullptr, type);
  const jfieldID field = env->GetStaticFieldID(type, "throwIn", "Ljava/lang/String;");
  ASSERT_NE(nullptr, field);
  env->SetStaticObjectField(type, field, method ? javaText(env, method) : nullptr);
  env->DeleteLocalRef(type);
}

class ItemCollectionNatives : public JavaBridgeTest {
 protected:
  // In a started bridge: the catalog of the case's folder with
  // kRecordCount records named r0, r1, ... and its Java object.
  struct tOpened {
    tRecords records;
    jobject catalog = nullptr;
    std::vector<int> ids;  // in creation order
  };
  tOpened open(JNIEnv* env) {
    startBridge(env, root.path().c_str());
    tOpened opened;
    const std::string path = root.path("Photos.vkf");
    opened.records = openRecords(path);
    if (!opened.records.catalog) return opened;
    for (int index = 0; index < kRecordCount; ++index) {
      CInterfacePtr<CRecordItem> item = opened.records.saved(("r" + std::to_string(index)).c_str());
      int id = 0;
      if (item) item->getID(nullptr, &id);
      opened.ids.push_back(id);
    }
    opened.catalog = javaCatalog(env, path);
    return opened;
  }
};

// ---- Wrapping

TEST_F(ItemCollectionNatives, TheCatalogsCreatorsGiveTheRightClassAndContent) {
  inJavaProcess([this](JNIEnv* env) {
    const tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.catalog);
    const jobject catalog = opened.catalog;
    const jstring records = javaText(env, kRecordsTable);
    const jstring two = javaText(env, namedQuery({3, 7}));
    const jstring empty = javaText(env, "");
    CInterfacePtr<CCategoryItemCollection> nativeCategories;
    ASSERT_EQ(1, opened.records.catalog->newCategoryItemCollection(&nativeCategories)) << takeError();
    int categories = -1;
    ASSERT_EQ(1, nativeCategories->countItems(&categories, nullptr));
    struct tCreator {
      const char* name;
      std::function<jobject()> make;
      const char* className;
      const char* table;
      int count;  // -1: the categories the catalog starts with
      const char* cloneClass;
    };
    const std::vector<tCreator> creators = {
        {"all of a table",
         [&] {
           return callMethod<jobject>(env, catalog, "newItemCollection1",
                                      "(Ljava/lang/String;Z)Lcom/orvan/velmora/ItemCollection;", records, JNI_TRUE);
         },
         "com.orvan.velmora.RecordItemCollection", kRecordsTable, kRecordCount, kRecordsClass},
        {"none of a table",
         [&] {
           return callMethod<jobject>(env, catalog, "newItemCollection1",
                                      "(Ljava/lang/String;Z)Lcom/orvan/velmora/ItemCollection;", records, JNI_FALSE);
         },
         "com.orvan.velmora.RecordItemCollection", kRecordsTable, 0, kRecordsClass},
        {"a table by query",
         [&] {
           return callMethod<jobject>(
               env, catalog, "newItemCollection2",
               "(Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;)Lcom/orvan/velmora/ItemCollection;", records,
               two, jint(0), empty);
         },
         "com.orvan.velmora.RecordItemCollection", kRecordsTable, 2, kRecordsClass},
        {"a table by an empty query",
         [&] {
           return callMethod<jobject>(
               env, catalog, "newItemCollection2",
               "(Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;)Lcom/orvan/velmora/ItemCollection;", records,
               empty, jint(0), empty);
         },
         "com.orvan.velmora.RecordItemCollection", kRecordsTable, 0, kRecordsClass},
        {"records by query",
         [&] {
           return callMethod<jobject>(env, catalog, "newRecordItemCollection1",
                                      "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/RecordItemCollection;",
                                      two, empty);
         },
         "com.orvan.velmora.RecordItemCollection", kRecordsTable, 2, kRecordsClass},
        {"all records", [&] { return allRecords(env, catalog); }, kRecordsClass, kRecordsTable, kRecordCount,
         kRecordsClass},
        {"no records", [&] { return allRecords(env, catalog, false); }, kRecordsClass, kRecordsTable, 0, kRecordsClass},
        {"a category collection",
         [&] {
           return callMethod<jobject>(env, catalog, "newCategoryItemCollection1",
                                      "()Lcom/orvan/velmora/CategoryItemCollection;");
         },
         kCategoriesClass, "Categories", -1, kCategoriesClass},
        {"a category collection with a text",
         [&] {
           return callMethod<jobject>(env, catalog, "newCategoryItemCollection2",
                                      "(Ljava/lang/String;)Lcom/orvan/velmora/CategoryItemCollection;",
                                      javaText(env, "a"));
         },
         kCategoriesClass, "Categories", 0, kCategoriesClass},
        {"all categories",
         [&] {
           return callMethod<jobject>(env, catalog, "getAllCategoriesItemCollection1",
                                      "()Lcom/orvan/velmora/AllCategoriesItemCollection;");
         },
         "com.orvan.velmora.AllCategoriesItemCollection", "Categories", -1, kCategoriesClass},
    };
    for (const tCreator& row : creators) {
      SCOPED_TRACE(row.name);
      const jobject made = row.make();
      ASSERT_EQ("", takeException(env).className);
      ASSERT_NE(nullptr, made);
      EXPECT_EQ(row.className, className(env, made));
      EXPECT_EQ(row.table, javaString(env, env->GetObjectField(made, env->GetFieldID(env->GetObjectClass(made), "table",
                                                                                     "Ljava/lang/String;"))));
      EXPECT_EQ(row.count >= 0 ? row.count : categories, itemCount(env, made));
      // A clone keeps the subclass, except that only the catalog's own
      // native makes an all-categories object.
      const jobject copy = callMethod<jobject>(env, made, "clone1", "()Lcom/orvan/velmora/ItemCollection;");
      ASSERT_EQ("", takeException(env).className);
      EXPECT_EQ(row.cloneClass, className(env, copy));
      callMethod<tVoid>(env, copy, "finalizeNative1", "()V");
      callMethod<tVoid>(env, made, "finalizeNative1", "()V");
      EXPECT_EQ("", takeException(env).className);
    }
    const jobject bad = callMethod<jobject>(
        env, catalog, "newRecordItemCollection1",
        "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/RecordItemCollection;", javaText(env, "(("), empty);
    EXPECT_EQ(nullptr, bad);
    EXPECT_EQ(kParserException, takeException(env).className);
  });
}

TEST_F(ItemCollectionNatives, GetInstanceWrapsOnlyLiveCollectionsWithAReferenceOfItsOwn) {
  inJavaProcess([this](JNIEnv* env) {
    const tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.catalog);
    const jobject first = allRecords(env, opened.catalog);
    ASSERT_NE(nullptr, first);
    const jlong address = longField(env, first, "m_native");
    const char* const signature = "(J)Lcom/orvan/velmora/ItemCollection;";
    const jobject second = callMethod<jobject>(env, first, "getInstance1", signature, address);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("com.orvan.velmora.RecordItemCollection", className(env, second));
    EXPECT_EQ(address, longField(env, second, "m_native"));
    callMethod<tVoid>(env, second, "finalizeNative1", "()V");
    EXPECT_EQ(0, longField(env, second, "m_native"));
    // The first wrapper's reference is untouched.
    EXPECT_EQ(kRecordCount, itemCount(env, first));
    EXPECT_EQ("", takeException(env).className);

    // Addresses that are no live collection are refused, not dereferenced.
    int stackValue = 0;
    const jlong notCollections[] = {0, 1, jlong(reinterpret_cast<intptr_t>(&stackValue)),
                                    jlong(reinterpret_cast<intptr_t>(static_cast<CCatalog*>(opened.records.catalog)))};
    for (const jlong value : notCollections) {
      EXPECT_EQ(nullptr, callMethod<jobject>(env, first, "getInstance1", signature, value));
      EXPECT_EQ(kInvalidArgument, takeException(env).number) << value;
    }
    // Nor is one that has been destroyed.
    jlong gone = 0;
    {
      CInterfacePtr<CRecordItemCollection> temporary;
      ASSERT_EQ(1, opened.records.catalog->newRecordItemCollection(0, &temporary)) << takeError();
      gone = jlong(
          reinterpret_cast<intptr_t>(static_cast<CItemCollection*>(static_cast<CRecordItemCollection*>(temporary))));
    }
    EXPECT_EQ(nullptr, callMethod<jobject>(env, first, "getInstance1", signature, gone));
    EXPECT_EQ(kInvalidArgument, takeException(env).number);
    callMethod<tVoid>(env, first, "finalizeNative1", "()V");
  });
}

// ---- Searching

TEST_F(ItemCollectionNatives, SearchesAndFiltersFindWhatTheSameNativeCallsFind) {
  inJavaProcess([this](JNIEnv* env) {
    const tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.catalog);
    struct tSearch {
      const char* name;
      std::vector<int> start;  // names the collection holds first; empty: all
      std::string query;
      int combine;
    };
    const std::vector<tSearch> searches = {
        {"matching", {}, namedQuery({1, 5, 9, 100}), kQueryCombineNew},
        {"none", {}, nameField() + " == nobody", kQueryCombineNew},
        {"within", {1, 2, 3, 4}, namedQuery({2, 4, 6}), kQueryCombineWithin},
        {"extend", {1, 2}, namedQuery({2, 8, 9}), kQueryCombineExtend},
    };
    for (const tSearch& row : searches) {
      SCOPED_TRACE(row.name);
      const jobject java = allRecords(env, opened.catalog);
      CInterfacePtr<CItemCollection> native;
      ASSERT_EQ(1, opened.records.catalog->newItemCollection(CXString(kRecordsTable), 1, &native)) << takeError();
      if (!row.start.empty()) {
        const std::string start = namedQuery(row.start);
        callMethod<tVoid>(env, java, "find1", "(Ljava/lang/String;IILjava/lang/String;)V", javaText(env, start),
                          jint(0), jint(kQueryCombineNew), nullptr);
        ASSERT_EQ(1, native->find(nativeQuery(opened.records.catalog, start, 0), kQueryCombineNew)) << takeError();
      }
      callMethod<tVoid>(env, java, "find1", "(Ljava/lang/String;IILjava/lang/String;)V", javaText(env, row.query),
                        jint(0), jint(row.combine), nullptr);
      EXPECT_EQ("", takeException(env).className);
      ASSERT_EQ(1, native->find(nativeQuery(opened.records.catalog, row.query, 0), row.combine)) << takeError();
      EXPECT_EQ(nativeIDs(native), javaIDs(env, java));
      callMethod<tVoid>(env, java, "finalizeNative1", "()V");
    }

    const jobject java = allRecords(env, opened.catalog);
    callMethod<tVoid>(env, java, "find1", "(Ljava/lang/String;IILjava/lang/String;)V", javaText(env, "(("), jint(0),
                      jint(kQueryCombineNew), nullptr);
    EXPECT_EQ(kParserException, takeException(env).className);
    EXPECT_EQ(kRecordCount, itemCount(env, java));

    // A filter narrows the content as the native filter parsed with the
    // user's category-search flags or'ed with 0xA0000 does; removing it
    // widens the content again.
    const std::string filter = namedQuery({10, 20, 30});
    CInterfacePtr<CItemCollection> native;
    ASSERT_EQ(1, opened.records.catalog->newItemCollection(CXString(kRecordsTable), 1, &native)) << takeError();
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, opened.records.catalog->getVelmoraSession(&session));
    unsigned flags = 0;
    quGetCategorySearchUserSearchFlags(session, &flags);
    ASSERT_EQ(1, native->addFilter(CXString("f"), nativeQuery(opened.records.catalog, filter, flags | 0xA0000)));
    callMethod<tVoid>(env, java, "addFilter1", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                      javaText(env, "f"), javaText(env, filter), nullptr);
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(nativeIDs(native), javaIDs(env, java));
    EXPECT_EQ(3, itemCount(env, java));
    callMethod<tVoid>(env, java, "removeFilter1", "(Ljava/lang/String;)V", javaText(env, "f"));
    ASSERT_EQ(1, native->removeFilter(CXString("f"))) << takeError();
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(nativeIDs(native), javaIDs(env, java));
    // Without the filter a new search reaches every record again.
    callMethod<tVoid>(env, java, "findAll1", "()V");
    EXPECT_EQ(kRecordCount, itemCount(env, java));
    callMethod<tVoid>(env, java, "finalizeNative1", "()V");
  });
}

// ---- Counts, items and changes

TEST_F(ItemCollectionNatives, CountsItemsAndChangesFollowTheNativeCollection) {
  inJavaProcess([this](JNIEnv* env) {
    const tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.catalog);
    const std::vector<int>& ids = opened.ids;
    const jobject java = allRecords(env, opened.catalog, false);
    EXPECT_EQ(0, itemCount(env, java));
    EXPECT_EQ(kRecordCount, callMethod<jint>(env, java, "getItemTotalCount1", "()I"));

    // Repeated IDs go to the collection as given.
    CInterfacePtr<CItemCollection> native;
    ASSERT_EQ(1, opened.records.catalog->newItemCollection(CXString(kRecordsTable), 0, &native)) << takeError();
    const std::vector<int> given = {ids[4], ids[2], ids[4], ids[9], ids[1]};
    CStdVector<int> nativeGiven;
    for (int id : given) nativeGiven.add(id);
    unsigned added = 0;
    ASSERT_EQ(1, native->addItemsByID(nativeGiven, &added, nullptr)) << takeError();
    EXPECT_EQ(jint(added), callMethod<jint>(env, java, "addItemsByID1", "([I)I", javaInts(env, given)));
    EXPECT_EQ(nativeIDs(native), javaIDs(env, java));
    EXPECT_TRUE(callMethod<jboolean>(env, java, "hasItem1", "(I)Z", jint(ids[9])));
    EXPECT_FALSE(callMethod<jboolean>(env, java, "hasItem1", "(I)Z", jint(ids[3])));

    // Moves by position and by ID.
    ASSERT_EQ(1, native->moveItem(0, 2)) << takeError();
    callMethod<tVoid>(env, java, "moveItem1", "(II)V", jint(0), jint(2));
    int oldPosition = -1;
    ASSERT_EQ(1, native->moveItemByID(ids[1], 0, &oldPosition)) << takeError();
    callMethod<tVoid>(env, java, "moveItem2", "(II)V", jint(ids[1]), jint(0));
    EXPECT_EQ("", takeException(env).className);
    const std::vector<int> order = nativeIDs(native);
    EXPECT_EQ(order, javaIDs(env, java));
    EXPECT_EQ(0, callMethod<jint>(env, java, "getItemPosition1", "(I)I", jint(ids[1])));

    // A window past the end is shorter.
    const std::vector<int> tail =
        intArray(env, callMethod<jobject>(env, java, "getItemIDs1", "(II)[I", jint(order.size() - 2), jint(10)));
    EXPECT_EQ(std::vector<int>(order.end() - 2, order.end()), tail);

    // The position of an absent ID throws.
    callMethod<jint>(env, java, "getItemPosition1", "(I)I", jint(ids[3]));
    EXPECT_EQ(kInvalidArgument, takeException(env).number);

    // Items by ID and new items.
    const jobject item = callMethod<jobject>(env, java, "getItemByID1", "(I)Lcom/orvan/velmora/Item;", jint(ids[9]));
    EXPECT_EQ("com.orvan.velmora.RecordItem", className(env, item));
    const jobject made =
        callMethod<jobject>(env, java, "createItem1", "(Ljava/lang/String;)Lcom/orvan/velmora/Item;", nullptr);
    EXPECT_EQ("com.orvan.velmora.RecordItem", className(env, made));
    EXPECT_EQ("", takeException(env).className);
    // A template name reaches the class library, which refuses one the
    // catalog does not know.
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "createItem1", "(Ljava/lang/String;)Lcom/orvan/velmora/Item;",
                                           javaText(env, "Nobody")));
    EXPECT_EQ(kMissingTemplate, takeException(env).number);

    // Removing.
    const std::vector<int> gone = {ids[2], ids[2], ids[77]};
    CStdVector<int> nativeGone;
    for (int id : gone) nativeGone.add(id);
    unsigned removed = 0;
    ASSERT_EQ(1, native->removeItemsByID(nativeGone, &removed)) << takeError();
    EXPECT_EQ(jint(removed), callMethod<jint>(env, java, "removeItemsByID1", "([I)I", javaInts(env, gone)));
    EXPECT_EQ(nativeIDs(native), javaIDs(env, java));

    // Null arrays are refused and change nothing.
    const std::vector<int> before = javaIDs(env, java);
    const jobject run = javaGUIDs(env, {g_fidRecordName});
    const jobject runID = env->GetObjectArrayElement(static_cast<jobjectArray>(run), 0);
    const std::vector<std::pair<const char*, std::function<void()>>> refused = {
        {"addItemsByID1", [&] { callMethod<jint>(env, java, "addItemsByID1", "([I)I", nullptr); }},
        {"removeItemsByID1", [&] { callMethod<jint>(env, java, "removeItemsByID1", "([I)I", nullptr); }},
        {"updateWantedFields1",
         [&] { callMethod<tVoid>(env, java, "updateWantedFields1", "([Lcom/orvan/velmora/GUID;)V", nullptr); }},
        {"updateItems1",
         [&] {
           callMethod<jobject>(
               env, java, "updateItems1",
               "(Lcom/orvan/velmora/GUID;[ILjava/lang/String;Ljava/lang/String;ZZZ[Lcom/orvan/velmora/GUID;)[I", runID,
               nullptr, nullptr, nullptr, JNI_FALSE, JNI_FALSE, JNI_FALSE, nullptr);
         }},
    };
    for (const auto& [name, call] : refused) {
      call();
      EXPECT_EQ(kInvalidArgument, takeException(env).number) << name;
      EXPECT_EQ(before, javaIDs(env, java)) << name;
    }
    callMethod<tVoid>(env, java, "finalizeNative1", "()V");
  });
}

// ---- Sorting

TEST_F(ItemCollectionNatives, SortingByOneOrSeveralFieldsOrdersAsNativeSorting) {
  inJavaProcess([this](JNIEnv* env) {
    const tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.catalog);
    const jobject java = allRecords(env, opened.catalog);
    CInterfacePtr<CItemCollection> native;
    ASSERT_EQ(1, opened.records.catalog->newItemCollection(CXString(kRecordsTable), 1, &native)) << takeError();

    jobject name = nullptr;
    ASSERT_EQ(1, to_jGUID(env, g_fidRecordName, &name));
    callMethod<tVoid>(env, java, "setSorting1", "(Lcom/orvan/velmora/GUID;)V", name);
    ASSERT_EQ(1, native->setSorting(g_fidRecordName)) << takeError();
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(nativeIDs(native), javaIDs(env, java));
    _GUID read{};
    ASSERT_EQ(1, to_GUID(env, callMethod<jobject>(env, java, "getSorting1", "()Lcom/orvan/velmora/GUID;"), &read));
    EXPECT_EQ(0, memcmp(&read, &g_fidRecordName, sizeof read));

    const std::vector<_GUID> fields = {g_fidRecordModificationDate, g_fidRecordName, g_fidRecordID};
    const std::vector<int> directions = {1, 2, 1};
    CStdVector<tSortFieldDescriptor> keys;
    for (size_t i = 0; i < fields.size(); ++i) keys.add(tSortFieldDescriptor{fields[i], directions[i]});
    ASSERT_EQ(1, native->setSorting(keys, nullptr)) << takeError();
    callMethod<tVoid>(env, java, "setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", javaGUIDs(env, fields),
                      javaInts(env, directions));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(nativeIDs(native), javaIDs(env, java));
    EXPECT_EQ(directions, intArray(env, callMethod<jobject>(env, java, "getMultiSortDirections1", "()[I")));
    const auto readFields = static_cast<jobjectArray>(
        callMethod<jobject>(env, java, "getMultiSortFieldUIDs1", "()[Lcom/orvan/velmora/GUID;"));
    ASSERT_NE(nullptr, readFields);
    ASSERT_EQ(3, env->GetArrayLength(readFields));
    ASSERT_EQ(1, to_GUID(env, env->GetObjectArrayElement(readFields, 1), &read));
    EXPECT_EQ(0, memcmp(&read, &g_fidRecordName, sizeof read));
    EXPECT_EQ(1, callMethod<jint>(env, java, "getSortDirection1", "()I"));

    // A direction array shorter than the fields, or none, is refused and
    // leaves the sorting as it was.
    const std::vector<std::pair<const char*, jintArray>> badDirections = {{"short", javaInts(env, {1})},
                                                                          {"null", nullptr}};
    for (const auto& [label, given] : badDirections) {
      callMethod<tVoid>(env, java, "setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", javaGUIDs(env, fields), given);
      EXPECT_EQ(kInvalidArgument, takeException(env).number) << label;
      EXPECT_EQ(directions, intArray(env, callMethod<jobject>(env, java, "getMultiSortDirections1", "()[I"))) << label;
    }

    // No keys at all is an empty key list.
    callMethod<tVoid>(env, java, "setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", javaGUIDs(env, {}),
                      javaInts(env, {}));
    EXPECT_EQ("", takeException(env).className);
    int32 kind = 0, direction = 0;
    CStdVector<tSortFieldDescriptor> nowKeys;
    ASSERT_EQ(1, nativeOf(env, java)->getSorting(&kind, &direction, &nowKeys));
    EXPECT_EQ(0u, nowKeys.size());

    // A hand-made order has no sort fields, without an exception.
    callMethod<tVoid>(env, java, "setFreesorted1", "()V");
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getSorting1", "()Lcom/orvan/velmora/GUID;"));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getMultiSortFieldUIDs1", "()[Lcom/orvan/velmora/GUID;"));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "getMultiSortDirections1", "()[I"));
    EXPECT_EQ(0, callMethod<jint>(env, java, "getSortDirection1", "()I"));
    EXPECT_EQ("", takeException(env).className);
    callMethod<tVoid>(env, java, "finalizeNative1", "()V");
  });
}

// ---- Collection events

TEST_F(ItemCollectionNatives, CollectionEventsReachTheFireMethodsOnceEach) {
  inJavaProcess([this](JNIEnv* env) {
    const tOpened opened = open(env);
    ASSERT_NE(nullptr, opened.catalog);
    const std::vector<int>& ids = opened.ids;
    const jobject java = allRecords(env, opened.catalog, false);
    const std::string self = std::to_string(longField(env, java, "m_native"));
    takeEvents(env);

    callMethod<tVoid>(env, java, "addItemByID1", "(I)V", jint(ids[5]));
    callMethod<tVoid>(env, java, "addItemByID1", "(I)V", jint(ids[6]));
    std::vector<std::string> events = takeEvents(env);
    std::vector<std::string> added = eventsOf(events, "added");
    ASSERT_EQ(2u, added.size()) << ::testing::PrintToString(events);
    EXPECT_EQ(0u, added[0].find("added " + self + " "));
    EXPECT_NE(std::string::npos, added[1].find(" " + std::to_string(ids[6]) + " 1")) << added[1];

    callMethod<tVoid>(env, java, "moveItem1", "(II)V", jint(0), jint(1));
    events = takeEvents(env);
    const std::vector<std::string> moved = eventsOf(events, "updated");
    ASSERT_EQ(1u, moved.size()) << ::testing::PrintToString(events);
    EXPECT_EQ(0u, moved[0].find("updated " + self + " "));
    EXPECT_NE(std::string::npos, moved[0].find(" -1 ")) << moved[0];
    EXPECT_NE(std::string::npos, moved[0].find(" []")) << moved[0];

    // A stored change of an item the collection holds names the changed
    // field.
    CInterfacePtr<CRecordItem> item;
    ASSERT_EQ(1, opened.records.records->getRecordItemByID(ids[6], &item)) << takeError();
    ASSERT_EQ(1, item->setStringValue(g_fidRecordName, CXString("renamed"))) << takeError();
    ASSERT_EQ(1, item->save()) << takeError();
    char nameData[16];
    std::snprintf(nameData, sizeof nameData, "%lx", static_cast<unsigned long>(g_fidRecordName.Data1));
    bool named = false;
    for (const std::string& line : eventsOf(takeEvents(env), "updated"))
      named =
          named || (line.find("updated " + self + " ") == 0 && line.find(std::to_string(ids[6])) != std::string::npos &&
                    line.find(nameData) != std::string::npos);
    EXPECT_TRUE(named);

    callMethod<jint>(env, java, "removeItemsByID1", "([I)I", javaInts(env, {ids[5]}));
    events = takeEvents(env);
    EXPECT_EQ(1u, eventsOf(events, "deleted").size()) << ::testing::PrintToString(events);

    jobject name = nullptr;
    ASSERT_EQ(1, to_jGUID(env, g_fidRecordName, &name));
    callMethod<tVoid>(env, java, "setSorting1", "(Lcom/orvan/velmora/GUID;)V", name);
    events = takeEvents(env);
    const std::vector<std::string> sorting = eventsOf(events, "sorting");
    ASSERT_EQ(1u, sorting.size()) << ::testing::PrintToString(events);
    EXPECT_NE(std::string::npos, sorting[0].find(" true ")) << sorting[0];
    EXPECT_EQ("", takeException(env).className);

    // A new search reports the new content.
    callMethod<tVoid>(env, java, "findAll1", "()V");
    const std::vector<std::string> content = eventsOf(takeEvents(env), "content");
    EXPECT_NE(content.end(),
              std::find(content.begin(), content.end(), "content " + self + " 0 " + std::to_string(kRecordCount)))
        << ::testing::PrintToString(content);
    callMethod<jint>(env, java, "removeItemsByID1", "([I)I", javaInts(env, ids));
    takeEvents(env);
    callMethod<tVoid>(env, java, "addItemByID1", "(I)V", jint(ids[6]));
    takeEvents(env);

    // A throwing fire method loses that event only: the native succeeds
    // and later events arrive.
    throwIn(env, "added");
    callMethod<tVoid>(env, java, "addItemByID1", "(I)V", jint(ids[7]));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_TRUE(eventsOf(takeEvents(env), "added").empty());
    throwIn(env, nullptr);
    callMethod<tVoid>(env, java, "addItemByID1", "(I)V", jint(ids[8]));
    EXPECT_EQ(1u, eventsOf(takeEvents(env), "added").size());
    EXPECT_EQ(3, itemCount(env, java));

    // A collection no Java object wraps fires too, also from a thread of
    // its own, which is attached for the call.
    CInterfacePtr<CItemCollection> unwrapped;
    ASSERT_EQ(1, opened.records.catalog->newItemCollection(CXString(kRecordsTable), 0, &unwrapped)) << takeError();
    const std::string other = std::to_string(reinterpret_cast<intptr_t>(static_cast<CItemCollection*>(unwrapped)));
    ASSERT_EQ(1, unwrapped->addItemByID(ids[1], nullptr, nullptr)) << takeError();
    std::thread([&] { EXPECT_EQ(1, unwrapped->addItemByID(ids[2], nullptr, nullptr)); }).join();
    added = eventsOf(takeEvents(env), "added");
    ASSERT_EQ(2u, added.size()) << ::testing::PrintToString(added);
    for (const std::string& line : added) EXPECT_EQ(0u, line.find("added " + other + " ")) << line;

    // The identity an event carries gives a wrapper of its own.
    const jobject again =
        callMethod<jobject>(env, java, "getInstance1", "(J)Lcom/orvan/velmora/ItemCollection;",
                            jlong(reinterpret_cast<intptr_t>(static_cast<CItemCollection*>(unwrapped))));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(2, itemCount(env, again));
    callMethod<tVoid>(env, again, "finalizeNative1", "()V");
    callMethod<tVoid>(env, java, "finalizeNative1", "()V");
    EXPECT_EQ("", takeException(env).className);
  });
}

// ---- Cataloging and updating

constexpr _GUID kRun = {0x5EED0312, 0x0101, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
constexpr _GUID kUpdateRun = {0x5EED0313, 0x0101, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};

jobject javaAssets(JNIEnv* env, CAssetCollection* assets) {
  using tCreate = int (*)(JNIEnv*, CAssetCollection*, jobject*);
  jobject made = nullptr;
  const auto create = bridgeFunction<tCreate>("createJava_AssetCollection");
  EXPECT_TRUE(create && create(env, assets, &made));
  return made;
}

// The records of the catalog assigned to the category.
int recordsIn(CCatalog* catalog, CVelmoraSession* session, int category) {
  CStdSet<int> categories;
  categories.add(category);
  CInterfacePtr<IQuery> query;
  CInterfacePtr<CItemCollection> found;
  int count = -1;
  EXPECT_EQ(1, quFromCategories(session, &categories, 0, &query)) << takeError();
  EXPECT_EQ(1, catalog->newItemCollection(CXString(kRecordsTable), 0, &found)) << takeError();
  if (found && query && found->find(query, kQueryCombineNew)) found->countItems(&count, nullptr);
  return count;
}

TEST_F(ItemCollectionNatives, CatalogingThroughJavaReportsTheRunInOrderAndAssignsTheCategories) {
  inJavaProcess([this](JNIEnv* env) {
    startBridge(env, root.path().c_str());
    const std::string path = root.path("Photos.vkf");
    tRecords records = openRecords(path);
    ASSERT_TRUE(records.catalog);
    const jobject catalog = javaCatalog(env, path);
    const jobject java = allRecords(env, catalog, false);
    ASSERT_NE(nullptr, java);
    const std::string self = std::to_string(longField(env, java, "m_native"));
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, records.catalog->getVelmoraSession(&session));

    // Two categories the catalog has, named twice over.
    CInterfacePtr<CAllCategoriesItemCollection> all;
    ASSERT_EQ(1, records.catalog->getAllCategoriesItemCollection(&all)) << takeError();
    std::vector<int> categories = nativeIDs(all);
    ASSERT_GE(categories.size(), 2u);
    const int first = categories[categories.size() - 2];
    const int second = categories.back();

    CInterfacePtr<CCustomAssetCollection> assets;
    ASSERT_EQ(1, CCustomAssetCollection::newObject(session, &assets)) << takeError();
    std::vector<std::string> files;
    for (int index = 0; index < 3; ++index) {
      files.push_back(root.path("pictures/p" + std::to_string(index) + ".jpg"));
      writeJPEG(files.back(), 16, 12, unsigned(index + 1));
    }
    files.push_back(root.path("pictures/broken.jpg"));
    std::ofstream(files.back()) << "not a picture";
    for (const std::string& file : files) {
      CInterfacePtr<CAsset> asset;
      ASSERT_EQ(1, CAsset::newObject(nullptr, session, CXString(file.c_str()), CXString(), 1, &asset)) << takeError();
      ASSERT_EQ(1, assets->add(asset));
    }
    // The fourth asset's file is gone by the time the run reaches it.
    std::filesystem::remove(files.back());
    jobject run = nullptr;
    ASSERT_EQ(1, to_jGUID(env, kRun, &run));
    takeEvents(env);
    const char* const catalogAssets =
        "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/AssetCollection;Ljava/lang/String;Ljava/lang/String;I[I)V";
    callMethod<tVoid>(env, java, "catalogAssets1", catalogAssets, run, javaAssets(env, assets), nullptr, nullptr,
                      jint(0), javaInts(env, {first, first, second}));
    takeException(env);  // the broken file's error, if the run reports it
    // The collections the run makes for its own use report their content
    // too; the run's own events are those tagged with the run.
    std::vector<std::string> events;
    for (const std::string& line : takeEvents(env))
      if (line.find(" 5eed0312 ") != std::string::npos) events.push_back(line);
    // The run does not count ahead (the application's preference), so no
    // counting event comes between its start and its end.
    ASSERT_EQ(6u, events.size()) << ::testing::PrintToString(events);
    EXPECT_EQ("started " + self + " 5eed0312 0", events.front());
    EXPECT_EQ("finished " + self + " 5eed0312 false", events.back());
    const std::vector<std::string> added = eventsOf(events, "assetAdded");
    ASSERT_EQ(3u, added.size()) << ::testing::PrintToString(events);
    const std::vector<std::string> failed = eventsOf(events, "assetFailed");
    ASSERT_EQ(1u, failed.size()) << ::testing::PrintToString(events);
    EXPECT_NE(std::string::npos, failed[0].find("broken.jpg ")) << failed[0];
    // The new items are the ones the events name, all in both categories.
    std::vector<int> newIDs;
    for (const std::string& line : added) newIDs.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    CInterfacePtr<CItemCollection> stored;
    ASSERT_EQ(1, records.catalog->newItemCollection(CXString(kRecordsTable), 1, &stored)) << takeError();
    std::vector<int> storedIDs = nativeIDs(stored);
    std::sort(storedIDs.begin(), storedIDs.end());
    std::sort(newIDs.begin(), newIDs.end());
    EXPECT_EQ(storedIDs, newIDs);
    EXPECT_EQ(3, recordsIn(records.catalog, session, first));
    EXPECT_EQ(3, recordsIn(records.catalog, session, second));

    // Updating the items: purpose 1, no orphans without a contained-assets
    // field, and none handed back when the orphans are deleted.
    jobject update = nullptr;
    ASSERT_EQ(1, to_jGUID(env, kUpdateRun, &update));
    const char* const updateItems =
        "(Lcom/orvan/velmora/GUID;[ILjava/lang/String;Ljava/lang/String;ZZZ[Lcom/orvan/velmora/GUID;)[I";
    const jobject orphans = callMethod<jobject>(env, java, "updateItems1", updateItems, update, javaInts(env, newIDs),
                                                nullptr, nullptr, JNI_TRUE, JNI_FALSE, JNI_FALSE, javaGUIDs(env, {}));
    EXPECT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, orphans);
    EXPECT_EQ(std::vector<int>{}, intArray(env, orphans));
    // Collections made natively above report their content too.
    const std::vector<std::string> updating = eventsOf(takeEvents(env), "started");
    EXPECT_EQ(std::vector<std::string>{"started " + self + " 5eed0313 1"}, updating);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, java, "updateItems1", updateItems, update, javaInts(env, newIDs),
                                           nullptr, nullptr, JNI_TRUE, JNI_FALSE, JNI_TRUE, nullptr));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(1u, eventsOf(takeEvents(env), "started").size());

    // Without category IDs nothing is catalogued.
    callMethod<tVoid>(env, java, "catalogAssets1", catalogAssets, run, javaAssets(env, assets), nullptr, nullptr,
                      jint(0), nullptr);
    EXPECT_EQ(kInvalidArgument, takeException(env).number);
    EXPECT_TRUE(eventsOf(takeEvents(env), "started").empty());
    callMethod<tVoid>(env, java, "finalizeNative1", "()V");
  });
}

}  // namespace
}  // namespace item_collection_natives

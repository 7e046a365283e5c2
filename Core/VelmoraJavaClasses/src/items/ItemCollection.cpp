// The Java class com/orvan/velmora/ItemCollection (ItemCollection.h): its
// registration, wrapping, the natives over CItemCollection, and the two
// process-wide listeners that hand collection (CollectionListenerJava.h)
// and cataloging events of every item collection to the class's static
// fire methods. Relies on the class library's collections
// (CItemCollection.h, CCategoryItemCollection.h), its query parser
// (QueryUtils.h) and the bridge's frame (JavaFrame.h).

#include "ItemCollection.h"

#include <jni.h>

#include <iterator>

#include "Asset.h"
#include "AssetCollection.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "Catalog.h"
#include "CatalogingListener.h"
#include "CategoryItemCollection.h"
#include "CollectionListener.h"
#include "CollectionListenerJava.h"
#include "CollectionSorting.h"
#include "IQuery.h"
#include "Item.h"
#include "Layout.h"
#include "QueryUtils.h"
#include "RecordItemCollection.h"
#include "VelmoraSession.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

constexpr int kInvalidArgument = 28;
// Filters parse their text with the user's category-search flags and these
// options: an unknown field stands for the record ID, and an enumeration
// value that names no entry matches nothing.
constexpr unsigned kFilterOptions = kqoUnknownFieldAsRecordID | kqoUnknownEnumMatchesNothing;

jobject JNICALL JNI_ItemCollection_getVelmoraSession1(JNIEnv* env, jobject self);
jobject JNICALL JNI_ItemCollection_getInstance1(JNIEnv* env, jobject self, jlong address);
jobject JNICALL JNI_ItemCollection_clone1(JNIEnv* env, jobject self);
void JNICALL JNI_ItemCollection_close1(JNIEnv* env, jobject self);
void JNICALL JNI_ItemCollection_find1(JNIEnv* env, jobject self, jstring text, jint flags, jint combine,
                                      jstring languages);
void JNICALL JNI_ItemCollection_find2(JNIEnv* env, jobject self, jobject asset);
void JNICALL JNI_ItemCollection_findAll1(JNIEnv* env, jobject self);
void JNICALL JNI_ItemCollection_addFilter1(JNIEnv* env, jobject self, jstring name, jstring text, jstring languages);
void JNICALL JNI_ItemCollection_removeFilter1(JNIEnv* env, jobject self, jstring name);
jint JNICALL JNI_ItemCollection_getItemCount1(JNIEnv* env, jobject self);
jint JNICALL JNI_ItemCollection_getItemTotalCount1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_ItemCollection_hasItem1(JNIEnv* env, jobject self, jint id);
jobject JNICALL JNI_ItemCollection_createItem1(JNIEnv* env, jobject self, jstring templateName);
jintArray JNICALL JNI_ItemCollection_getItemIDs1(JNIEnv* env, jobject self, jint start, jint count);
jobject JNICALL JNI_ItemCollection_getItemByID1(JNIEnv* env, jobject self, jint id);
void JNICALL JNI_ItemCollection_addItemByID1(JNIEnv* env, jobject self, jint id);
jint JNICALL JNI_ItemCollection_addItemsByID1(JNIEnv* env, jobject self, jintArray ids);
jint JNICALL JNI_ItemCollection_removeItemsByID1(JNIEnv* env, jobject self, jintArray ids);
void JNICALL JNI_ItemCollection_moveItem1(JNIEnv* env, jobject self, jint from, jint to);
void JNICALL JNI_ItemCollection_moveItem2(JNIEnv* env, jobject self, jint id, jint to);
jint JNICALL JNI_ItemCollection_getItemPosition1(JNIEnv* env, jobject self, jint id);
void JNICALL JNI_ItemCollection_setSorting1(JNIEnv* env, jobject self, jobject field);
void JNICALL JNI_ItemCollection_setMultiSorting1(JNIEnv* env, jobject self, jobjectArray fields,
                                                 jintArray directions);
void JNICALL JNI_ItemCollection_setSortDirection1(JNIEnv* env, jobject self, jint direction);
jobject JNICALL JNI_ItemCollection_getSorting1(JNIEnv* env, jobject self);
jobjectArray JNICALL JNI_ItemCollection_getMultiSortFieldUIDs1(JNIEnv* env, jobject self);
jintArray JNICALL JNI_ItemCollection_getMultiSortDirections1(JNIEnv* env, jobject self);
jint JNICALL JNI_ItemCollection_getSortDirection1(JNIEnv* env, jobject self);
void JNICALL JNI_ItemCollection_setFreesorted1(JNIEnv* env, jobject self);
jobject JNICALL JNI_ItemCollection_getLayout1(JNIEnv* env, jobject self);
void JNICALL JNI_ItemCollection_updateWantedFields1(JNIEnv* env, jobject self, jobjectArray fields);
void JNICALL JNI_ItemCollection_catalogAsset1(JNIEnv* env, jobject self, jobject run, jobject asset, jstring setName,
                                              jstring templateName, jint flags, jintArray categories);
void JNICALL JNI_ItemCollection_catalogAssets1(JNIEnv* env, jobject self, jobject run, jobject assets,
                                               jstring setName, jstring templateName, jint flags,
                                               jintArray categories);
jintArray JNICALL JNI_ItemCollection_updateItems1(JNIEnv* env, jobject self, jobject run, jintArray ids,
                                                  jstring setName, jstring templateName, jboolean force,
                                                  jboolean includeContained, jboolean deleteOrphans,
                                                  jobjectArray fields);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;", JNI_ItemCollection_getVelmoraSession1),
    jcNative("getInstance1", "(J)Lcom/orvan/velmora/ItemCollection;", JNI_ItemCollection_getInstance1),
    jcNative("clone1", "()Lcom/orvan/velmora/ItemCollection;", JNI_ItemCollection_clone1),
    jcNative("close1", "()V", JNI_ItemCollection_close1),
    jcNative("find1", "(Ljava/lang/String;IILjava/lang/String;)V", JNI_ItemCollection_find1),
    jcNative("find2", "(Lcom/orvan/velmora/Asset;)V", JNI_ItemCollection_find2),
    jcNative("findAll1", "()V", JNI_ItemCollection_findAll1),
    jcNative("addFilter1", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             JNI_ItemCollection_addFilter1),
    jcNative("removeFilter1", "(Ljava/lang/String;)V", JNI_ItemCollection_removeFilter1),
    jcNative("getItemCount1", "()I", JNI_ItemCollection_getItemCount1),
    jcNative("getItemTotalCount1", "()I", JNI_ItemCollection_getItemTotalCount1),
    jcNative("hasItem1", "(I)Z", JNI_ItemCollection_hasItem1),
    jcNative("createItem1", "(Ljava/lang/String;)Lcom/orvan/velmora/Item;", JNI_ItemCollection_createItem1),
    jcNative("getItemIDs1", "(II)[I", JNI_ItemCollection_getItemIDs1),
    jcNative("getItemByID1", "(I)Lcom/orvan/velmora/Item;", JNI_ItemCollection_getItemByID1),
    jcNative("addItemByID1", "(I)V", JNI_ItemCollection_addItemByID1),
    jcNative("addItemsByID1", "([I)I", JNI_ItemCollection_addItemsByID1),
    jcNative("removeItemsByID1", "([I)I", JNI_ItemCollection_removeItemsByID1),
    jcNative("moveItem1", "(II)V", JNI_ItemCollection_moveItem1),
    jcNative("moveItem2", "(II)V", JNI_ItemCollection_moveItem2),
    jcNative("getItemPosition1", "(I)I", JNI_ItemCollection_getItemPosition1),
    jcNative("setSorting1", "(Lcom/orvan/velmora/GUID;)V", JNI_ItemCollection_setSorting1),
    jcNative("setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", JNI_ItemCollection_setMultiSorting1),
    jcNative("setSortDirection1", "(I)V", JNI_ItemCollection_setSortDirection1),
    jcNative("getSorting1", "()Lcom/orvan/velmora/GUID;", JNI_ItemCollection_getSorting1),
    jcNative("getMultiSortFieldUIDs1", "()[Lcom/orvan/velmora/GUID;", JNI_ItemCollection_getMultiSortFieldUIDs1),
    jcNative("getMultiSortDirections1", "()[I", JNI_ItemCollection_getMultiSortDirections1),
    jcNative("getSortDirection1", "()I", JNI_ItemCollection_getSortDirection1),
    jcNative("setFreesorted1", "()V", JNI_ItemCollection_setFreesorted1),
    jcNative("getLayout1", "()Lcom/orvan/velmora/Layout;", JNI_ItemCollection_getLayout1),
    jcNative("updateWantedFields1", "([Lcom/orvan/velmora/GUID;)V", JNI_ItemCollection_updateWantedFields1),
    jcNative("catalogAsset1",
             "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/Asset;Ljava/lang/String;Ljava/lang/String;I[I)V",
             JNI_ItemCollection_catalogAsset1),
    jcNative("catalogAssets1",
             "(Lcom/orvan/velmora/GUID;Lcom/orvan/velmora/AssetCollection;Ljava/lang/String;Ljava/lang/String;I[I)V",
             JNI_ItemCollection_catalogAssets1),
    jcNative("updateItems1",
             "(Lcom/orvan/velmora/GUID;[ILjava/lang/String;Ljava/lang/String;ZZZ[Lcom/orvan/velmora/GUID;)[I",
             JNI_ItemCollection_updateItems1),
    jcNative("finalizeNative1", "()V", jcFinalizeItemCollection),
};

// The fire methods, in the order of their indexes below.
enum tFire : unsigned {
  kItemAdded,
  kItemUpdated,
  kItemDeleted,
  kContentChanged,
  kSortingChanged,
  kCatalogingStarted,
  kCatalogingFinished,
  kCountingAssets,
  kAssetAdded,
  kAssetUpdated,
  kAssetIgnored,
  kAssetFailed,
};

tJavaMethodDescriptor g_JavaMethods[] = {
    {1, "fireCollectionItemAdded", "(JIII)V", nullptr},
    {1, "fireCollectionItemUpdated", "(JIIIIZ[Lcom/orvan/velmora/GUID;)V", nullptr},
    {1, "fireCollectionItemDeleted", "(JIII)V", nullptr},
    {1, "fireCollectionContentChanged", "(JII)V", nullptr},
    {1, "fireCollectionSortingChanged", "(JIZI[Lcom/orvan/velmora/GUID;[I)V", nullptr},
    {1, "fireCatalogingStarted", "(JLcom/orvan/velmora/GUID;I)V", nullptr},
    {1, "fireCatalogingFinished", "(JLcom/orvan/velmora/GUID;Z)V", nullptr},
    {1, "fireCountingAssets", "(JLcom/orvan/velmora/GUID;I)V", nullptr},
    {1, "fireAssetAdded", "(JLcom/orvan/velmora/GUID;ILjava/lang/String;I)V", nullptr},
    {1, "fireAssetUpdated", "(JLcom/orvan/velmora/GUID;ILjava/lang/String;I)V", nullptr},
    {1, "fireAssetIgnored", "(JLcom/orvan/velmora/GUID;ILjava/lang/String;)V", nullptr},
    {1, "fireAssetFailed", "(JLcom/orvan/velmora/GUID;ILjava/lang/String;Ljava/lang/String;)V", nullptr},
};

}  // namespace

// Not in the anonymous namespace: the subclasses' units name it as the
// registration record whose field they read.
CJNIClassRegistration g_itemCollectionRegistration("com/orvan/velmora/ItemCollection",
                                                   "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V",
                                                   registerClassListener, g_JNIRegisteredMethods,
                                                   unsigned(std::size(g_JNIRegisteredMethods)), g_JavaMethods,
                                                   unsigned(std::size(g_JavaMethods)));

namespace {

using tCollectionWrapper = CJavaWrapper<CItemCollection, g_itemCollectionRegistration>;

// ---- The listeners. Each forwards an event to its fire method on the
// event's thread; the adapter ignores the result, so a Java failure loses
// that event for Java only.

// Calls fire method `index` through `call(env, type, method)`, which makes
// the arguments and calls only when they could all be made.
template <class Call>
int fire(tFire index, Call call) {
  return jcCallJavaIfMade(g_itemCollectionRegistration, index, call);
}

class CCatalogingListenerJava : public CCatalogingListener {
 public:
  int catalogingStarted(const long long& source, const _GUID& run, tCatalogingPurpose purpose) override {
    return fireRun(kCatalogingStarted, run, [&](JNIEnv* env, jclass type, jmethodID method, jobject id) {
      env->CallStaticVoidMethod(type, method, jlong(source), id, jint(purpose));
      return true;
    });
  }

  int catalogingFinished(const long long& source, const _GUID& run, int32 cancelled) override {
    return fireRun(kCatalogingFinished, run, [&](JNIEnv* env, jclass type, jmethodID method, jobject id) {
      env->CallStaticVoidMethod(type, method, jlong(source), id, jboolean(cancelled != 0));
      return true;
    });
  }

  int countingAssets(const long long& source, const _GUID& run, unsigned total) override {
    return fireRun(kCountingAssets, run, [&](JNIEnv* env, jclass type, jmethodID method, jobject id) {
      env->CallStaticVoidMethod(type, method, jlong(source), id, jint(total));
      return true;
    });
  }

  int assetAdded(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                 int32 recordID) override {
    return fireAsset(kAssetAdded, source, run, count, name, recordID);
  }

  int assetUpdated(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                   int32 recordID) override {
    return fireAsset(kAssetUpdated, source, run, count, name, recordID);
  }

  int assetIgnored(const long long& source, const _GUID& run, unsigned count, const CXString& name, const CXString& reason) override {
    return fireRun(kAssetIgnored, run, [&](JNIEnv* env, jclass type, jmethodID method, jobject id) {
      jstring text = nullptr;
      if (!to_jstring(env, name, &text)) return false;
      env->CallStaticVoidMethod(type, method, jlong(source), id, jint(count), text);
      return true;
    });
  }

  int assetFailed(const long long& source, const _GUID& run, unsigned count, const CXString& name,
                  const CXString& error) override {
    return fireRun(kAssetFailed, run, [&](JNIEnv* env, jclass type, jmethodID method, jobject id) {
      jstring text = nullptr;
      jstring errorText = nullptr;
      if (!to_jstring(env, name, &text) || !to_jstring(env, error, &errorText)) return false;
      env->CallStaticVoidMethod(type, method, jlong(source), id, jint(count), text, errorText);
      return true;
    });
  }

 private:
  // fire with the run's ID made a Java GUID first.
  template <class Call>
  static int fireRun(tFire index, const _GUID& run, Call call) {
    return fire(index, [&](JNIEnv* env, jclass type, jmethodID method) {
      jobject id = nullptr;
      return to_jGUID(env, run, &id) && call(env, type, method, id);
    });
  }

  static int fireAsset(tFire index, long long source, const _GUID& run, unsigned count, const CXString& name,
                       int32 recordID) {
    return fireRun(index, run, [&](JNIEnv* env, jclass type, jmethodID method, jobject id) {
      jstring text = nullptr;
      if (!to_jstring(env, name, &text)) return false;
      env->CallStaticVoidMethod(type, method, jlong(source), id, jint(count), text, jint(recordID));
      return true;
    });
  }
};

// Both live from the library's load to the process's exit, when their
// destructors unregister them.
CCollectionListenerJava g_collectionListener(g_itemCollectionRegistration);
CCatalogingListenerJava g_catalogingListener;

// ---- The natives' shared steps

template <class Result, class Body>
Result withCollection(JNIEnv* env, jobject self, Body body) {
  return tCollectionWrapper::withNative<Result>(env, self, body);
}

template <class Body>
void withCollectionVoid(JNIEnv* env, jobject self, Body body) {
  tCollectionWrapper::withNativeVoid(env, self, body);
}

// A Java array that must be given: a null one is an invalid argument, so
// that nothing changes.
int required(const void* array) { return array ? 1 : uerNoError(kInvalidArgument); }

// The query of `text` for the collection's table, parsed with `options`.
int parseQuery(JNIEnv* env, CItemCollection* collection, jstring text, jstring languages, unsigned options,
               IQuery** query) {
  CXString queryText, locale, table;
  CInterfacePtr<CCatalog> catalog;
  return to_CXString(env, text, &queryText) && to_CXString(env, languages, &locale) &&
         collection->getCatalog(&catalog) && collection->getTableName(&table) &&
         quFromString(queryText, locale, catalog, table, options, query);
}

// ---- Identity and members

jobject JNICALL JNI_ItemCollection_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tCollectionWrapper::wrapMade<CVelmoraSession>(
      env, self, [](CItemCollection* collection, CVelmoraSession** session) {
        return collection->getVelmoraSession(session);
      },
      createJava_VelmoraSession);
}

jobject JNICALL JNI_ItemCollection_getInstance1(JNIEnv* env, jobject, jlong address) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CInterfacePtr<CItemCollection> live;
    if (!CItemCollection::getLiveCollection(address, &live)) return uerNoError(kInvalidArgument);
    return createJava_ItemCollection(env, live, out);
  });
}

jobject JNICALL JNI_ItemCollection_clone1(JNIEnv* env, jobject self) {
  return tCollectionWrapper::wrapMade<CItemCollection>(
      env, self, [](CItemCollection* collection, CItemCollection** copy) { return collection->clone(copy); },
      createJava_ItemCollection);
}

void JNICALL JNI_ItemCollection_close1(JNIEnv* env, jobject self) {
  withCollectionVoid(env, self, [](CItemCollection* collection) -> int { return collection->close(); });
}

jobject JNICALL JNI_ItemCollection_getLayout1(JNIEnv* env, jobject self) {
  return tCollectionWrapper::wrapMade<CLayout>(
      env, self, [](CItemCollection* collection, CLayout** layout) { return collection->getLayout(layout); },
      createJava_Layout);
}

// ---- Searching

void JNICALL JNI_ItemCollection_find1(JNIEnv* env, jobject self, jstring text, jint flags, jint combine,
                                      jstring languages) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CInterfacePtr<IQuery> query;
    return parseQuery(env, collection, text, languages, unsigned(flags), &query) &&
           collection->find(query, tQueryCombine(combine));
  });
}

void JNICALL JNI_ItemCollection_find2(JNIEnv* env, jobject self, jobject asset) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CAsset* native = nullptr;
    return getCAssetFromAsset(env, asset, &native) && native && collection->find(native);
  });
}

void JNICALL JNI_ItemCollection_findAll1(JNIEnv* env, jobject self) {
  withCollectionVoid(env, self, [](CItemCollection* collection) -> int { return collection->findAll(); });
}

void JNICALL JNI_ItemCollection_addFilter1(JNIEnv* env, jobject self, jstring name, jstring text, jstring languages) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CInterfacePtr<CVelmoraSession> session;
    if (!collection->getVelmoraSession(&session)) return 0;
    unsigned flags = 0;
    quGetCategorySearchUserSearchFlags(session, &flags);
    CXString filter;
    CInterfacePtr<IQuery> query;
    return to_CXString(env, name, &filter) &&
           parseQuery(env, collection, text, languages, flags | kFilterOptions, &query) &&
           collection->addFilter(filter, query);
  });
}

void JNICALL JNI_ItemCollection_removeFilter1(JNIEnv* env, jobject self, jstring name) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CXString filter;
    return to_CXString(env, name, &filter) && collection->removeFilter(filter);
  });
}

// ---- Counts and items

jint JNICALL JNI_ItemCollection_getItemCount1(JNIEnv* env, jobject self) {
  return withCollection<jint>(env, self, [](CItemCollection* collection, jint* out) -> int {
    int count = 0;
    if (!collection->countItems(&count, nullptr)) return 0;
    *out = count;
    return 1;
  });
}

jint JNICALL JNI_ItemCollection_getItemTotalCount1(JNIEnv* env, jobject self) {
  return withCollection<jint>(env, self, [](CItemCollection* collection, jint* out) -> int {
    unsigned count = 0;
    if (!collection->countItems(nullptr, &count)) return 0;
    *out = jint(count);
    return 1;
  });
}

jboolean JNICALL JNI_ItemCollection_hasItem1(JNIEnv* env, jobject self, jint id) {
  return withCollection<jboolean>(env, self, [&](CItemCollection* collection, jboolean* out) -> int {
    int has = 0;
    if (!collection->hasItem(id, &has)) return 0;
    *out = has ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

jobject JNICALL JNI_ItemCollection_createItem1(JNIEnv* env, jobject self, jstring templateName) {
  return tCollectionWrapper::wrapMade<CItem>(
      env, self,
      [&](CItemCollection* collection, CItem** item) {
        CXString name;
        return to_CXString(env, templateName, &name) && collection->createItem(name, item);
      },
      createJava_Item);
}

jintArray JNICALL JNI_ItemCollection_getItemIDs1(JNIEnv* env, jobject self, jint start, jint count) {
  return withCollection<jintArray>(env, self, [&](CItemCollection* collection, jintArray* out) -> int {
    CStdVector<int> ids;
    return collection->getItemIDs(start, count, &ids) && to_jintArrayFromInt32Vector(env, ids, out);
  });
}

jobject JNICALL JNI_ItemCollection_getItemByID1(JNIEnv* env, jobject self, jint id) {
  return tCollectionWrapper::wrapMade<CItem>(
      env, self, [&](CItemCollection* collection, CItem** item) { return collection->getItemByID(id, item); },
      createJava_Item);
}

jint JNICALL JNI_ItemCollection_getItemPosition1(JNIEnv* env, jobject self, jint id) {
  beginNativeCall();
  int position = -1;
  CItemCollection* collection = nullptr;
  int found = tCollectionWrapper::getNative(env, self, &collection) && collection &&
              collection->getItemPosition(id, &position);
  // A local collection answers an ID it does not hold with position -1
  // and success; Java is told that the ID is not there.
  if (found && position < 0) found = uerNoError(kInvalidArgument);
  endNativeCall(found, env);
  return found ? position : -1;
}

// ---- Changing the content and order

void JNICALL JNI_ItemCollection_addItemByID1(JNIEnv* env, jobject self, jint id) {
  withCollectionVoid(env, self,
                     [&](CItemCollection* collection) -> int { return collection->addItemByID(id, nullptr, nullptr); });
}

jint JNICALL JNI_ItemCollection_addItemsByID1(JNIEnv* env, jobject self, jintArray ids) {
  return withCollection<jint>(env, self, [&](CItemCollection* collection, jint* out) -> int {
    CStdVector<int> given;
    unsigned added = 0;
    if (!required(ids) || !to_int32Vector(env, ids, &given) || !collection->addItemsByID(given, &added, nullptr))
      return 0;
    *out = jint(added);
    return 1;
  });
}

jint JNICALL JNI_ItemCollection_removeItemsByID1(JNIEnv* env, jobject self, jintArray ids) {
  return withCollection<jint>(env, self, [&](CItemCollection* collection, jint* out) -> int {
    CStdVector<int> given;
    unsigned removed = 0;
    if (!required(ids) || !to_int32Vector(env, ids, &given) || !collection->removeItemsByID(given, &removed))
      return 0;
    *out = jint(removed);
    return 1;
  });
}

void JNICALL JNI_ItemCollection_moveItem1(JNIEnv* env, jobject self, jint from, jint to) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    return from >= 0 && to >= 0 ? collection->moveItem(unsigned(from), unsigned(to)) : uerNoError(kInvalidArgument);
  });
}

void JNICALL JNI_ItemCollection_moveItem2(JNIEnv* env, jobject self, jint id, jint to) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    // The table component writes the old position whether or not it is
    // asked for, so it always gets a place for it.
    int oldPosition = -1;
    return to >= 0 ? collection->moveItemByID(id, unsigned(to), &oldPosition) : uerNoError(kInvalidArgument);
  });
}

void JNICALL JNI_ItemCollection_updateWantedFields1(JNIEnv* env, jobject self, jobjectArray fields) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CStdSet<_GUID> used;
    return required(fields) && to_GUIDSet(env, fields, &used) && collection->updateWantedFields(used);
  });
}

// ---- Sorting

void JNICALL JNI_ItemCollection_setSorting1(JNIEnv* env, jobject self, jobject field) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    _GUID id{};
    return to_GUID(env, field, &id) && collection->setSorting(id);
  });
}

void JNICALL JNI_ItemCollection_setMultiSorting1(JNIEnv* env, jobject self, jobjectArray fields,
                                                 jintArray directions) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CStdVector<tSortFieldDescriptor> keys;
    return jcToSortKeys(env, fields, directions, &keys) && collection->setSorting(keys, nullptr);
  });
}

void JNICALL JNI_ItemCollection_setSortDirection1(JNIEnv* env, jobject self, jint direction) {
  tCollectionSorting<CItemCollection, tCollectionWrapper>::setSortDirection(env, self, direction);
}

void JNICALL JNI_ItemCollection_setFreesorted1(JNIEnv* env, jobject self) {
  tCollectionSorting<CItemCollection, tCollectionWrapper>::setFreesorted(env, self);
}

jobject JNICALL JNI_ItemCollection_getSorting1(JNIEnv* env, jobject self) {
  return tCollectionSorting<CItemCollection, tCollectionWrapper>::getSorting(env, self);
}

jint JNICALL JNI_ItemCollection_getSortDirection1(JNIEnv* env, jobject self) {
  return withCollection<jint>(env, self, [](CItemCollection* collection, jint* out) -> int {
    int32 kind = 0;
    int32 direction = 0;
    _GUID field{};
    if (!collection->getSorting(&kind, &field, &direction)) return 0;
    *out = kind == kSortedByFields ? direction : 0;
    return 1;
  });
}

jobjectArray JNICALL JNI_ItemCollection_getMultiSortFieldUIDs1(JNIEnv* env, jobject self) {
  return tCollectionSorting<CItemCollection, tCollectionWrapper>::getMultiSortFieldUIDs(env, self);
}

jintArray JNICALL JNI_ItemCollection_getMultiSortDirections1(JNIEnv* env, jobject self) {
  return tCollectionSorting<CItemCollection, tCollectionWrapper>::getMultiSortDirections(env, self);
}

// ---- Cataloging and updating

// What both cataloging natives convert: the run, the two names and the
// category IDs (a set: repetitions collapse).
struct tCatalogingArguments {
  _GUID run{};
  CXString setName;
  CXString templateName;
  CStdSet<int> categories;

  int convert(JNIEnv* env, jobject id, jstring set, jstring name, jintArray categoryIDs) {
    return to_GUID(env, id, &run) && to_CXString(env, set, &setName) && to_CXString(env, name, &templateName) &&
           required(categoryIDs) && to_int32Set(env, categoryIDs, &categories);
  }
};

void JNICALL JNI_ItemCollection_catalogAsset1(JNIEnv* env, jobject self, jobject run, jobject asset, jstring setName,
                                              jstring templateName, jint flags, jintArray categories) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CAsset* native = nullptr;
    tCatalogingArguments given;
    return getCAssetFromAsset(env, asset, &native) && native &&
           given.convert(env, run, setName, templateName, categories) &&
           collection->catalogAsset(given.run, native, given.setName, given.templateName, u32(flags),
                                    given.categories, nullptr);
  });
}

void JNICALL JNI_ItemCollection_catalogAssets1(JNIEnv* env, jobject self, jobject run, jobject assets,
                                               jstring setName, jstring templateName, jint flags,
                                               jintArray categories) {
  withCollectionVoid(env, self, [&](CItemCollection* collection) -> int {
    CAssetCollection* native = nullptr;
    tCatalogingArguments given;
    return getCAssetCollectionFromAssetCollection(env, assets, &native) && native &&
           given.convert(env, run, setName, templateName, categories) &&
           collection->catalogAssets(given.run, native, given.setName, given.templateName, u32(flags),
                                     given.categories, nullptr);
  });
}

jintArray JNICALL JNI_ItemCollection_updateItems1(JNIEnv* env, jobject self, jobject run, jintArray ids,
                                                  jstring setName, jstring templateName, jboolean force,
                                                  jboolean includeContained, jboolean deleteOrphans,
                                                  jobjectArray fields) {
  return withCollection<jintArray>(env, self, [&](CItemCollection* collection, jintArray* out) -> int {
    _GUID id{};
    CStdSet<int> items;
    CXString set, name;
    CStdSet<_GUID> given;
    if (!to_GUID(env, run, &id) || !required(ids) || !to_int32Set(env, ids, &items) ||
        !to_CXString(env, setName, &set) || !to_CXString(env, templateName, &name) ||
        (fields && !to_GUIDSet(env, fields, &given)))
      return 0;
    // An empty field set means no field set at all.
    const CStdSet<_GUID>* const passed = given.isEmpty() ? nullptr : &given;
    if (deleteOrphans)
      return collection->updateItems(id, items, set, name, force, includeContained, 1, passed, nullptr);
    CStdSet<int> orphans;
    return collection->updateItems(id, items, set, name, force, includeContained, passed, &orphans, nullptr) &&
           to_jintArrayFromInt32Set(env, orphans, out);
  });
}

}  // namespace

void JNICALL jcFinalizeItemCollection(JNIEnv* env, jobject self) { tCollectionWrapper::finalizeNative(env, self); }

int jcWrapItemCollection(JNIEnv* env, CJNIClassRegistration& registration, CItemCollection* collection,
                         jobject* out) {
  *out = nullptr;
  if (!collection || collection->isFinalized()) return 0;
  CInterfacePtr<CCatalog> catalog;
  CXString table;
  jobject javaCatalog = nullptr;
  jstring javaTable = nullptr;
  jclass type = nullptr;
  jmethodID constructor = nullptr;
  const jlong address = jlong(reinterpret_cast<intptr_t>(collection));
  const int made = collection->getCatalog(&catalog) && collection->getTableName(&table) &&
                   createJava_Catalog(env, catalog, &javaCatalog) && to_jstring(env, table, &javaTable) &&
                   registration.getClass(&type) && registration.getConstructorMid(&constructor) &&
                   newJavaObject(out, env, type, constructor, address, javaCatalog, javaTable);
  if (javaCatalog) env->DeleteLocalRef(javaCatalog);
  if (javaTable) env->DeleteLocalRef(javaTable);
  if (!made) return 0;
  static_cast<CObjectHeap*>(collection)->AddRef();
  return 1;
}

int createJava_ItemCollection(JNIEnv* env, CItemCollection* collection, jobject* out) {
  *out = nullptr;
  if (!collection || collection->isFinalized()) return 0;
  if (auto* const records = dynamic_cast<CRecordItemCollection*>(collection))
    return createJava_RecordItemCollection(env, records, out);
  if (auto* const categories = dynamic_cast<CCategoryItemCollection*>(collection))
    return createJava_CategoryItemCollection(env, categories, out);
  return jcWrapItemCollection(env, g_itemCollectionRegistration, collection, out);
}

int jcSortKeysToJava(JNIEnv* env, const CStdVector<tSortFieldDescriptor>& keys, jobjectArray* fields,
                     jintArray* directions) {
  CStdVector<_GUID> ids;
  CStdVector<int> ways;
  for (unsigned i = 0; i < keys.size(); ++i) {
    tSortFieldDescriptor key{};
    if (!keys.get(i, &key) || !ids.add(key.field) || !ways.add(key.direction)) return 0;
  }
  return to_jGUIDArrayFromVector(env, ids, fields) && to_jintArrayFromInt32Vector(env, ways, directions);
}

int jcToSortKeys(JNIEnv* env, jobjectArray fields, jintArray directions, CStdVector<tSortFieldDescriptor>* keys) {
  if (!required(fields) || !required(directions)) return 0;
  const jsize count = env->GetArrayLength(fields);
  if (env->GetArrayLength(directions) < count) return uerNoError(kInvalidArgument);
  jint* const ways = env->GetIntArrayElements(directions, nullptr);
  if (!ways) return 0;
  int made = 1;
  for (jsize i = 0; made && i < count; ++i) {
    tSortFieldDescriptor key{};
    jobject field = env->GetObjectArrayElement(fields, i);
    key.direction = ways[i];
    made = to_GUID(env, field, &key.field) && keys->add(key);
    env->DeleteLocalRef(field);
  }
  env->ReleaseIntArrayElements(directions, ways, JNI_ABORT);
  return made;
}

int jcRequiredIDSet(JNIEnv* env, jintArray ids, CStdSet<int>* out) {
  return required(ids) && to_int32Set(env, ids, out);
}

int getCItemCollectionFromItemCollection(JNIEnv* env, jobject object, CItemCollection** out) {
  return tCollectionWrapper::getNative(env, object, out);
}

int setItemCollectionNativeObject(JNIEnv* env, jobject object, CItemCollection* collection) {
  return tCollectionWrapper::setNative(env, object, collection);
}

void registerClassListener() {
  g_collectionListener.registerTo(&CItemCollection::registerStaticUpdateInterface,
                                  &CItemCollection::unregisterStaticUpdateInterface);
  g_catalogingListener.registerTo(&CItemCollection::registerStaticUpdateInterface,
                                  &CItemCollection::unregisterStaticUpdateInterface);
}

// The Java class com/orvan/velmora/MultiItemCollection
// (MultiItemCollection.h): its registration, wrapping, the natives over
// CMultiItemCollection, and the process-wide listener that hands the
// collection events of every multi-catalog collection to the class's
// static fire methods. Relies on the class library's multi-catalog
// collections (CMultiItemCollection.h, CItemCollection.h), its queries
// across catalogs (QueryUtils.h), field value ranges (CFieldValueRange.h)
// and the bridge's frame (JavaFrame.h).

#include "MultiItemCollection.h"

#include <jni.h>

#include <iterator>
#include <memory>
#include <new>

#include "Asset.h"
#include "AssetCollection.h"
#include "CAsset.h"
#include "CAssetCollection.h"
#include "CFieldValueRange.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CMultiItemCollection.h"
#include "CServer.h"
#include "CStdPtrMap.h"
#include "CStdPtrVector.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "CollectionListenerJava.h"
#include "CollectionSorting.h"
#include "IPack.h"
#include "IQuery.h"
#include "Item.h"
#include "ItemCollection.h"
#include "QueryUtils.h"
#include "Server.h"
#include "VelmoraSession.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

// Exposes a native multi-catalog collection to Java and sends its events back. Natives reach the
// collection through tMultiWrapper, often by withCollection or withCollectionVoid, whose lambda
// converts the Java arguments, calls the collection and converts the answer; the steps are joined
// so that the first failure ends the call. Natives that return another wrapped object mostly use
// wrapMade with a createJava function. Events take the opposite path: registering the class
// connects g_multiCollectionListener, which calls static Java methods by their index in
// g_JavaMethods. createJava_MultiItemCollection chooses the Java class by the collection's dynamic
// type.
constexpr int kInvalidArgument = 28;
// Reported when getDailyStatistics1 can't allocate its counters; the other refusals raised
// directly in this code use kInvalidArgument.
constexpr int kOutOfMemory = 1000;
// Filters parse their text with the user's category-search flags and these
// options: an unknown field stands for the record ID, and an enumeration
// value that names no entry matches nothing.
constexpr unsigned kFilterOptions = kqoUnknownFieldAsRecordID | kqoUnknownEnumMatchesNothing;

// The natives are declared ahead because the registration table takes their addresses, while their
// bodies need tMultiWrapper, which is itself built on the registration that holds the table.
jobject JNICALL JNI_MultiItemCollection_getVelmoraSession1(JNIEnv* env, jobject self);
jobject JNICALL JNI_MultiItemCollection_getInstance1(JNIEnv* env, jobject self, jlong address);
jobject JNICALL JNI_MultiItemCollection_getServer1(JNIEnv* env, jobject self);
void JNICALL JNI_MultiItemCollection_close1(JNIEnv* env, jobject self);
jobject JNICALL JNI_MultiItemCollection_clone1(JNIEnv* env, jobject self, jboolean empty);
jintArray JNICALL JNI_MultiItemCollection_getCatalogIDs1(JNIEnv* env, jobject self);
jintArray JNICALL JNI_MultiItemCollection_getCatalogIDsInOrder1(JNIEnv* env, jobject self);
jobject JNICALL JNI_MultiItemCollection_getItemCollection1(JNIEnv* env, jobject self, jint catalogID);
void JNICALL JNI_MultiItemCollection_addItemCollection1(JNIEnv* env, jobject self, jobject collection);
void JNICALL JNI_MultiItemCollection_removeItemCollection1(JNIEnv* env, jobject self, jint catalogID);
jint JNICALL JNI_MultiItemCollection_getItemCount1(JNIEnv* env, jobject self);
jint JNICALL JNI_MultiItemCollection_getItemTotalCount1(JNIEnv* env, jobject self);
jboolean JNICALL JNI_MultiItemCollection_hasItem1(JNIEnv* env, jobject self, jint catalogID, jint itemID);
jintArray JNICALL JNI_MultiItemCollection_getItemIDs1(JNIEnv* env, jobject self, jint start, jint count);
jint JNICALL JNI_MultiItemCollection_getItemPosition1(JNIEnv* env, jobject self, jint catalogID, jint itemID);
jobject JNICALL JNI_MultiItemCollection_getItemByID1(JNIEnv* env, jobject self, jint catalogID, jint itemID);
void JNICALL JNI_MultiItemCollection_moveItem1(JNIEnv* env, jobject self, jint from, jint to);
jint JNICALL JNI_MultiItemCollection_addItem1(JNIEnv* env, jobject self, jint catalogID, jint itemID);
void JNICALL JNI_MultiItemCollection_addItems1(JNIEnv* env, jobject self, jintArray items);
jint JNICALL JNI_MultiItemCollection_removeItem1(JNIEnv* env, jobject self, jint catalogID, jint itemID);
void JNICALL JNI_MultiItemCollection_removeItems1(JNIEnv* env, jobject self, jintArray items);
void JNICALL JNI_MultiItemCollection_setSorting1(JNIEnv* env, jobject self, jobject field);
void JNICALL JNI_MultiItemCollection_setMultiSorting1(JNIEnv* env, jobject self, jobjectArray fields,
                                                      jintArray directions);
void JNICALL JNI_MultiItemCollection_setSortDirection1(JNIEnv* env, jobject self, jint direction);
jobject JNICALL JNI_MultiItemCollection_getSorting1(JNIEnv* env, jobject self);
jobjectArray JNICALL JNI_MultiItemCollection_getMultiSortFieldUIDs1(JNIEnv* env, jobject self);
jintArray JNICALL JNI_MultiItemCollection_getMultiSortDirections1(JNIEnv* env, jobject self);
jint JNICALL JNI_MultiItemCollection_getSortDirection1(JNIEnv* env, jobject self);
void JNICALL JNI_MultiItemCollection_setFreesorted1(JNIEnv* env, jobject self);
void JNICALL JNI_MultiItemCollection_findAll1(JNIEnv* env, jobject self);
void JNICALL JNI_MultiItemCollection_find1(JNIEnv* env, jobject self, jstring text, jint flags, jint combine,
                                           jstring languages);
void JNICALL JNI_MultiItemCollection_find2(JNIEnv* env, jobject self, jstring table, jintArray items,
                                           jstring filterName);
void JNICALL JNI_MultiItemCollection_find3(JNIEnv* env, jobject self, jobject buckets, jint combine);
void JNICALL JNI_MultiItemCollection_addFilter1(JNIEnv* env, jobject self, jstring name, jstring text,
                                                jstring languages);
void JNICALL JNI_MultiItemCollection_addFilter2(JNIEnv* env, jobject self, jstring name, jobject buckets,
                                                jboolean exclude);
void JNICALL JNI_MultiItemCollection_removeFilter1(JNIEnv* env, jobject self, jstring name);
jobject JNICALL JNI_MultiItemCollection_doAssetAction1(JNIEnv* env, jobject self, jstring action, jobject asset);
jobject JNICALL JNI_MultiItemCollection_getItemFieldValues1(JNIEnv* env, jobject self, jintArray items,
                                                            jobjectArray fields);
jintArray JNICALL JNI_MultiItemCollection_getDailyStatistics1(JNIEnv* env, jobject self, jobject field,
                                                              jobject firstDay, jint days);
jobject JNICALL JNI_MultiItemCollection_getItemFieldsWithStatistics1(JNIEnv* env, jobject self, jobjectArray fields,
                                                                     jstring locale);
jobject JNICALL JNI_MultiItemCollection_getItemFieldStatistics1(JNIEnv* env, jobject self, jobject range);
void JNICALL JNI_MultiItemCollection_updateWantedFields1(JNIEnv* env, jobject self, jobjectArray fields);
void JNICALL JNI_MultiItemCollection_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getVelmoraSession1", "()Lcom/orvan/velmora/VelmoraSession;",
             JNI_MultiItemCollection_getVelmoraSession1),
    jcNative("getInstance1", "(J)Lcom/orvan/velmora/MultiItemCollection;", JNI_MultiItemCollection_getInstance1),
    jcNative("getServer1", "()Lcom/orvan/velmora/Server;", JNI_MultiItemCollection_getServer1),
    jcNative("close1", "()V", JNI_MultiItemCollection_close1),
    jcNative("clone1", "(Z)Lcom/orvan/velmora/MultiItemCollection;", JNI_MultiItemCollection_clone1),
    jcNative("getCatalogIDs1", "()[I", JNI_MultiItemCollection_getCatalogIDs1),
    jcNative("getCatalogIDsInOrder1", "()[I", JNI_MultiItemCollection_getCatalogIDsInOrder1),
    jcNative("getItemCollection1", "(I)Lcom/orvan/velmora/ItemCollection;",
             JNI_MultiItemCollection_getItemCollection1),
    jcNative("addItemCollection1", "(Lcom/orvan/velmora/ItemCollection;)V",
             JNI_MultiItemCollection_addItemCollection1),
    jcNative("removeItemCollection1", "(I)V", JNI_MultiItemCollection_removeItemCollection1),
    jcNative("getItemCount1", "()I", JNI_MultiItemCollection_getItemCount1),
    jcNative("getItemTotalCount1", "()I", JNI_MultiItemCollection_getItemTotalCount1),
    jcNative("hasItem1", "(II)Z", JNI_MultiItemCollection_hasItem1),
    jcNative("getItemIDs1", "(II)[I", JNI_MultiItemCollection_getItemIDs1),
    jcNative("getItemPosition1", "(II)I", JNI_MultiItemCollection_getItemPosition1),
    jcNative("getItemByID1", "(II)Lcom/orvan/velmora/Item;", JNI_MultiItemCollection_getItemByID1),
    jcNative("moveItem1", "(II)V", JNI_MultiItemCollection_moveItem1),
    jcNative("addItem1", "(II)I", JNI_MultiItemCollection_addItem1),
    jcNative("addItems1", "([I)V", JNI_MultiItemCollection_addItems1),
    jcNative("removeItem1", "(II)I", JNI_MultiItemCollection_removeItem1),
    jcNative("removeItems1", "([I)V", JNI_MultiItemCollection_removeItems1),
    jcNative("setSorting1", "(Lcom/orvan/velmora/GUID;)V", JNI_MultiItemCollection_setSorting1),
    jcNative("setMultiSorting1", "([Lcom/orvan/velmora/GUID;[I)V", JNI_MultiItemCollection_setMultiSorting1),
    jcNative("setSortDirection1", "(I)V", JNI_MultiItemCollection_setSortDirection1),
    jcNative("getSorting1", "()Lcom/orvan/velmora/GUID;", JNI_MultiItemCollection_getSorting1),
    jcNative("getMultiSortFieldUIDs1", "()[Lcom/orvan/velmora/GUID;",
             JNI_MultiItemCollection_getMultiSortFieldUIDs1),
    jcNative("getMultiSortDirections1", "()[I", JNI_MultiItemCollection_getMultiSortDirections1),
    jcNative("getSortDirection1", "()I", JNI_MultiItemCollection_getSortDirection1),
    jcNative("setFreesorted1", "()V", JNI_MultiItemCollection_setFreesorted1),
    jcNative("findAll1", "()V", JNI_MultiItemCollection_findAll1),
    jcNative("find1", "(Ljava/lang/String;IILjava/lang/String;)V", JNI_MultiItemCollection_find1),
    jcNative("find2", "(Ljava/lang/String;[ILjava/lang/String;)V", JNI_MultiItemCollection_find2),
    jcNative("find3", "(Lcom/orvan/velmora/utils/JPack;I)V", JNI_MultiItemCollection_find3),
    jcNative("addFilter1", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
             JNI_MultiItemCollection_addFilter1),
    jcNative("addFilter2", "(Ljava/lang/String;Lcom/orvan/velmora/utils/JPack;Z)V",
             JNI_MultiItemCollection_addFilter2),
    jcNative("removeFilter1", "(Ljava/lang/String;)V", JNI_MultiItemCollection_removeFilter1),
    jcNative("doAssetAction1",
             "(Ljava/lang/String;Lcom/orvan/velmora/Asset;)Lcom/orvan/velmora/AssetCollection;",
             JNI_MultiItemCollection_doAssetAction1),
    jcNative("getItemFieldValues1", "([I[Lcom/orvan/velmora/GUID;)Lcom/orvan/velmora/utils/JPack;",
             JNI_MultiItemCollection_getItemFieldValues1),
    jcNative("getDailyStatistics1", "(Lcom/orvan/velmora/GUID;Ljava/util/Date;I)[I",
             JNI_MultiItemCollection_getDailyStatistics1),
    jcNative("getItemFieldsWithStatistics1",
             "([Lcom/orvan/velmora/GUID;Ljava/lang/String;)Lcom/orvan/velmora/utils/JPack;",
             JNI_MultiItemCollection_getItemFieldsWithStatistics1),
    jcNative("getItemFieldStatistics1", "(Lcom/orvan/velmora/utils/JPack;)Lcom/orvan/velmora/utils/JPack;",
             JNI_MultiItemCollection_getItemFieldStatistics1),
    jcNative("updateWantedFields1", "([Lcom/orvan/velmora/GUID;)V", JNI_MultiItemCollection_updateWantedFields1),
    jcNative("finalizeNative1", "()V", JNI_MultiItemCollection_finalizeNative1),
};

// The fire methods; the first five are those of CCollectionListenerJava.
enum tFire : unsigned {
  // The values are indexes into g_JavaMethods, counted from 0: 5 selects the sixth row,
  // fireCollectionCatalogAdded, and 6 the seventh. Rows 0 to 4 belong to the base listener, so a
  // row inserted among them would make both classes call the wrong Java method. A new event goes
  // at the end of the table, with its index here.
  kCatalogAdded = 5,
  kCatalogRemoved = 6,
};

// Row order is part of the contract with the listener, which names a method by its index alone.
// Each signature starts with J, the number that identifies the source collection of the event.
tJavaMethodDescriptor g_JavaMethods[] = {
    {1, "fireCollectionItemAdded", "(JIII)V", nullptr},
    {1, "fireCollectionItemUpdated", "(JIIIIZ[Lcom/orvan/velmora/GUID;)V", nullptr},
    {1, "fireCollectionItemDeleted", "(JIII)V", nullptr},
    {1, "fireCollectionContentChanged", "(JII)V", nullptr},
    {1, "fireCollectionSortingChanged", "(JIZI[Lcom/orvan/velmora/GUID;[I)V", nullptr},
    {1, "fireCollectionCatalogAdded", "(JI)V", nullptr},
    {1, "fireCollectionCatalogRemoved", "(JI)V", nullptr},
};

// Declared here because the registration takes its address, while its body needs the listener,
// whose constructor in turn takes the registration.
void registerMultiClassListener();

// Has to stay above the listener object. Static objects in one source file are constructed in
// order of definition and destroyed in reverse, so the listener receives a registration that is
// already built and is gone before the registration is. The constructor signature asks for a
// string after the long: the table name that createJava_MultiItemCollection passes to wrap.
CJNIClassRegistration g_multiItemCollectionRegistration(
    "com/orvan/velmora/MultiItemCollection", "(JLjava/lang/String;)V", registerMultiClassListener,
    g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)), g_JavaMethods,
    unsigned(std::size(g_JavaMethods)));

using tMultiWrapper = CJavaWrapper<CMultiItemCollection, g_multiItemCollectionRegistration>;

// ---- The listener: besides the item, content and sorting events, the
// catalogs that join and leave a collection.

class CMultiCollectionListenerJava : public CCollectionListenerJava {
 public:
  // The base class gets this class's registration, and with it g_JavaMethods, so the five
  // inherited events go to MultiItemCollection's own static methods.
  CMultiCollectionListenerJava() : CCollectionListenerJava(g_multiItemCollectionRegistration) {}

  int collectionCatalogAdded(long long source, int32 catalog) override {
    return fireCatalog(kCatalogAdded, source, catalog);
  }

  int collectionCatalogRemoved(long long source, int32 catalog) override {
    return fireCatalog(kCatalogRemoved, source, catalog);
  }

 private:
  // Both catalog events have the same arguments, so only the index differs. The casts are needed:
  // CallStaticVoidMethod is variadic and converts nothing, so each argument must have the width
  // that (JI)V names, a jlong and then a jint. The source crosses as a plain number; no Java
  // wrapper is made for it here. The lambda answers true because a void method gives no result to
  // judge.
  int fireCatalog(tFire index, long long source, int32 catalog) {
    return fire(index, [&](JNIEnv* env, jclass type, jmethodID method) {
      env->CallStaticVoidMethod(type, method, jlong(source), jint(catalog));
      return true;
    });
  }
};

// Lives from the library's load to the process's exit, when its destructor
// unregisters it.
CMultiCollectionListenerJava g_multiCollectionListener;

// Handed to the registration as its callback. Both functions are passed together, since the
// listener needs the second one later to undo the first. They are static members, so the listener
// is connected once for the class and not per collection, which is why every event has to carry
// its source.
void registerMultiClassListener() {
  g_multiCollectionListener.registerTo(&CMultiItemCollection::registerStaticUpdateInterface,
                                       &CMultiItemCollection::unregisterStaticUpdateInterface);
}

// ---- The natives' shared steps

template <class Result, class Body>
Result withCollection(JNIEnv* env, jobject self, Body body) {
  // The body receives the collection and a slot for the result. It fills the slot and returns
  // nonzero, or returns 0 to make the native fail. In getItemCount1, for example, the slot is
  // written only after countItems has succeeded.
  return tMultiWrapper::withNative<Result>(env, self, body);
}

// The variant for natives without a result: the body gets the collection alone, and its int only
// tells success from failure.
template <class Body>
void withCollectionVoid(JNIEnv* env, jobject self, Body body) {
  tMultiWrapper::withNativeVoid(env, self, body);
}

// A Java argument that must be given: a null one is an invalid argument,
// so that nothing changes.
int required(const void* argument) { return argument ? 1 : uerNoError(kInvalidArgument); }

// The null test comes first and && stops there, so a null array is refused as an invalid argument
// before the conversion sees it. An empty array is not null and goes on to the conversion.
// getItemFieldValues1 doesn't use this helper, because a null item array has a meaning of its own
// there.
int requiredItems(JNIEnv* env, jintArray items, CStdVector<tItemIdentifier>* out) {
  return required(items) && to_itemIdentifierVector(env, items, out);
}

// The fields are gathered in a set, so a field given twice counts once and the array's order is
// not kept. Where order matters, as for the keys in setMultiSorting1, this helper is the wrong one
// and jcToSortKeys is used.
int requiredFields(JNIEnv* env, jobjectArray fields, CStdSet<_GUID>* out) {
  return required(fields) && to_GUIDSet(env, fields, out);
}

// A Java position or count, which the class library takes unsigned.
int unsignedOf(jint value, unsigned* out) {
  // The test has to come before the cast: -1 would turn into 4294967295 and pass for a huge
  // position or count. Zero is accepted. On failure *out keeps its old value.
  if (value < 0) return uerNoError(kInvalidArgument);
  *out = unsigned(value);
  return 1;
}

// The per-catalog queries of a statistics field list given as a Java pack.
int bucketQueries(JNIEnv* env, CMultiItemCollection* collection, jobject buckets, unsigned exclude,
                  CStdPtrMap<int, IQuery*>* queries) {
  // The pack only has to live until the queries are built, and the interface pointer lets go of it
  // on return. The collection is passed along because the result is a map with queries per
  // catalog. `exclude` is 0 or 1: find3 passes a fixed 0, addFilter2 the flag it got from Java.
  CInterfacePtr<IPack> pack;
  return to_IPack(env, buckets, &pack) && quMultiQueryFromStatisticsFieldListPack(pack, collection, exclude, queries);
}

// The ranges' packs, in order, as one Java list pack.
int rangesToJava(JNIEnv* env, const CStdPtrVector<CFieldValueRange*>& ranges, jobject* out) {
  // With no ranges the loop does not run and Java gets an empty list pack, not null. If any range
  // fails, the whole call fails and the part of the list already built is dropped, so Java never
  // sees a shortened list.
  CInterfacePtr<IPack> list;
  if (comFailed(createListPackInstance(&list))) return 0;
  for (unsigned i = 0; i < ranges.size(); ++i) {
    // Declared inside the loop so that each pass starts with empty pointers and releases its range
    // and pack before the next one.
    CInterfacePtr<CFieldValueRange> range;
    CInterfacePtr<IPack> pack;
    // Two conventions meet in this condition: get and getPack answer nonzero for success, while
    // appendPack answers a COM result that must go through comFailed. Testing appendPack with a
    // plain ! would read its success value, 0, as a failure.
    if (!ranges.get(i, &range) || !range->getPack(&pack) || comFailed(list->appendPack(pack))) return 0;
  }
  return to_JPack(env, list, out);
}

// ---- Identity and members

jobject JNICALL JNI_MultiItemCollection_getVelmoraSession1(JNIEnv* env, jobject self) {
  return tMultiWrapper::wrapMade<CVelmoraSession>(
      env, self,
      [](CMultiItemCollection* collection, CVelmoraSession** session) {
        return collection->getVelmoraSession(session);
      },
      createJava_VelmoraSession);
}

// The number comes from Java and is looked up with getLiveCollection, not cast to a pointer, so
// one that it doesn't find ends as an invalid argument. The Java object itself is not used, hence
// the unnamed parameter and jcNativeCall in place of withCollection. The answer goes through
// createJava_MultiItemCollection, so a collection of records or categories comes back as its own
// Java class.
jobject JNICALL JNI_MultiItemCollection_getInstance1(JNIEnv* env, jobject, jlong address) {
  return jcNativeCall<jobject>(env, [&](jobject* out) {
    CInterfacePtr<CMultiItemCollection> live;
    if (!CMultiItemCollection::getLiveCollection(address, &live)) return uerNoError(kInvalidArgument);
    return createJava_MultiItemCollection(env, live, out);
  });
}

jobject JNICALL JNI_MultiItemCollection_getServer1(JNIEnv* env, jobject self) {
  // The return type is written out because the body returns both the int 0 and a bool, and a
  // lambda can't deduce one type from the two. Several other bodies here mix them in the same way.
  return withCollection<jobject>(env, self, [&](CMultiItemCollection* collection, jobject* out) -> int {
    CInterfacePtr<CServer> server;
    if (!collection->getParent(&server)) return 0;
    // A local collection has no server: null, and no exception.
    return !server || createJava_Server(env, server, out);
  });
}

void JNICALL JNI_MultiItemCollection_close1(JNIEnv* env, jobject self) {
  withCollectionVoid(env, self, [](CMultiItemCollection* collection) -> int { return collection->close(); });
}

jobject JNICALL JNI_MultiItemCollection_clone1(JNIEnv* env, jobject self, jboolean empty) {
  return tMultiWrapper::wrapMade<CMultiItemCollection>(
      env, self,
      [&](CMultiItemCollection* collection, CMultiItemCollection** copy) {
        // The Java flag is reduced to exactly 1 or 0 for the class library. The copy is wrapped
        // according to its own dynamic type, as in getInstance1.
        return collection->clone(empty ? 1 : 0, copy);
      },
      createJava_MultiItemCollection);
}

jintArray JNICALL JNI_MultiItemCollection_getCatalogIDs1(JNIEnv* env, jobject self) {
  return withCollection<jintArray>(env, self, [&](CMultiItemCollection* collection, jintArray* out) -> int {
    // A set tells which catalogs take part, each once, but nothing about their order in the
    // collection; getCatalogIDsInOrder1 reads a vector for callers that need the order.
    CStdSet<int> ids;
    return collection->getCatalogIDs(&ids) && to_jintArrayFromInt32Set(env, ids, out);
  });
}

jintArray JNICALL JNI_MultiItemCollection_getCatalogIDsInOrder1(JNIEnv* env, jobject self) {
  return withCollection<jintArray>(env, self, [&](CMultiItemCollection* collection, jintArray* out) -> int {
    CStdVector<int> ids;
    return collection->getCatalogIDsInOrder(&ids) && to_jintArrayFromInt32Vector(env, ids, out);
  });
}

jobject JNICALL JNI_MultiItemCollection_getItemCollection1(JNIEnv* env, jobject self, jint catalogID) {
  return tMultiWrapper::wrapMade<CItemCollection>(
      env, self,
      [&](CMultiItemCollection* collection, CItemCollection** member) {
        return collection->getItemCollection(catalogID, member);
      },
      createJava_ItemCollection);
}

void JNICALL JNI_MultiItemCollection_addItemCollection1(JNIEnv* env, jobject self, jobject member) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // The two null tests cover different cases: `member` is null when Java passed nothing,
    // `native` when the Java object it passed has no native collection. Both are refused before
    // addItemCollection is called, so the collection stays as it was.
    CItemCollection* native = nullptr;
    return required(member) && getCItemCollectionFromItemCollection(env, member, &native) && required(native) &&
           collection->addItemCollection(native);
  });
}

void JNICALL JNI_MultiItemCollection_removeItemCollection1(JNIEnv* env, jobject self, jint catalogID) {
  withCollectionVoid(env, self,
                     [&](CMultiItemCollection* collection) -> int { return collection->removeItemCollection(catalogID); });
}

// ---- Counts and items

jint JNICALL JNI_MultiItemCollection_getItemCount1(JNIEnv* env, jobject self) {
  return withCollection<jint>(env, self, [](CMultiItemCollection* collection, jint* out) -> int {
    // The second argument is null because the total is not needed here; getItemTotalCount1 makes
    // the same call with both targets and returns only the second number.
    unsigned count = 0;
    if (!collection->countItems(&count, nullptr)) return 0;
    *out = jint(count);
    return 1;
  });
}

jint JNICALL JNI_MultiItemCollection_getItemTotalCount1(JNIEnv* env, jobject self) {
  return withCollection<jint>(env, self, [](CMultiItemCollection* collection, jint* out) -> int {
    unsigned count = 0;
    unsigned total = 0;
    if (!collection->countItems(&count, &total)) return 0;
    *out = jint(total);
    return 1;
  });
}

jboolean JNICALL JNI_MultiItemCollection_hasItem1(JNIEnv* env, jobject self, jint catalogID, jint itemID) {
  return withCollection<jboolean>(env, self, [&](CMultiItemCollection* collection, jboolean* out) -> int {
    // Two answers are kept apart: the return value says whether the question could be answered,
    // `has` whether the item is there. A missing item is thus a plain false in Java, whereas
    // getItemPosition1 treats it as an error.
    int has = 0;
    if (!collection->hasItem(catalogID, itemID, &has)) return 0;
    *out = has ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

jintArray JNICALL JNI_MultiItemCollection_getItemIDs1(JNIEnv* env, jobject self, jint start, jint count) {
  return withCollection<jintArray>(env, self, [&](CMultiItemCollection* collection, jintArray* out) -> int {
    // Both numbers are checked before the collection is asked, so a start of -1 fails even if the
    // count is fine. A count of 0 passes the check and is left to the collection.
    unsigned first = 0;
    unsigned most = 0;
    CStdVector<tItemIdentifier> items;
    return unsignedOf(start, &first) && unsignedOf(count, &most) &&
           collection->getItemIdentifiers(first, most, &items) &&
           to_jintArrayFromItemIdentifierVector(env, items, out);
  });
}

jint JNICALL JNI_MultiItemCollection_getItemPosition1(JNIEnv* env, jobject self, jint catalogID, jint itemID) {
  // The frame is opened and closed by hand here because this native has its own failure value: -1,
  // which can't be mistaken for position 0, the first item. Nothing between the two calls may
  // return early, or endNativeCall would be skipped.
  beginNativeCall();
  int position = -1;
  CMultiItemCollection* collection = nullptr;
  // A wrapper can be read successfully and still hold no collection, so the pointer is tested as
  // well. In that case `found` becomes 0 and `position` keeps its -1.
  int found = tMultiWrapper::getNative(env, self, &collection) && collection &&
              collection->getItemPosition(tItemIdentifier{catalogID, itemID}, &position);
  // The collection answers an item it does not hold with position -1 and
  // success; Java is told that the item is not there.
  if (found && position < 0) found = uerNoError(kInvalidArgument);
  // Has to follow the position check, so that it receives the final outcome. For an item that is
  // not held, say catalog 3 and item 40, the collection answers success with -1; `found` then
  // turns from 1 to 0, the invalid argument is reported through this call, and -1 is returned.
  endNativeCall(found, env);
  return found ? position : -1;
}

jobject JNICALL JNI_MultiItemCollection_getItemByID1(JNIEnv* env, jobject self, jint catalogID, jint itemID) {
  return tMultiWrapper::wrapMade<CItem>(
      env, self,
      [&](CMultiItemCollection* collection, CItem** item) { return collection->getItemByID(catalogID, itemID, item); },
      createJava_Item);
}

// ---- Changing the content and order

void JNICALL JNI_MultiItemCollection_moveItem1(JNIEnv* env, jobject self, jint from, jint to) {
  // Both positions are converted before the move, so moving from 2 to -1 fails without touching
  // the item at 2.
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    unsigned source = 0;
    unsigned target = 0;
    return unsignedOf(from, &source) && unsignedOf(to, &target) && collection->moveItem(source, target);
  });
}

jint JNICALL JNI_MultiItemCollection_addItem1(JNIEnv* env, jobject self, jint catalogID, jint itemID) {
  return withCollection<jint>(env, self, [&](CMultiItemCollection* collection, jint* out) -> int {
    // The initial 0 never reaches Java as a position: the result is written only once addItem has
    // succeeded and reported one.
    unsigned position = 0;
    if (!collection->addItem(catalogID, itemID, &position)) return 0;
    *out = jint(position);
    return 1;
  });
}

void JNICALL JNI_MultiItemCollection_addItems1(JNIEnv* env, jobject self, jintArray items) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // The whole array is converted before the collection is called, and the items then go over in
    // one call. An array that can't be converted therefore adds nothing, not even its leading
    // items.
    CStdVector<tItemIdentifier> given;
    return requiredItems(env, items, &given) && collection->addItems(given, nullptr);
  });
}

jint JNICALL JNI_MultiItemCollection_removeItem1(JNIEnv* env, jobject self, jint catalogID, jint itemID) {
  return withCollection<jint>(env, self, [&](CMultiItemCollection* collection, jint* out) -> int {
    // removeItem reports the position through an int, whereas addItem uses an unsigned. The
    // variable's type has to follow, since its address is passed.
    int position = 0;
    if (!collection->removeItem(catalogID, itemID, &position)) return 0;
    *out = position;
    return 1;
  });
}

void JNICALL JNI_MultiItemCollection_removeItems1(JNIEnv* env, jobject self, jintArray items) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    CStdVector<tItemIdentifier> given;
    return requiredItems(env, items, &given) && collection->removeItems(given);
  });
}

void JNICALL JNI_MultiItemCollection_updateWantedFields1(JNIEnv* env, jobject self, jobjectArray fields) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // An empty array is accepted and hands over an empty set; a null array is refused and leaves
    // the wanted fields as they were.
    CStdSet<_GUID> used;
    return requiredFields(env, fields, &used) && collection->updateWantedFields(used);
  });
}

// ---- Sorting

void JNICALL JNI_MultiItemCollection_setSorting1(JNIEnv* env, jobject self, jobject field) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // There is no call of `required` here: what a null field means is decided by to_GUID alone,
    // and setSorting runs only if that succeeds.
    _GUID id{};
    return to_GUID(env, field, &id) && collection->setSorting(id, nullptr);
  });
}

void JNICALL JNI_MultiItemCollection_setMultiSorting1(JNIEnv* env, jobject self, jobjectArray fields,
                                                      jintArray directions) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // Fields and directions are joined into one vector of keys first. The collection thus gets the
    // new sorting in a single call or, if either array can't be used, not at all.
    CStdVector<tSortFieldDescriptor> keys;
    return jcToSortKeys(env, fields, directions, &keys) && collection->setSorting(keys, nullptr);
  });
}

void JNICALL JNI_MultiItemCollection_setSortDirection1(JNIEnv* env, jobject self, jint direction) {
  // This and the other calls of tCollectionSorting use sorting code written as a template over the
  // collection class and its wrapper. The template is given env and self and reaches the
  // collection through tMultiWrapper itself, so the call is not placed inside withCollection.
  tCollectionSorting<CMultiItemCollection, tMultiWrapper>::setSortDirection(env, self, direction);
}

void JNICALL JNI_MultiItemCollection_setFreesorted1(JNIEnv* env, jobject self) {
  tCollectionSorting<CMultiItemCollection, tMultiWrapper>::setFreesorted(env, self);
}

jobject JNICALL JNI_MultiItemCollection_getSorting1(JNIEnv* env, jobject self) {
  return tCollectionSorting<CMultiItemCollection, tMultiWrapper>::getSorting(env, self);
}

// Unlike getSorting1, the direction is answered whatever the sort kind.
jint JNICALL JNI_MultiItemCollection_getSortDirection1(JNIEnv* env, jobject self) {
  return withCollection<jint>(env, self, [](CMultiItemCollection* collection, jint* out) -> int {
    // getSorting fills three values at once, so the kind and the field need somewhere to go
    // although only the direction is returned.
    int kind = 0;
    int direction = 0;
    _GUID field{};
    if (!collection->getSorting(&kind, &field, &direction)) return 0;
    *out = direction;
    return 1;
  });
}

jobjectArray JNICALL JNI_MultiItemCollection_getMultiSortFieldUIDs1(JNIEnv* env, jobject self) {
  return tCollectionSorting<CMultiItemCollection, tMultiWrapper>::getMultiSortFieldUIDs(env, self);
}

jintArray JNICALL JNI_MultiItemCollection_getMultiSortDirections1(JNIEnv* env, jobject self) {
  return tCollectionSorting<CMultiItemCollection, tMultiWrapper>::getMultiSortDirections(env, self);
}

// ---- Searching and filters

void JNICALL JNI_MultiItemCollection_findAll1(JNIEnv* env, jobject self) {
  withCollectionVoid(env, self, [](CMultiItemCollection* collection) -> int { return collection->findAll(); });
}

void JNICALL JNI_MultiItemCollection_find1(JNIEnv* env, jobject self, jstring text, jint flags, jint combine,
                                           jstring languages) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // The text is parsed with the collection at hand and yields a map of queries, not a single
    // one. If parsing fails, find is not reached and the present content stays. `flags` is used
    // just as Java gives it, unlike in addFilter1, where the user's flags and kFilterOptions
    // decide. `combine` is cast by number, so the Java constants must equal the values of
    // tQueryCombine.
    CXString query, locale;
    CStdPtrMap<int, IQuery*> queries;
    return to_CXString(env, text, &query) && to_CXString(env, languages, &locale) &&
           quMultiQueryFromString(query, locale, collection, unsigned(flags), &queries) &&
           collection->find(queries, tQueryCombine(combine));
  });
}

void JNICALL JNI_MultiItemCollection_find2(JNIEnv* env, jobject self, jstring table, jintArray items,
                                           jstring filterName) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // This search starts from given items and a table name, without any parsed query. The items
    // are required, so null is refused, while an empty array is passed on as an empty vector.
    CXString source, filter;
    CStdVector<tItemIdentifier> start;
    return to_CXString(env, table, &source) && requiredItems(env, items, &start) &&
           to_CXString(env, filterName, &filter) && collection->find(source, start, filter);
  });
}

void JNICALL JNI_MultiItemCollection_find3(JNIEnv* env, jobject self, jobject buckets, jint combine) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // The last number given to bucketQueries is a fixed 0, so this search can't ask for exclusion;
    // of the natives that take buckets, only addFilter2 can.
    CStdPtrMap<int, IQuery*> queries;
    return bucketQueries(env, collection, buckets, 0, &queries) && collection->find(queries, tQueryCombine(combine));
  });
}

void JNICALL JNI_MultiItemCollection_addFilter1(JNIEnv* env, jobject self, jstring name, jstring text,
                                                jstring languages) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // The session comes first because the user's search flags are read from it; if it can't be
    // had, no filter is added. The flags start at 0 and are joined with kFilterOptions by a
    // bitwise or, so those two options are on whatever the user has chosen. The same text can
    // therefore match differently as a filter than in find1, which adds no options of its own.
    CInterfacePtr<CVelmoraSession> session;
    if (!collection->getVelmoraSession(&session)) return 0;
    unsigned flags = 0;
    quGetCategorySearchUserSearchFlags(session, &flags);
    CXString filter, query, locale;
    CStdPtrMap<int, IQuery*> queries;
    return to_CXString(env, name, &filter) && to_CXString(env, text, &query) &&
           to_CXString(env, languages, &locale) &&
           quMultiQueryFromString(query, locale, collection, flags | kFilterOptions, &queries) &&
           collection->addFilter(filter, queries);
  });
}

void JNICALL JNI_MultiItemCollection_addFilter2(JNIEnv* env, jobject self, jstring name, jobject buckets,
                                                jboolean exclude) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    // The name is converted before the queries are built and identifies the filter from then on:
    // removeFilter1 takes a name and nothing else. The Java flag becomes exactly 1 or 0 on the way
    // to the query builder.
    CXString filter;
    CStdPtrMap<int, IQuery*> queries;
    return to_CXString(env, name, &filter) && bucketQueries(env, collection, buckets, exclude ? 1 : 0, &queries) &&
           collection->addFilter(filter, queries);
  });
}

void JNICALL JNI_MultiItemCollection_removeFilter1(JNIEnv* env, jobject self, jstring name) {
  withCollectionVoid(env, self, [&](CMultiItemCollection* collection) -> int {
    CXString filter;
    return to_CXString(env, name, &filter) && collection->removeFilter(filter);
  });
}

// ---- Asset actions, field values and statistics

jobject JNICALL JNI_MultiItemCollection_doAssetAction1(JNIEnv* env, jobject self, jstring action, jobject asset) {
  return tMultiWrapper::wrapMade<CAssetCollection>(
      env, self,
      [&](CMultiItemCollection* collection, CAssetCollection** result) {
        CXString name;
        CAsset* native = nullptr;
        return to_CXString(env, action, &name) && getCAssetFromAsset(env, asset, &native) && native &&
               collection->doAssetAction(name, native, result);
      },
      createJava_AssetCollection);
}

jobject JNICALL JNI_MultiItemCollection_getItemFieldValues1(JNIEnv* env, jobject self, jintArray items,
                                                            jobjectArray fields) {
  return withCollection<jobject>(env, self, [&](CMultiItemCollection* collection, jobject* out) -> int {
    // A null item array is allowed here and differs from an empty one. With null the conversion is
    // skipped and the collection receives a null pointer; with an empty array it receives the
    // address of an empty vector. Replacing the test with requiredItems would take the first form
    // away from Java. The fields, by contrast, must be given.
    CStdVector<tItemIdentifier> given;
    CStdSet<_GUID> wanted;
    CInterfacePtr<IPack> values;
    if (!requiredFields(env, fields, &wanted) || (items && !to_itemIdentifierVector(env, items, &given))) return 0;
    return collection->getItemFieldValues(items ? &given : nullptr, wanted, &values) &&
           to_JPack(env, values, out);
  });
}

jintArray JNICALL JNI_MultiItemCollection_getDailyStatistics1(JNIEnv* env, jobject self, jobject field,
                                                              jobject firstDay, jint days) {
  return withCollection<jintArray>(env, self, [&](CMultiItemCollection* collection, jintArray* out) -> int {
    _GUID id{};
    unsigned start = 0;
    unsigned count = 0;
    // The three arguments are converted before anything is allocated, and a negative number of
    // days ends here as an invalid argument.
    if (!to_GUID(env, field, &id) || !to_date(env, firstDay, &start) || !unsignedOf(days, &count)) return 0;
    // Zero days needs no counting: Java gets an empty array, and neither the allocation nor the
    // collection is involved.
    if (!count) return to_jintArrayFromInt32Array(env, nullptr, 0, out);
    // The nothrow form yields null when memory runs out, which the next line turns into an error
    // code, so no C++ exception travels up through the JNI call. The trailing () sets every
    // counter to 0: with days at 7 there are seven zeros, and a day that the collection leaves
    // untouched reads as 0. The pointer frees the array on every way out.
    const std::unique_ptr<unsigned[]> counts(new (std::nothrow) unsigned[count]());
    if (!counts) return uerNoError(kOutOfMemory);
    // Reading an unsigned array as int is permitted by the language because the two types differ
    // only in sign, so the counters go to Java without a second copy being made here. Values up to
    // 2147483647 look the same in both.
    return collection->getDailyStatistics(id, start, counts.get(), count) &&
           to_jintArrayFromInt32Array(env, reinterpret_cast<const int*>(counts.get()), count, out);
  });
}

jobject JNICALL JNI_MultiItemCollection_getItemFieldsWithStatistics1(JNIEnv* env, jobject self, jobjectArray fields,
                                                                     jstring locale) {
  return withCollection<jobject>(env, self, [&](CMultiItemCollection* collection, jobject* out) -> int {
    // Fields and language are converted before the collection is asked. The ranges stay in their
    // vector until rangesToJava has built the Java list from them, in the same order.
    CStdSet<_GUID> wanted;
    CXString language;
    CStdPtrVector<CFieldValueRange*> ranges;
    return requiredFields(env, fields, &wanted) && to_CXString(env, locale, &language) &&
           collection->getItemFieldsWithStatistics(wanted, language, &ranges) && rangesToJava(env, ranges, out);
  });
}

jobject JNICALL JNI_MultiItemCollection_getItemFieldStatistics1(JNIEnv* env, jobject self, jobject range) {
  return withCollection<jobject>(env, self, [&](CMultiItemCollection* collection, jobject* out) -> int {
    // Java passes the range as a pack, from which newObject builds a CFieldValueRange before the
    // collection is asked. One range goes in, but the answer is a vector, so the result has the
    // same list form as that of getItemFieldsWithStatistics1.
    CInterfacePtr<IPack> pack;
    CInterfacePtr<CFieldValueRange> given;
    CStdPtrVector<CFieldValueRange*> ranges;
    return to_IPack(env, range, &pack) && CFieldValueRange::newObject(pack, &given) &&
           collection->getItemFieldStatistics(given, &ranges) && rangesToJava(env, ranges, out);
  });
}

void JNICALL JNI_MultiItemCollection_finalizeNative1(JNIEnv* env, jobject self) {
  // Finalising concerns the Java object's hold on the collection and not the collection's content,
  // so the wrapper does it directly and no withCollection body is involved.
  tMultiWrapper::finalizeNative(env, self);
}

}  // namespace

// The order of steps matters. The result is cleared first, so a failure leaves null behind; a null
// or finalised collection is then turned away; and the derived classes are tried before the plain
// one, since each of them is a CMultiItemCollection too and would otherwise get the general Java
// class. A collection of categories, for example, fails the first cast, passes the second and
// becomes a com/orvan/velmora/MultiCategoryItemCollection.
int createJava_MultiItemCollection(JNIEnv* env, CMultiItemCollection* collection, jobject* out) {
  *out = nullptr;
  if (!collection || collection->isFinalized()) return 0;
  // The cast gives null for any other type, and control goes on to the next test. A new derived
  // class with a Java class of its own needs its test above the general case below.
  if (auto* const records = dynamic_cast<CMultiRecordItemCollection*>(collection))
    return createJava_MultiRecordItemCollection(env, records, out);
  if (auto* const categories = dynamic_cast<CMultiCategoryItemCollection*>(collection))
    return createJava_MultiCategoryItemCollection(env, categories, out);
  CXString table;
  jstring text = nullptr;
  // The table name is read only on this path, because it is the extra constructor argument that
  // the registration of the plain class asks for. If the name can't be read, no Java string is
  // made and nothing has to be given back.
  if (!collection->getTableName(&table) || !to_jstring(env, table, &text)) return 0;
  const int made = tMultiWrapper::wrap(env, collection, out, text);
  // wrap has used the string by now, and its outcome is already kept in `made`. JNI would
  // otherwise hold the local reference until control returns to Java, so a caller that wraps many
  // collections in one native call would pile them up.
  env->DeleteLocalRef(text);
  return made;
}

// Success means that the address was read, not that there is one: callers should test the pointer
// too, as getItemPosition1 does.
int getCMultiItemCollectionFromMultiItemCollection(JNIEnv* env, jobject object, CMultiItemCollection** out) {
  return tMultiWrapper::getNative(env, object, out);
}

int setMultiItemCollectionNativeObject(JNIEnv* env, jobject object, CMultiItemCollection* collection) {
  return tMultiWrapper::setNative(env, object, collection);
}

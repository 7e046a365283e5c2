// The Java class com/orvan/velmora/MultiRecordItemCollection
// (MultiItemCollection.h): its registration, wrapping and the natives of a
// multi-catalog collection of records: typed lookups, the search by
// categories of each catalog, and saving the list as a named collection
// set. Relies on CMultiRecordItemCollection (CItemCollection.h), queries
// (IQuery.h, QueryUtils.h), collection sets (CCollectionSet.h) and the
// Java map's get (JavaRuntime.h).

#include <jni.h>

#include <iterator>

#include "CCollectionSet.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CMultiItemCollection.h"
#include "CStdPtrMap.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IPack.h"
#include "IQuery.h"
#include "JavaRuntime.h"
#include "MultiItemCollection.h"
#include "QueryUtils.h"
#include "RecordItem.h"
#include "RecordItemCollection.h"
#include "comsComponentsFactory.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

constexpr int kInvalidArgument = 28;
// A record matches any of the categories given instead of all of them.
constexpr unsigned kAnyCategory = 0x10;
constexpr int kRootCategory = 0;

jobject JNICALL JNI_MultiRecordItemCollection_getRecordItemByID1(JNIEnv* env, jobject self, jint catalogID,
                                                                 jint recordID);
jobject JNICALL JNI_MultiRecordItemCollection_getRecordItemCollection1(JNIEnv* env, jobject self, jint catalogID);
void JNICALL JNI_MultiRecordItemCollection_find1(JNIEnv* env, jobject self, jobject categories, jint flags,
                                                 jint combine);
jobject JNICALL JNI_MultiRecordItemCollection_save1(JNIEnv* env, jobject self, jstring name, jboolean option,
                                                    jint flags, jobject expiration);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getRecordItemByID1", "(II)Lcom/orvan/velmora/RecordItem;",
             JNI_MultiRecordItemCollection_getRecordItemByID1),
    jcNative("getRecordItemCollection1", "(I)Lcom/orvan/velmora/RecordItemCollection;",
             JNI_MultiRecordItemCollection_getRecordItemCollection1),
    jcNative("find1", "(Ljava/util/Map;II)V", JNI_MultiRecordItemCollection_find1),
    jcNative("save1", "(Ljava/lang/String;ZILjava/util/Date;)Lcom/orvan/velmora/utils/JPack;",
             JNI_MultiRecordItemCollection_save1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/MultiRecordItemCollection", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tRecordsWrapper = CJavaWrapper<CMultiRecordItemCollection, g_JNIClassRegistration>;

template <class Result, class Body>
Result withRecords(JNIEnv* env, jobject self, Body body) {
  return jcWithMultiCollectionOf<CMultiRecordItemCollection, Result>(env, self, body);
}

// ---- The category search

// The category IDs the Java map holds for the catalog: none without an
// entry; an entry must be an int array.
int categoriesOf(JNIEnv* env, jobject map, int catalogID, CStdSet<int>* ids) {
  jobject key = nullptr;
  jobject value = nullptr;
  if (!to_jInteger(env, catalogID, &key)) return 0;
  const int found = JJavaUtilMap_get(map, key, &value);
  env->DeleteLocalRef(key);
  if (!found) return 0;
  if (!value) return 1;
  jclass intArray = env->FindClass("[I");
  const bool isIntArray = intArray && env->IsInstanceOf(value, intArray);
  if (intArray) env->DeleteLocalRef(intArray);
  const int converted = isIntArray ? to_int32Set(env, static_cast<jintArray>(value), ids)
                                   : uerNoError(kInvalidArgument);
  env->DeleteLocalRef(value);
  return converted;
}

int appendCategories(IQuery* query, tQueryBoolOperation join, const CStdSet<int>& ids, unsigned flags) {
  const CXString records("AssetRecords");
  return !comFailed(query->appendCategoryCondition(join, records, CXString("Categories"),
                                                   CXString("RecordCategoryRelations"), kQueryFindEqual, ids,
                                                   nullptr, flags));
}

// The conditions of `ids`: with kAnyCategory one condition of them all,
// else one per category, and-joined, so that a record must be in each.
int appendCategoryConditions(IQuery* query, const CStdSet<int>& ids, unsigned flags) {
  if (flags & kAnyCategory) return appendCategories(query, kQueryOr, ids, flags);
  CStdSet<int>::CIterator next;
  ids.iterator(&next);
  tQueryBoolOperation join = kQueryOr;
  for (int id = 0; next.next(&id); join = kQueryAnd) {
    CStdSet<int> one;
    if (!one.add(id) || !appendCategories(query, join, one, flags)) return 0;
  }
  return 1;
}

// The query of one catalog's records in `ids`: nothing for none, every
// record for the root category.
int categoryQuery(const CStdSet<int>& ids, unsigned flags, IQuery** out) {
  CInterfacePtr<IQuery> query;
  if (comFailed(createQueryInstance(&query)) || comFailed(query->setTable(CXString("AssetRecords")))) return 0;
  int made = 1;
  if (ids.isEmpty())
    made = !comFailed(query->setSpecial(kQueryFindNone));
  else if (ids.contains(kRootCategory))
    made = !comFailed(query->setSpecial(kQueryFindAll));
  else
    made = appendCategoryConditions(query, ids, flags);
  if (!made) return 0;
  *out = query.detach();
  return 1;
}

// One category query per catalog of the collection, ascending.
int categoryQueries(JNIEnv* env, CMultiRecordItemCollection* collection, jobject map, unsigned flags,
                    CStdPtrMap<int, IQuery*>* queries) {
  CStdSet<int> catalogs;
  if (!collection->getCatalogIDs(&catalogs)) return 0;
  CStdSet<int>::CIterator next;
  catalogs.iterator(&next);
  for (int catalogID = 0; next.next(&catalogID);) {
    CStdSet<int> ids;
    CInterfacePtr<IQuery> query;
    if (!categoriesOf(env, map, catalogID, &ids) || !categoryQuery(ids, flags, &query) ||
        !queries->put(catalogID, query))
      return 0;
  }
  return 1;
}

jobject JNICALL JNI_MultiRecordItemCollection_getRecordItemByID1(JNIEnv* env, jobject self, jint catalogID,
                                                                 jint recordID) {
  return jcWrapMadeOfMulti<CMultiRecordItemCollection, CRecordItem>(
      env, self,
      [&](CMultiRecordItemCollection* collection, CRecordItem** item) {
        return collection->getRecordItemByID(catalogID, recordID, item);
      },
      createJava_RecordItem);
}

jobject JNICALL JNI_MultiRecordItemCollection_getRecordItemCollection1(JNIEnv* env, jobject self, jint catalogID) {
  return jcWrapMadeOfMulti<CMultiRecordItemCollection, CRecordItemCollection>(
      env, self,
      [&](CMultiRecordItemCollection* collection, CRecordItemCollection** records) {
        return collection->getRecordItemCollection(catalogID, records);
      },
      createJava_RecordItemCollection);
}

void JNICALL JNI_MultiRecordItemCollection_find1(JNIEnv* env, jobject self, jobject categories, jint flags,
                                                 jint combine) {
  withRecords<jboolean>(env, self, [&](CMultiRecordItemCollection* collection, jboolean* /*no result*/) -> int {
    unsigned used = unsigned(flags);
    if (used & kqoUserCategoryFlags) {
      CInterfacePtr<CVelmoraSession> session;
      if (!collection->getVelmoraSession(&session)) return 0;
      quGetCategorySearchUserSearchFlags(session, &used);
    }
    // Every catalog's query is made before anything is searched.
    CStdPtrMap<int, IQuery*> queries;
    return (categories ? 1 : uerNoError(kInvalidArgument)) &&
           categoryQueries(env, collection, categories, used, &queries) &&
           collection->find(queries, tQueryCombine(combine));
  });
}

// ---- Saving

jobject JNICALL JNI_MultiRecordItemCollection_save1(JNIEnv* env, jobject self, jstring name, jboolean option,
                                                    jint flags, jobject expiration) {
  return withRecords<jobject>(env, self, [&](CMultiRecordItemCollection* collection, jobject* out) -> int {
    CXString setName;
    CInterfacePtr<CCollectionSet> set;
    unsigned expires = 0;
    CInterfacePtr<IPack> pack;
    if (!to_CXString(env, name, &setName) || !collection->save(setName, option ? 1 : 0, unsigned(flags), &set))
      return 0;
    if (expiration && (!to_date(env, expiration, &expires) || !set->setExpirationDate(expires) || !set->save()))
      return 0;
    return set->getIPack(&pack) && to_JPack(env, pack, out);
  });
}

}  // namespace

int createJava_MultiRecordItemCollection(JNIEnv* env, CMultiRecordItemCollection* collection, jobject* out) {
  return tRecordsWrapper::wrap(env, collection, out);
}

// The Java class com/orvan/velmora/RecordItemCollection (RecordItemCollection.h): its
// registration record, wrapping and natives, each of which requires the
// native collection to be a record collection. Relies on ItemCollection.h
// for the inherited field and the shared wrapping steps, and on the class
// library's category queries (QueryUtils.h).

#include "RecordItemCollection.h"

#include <jni.h>

#include <iterator>

#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CStdSet.h"
#include "CVelmoraSession.h"
#include "CXString.h"
#include "IQuery.h"
#include "ItemCollection.h"
#include "QueryUtils.h"
#include "RecordItem.h"
#include "jniConversions.h"

namespace {

template <class Result, class Body>
Result withRecords(JNIEnv* env, jobject self, Body body) {
  return jcWithCollectionOf<CRecordItemCollection, Result>(env, self, body);
}

// A new record item with the permission template `templateName` (null: none).
jobject newRecordItem(JNIEnv* env, jobject self, jstring templateName) {
  return withRecords<jobject>(env, self, [&](CRecordItemCollection* records, jobject* out) {
    CXString name;
    CInterfacePtr<CRecordItem> item;
    return to_CXString(env, templateName, &name) && records->createRecordItem(name, &item) &&
           createJava_RecordItem(env, item, out);
  });
}

jobject JNICALL JNI_RecordItemCollection_createItem1(JNIEnv* env, jobject self, jstring templateName) {
  return newRecordItem(env, self, templateName);
}

jobject JNICALL JNI_RecordItemCollection_createRecordItem1(JNIEnv* env, jobject self, jstring templateName) {
  return newRecordItem(env, self, templateName);
}

jobject JNICALL JNI_RecordItemCollection_getRecordItemByID1(JNIEnv* env, jobject self, jint id) {
  return withRecords<jobject>(env, self, [&](CRecordItemCollection* records, jobject* out) {
    CInterfacePtr<CRecordItem> item;
    return records->getRecordItemByID(id, &item) && createJava_RecordItem(env, item, out);
  });
}

// Finds the records assigned to the categories and answers how many items
// the collection holds afterwards.
jint JNICALL JNI_RecordItemCollection_find1(JNIEnv* env, jobject self, jintArray categoryIDs, jint flags,
                                            jint combine) {
  return withRecords<jint>(env, self, [&](CRecordItemCollection* records, jint* out) {
    CStdSet<int> ids;
    CInterfacePtr<CVelmoraSession> session;
    CInterfacePtr<IQuery> query;
    int count = 0;
    if (!jcRequiredIDSet(env, categoryIDs, &ids) || !records->getVelmoraSession(&session) ||
        !quFromCategories(session, &ids, unsigned(flags), &query) || !records->find(query, tQueryCombine(combine)) ||
        !records->countItems(&count, nullptr))
      return 0;
    *out = count;
    return 1;
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("createItem1", "(Ljava/lang/String;)Lcom/orvan/velmora/Item;", JNI_RecordItemCollection_createItem1),
    jcNative("createRecordItem1", "(Ljava/lang/String;)Lcom/orvan/velmora/RecordItem;",
             JNI_RecordItemCollection_createRecordItem1),
    jcNative("getRecordItemByID1", "(I)Lcom/orvan/velmora/RecordItem;", JNI_RecordItemCollection_getRecordItemByID1),
    jcNative("find1", "([III)I", JNI_RecordItemCollection_find1),
    jcNative("finalizeNative1", "()V", jcFinalizeItemCollection),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/RecordItemCollection",
                                             "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_RecordItemCollection(JNIEnv* env, CRecordItemCollection* collection, jobject* out) {
  return jcWrapItemCollection(env, g_JNIClassRegistration, collection, out);
}

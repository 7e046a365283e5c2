// The Java class com/orvan/velmora/RecordItem (RecordItem.h): its
// registration and wrapping, and its natives, each of which requires the
// item to be an asset record. Relies on the class library's record items
// (CItem.h).

#include "RecordItem.h"

#include <jni.h>

#include <iterator>

#include "CCategoriesFieldValue.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CategoriesFieldValue.h"
#include "Item.h"
#include "JavaFrame.h"
#include "RecordItemCollection.h"

namespace {

// `body(record, out)` inside the bracket on the receiver's item, which must
// be an asset record; another item fails without an error of its own.
template <class Result, class Body>
Result withRecord(JNIEnv* env, jobject self, Body body) {
  return jcNativeCall<Result>(env, [&](Result* out) {
    CItem* item = nullptr;
    if (!getCItemFromItem(env, self, &item)) return 0;
    auto* const record = dynamic_cast<CRecordItem*>(item);
    return record && body(*record, out) ? 1 : 0;
  });
}

// The record collection the record belongs to.
jobject JNICALL JNI_RecordItem_getRecordItemCollection1(JNIEnv* env, jobject self) {
  return withRecord<jobject>(env, self, [&](CRecordItem& record, jobject* out) {
    CInterfacePtr<CItemCollection> collection;
    if (!record.getParent(&collection)) return 0;
    auto* const records = dynamic_cast<CRecordItemCollection*>(static_cast<CItemCollection*>(collection));
    return records && createJava_RecordItemCollection(env, records, out) ? 1 : 0;
  });
}

jobject JNICALL JNI_RecordItem_getCategoriesValue1(JNIEnv* env, jobject self) {
  return withRecord<jobject>(env, self, [&](CRecordItem& record, jobject* out) {
    CInterfacePtr<CCategoriesFieldValue> value;
    return record.getCategoriesValue(&value) && createJava_CategoriesFieldValue(env, value, out);
  });
}

void JNICALL JNI_RecordItem_setCategoriesValue1(JNIEnv* env, jobject self, jobject given) {
  withRecord<jboolean>(env, self, [&](CRecordItem& record, jboolean*) {
    CCategoriesFieldValue* value = nullptr;
    return getCCategoriesFieldValueFromCategoriesFieldValue(env, given, &value) && value &&
           record.setCategoriesValue(value);
  });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getRecordItemCollection1", "()Lcom/orvan/velmora/RecordItemCollection;",
             JNI_RecordItem_getRecordItemCollection1),
    jcNative("getCategoriesValue1", "()Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;",
             JNI_RecordItem_getCategoriesValue1),
    jcNative("setCategoriesValue1", "(Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;)V",
             JNI_RecordItem_setCategoriesValue1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/RecordItem", "(JII)V", nullptr, g_JNIRegisteredMethods,
                                             unsigned(std::size(g_JNIRegisteredMethods)), nullptr, 0);

using tRecordItemWrapper = CJavaWrapper<CRecordItem, g_JNIClassRegistration>;

}  // namespace

int createJava_RecordItem(JNIEnv* env, CRecordItem* item, jobject* out) {
  *out = nullptr;
  int catalogID = 0;
  int itemID = 0;
  return item && item->getID(&catalogID, &itemID) &&
         tRecordItemWrapper::wrap(env, item, out, jint(catalogID), jint(itemID));
}

int getCRecordItemFromRecordItem(JNIEnv* env, jobject object, CRecordItem** out) {
  return tRecordItemWrapper::getNative(env, object, out);
}

int setRecordItemNativeObject(JNIEnv* env, jobject object, CRecordItem* item) {
  return tRecordItemWrapper::setNative(env, object, item);
}

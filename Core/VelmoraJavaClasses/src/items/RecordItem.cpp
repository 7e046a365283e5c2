// The Java class com/orvan/velmora/RecordItem (RecordItem.h): its
// registration and wrapping, and its natives, each of which requires the
// item to be an asset record. The record's collection and its categories
// value wait for their Java classes and fail as not provided (0x80000001)
// once the item is known to be a record. Relies on the class library's
// record items (CItem.h).

#include "RecordItem.h"

#include <jni.h>

#include <iterator>

#include "CItem.h"
#include "CJNIClassRegistration.h"
#include "Item.h"
#include "JavaFrame.h"
#include "uerErrors.h"

namespace {

constexpr int kNotProvided = int(0x80000001);

// Fails without an error of its own for an item that is no asset record.
int notProvidedForRecord(JNIEnv* env, jobject self) {
  CItem* item = nullptr;
  if (!getCItemFromItem(env, self, &item) || !dynamic_cast<CRecordItem*>(item)) return 0;
  return uerNoError(kNotProvided);
}

jobject JNICALL JNI_RecordItem_getRecordItemCollection1(JNIEnv* env, jobject self) {
  return jcNativeCall<jobject>(env, [&](jobject*) { return notProvidedForRecord(env, self); });
}

jobject JNICALL JNI_RecordItem_getCategoriesValue1(JNIEnv* env, jobject self) {
  return jcNativeCall<jobject>(env, [&](jobject*) { return notProvidedForRecord(env, self); });
}

void JNICALL JNI_RecordItem_setCategoriesValue1(JNIEnv* env, jobject self, jobject value) {
  jcNativeCallVoid(env, [&] { return value && notProvidedForRecord(env, self); });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getRecordItemCollection1", "()Lcom/orvan/velmora/RecordItemCollection;",
             JNI_RecordItem_getRecordItemCollection1),
    jcNative("getCategoriesValue1", "()Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;",
             JNI_RecordItem_getCategoriesValue1),
    jcNative("setCategoriesValue1", "(Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;)V",
             JNI_RecordItem_setCategoriesValue1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/RecordItem", "(JII)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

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

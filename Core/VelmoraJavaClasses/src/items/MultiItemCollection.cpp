// The Java classes com/orvan/velmora/MultiItemCollection,
// MultiRecordItemCollection and MultiCategoryItemCollection
// (MultiItemCollection.h): their registrations, wrapping and finalising.
// Relies on the class library's multi-catalog collections
// (CMultiItemCollection.h, CItemCollection.h).

#include "MultiItemCollection.h"

#include <jni.h>

#include <iterator>

#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CMultiItemCollection.h"
#include "CXString.h"
#include "jniConversions.h"

namespace {

void JNICALL JNI_MultiItemCollection_finalizeNative1(JNIEnv* env, jobject self);

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("finalizeNative1", "()V", JNI_MultiItemCollection_finalizeNative1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/MultiItemCollection", "(JLjava/lang/String;)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);
CJNIClassRegistration g_recordsRegistration("com/orvan/velmora/MultiRecordItemCollection", "(J)V", nullptr, nullptr, 0,
                                            nullptr, 0);
CJNIClassRegistration g_categoriesRegistration("com/orvan/velmora/MultiCategoryItemCollection", "(J)V", nullptr,
                                               nullptr, 0, nullptr, 0);

using tMultiWrapper = CJavaWrapper<CMultiItemCollection, g_JNIClassRegistration>;
using tRecordsWrapper = CJavaWrapper<CMultiRecordItemCollection, g_recordsRegistration>;
using tCategoriesWrapper = CJavaWrapper<CMultiCategoryItemCollection, g_categoriesRegistration>;

void JNICALL JNI_MultiItemCollection_finalizeNative1(JNIEnv* env, jobject self) {
  tMultiWrapper::finalizeNative(env, self);
}

}  // namespace

int createJava_MultiItemCollection(JNIEnv* env, CMultiItemCollection* collection, jobject* out) {
  *out = nullptr;
  if (!collection || collection->isFinalized()) return 0;
  if (auto* const records = dynamic_cast<CMultiRecordItemCollection*>(collection))
    return createJava_MultiRecordItemCollection(env, records, out);
  if (auto* const categories = dynamic_cast<CMultiCategoryItemCollection*>(collection))
    return createJava_MultiCategoryItemCollection(env, categories, out);
  CXString table;
  jstring text = nullptr;
  if (!collection->getTableName(&table) || !to_jstring(env, table, &text)) return 0;
  const int made = tMultiWrapper::wrap(env, collection, out, text);
  env->DeleteLocalRef(text);
  return made;
}

int createJava_MultiRecordItemCollection(JNIEnv* env, CMultiRecordItemCollection* collection, jobject* out) {
  return tRecordsWrapper::wrap(env, collection, out);
}

int createJava_MultiCategoryItemCollection(JNIEnv* env, CMultiCategoryItemCollection* collection, jobject* out) {
  return tCategoriesWrapper::wrap(env, collection, out);
}

int getCMultiItemCollectionFromMultiItemCollection(JNIEnv* env, jobject object, CMultiItemCollection** out) {
  return tMultiWrapper::getNative(env, object, out);
}

int setMultiItemCollectionNativeObject(JNIEnv* env, jobject object, CMultiItemCollection* collection) {
  return tMultiWrapper::setNative(env, object, collection);
}

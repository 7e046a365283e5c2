// The Java class com/orvan/velmora/AllCategoriesItemCollection (AllCategoriesItemCollection.h): its
// registration record, wrapping and its category query, which requires
// the native collection to be an all-categories collection. Relies on
// ItemCollection.h for the inherited field and the shared wrapping steps,
// and on the class library's query parser (QueryUtils.h).

#include "AllCategoriesItemCollection.h"

#include <jni.h>

#include <iterator>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CStdSet.h"
#include "CXString.h"
#include "IQuery.h"
#include "ItemCollection.h"
#include "QueryUtils.h"
#include "jniConversions.h"
#include "uiuLanguage.h"

namespace {

// The IDs of the categories that `text` finds, ascending; the operator
// words are read in the current locale's language.
jintArray JNICALL JNI_AllCategoriesItemCollection_getCategoryItemIDs1(JNIEnv* env, jobject self, jstring text,
                                                                      jint flags) {
  return jcWithCollectionOf<CAllCategoriesItemCollection, jintArray>(
      env, self, [&](CAllCategoriesItemCollection* all, jintArray* out) {
        CXString queryText;
        CInterfacePtr<CCatalog> catalog;
        CInterfacePtr<IQuery> query;
        CStdSet<int> ids;
        return to_CXString(env, text, &queryText) && all->getCatalog(&catalog) &&
               quFromString(queryText, uiuGetCurrentLocale(), catalog, CXString("Categories"), unsigned(flags),
                            &query) &&
               all->getCategoryItemIDs(query, unsigned(flags), &ids) && to_jintArrayFromInt32Set(env, ids, out);
      });
}

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getCategoryItemIDs1", "(Ljava/lang/String;I)[I", JNI_AllCategoriesItemCollection_getCategoryItemIDs1),
    jcNative("finalizeNative1", "()V", jcFinalizeItemCollection),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/AllCategoriesItemCollection",
                                             "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_AllCategoriesItemCollection(JNIEnv* env, CAllCategoriesItemCollection* collection, jobject* out) {
  return jcWrapItemCollection(env, g_JNIClassRegistration, collection, out);
}

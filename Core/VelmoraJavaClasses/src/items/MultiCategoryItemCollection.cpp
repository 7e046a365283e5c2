// The Java class com/orvan/velmora/MultiCategoryItemCollection
// (MultiItemCollection.h): its registration, wrapping and the typed
// lookups of a multi-catalog collection of categories
// (CMultiCategoryItemCollection, CItemCollection.h).

#include <jni.h>

#include <iterator>

#include "CCategoryItemCollection.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CMultiItemCollection.h"
#include "CategoryItem.h"
#include "CategoryItemCollection.h"
#include "MultiItemCollection.h"

namespace {

// Binds two typed lookups to a Java class and makes objects of that class. g_JNIRegisteredMethods
// pairs each Java name and signature with its function, and the static g_JNIClassRegistration
// carries that table together with the class name and constructor signature. Both natives hand
// jcWrapMadeOfMulti a lambda that fetches the native object and a createJava function that turns
// it into the returned Java object. createJava_MultiCategoryItemCollection serves callers that
// already hold a native collection and need its Java object, through tCategoriesWrapper.
jobject JNICALL JNI_MultiCategoryItemCollection_getCategoryItemCollection1(JNIEnv* env, jobject self,
                                                                           jint catalogID);
jobject JNICALL JNI_MultiCategoryItemCollection_getCategoryItemByID1(JNIEnv* env, jobject self, jint catalogID,
                                                                     jint categoryID);

// A signature has to agree with both the Java declaration and the C++ parameters: (II) stands for
// the jint values catalogID and categoryID that follow env and self.
JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getCategoryItemCollection1", "(I)Lcom/orvan/velmora/CategoryItemCollection;",
             JNI_MultiCategoryItemCollection_getCategoryItemCollection1),
    jcNative("getCategoryItemByID1", "(II)Lcom/orvan/velmora/CategoryItem;",
             JNI_MultiCategoryItemCollection_getCategoryItemByID1),
};

// The constructor takes the long alone, so wrap is given no further argument. The null before the
// table means that no function is supplied to run at registration, and the closing null and 0 that
// this class has no Java methods to be called from here.
CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/MultiCategoryItemCollection", "(J)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tCategoriesWrapper = CJavaWrapper<CMultiCategoryItemCollection, g_JNIClassRegistration>;

jobject JNICALL JNI_MultiCategoryItemCollection_getCategoryItemCollection1(JNIEnv* env, jobject self,
                                                                           jint catalogID) {
  return jcWrapMadeOfMulti<CMultiCategoryItemCollection, CCategoryItemCollection>(
      env, self,
      [&](CMultiCategoryItemCollection* collection, CCategoryItemCollection** categories) {
        return collection->getCategoryItemCollection(catalogID, categories);
      },
      createJava_CategoryItemCollection);
}

jobject JNICALL JNI_MultiCategoryItemCollection_getCategoryItemByID1(JNIEnv* env, jobject self, jint catalogID,
                                                                     jint categoryID) {
  return jcWrapMadeOfMulti<CMultiCategoryItemCollection, CCategoryItem>(
      env, self,
      [&](CMultiCategoryItemCollection* collection, CCategoryItem** item) {
        return collection->getCategoryItemByID(catalogID, categoryID, item);
      },
      createJava_CategoryItem);
}

}  // namespace

int createJava_MultiCategoryItemCollection(JNIEnv* env, CMultiCategoryItemCollection* collection, jobject* out) {
  return tCategoriesWrapper::wrap(env, collection, out);
}

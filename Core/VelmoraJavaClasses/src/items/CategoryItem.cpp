// The Java class com/orvan/velmora/CategoryItem (CategoryItem.h): its
// registration, wrapping and natives over the category's place in the tree
// and the categories made below it. Each native requires its receiver (and
// a category argument) to be a category item; the tree is the class
// library's, read through the category's collection (CItem.h,
// CCategoryItemCollection.h).

#include "CategoryItem.h"

#include <jni.h>

#include <iterator>

#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CJNIClassRegistration.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "CategoryItemCollection.h"
#include "Item.h"
#include "JavaFrame.h"
#include "jniConversions.h"

namespace {

// `body(category, out)` inside the bracket on the receiver's category.
template <class Result, class Body>
Result withCategory(JNIEnv* env, jobject self, Body body) {
  return jcNativeCall<Result>(env, [&](Result* out) {
    CCategoryItem* category = nullptr;
    return jcCategoryOfItem(env, self, &category) && body(*category, out) ? 1 : 0;
  });
}

// A category that `make(category, &made)` hands out with a reference,
// wrapped. With `noneIsNull` an answer without a category is a null Java
// reference; otherwise it fails, as its wrapping does.
template <class Make>
jobject wrapCategory(JNIEnv* env, jobject self, bool noneIsNull, Make make) {
  return withCategory<jobject>(env, self, [&](CCategoryItem& category, jobject* out) {
    CInterfacePtr<CCategoryItem> made;
    if (!make(category, &made)) return 0;
    return !made && noneIsNull ? 1 : createJava_CategoryItem(env, made, out);
  });
}

// The same for a creation from texts, converted first (null: the empty text).
template <class Create>
jobject createCategory(JNIEnv* env, jobject self, jstring first, jstring second, Create create) {
  return wrapCategory(env, self, false, [&](CCategoryItem& category, CCategoryItem** created) {
    CXString one, two;
    return to_CXString(env, first, &one) && to_CXString(env, second, &two) && create(category, one, two, created);
  });
}

// A Boolean answer of `ask(category, &answer)`.
template <class Ask>
jboolean askCategory(JNIEnv* env, jobject self, Ask ask) {
  return withCategory<jboolean>(env, self, [&](CCategoryItem& category, jboolean* out) {
    int answer = 0;
    if (!ask(category, &answer)) return 0;
    *out = answer ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

jobject JNICALL JNI_CategoryItem_getCategoryItemCollection1(JNIEnv* env, jobject self) {
  return withCategory<jobject>(env, self, [&](CCategoryItem& category, jobject* out) {
    CInterfacePtr<CCategoryItemCollection> collection;
    return category.getCategoryCollection(&collection) && createJava_CategoryItemCollection(env, collection, out);
  });
}

void JNICALL JNI_CategoryItem_deleteItem1(JNIEnv* env, jobject self) {
  withCategory<jboolean>(env, self, [](CCategoryItem& category, jboolean*) { return category.deleteItem(); });
}

jboolean JNICALL JNI_CategoryItem_hasSubCategories1(JNIEnv* env, jobject self) {
  return askCategory(env, self, [](CCategoryItem& category, int* has) { return category.hasSubCategories(has); });
}

jintArray JNICALL JNI_CategoryItem_getSubCategoryIDs1(JNIEnv* env, jobject self) {
  return withCategory<jintArray>(env, self, [&](CCategoryItem& category, jintArray* out) {
    CStdVector<int> ids;
    return category.getSubCategories(&ids) && to_jintArrayFromInt32Vector(env, ids, out);
  });
}

jobject JNICALL JNI_CategoryItem_getOriginalCategory1(JNIEnv* env, jobject self) {
  return wrapCategory(env, self, false, [](CCategoryItem& category, CCategoryItem** original) {
    return category.getOriginalCategory(original);
  });
}

jintArray JNICALL JNI_CategoryItem_getRelatedCategoryIDs1(JNIEnv* env, jobject self) {
  return withCategory<jintArray>(env, self, [&](CCategoryItem& category, jintArray* out) {
    CStdSet<int> ids;
    return category.getRelatedCategories(&ids) && to_jintArrayFromInt32Set(env, ids, out);
  });
}

jobject JNICALL JNI_CategoryItem_getParentCategoryItem1(JNIEnv* env, jobject self) {
  return wrapCategory(env, self, true, [](CCategoryItem& category, CCategoryItem** parent) {
    return category.getParentCategoryItem(parent);
  });
}

jobject JNICALL JNI_CategoryItem_getNextSiblingCategoryItem1(JNIEnv* env, jobject self) {
  return wrapCategory(env, self, true, [](CCategoryItem& category, CCategoryItem** sibling) {
    return category.getNextSiblingCategoryItem(sibling);
  });
}

jobject JNICALL JNI_CategoryItem_getFirstChildCategoryItem1(JNIEnv* env, jobject self) {
  return wrapCategory(env, self, true, [](CCategoryItem& category, CCategoryItem** child) {
    return category.getFirstChildCategoryItem(child);
  });
}

jboolean JNICALL JNI_CategoryItem_canBeChildOf1(JNIEnv* env, jobject self, jobject parent) {
  return askCategory(env, self, [&](CCategoryItem& category, int* allowed) {
    CCategoryItem* under = nullptr;
    return jcCategoryOfItem(env, parent, &under) && category.canBeChildOf(under, allowed);
  });
}

jint JNICALL JNI_CategoryItem_getType1(JNIEnv* env, jobject self) {
  return withCategory<jint>(env, self, [](CCategoryItem& category, jint* out) {
    tCategoryType type{};
    if (!category.getType(&type)) return 0;
    *out = jint(type);
    return 1;
  });
}

jboolean JNICALL JNI_CategoryItem_isDisabled1(JNIEnv* env, jobject self) {
  return askCategory(env, self, [](CCategoryItem& category, int* disabled) { return category.isDisabled(disabled); });
}

jint JNICALL JNI_CategoryItem_getLevel1(JNIEnv* env, jobject self) {
  return withCategory<jint>(env, self, [](CCategoryItem& category, jint* out) {
    unsigned level = 0;
    if (!category.getLevel(&level)) return 0;
    *out = jint(level);
    return 1;
  });
}

jstring JNICALL JNI_CategoryItem_getCategoryTreePath1(JNIEnv* env, jobject self) {
  return withCategory<jstring>(env, self, [&](CCategoryItem& category, jstring* out) {
    CXString path;
    return category.getCategoryTreePath(&path) && to_jstring(env, path, out);
  });
}

jintArray JNICALL JNI_CategoryItem_getCategoryTreePathIDs1(JNIEnv* env, jobject self) {
  return withCategory<jintArray>(env, self, [&](CCategoryItem& category, jintArray* out) {
    CStdVector<int> ids;
    return category.getCategoryTreePathIDs(&ids) && to_jintArrayFromInt32Vector(env, ids, out);
  });
}

jobject JNICALL JNI_CategoryItem_createCategoryItem1(JNIEnv* env, jobject self, jstring name) {
  return createCategory(env, self, name, nullptr,
                        [](CCategoryItem& parent, const CXString& given, const CXString&, CCategoryItem** created) {
                          return parent.createCategoryItem(given, created);
                        });
}

jobject JNICALL JNI_CategoryItem_createCategoryItems1(JNIEnv* env, jobject self, jstring path) {
  return createCategory(env, self, path, nullptr,
                        [](CCategoryItem& parent, const CXString& given, const CXString&, CCategoryItem** deepest) {
                          return parent.createCategoryItems(given, deepest);
                        });
}

jobject JNICALL JNI_CategoryItem_createRelatedCategoryItem1(JNIEnv* env, jobject self, jobject original, jstring name) {
  return createCategory(env, self, name, nullptr,
                        [&](CCategoryItem& parent, const CXString& given, const CXString&, CCategoryItem** created) {
                          CCategoryItem* source = nullptr;
                          return jcCategoryOfItem(env, original, &source) &&
                                 parent.createRelatedCategoryItem(source, given, created);
                        });
}

jobject JNICALL JNI_CategoryItem_createDirectoryCategoryItem1(JNIEnv* env, jobject self, jint volumeID,
                                                              jint directoryID, jstring name) {
  return createCategory(env, self, name, nullptr,
                        [&](CCategoryItem& parent, const CXString& given, const CXString&, CCategoryItem** created) {
                          return parent.createDirectoryCategoryItem(volumeID, directoryID, given, created);
                        });
}

jobject JNICALL JNI_CategoryItem_createPathDirectoryCategoryItem1(JNIEnv* env, jobject self, jstring path,
                                                                  jstring name) {
  return createCategory(
      env, self, path, name,
      [](CCategoryItem& parent, const CXString& folder, const CXString& given, CCategoryItem** created) {
        return parent.createPathDirectoryCategoryItem(folder, given, created);
      });
}

jobject JNICALL JNI_CategoryItem_createURLDirectoryCategoryItem1(JNIEnv* env, jobject self, jstring url, jstring name) {
  return createCategory(
      env, self, url, name,
      [](CCategoryItem& parent, const CXString& address, const CXString& given, CCategoryItem** created) {
        return parent.createURLDirectoryCategoryItem(address, given, created);
      });
}

constexpr char kCategorySig[] = "()Lcom/orvan/velmora/CategoryItem;";
constexpr char kCreateSig[] = "(Ljava/lang/String;)Lcom/orvan/velmora/CategoryItem;";
constexpr char kCreateFromTextsSig[] = "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/CategoryItem;";

JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getCategoryItemCollection1", "()Lcom/orvan/velmora/CategoryItemCollection;",
             JNI_CategoryItem_getCategoryItemCollection1),
    jcNative("deleteItem1", "()V", JNI_CategoryItem_deleteItem1),
    jcNative("hasSubCategories1", "()Z", JNI_CategoryItem_hasSubCategories1),
    jcNative("getSubCategoryIDs1", "()[I", JNI_CategoryItem_getSubCategoryIDs1),
    jcNative("getOriginalCategory1", kCategorySig, JNI_CategoryItem_getOriginalCategory1),
    jcNative("getRelatedCategoryIDs1", "()[I", JNI_CategoryItem_getRelatedCategoryIDs1),
    jcNative("getParentCategoryItem1", kCategorySig, JNI_CategoryItem_getParentCategoryItem1),
    jcNative("getNextSiblingCategoryItem1", kCategorySig, JNI_CategoryItem_getNextSiblingCategoryItem1),
    jcNative("getFirstChildCategoryItem1", kCategorySig, JNI_CategoryItem_getFirstChildCategoryItem1),
    jcNative("canBeChildOf1", "(Lcom/orvan/velmora/CategoryItem;)Z", JNI_CategoryItem_canBeChildOf1),
    jcNative("getType1", "()I", JNI_CategoryItem_getType1),
    jcNative("isDisabled1", "()Z", JNI_CategoryItem_isDisabled1),
    jcNative("getLevel1", "()I", JNI_CategoryItem_getLevel1),
    jcNative("getCategoryTreePath1", "()Ljava/lang/String;", JNI_CategoryItem_getCategoryTreePath1),
    jcNative("getCategoryTreePathIDs1", "()[I", JNI_CategoryItem_getCategoryTreePathIDs1),
    jcNative("createCategoryItem1", kCreateSig, JNI_CategoryItem_createCategoryItem1),
    jcNative("createCategoryItems1", kCreateSig, JNI_CategoryItem_createCategoryItems1),
    jcNative("createRelatedCategoryItem1",
             "(Lcom/orvan/velmora/CategoryItem;Ljava/lang/String;)Lcom/orvan/velmora/CategoryItem;",
             JNI_CategoryItem_createRelatedCategoryItem1),
    jcNative("createDirectoryCategoryItem1", "(IILjava/lang/String;)Lcom/orvan/velmora/CategoryItem;",
             JNI_CategoryItem_createDirectoryCategoryItem1),
    jcNative("createPathDirectoryCategoryItem1", kCreateFromTextsSig,
             JNI_CategoryItem_createPathDirectoryCategoryItem1),
    jcNative("createURLDirectoryCategoryItem1", kCreateFromTextsSig, JNI_CategoryItem_createURLDirectoryCategoryItem1),
};

CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/CategoryItem", "(JII)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

using tCategoryItemWrapper = CJavaWrapper<CCategoryItem, g_JNIClassRegistration>;

}  // namespace

int createJava_CategoryItem(JNIEnv* env, CCategoryItem* item, jobject* out) {
  *out = nullptr;
  int catalogID = 0;
  int itemID = 0;
  return item && item->getID(&catalogID, &itemID) &&
         tCategoryItemWrapper::wrap(env, item, out, jint(catalogID), jint(itemID));
}

int getCCategoryItemFromCategoryItem(JNIEnv* env, jobject object, CCategoryItem** out) {
  return tCategoryItemWrapper::getNative(env, object, out);
}

int setCategoryItemNativeObject(JNIEnv* env, jobject object, CCategoryItem* item) {
  return tCategoryItemWrapper::setNative(env, object, item);
}

int jcCategoryOfItem(JNIEnv* env, jobject object, CCategoryItem** out) {
  CItem* item = nullptr;
  *out = getCItemFromItem(env, object, &item) ? dynamic_cast<CCategoryItem*>(item) : nullptr;
  return *out ? 1 : 0;
}

// The Java class com/orvan/velmora/CategoryItemCollection (CategoryItemCollection.h): its
// registration record, wrapping and natives over the category tree, each
// of which requires the native collection to be a category collection (the
// all-categories collection is one). Relies on ItemCollection.h for the
// inherited field and the shared wrapping steps, and on CategoryItem.h for
// the categories handed out.

#include "CategoryItemCollection.h"

#include <jni.h>

#include <iterator>

#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CJNIClassRegistration.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "CategoryItem.h"
#include "IQuery.h"
#include "ItemCollection.h"
#include "jniConversions.h"
#include "uerErrors.h"

namespace {

// Answers Java's questions about a category tree by running each native's work as a lambda on the
// collection behind `self`. A lambda returns 0 for failure and nonzero for success, and its steps
// are chained so that the first failure stops the rest. Most natives go through withCategories;
// those that hand out a category use wrapCategory, which builds on it, and those that answer a
// position or an ID use withCategoriesOrMinusOne. Arrays of IDs from Java become sets before the
// tree sees them, so their order and duplicates do not count. The method table feeds the
// registration record, which createJava_CategoryItemCollection wraps with.
constexpr int kInvalidArgument = 28;

// Fixes the collection type, so that a native names only its result type. The body must fill its
// second argument before it returns nonzero.
template <class Result, class Body>
Result withCategories(JNIEnv* env, jobject self, Body body) {
  return jcWithCollectionOf<CCategoryItemCollection, Result>(env, self, body);
}

// The natives that answer a position or an ID, -1 on failure.
template <class Body>
jint withCategoriesOrMinusOne(JNIEnv* env, jobject self, Body body) {
  // The begin and end calls are made by hand here because the failure value is -1: 0 is a valid
  // row and could not be told from a failure. Each path must reach endNativeCall, so nothing may
  // return between the two.
  beginNativeCall();
  jint result = -1;
  CCategoryItemCollection* categories = nullptr;
  // The && keeps the body from running with a null collection when `self` gives none.
  const int done = jcCollectionOf(env, self, &categories) && body(categories, &result);
  endNativeCall(done, env);
  // `done` decides, not `result`, so a value that a body wrote before failing does not reach Java.
  return done ? result : -1;
}

// A category the collection hands out with a reference, wrapped.
template <class Make>
jobject wrapCategory(JNIEnv* env, jobject self, Make make) {
  return withCategories<jobject>(env, self, [&](CCategoryItemCollection* categories, jobject* out) {
    // Holds the reference that `make` hands over and drops it when the lambda ends. The Java
    // object has by then taken a reference of its own, so the category outlives this pointer.
    CInterfacePtr<CCategoryItem> category;
    // A `make` that succeeds but leaves the category null still fails, since
    // createJava_CategoryItem refuses a null item.
    return make(categories, &category) && createJava_CategoryItem(env, category, out);
  });
}

// The ID goes to the collection unchecked, so the collection alone decides about negative or
// unknown ones.
jobject JNICALL JNI_CategoryItemCollection_getCategoryItemByID1(JNIEnv* env, jobject self, jint id) {
  return wrapCategory(env, self, [&](CCategoryItemCollection* categories, CCategoryItem** category) {
    return categories->getCategoryItemByID(id, category);
  });
}

jobject JNICALL JNI_CategoryItemCollection_getCategoryTreeCatalogRootCategory1(JNIEnv* env, jobject self) {
  return wrapCategory(env, self, [](CCategoryItemCollection* categories, CCategoryItem** root) {
    return categories->getCategoryTreeCatalogRootCategory(root);
  });
}

// Pairs of category ID and number of assigned records, by ascending ID.
jintArray JNICALL JNI_CategoryItemCollection_getNumberOfAssignedRecords1(JNIEnv* env, jobject self,
                                                                         jintArray categoryIDs, jint flags) {
  return withCategories<jintArray>(env, self, [&](CCategoryItemCollection* categories, jintArray* out) {
    CStdSet<int> ids;
    CStdMap<int, unsigned> counts;
    if (!jcRequiredIDSet(env, categoryIDs, &ids) || !categories->getCategoryStatistics(ids, unsigned(flags), &counts))
      return 0;
    // The map iterates in ascending key order.
    CStdVector<int> pairs;
    CStdMap<int, unsigned>::CIterator entry;
    counts.iterator(&entry);
    int id = 0;
    unsigned count = 0;
    // Flattens the map into one array of twice its size: the counts {3: 5, 8: 0} become [3, 5, 8,
    // 0], so the ID of entry n is at index 2n and its count at 2n + 1. A failed step discards the
    // whole answer rather than returning half a pair.
    while (entry.hasNext())
      if (!entry.next(&id, &count) || !pairs.add(id) || !pairs.add(int(count))) return 0;
    return to_jintArrayFromInt32Vector(env, pairs, out);
  });
}

// The row count for `expanded`: the visible rows, or all of them.
int countRows(CCategoryItemCollection* categories, const CStdSet<int>& expanded, bool all, jint* out) {
  // One call yields both counts, and `all` picks between them: with 4 visible rows out of 12,
  // false gives 4 and true gives 12.
  unsigned visible = 0;
  unsigned every = 0;
  if (!categories->countCategoryTreeItems(expanded, &visible, &every)) return 0;
  *out = jint(all ? every : visible);
  return 1;
}

// The empty set stands for no expanded categories. It can be passed here because the visible count
// is dropped and only the count of all rows is used.
jint JNICALL JNI_CategoryItemCollection_countTotalCategoryTreeItems1(JNIEnv* env, jobject self) {
  return withCategories<jint>(env, self, [](CCategoryItemCollection* categories, jint* out) {
    return countRows(categories, CStdSet<int>(), true, out);
  });
}

jint JNICALL JNI_CategoryItemCollection_countCategoryTreeItems1(JNIEnv* env, jobject self, jintArray expanded) {
  return withCategories<jint>(env, self, [&](CCategoryItemCollection* categories, jint* out) {
    CStdSet<int> open;
    return jcRequiredIDSet(env, expanded, &open) && countRows(categories, open, false, out);
  });
}

jboolean JNICALL JNI_CategoryItemCollection_hasCategoryTreeItem1(JNIEnv* env, jobject self, jint id) {
  return withCategories<jboolean>(env, self, [&](CCategoryItemCollection* categories, jboolean* out) {
    // Whether the call worked and whether the category is there are separate answers: a failed
    // call leaves through return 0, an absent category is a successful false. The flag is mapped
    // rather than cast because a jboolean has 8 bits, in which an int of 256 would become 0.
    int has = 0;
    if (!categories->hasCategoryTreeItem(id, &has)) return 0;
    *out = has ? JNI_TRUE : JNI_FALSE;
    return 1;
  });
}

// Gives one window of the rows: start 20 and count 10 ask for rows 20 to 29 of the tree as
// `expanded` opens it. The range must be checked before the casts to unsigned, which would turn -1
// into 4294967295.
jintArray JNICALL JNI_CategoryItemCollection_getCategoryTreeItemIDs1(JNIEnv* env, jobject self, jint start, jint count,
                                                                     jintArray expanded, jboolean skipReadOnly) {
  return withCategories<jintArray>(env, self, [&](CCategoryItemCollection* categories, jintArray* out) {
    CStdSet<int> open;
    CStdVector<int> ids;
    // Rows are counted from 0; a negative range names none.
    return jcRequiredIDSet(env, expanded, &open) && (start >= 0 && count >= 0 ? 1 : uerNoError(kInvalidArgument)) &&
           categories->getCategoryTreeItemIDs(unsigned(start), unsigned(count), open, skipReadOnly ? 1 : 0, &ids) &&
           to_jintArrayFromInt32Vector(env, ids, out);
  });
}

jobject JNICALL JNI_CategoryItemCollection_getCategoryTreeItemByIndex1(JNIEnv* env, jobject self, jint row,
                                                                       jintArray expanded) {
  return wrapCategory(env, self, [&](CCategoryItemCollection* categories, CCategoryItem** category) {
    CStdSet<int> open;
    // Row 0 is valid and a negative row stops here, before the cast. The category's reference goes
    // into wrapCategory's pointer, which releases it.
    return jcRequiredIDSet(env, expanded, &open) && (row >= 0 ? 1 : uerNoError(kInvalidArgument)) &&
           categories->getCategoryTreeItemByIndex(unsigned(row), open, category);
  });
}

// The reverse of getCategoryTreeItemByIndex1. A row has meaning only together with its `expanded`
// set, so both natives must be given the same one for their answers to agree.
jint JNICALL JNI_CategoryItemCollection_getCategoryTreeItemIndex1(JNIEnv* env, jobject self, jint id,
                                                                  jintArray expanded) {
  return withCategoriesOrMinusOne(env, self, [&](CCategoryItemCollection* categories, jint* out) {
    CStdSet<int> open;
    unsigned row = 0;
    if (!jcRequiredIDSet(env, expanded, &open) || !categories->getCategoryTreeItemIndex(id, open, &row)) return 0;
    *out = jint(row);
    return 1;
  });
}

// The IDs pass through a set, so [7, 3, 7] enters as 3 and 7. The result can be shorter than the
// argument and must not be matched with it index by index.
jintArray JNICALL JNI_CategoryItemCollection_sortCategoryIDsAccordingToCategoryTree1(JNIEnv* env, jobject self,
                                                                                     jintArray categoryIDs) {
  return withCategories<jintArray>(env, self, [&](CCategoryItemCollection* categories, jintArray* out) {
    CStdSet<int> ids;
    CStdVector<int> sorted;
    return jcRequiredIDSet(env, categoryIDs, &ids) &&
           categories->sortCategoryIDsAccordingToCategoryTree(ids, &sorted) &&
           to_jintArrayFromInt32Vector(env, sorted, out);
  });
}

// The categories of the whole tree named exactly `name`, in tree order.
jintArray JNICALL JNI_CategoryItemCollection_findCategoryIDs1(JNIEnv* env, jobject self, jstring name) {
  return withCategories<jintArray>(env, self, [&](CCategoryItemCollection* categories, jintArray* out) {
    CXString pattern;
    CStdVector<int> ids;
    return to_CXString(env, name, &pattern) &&
           categories->getCategoryTreeItemIDsByName(0, kQueryFindEqual, kStringCompareExact, pattern, &ids) &&
           to_jintArrayFromInt32Vector(env, ids, out);
  });
}

// The category at `path` below `parent`, a Java category item, or below
// the root when it is null.
jint JNICALL JNI_CategoryItemCollection_getCategoryTreeItemIDByPath1(JNIEnv* env, jobject self, jobject parent,
                                                                     jstring path) {
  return withCategoriesOrMinusOne(env, self, [&](CCategoryItemCollection* categories, jint* out) {
    CXString text;
    if (!to_CXString(env, path, &text)) return 0;
    // If a lookup succeeds without writing an ID, Java gets -1, the same answer as for a failure.
    int id = -1;
    CCategoryItem* start = nullptr;
    // A parent that is not a category fails the call; it does not fall back to the root, which
    // only a null parent selects.
    const int found =
        parent ? jcCategoryOfItem(env, parent, &start) && categories->getCategoryTreeItemIDByPath(start, text, &id)
               : categories->getCategoryTreeItemIDByPath(text, &id);
    if (!found) return 0;
    *out = id;
    return 1;
  });
}

// Each name and signature must match a native method declared in the Java class, or JNI refuses
// the registration. The signature also has to agree with the C++ parameters after `env` and
// `self`: "(II[IZ)[I" is two ints, an int array and a boolean, returning an int array.
JNINativeMethod g_JNIRegisteredMethods[] = {
    jcNative("getCategoryItemByID1", "(I)Lcom/orvan/velmora/CategoryItem;",
             JNI_CategoryItemCollection_getCategoryItemByID1),
    jcNative("getCategoryTreeCatalogRootCategory1", "()Lcom/orvan/velmora/CategoryItem;",
             JNI_CategoryItemCollection_getCategoryTreeCatalogRootCategory1),
    jcNative("getNumberOfAssignedRecords1", "([II)[I", JNI_CategoryItemCollection_getNumberOfAssignedRecords1),
    jcNative("countTotalCategoryTreeItems1", "()I", JNI_CategoryItemCollection_countTotalCategoryTreeItems1),
    jcNative("countCategoryTreeItems1", "([I)I", JNI_CategoryItemCollection_countCategoryTreeItems1),
    jcNative("hasCategoryTreeItem1", "(I)Z", JNI_CategoryItemCollection_hasCategoryTreeItem1),
    jcNative("getCategoryTreeItemIDs1", "(II[IZ)[I", JNI_CategoryItemCollection_getCategoryTreeItemIDs1),
    jcNative("getCategoryTreeItemByIndex1", "(I[I)Lcom/orvan/velmora/CategoryItem;",
             JNI_CategoryItemCollection_getCategoryTreeItemByIndex1),
    jcNative("getCategoryTreeItemIndex1", "(I[I)I", JNI_CategoryItemCollection_getCategoryTreeItemIndex1),
    jcNative("sortCategoryIDsAccordingToCategoryTree1", "([I)[I",
             JNI_CategoryItemCollection_sortCategoryIDsAccordingToCategoryTree1),
    jcNative("findCategoryIDs1", "(Ljava/lang/String;)[I", JNI_CategoryItemCollection_findCategoryIDs1),
    jcNative("getCategoryTreeItemIDByPath1", "(Lcom/orvan/velmora/CategoryItem;Ljava/lang/String;)I",
             JNI_CategoryItemCollection_getCategoryTreeItemIDByPath1),
    jcNative("finalizeNative1", "()V", jcFinalizeItemCollection),
};

// Defined after the table because initialisation within a file runs from top to bottom. The method
// count comes from the array, so a new native needs only its table entry.
CJNIClassRegistration g_JNIClassRegistration("com/orvan/velmora/CategoryItemCollection",
                                             "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V", nullptr,
                                             g_JNIRegisteredMethods, unsigned(std::size(g_JNIRegisteredMethods)),
                                             nullptr, 0);

}  // namespace

int createJava_CategoryItemCollection(JNIEnv* env, CCategoryItemCollection* collection, jobject* out) {
  return jcWrapItemCollection(env, g_JNIClassRegistration, collection, out);
}

// The natives of the record, category and all-categories collections and
// of category items, over a real local catalog with a category tree four
// levels deep (two categories named alike, a related category, directory
// categories) and records assigned to categories. What Java gets is
// compared with the same calls made natively.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AssetTestSupport.h"
#include "BridgeTestSupport.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IQuery.h"
#include "ItemTestSupport.h"
#include "QueryUtils.h"
#include "TestErrors.h"
#include "uiuLanguage.h"

namespace {

constexpr char kCategoryClass[] = "com.orvan.velmora.CategoryItem";
constexpr char kCategorySig[] = "()Lcom/orvan/velmora/CategoryItem;";
constexpr char kByPathSig[] = "(Lcom/orvan/velmora/CategoryItem;Ljava/lang/String;)I";

int idOf(CItem* item) {
  int id = -1;
  EXPECT_EQ(1, item->getID(nullptr, &id));
  return id;
}

CStdSet<int> setOf(const std::vector<int>& ids) {
  CStdSet<int> out;
  for (int id : ids) out.add(id);
  return out;
}

// The root's tree:
//   Alpha
//     Shared
//       Deep
//         Leaf
//     Beta
//   Shared
//   Mirror (related to Beta)
// and two records, one in Beta and Leaf, one in Beta.
struct tTree {
  tRecords catalog;
  CInterfacePtr<CCategoryItemCollection> categories;
  CInterfacePtr<CCategoryItem> root, alpha, innerShared, deep, leaf, beta, outerShared, mirror;
  CInterfacePtr<CRecordItem> first, second;
  jobject java = nullptr;
  // The rows of the catalog's own categories, fully expanded, and how many
  // of them are at the top level.
  unsigned presetRows = 0;
  unsigned presetTop = 0;

  // All rows, fully expanded, with the tree's seven categories.
  unsigned totalRows() const { return presetRows + 7; }
};

CInterfacePtr<CCategoryItem> below(CCategoryItem* parent, const char* name) {
  CInterfacePtr<CCategoryItem> made;
  EXPECT_EQ(1, parent->createCategoryItem(CXString(name), &made)) << takeError();
  return made;
}

void assign(CRecordItem* record, const std::vector<CCategoryItem*>& categories) {
  CInterfacePtr<CCategoriesFieldValue> value;
  ASSERT_EQ(1, record->getCategoriesValue(&value)) << takeError();
  for (CCategoryItem* category : categories) ASSERT_EQ(1, value->addID(idOf(category))) << takeError();
  ASSERT_EQ(1, record->setCategoriesValue(value)) << takeError();
  ASSERT_EQ(1, record->save()) << takeError();
}

jobject javaCategories(JNIEnv* env, CCategoryItemCollection* categories) {
  using tWrap = int (*)(JNIEnv*, CCategoryItemCollection*, jobject*);
  jobject java = nullptr;
  EXPECT_EQ(1, bridgeFunction<tWrap>("createJava_CategoryItemCollection")(env, categories, &java));
  return java;
}

tTree tree(JNIEnv* env, const std::string& folder) {
  startBridge(env, folder.c_str());
  tTree made;
  made.catalog = openRecords(folder + "/Photos.vkf");
  if (!made.catalog.catalog) return made;
  EXPECT_EQ(1, made.catalog.catalog->newCategoryItemCollection(&made.categories)) << takeError();
  if (!made.categories) return made;
  EXPECT_EQ(1, made.categories->getCategoryTreeCatalogRootCategory(&made.root)) << takeError();
  EXPECT_EQ(1, made.categories->countCategoryTreeItems(CStdSet<int>(), nullptr, &made.presetRows)) << takeError();
  const CStdSet<int> rootOnly = setOf({0});
  EXPECT_EQ(1, made.categories->countCategoryTreeItems(rootOnly, &made.presetTop, nullptr)) << takeError();
  --made.presetTop;
  made.alpha = below(made.root, "Alpha");
  made.innerShared = below(made.alpha, "Shared");
  made.deep = below(made.innerShared, "Deep");
  made.leaf = below(made.deep, "Leaf");
  made.beta = below(made.alpha, "Beta");
  made.outerShared = below(made.root, "Shared");
  EXPECT_EQ(1, made.root->createRelatedCategoryItem(made.beta, CXString("Mirror"), &made.mirror)) << takeError();
  made.first = made.catalog.saved("first");
  made.second = made.catalog.saved("second");
  if (made.first && made.second) {
    assign(made.first, {made.beta, made.leaf});
    assign(made.second, {made.beta});
  }
  made.java = javaCategories(env, made.categories);
  return made;
}

std::vector<int> javaInts(JNIEnv* env, jobject object, const char* method, const char* signature) {
  return intArray(env, callMethod<jobject>(env, object, method, signature));
}

using CategoryNatives = JavaBridgeTest;

}  // namespace

// One table of expanded sets: the row count, the rows with and without
// the leave-out flag, and each row's category and position agree with the
// class library's answers; the root is row 0.
TEST_F(CategoryNatives, TreeRowsFollowTheExpandedSet) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_NE(nullptr, made.java);
    const int alpha = idOf(made.alpha);
    const int shared = idOf(made.innerShared);
    const int deep = idOf(made.deep);
    // Rows beyond the root's own; the catalog's categories of its own
    // count with the root's when it is expanded.
    struct tCase {
      const char* name;
      std::vector<int> expanded;
      bool rootOpen;
      unsigned rows;
    };
    const tCase cases[] = {
        {"nothing expanded", {}, false, 1},
        {"only a category, not the root", {alpha}, false, 1},
        {"the root", {0}, true, 4},
        {"the root and Alpha", {0, alpha}, true, 6},
        {"down to the leaf", {0, alpha, shared, deep}, true, 8},
    };
    EXPECT_EQ(jint(made.totalRows()), callMethod<jint>(env, made.java, "countTotalCategoryTreeItems1", "()I"));
    for (const tCase& given : cases) {
      SCOPED_TRACE(given.name);
      tCase c = given;
      if (c.rootOpen) c.rows += made.presetTop;
      const CStdSet<int> open = setOf(c.expanded);
      EXPECT_EQ(jint(c.rows),
                callMethod<jint>(env, made.java, "countCategoryTreeItems1", "([I)I", javaInts(env, c.expanded)));
      for (const jboolean skip : {JNI_FALSE, JNI_TRUE}) {
        CStdVector<int> native;
        ASSERT_EQ(1, made.categories->getCategoryTreeItemIDs(0, c.rows, open, skip, &native)) << takeError();
        const std::vector<int> rows =
            intArray(env, callMethod<jobject>(env, made.java, "getCategoryTreeItemIDs1", "(II[IZ)[I", jint(0),
                                              jint(c.rows), javaInts(env, c.expanded), skip));
        EXPECT_EQ(fromVector(native), rows);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(0, rows.front());
      }
      CStdVector<int> native;
      ASSERT_EQ(1, made.categories->getCategoryTreeItemIDs(0, c.rows, open, 0, &native));
      const std::vector<int> rows = fromVector(native);
      for (unsigned row = 0; row < rows.size(); ++row) {
        const jobject category =
            callMethod<jobject>(env, made.java, "getCategoryTreeItemByIndex1", "(I[I)Lcom/orvan/velmora/CategoryItem;",
                                jint(row), javaInts(env, c.expanded));
        ASSERT_NE(nullptr, category) << row;
        EXPECT_EQ(rows[row], callMethod<jint>(env, category, "getID1", "()I"));
        EXPECT_EQ(jint(row), callMethod<jint>(env, made.java, "getCategoryTreeItemIndex1", "(I[I)I", jint(rows[row]),
                                              javaInts(env, c.expanded)));
      }
      EXPECT_EQ("", takeException(env).className);
    }
    // The leaf is not among the rows while its parent is folded.
    callMethod<jint>(env, made.java, "getCategoryTreeItemIndex1", "(I[I)I", jint(idOf(made.leaf)), javaInts(env, {0}));
    EXPECT_NE("", takeException(env).className);
  });
}

// A collection that found only the leaf keeps its ancestors as read-only
// rows: with the leave-out flag they use up their rows but are not
// answered.
TEST_F(CategoryNatives, ReadOnlyAncestorsUseARowButAreLeftOut) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_TRUE(made.leaf);
    CInterfacePtr<CCategoryItemCollection> found;
    ASSERT_EQ(1, made.catalog.catalog->newCategoryItemCollection(&found)) << takeError();
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(1, quFromString(CXString(g_fidCategoryName) + " == Leaf", uiuGetCurrentLocale(), made.catalog.catalog,
                              CXString("Categories"), 0, &query))
        << takeError();
    ASSERT_EQ(1, found->find(query, kQueryCombineNew)) << takeError();
    const jobject java = javaCategories(env, found);
    ASSERT_NE(nullptr, java);
    const std::vector<int> expanded = {0, idOf(made.alpha), idOf(made.innerShared), idOf(made.deep)};
    const jint rows = callMethod<jint>(env, java, "countCategoryTreeItems1", "([I)I", javaInts(env, expanded));
    ASSERT_EQ(5, rows);
    const std::vector<int> all = intArray(env, callMethod<jobject>(env, java, "getCategoryTreeItemIDs1", "(II[IZ)[I",
                                                                   jint(0), rows, javaInts(env, expanded), JNI_FALSE));
    EXPECT_EQ((std::vector<int>{0, idOf(made.alpha), idOf(made.innerShared), idOf(made.deep), idOf(made.leaf)}), all);
    const std::vector<int> kept = intArray(env, callMethod<jobject>(env, java, "getCategoryTreeItemIDs1", "(II[IZ)[I",
                                                                    jint(0), rows, javaInts(env, expanded), JNI_TRUE));
    CStdVector<int> native;
    ASSERT_EQ(1, found->getCategoryTreeItemIDs(0, unsigned(rows), setOf(expanded), 1, &native)) << takeError();
    EXPECT_EQ(fromVector(native), kept);
    EXPECT_LT(kept.size(), all.size());
    EXPECT_EQ(idOf(made.leaf), kept.back());
    EXPECT_EQ("", takeException(env).className);
  });
}

// Membership, and sorting a list with repetitions: each ID once, in the
// order of the fully expanded tree.
TEST_F(CategoryNatives, SortingCollapsesRepeatedIDsIntoTreeOrder) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_NE(nullptr, made.java);
    EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, made.java, "hasCategoryTreeItem1", "(I)Z", jint(idOf(made.leaf))));
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, made.java, "hasCategoryTreeItem1", "(I)Z", jint(99999)));
    const std::vector<int> given = {idOf(made.outerShared), idOf(made.leaf), idOf(made.alpha), idOf(made.leaf),
                                    idOf(made.outerShared)};
    const std::vector<int> sorted = intArray(
        env,
        callMethod<jobject>(env, made.java, "sortCategoryIDsAccordingToCategoryTree1", "([I)[I", javaInts(env, given)));
    CStdVector<int> native;
    ASSERT_EQ(1, made.categories->sortCategoryIDsAccordingToCategoryTree(setOf(given), &native)) << takeError();
    EXPECT_EQ(fromVector(native), sorted);
    ASSERT_EQ(3u, sorted.size());
    // Alpha's subtree comes before the later top-level category, whatever
    // the sibling order.
    EXPECT_LT(std::find(sorted.begin(), sorted.end(), idOf(made.alpha)) - sorted.begin(),
              std::find(sorted.begin(), sorted.end(), idOf(made.leaf)) - sorted.begin());
    EXPECT_EQ("", takeException(env).className);
  });
}

// Statistics come as ID and count pairs by ascending ID; a name search
// finds every category of that name in tree order; paths are looked up
// from the root or below a category.
TEST_F(CategoryNatives, StatisticsAndLookupsMatchTheClassLibrary) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_NE(nullptr, made.java);
    const int beta = idOf(made.beta);
    const int leaf = idOf(made.leaf);
    CStdMap<int, unsigned> counts;
    ASSERT_EQ(1, made.categories->getCategoryStatistics(setOf({beta, leaf}), 0, &counts)) << takeError();
    unsigned betaCount = 0, leafCount = 0;
    ASSERT_EQ(1, counts.get(beta, &betaCount) && counts.get(leaf, &leafCount));
    EXPECT_EQ(2u, betaCount);
    const std::vector<int> pairs =
        intArray(env, callMethod<jobject>(env, made.java, "getNumberOfAssignedRecords1", "([II)[I",
                                          javaInts(env, {leaf, beta, leaf}), jint(0)));
    const int low = std::min(beta, leaf);
    const int high = std::max(beta, leaf);
    EXPECT_EQ((std::vector<int>{low, int(low == beta ? betaCount : leafCount), high,
                                int(high == beta ? betaCount : leafCount)}),
              pairs);

    CStdVector<int> named;
    ASSERT_EQ(1, made.categories->getCategoryTreeItemIDsByName(0, kQueryFindEqual, kStringCompareExact,
                                                               CXString("Shared"), &named))
        << takeError();
    const std::vector<int> found = intArray(
        env,
        callMethod<jobject>(env, made.java, "findCategoryIDs1", "(Ljava/lang/String;)[I", javaText(env, "Shared")));
    EXPECT_EQ(fromVector(named), found);
    EXPECT_EQ(2u, found.size());
    const jobject none =
        callMethod<jobject>(env, made.java, "findCategoryIDs1", "(Ljava/lang/String;)[I", javaText(env, "Nowhere"));
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0u, intArray(env, none).size());
    EXPECT_EQ("", takeException(env).className);

    EXPECT_EQ(leaf, callMethod<jint>(env, made.java, "getCategoryTreeItemIDByPath1", kByPathSig, jobject(nullptr),
                                     javaText(env, "Alpha:Shared:Deep:Leaf")));
    EXPECT_EQ(leaf, callMethod<jint>(env, made.java, "getCategoryTreeItemIDByPath1", kByPathSig,
                                     javaItem(env, made.innerShared), javaText(env, "Deep:Leaf")));
    EXPECT_EQ("", takeException(env).className);
    // Java sees the exception (the -1 beside it no caller reads).
    callMethod<jint>(env, made.java, "getCategoryTreeItemIDByPath1", kByPathSig, jobject(nullptr),
                     javaText(env, "Alpha:Missing"));
    EXPECT_NE("", takeException(env).className);
    callMethod<jint>(env, made.java, "getCategoryTreeItemIDByPath1", kByPathSig, javaItem(env, made.first),
                     javaText(env, "Deep"));
    EXPECT_EQ(kGeneral, takeException(env).className);
  });
}

// The all-categories collection parses its query in the current locale
// and answers the IDs ascending, as the class library's query does.
TEST_F(CategoryNatives, TheAllCategoriesQueryAnswersAscendingIDs) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_TRUE(made.categories);
    CInterfacePtr<CAllCategoriesItemCollection> all;
    ASSERT_EQ(1, made.catalog.catalog->getAllCategoriesItemCollection(&all)) << takeError();
    using tWrap = int (*)(JNIEnv*, CAllCategoriesItemCollection*, jobject*);
    jobject java = nullptr;
    ASSERT_EQ(1, bridgeFunction<tWrap>("createJava_AllCategoriesItemCollection")(env, all, &java));
    const CXString text = CXString(g_fidCategoryName) + " == Shared";
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(1, quFromString(text, uiuGetCurrentLocale(), made.catalog.catalog, CXString("Categories"), 0, &query))
        << takeError();
    CStdSet<int> native;
    ASSERT_EQ(1, all->getCategoryItemIDs(query, 0, &native)) << takeError();
    const std::vector<int> ids =
        intArray(env, callMethod<jobject>(env, java, "getCategoryItemIDs1", "(Ljava/lang/String;I)[I",
                                          javaText(env, text.getUTF8String()), jint(0)));
    std::vector<int> expected = {idOf(made.innerShared), idOf(made.outerShared)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ids);
    EXPECT_EQ(native.size(), ids.size());
    EXPECT_EQ("", takeException(env).className);
    callMethod<jobject>(env, java, "getCategoryItemIDs1", "(Ljava/lang/String;I)[I", javaText(env, "(((unbalanced"),
                        jint(0));
    EXPECT_NE("", takeException(env).className);
  });
}

// Record natives: new items are RecordItem objects through both names,
// fetched again by ID; a category search answers the collection's new
// count, as the native query does, in each combine mode.
TEST_F(CategoryNatives, RecordCollectionsMakeRecordItemsAndFindByCategory) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_TRUE(made.first && made.second);
    using tWrap = int (*)(JNIEnv*, CRecordItemCollection*, jobject*);
    jobject java = nullptr;
    ASSERT_EQ(1, bridgeFunction<tWrap>("createJava_RecordItemCollection")(env, made.catalog.records, &java));
    for (const char* method : {"createItem1", "createRecordItem1"}) {
      for (const jstring name : {jstring(nullptr), javaText(env, "")}) {
        const std::string sig = std::string("(Ljava/lang/String;)Lcom/orvan/velmora/") +
                                (std::string(method) == "createItem1" ? "Item;" : "RecordItem;");
        const jobject item = callMethod<jobject>(env, java, method, sig.c_str(), name);
        ASSERT_NE(nullptr, item) << method << " " << takeException(env).message;
        EXPECT_EQ("com.orvan.velmora.RecordItem", className(env, item));
      }
    }
    const jobject fetched = callMethod<jobject>(env, java, "getRecordItemByID1", "(I)Lcom/orvan/velmora/RecordItem;",
                                                jint(idOf(made.first)));
    ASSERT_NE(nullptr, fetched);
    EXPECT_EQ(idOf(made.first), callMethod<jint>(env, fetched, "getID1", "()I"));
    // The record leads back to a Java object of its collection.
    const jobject owner =
        callMethod<jobject>(env, fetched, "getRecordItemCollection1", "()Lcom/orvan/velmora/RecordItemCollection;");
    ASSERT_NE(nullptr, owner) << takeException(env).message;
    EXPECT_EQ(longField(env, java, "m_native"), longField(env, owner, "m_native"));

    // The same searches natively on a second collection.
    CInterfacePtr<CRecordItemCollection> mirror;
    ASSERT_EQ(1, made.catalog.catalog->newRecordItemCollection(1, &mirror)) << takeError();
    CInterfacePtr<CVelmoraSession> session;
    ASSERT_EQ(1, mirror->getVelmoraSession(&session));
    struct tStep {
      std::vector<int> categories;
      int combine;
    };
    const tStep steps[] = {
        {{idOf(made.leaf), idOf(made.leaf)}, 0},
        {{idOf(made.beta)}, 2},
        {{idOf(made.leaf)}, 1},
    };
    for (const tStep& step : steps) {
      SCOPED_TRACE(step.combine);
      const CStdSet<int> ids = setOf(step.categories);
      CInterfacePtr<IQuery> query;
      ASSERT_EQ(1, quFromCategories(session, &ids, 0, &query)) << takeError();
      ASSERT_EQ(1, mirror->find(query, tQueryCombine(step.combine))) << takeError();
      int count = -1;
      ASSERT_EQ(1, mirror->countItems(&count, nullptr));
      EXPECT_EQ(count, callMethod<jint>(env, java, "find1", "([III)I", javaInts(env, step.categories), jint(0),
                                        jint(step.combine)));
      EXPECT_EQ("", takeException(env).className);
    }
    // The user's category-search flags stand in for 0x100000.
    unsigned user = 0;
    quGetCategorySearchUserSearchFlags(session, &user);
    const CStdSet<int> ids = setOf({idOf(made.beta)});
    CInterfacePtr<IQuery> query;
    ASSERT_EQ(1, quFromCategories(session, &ids, user, &query)) << takeError();
    ASSERT_EQ(1, mirror->find(query, kQueryCombineNew)) << takeError();
    int count = -1;
    ASSERT_EQ(1, mirror->countItems(&count, nullptr));
    EXPECT_EQ(count, callMethod<jint>(env, java, "find1", "([III)I", javaInts(env, {idOf(made.beta)}),
                                      jint(kqoUserCategoryFlags), jint(0)));
    EXPECT_EQ(2, count);
    callMethod<jint>(env, java, "find1", "([III)I", jintArray(nullptr), jint(0), jint(0));
    EXPECT_EQ(kInvalidArgumentException, takeException(env).className);
  });
}

// A Java category collection over a plain item collection and a record
// where a category is needed fail with the general exception; null ID
// arrays and expanded sets are invalid arguments.
TEST_F(CategoryNatives, WrongKindsAndMissingArraysAreRefused) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_NE(nullptr, made.java);
    CInterfacePtr<CItemCollection> plain;
    ASSERT_EQ(1, made.catalog.catalog->newItemCollection(CXString("AssetRecords"), 1, &plain)) << takeError();
    ASSERT_EQ(nullptr, dynamic_cast<CCategoryItemCollection*>(static_cast<CItemCollection*>(plain)));
    using tWrap = int (*)(JNIEnv*, CItemCollection*, jobject*);
    jobject wrapped = nullptr;
    ASSERT_EQ(1, bridgeFunction<tWrap>("createJava_ItemCollection")(env, plain, &wrapped));
    const jobject disguised =
        newObject(env, "com/orvan/velmora/CategoryItemCollection", "(JLcom/orvan/velmora/Catalog;Ljava/lang/String;)V",
                  longField(env, wrapped, "m_native"), jobject(nullptr), jobject(nullptr));
    ASSERT_NE(nullptr, disguised);
    callMethod<jint>(env, disguised, "countTotalCategoryTreeItems1", "()I");
    tThrown thrown = takeException(env);
    EXPECT_EQ(kGeneral, thrown.className);
    EXPECT_EQ(0, thrown.number);
    callMethod<jint>(env, disguised, "getCategoryTreeItemIDByPath1", kByPathSig, jobject(nullptr),
                     javaText(env, "Alpha"));
    EXPECT_EQ(kGeneral, takeException(env).className);
    // The disguise never owned a reference.
    env->SetLongField(disguised, env->GetFieldID(env->GetObjectClass(disguised), "m_native", "J"), jlong(0));

    const jobject record = javaItem(env, made.first);
    const jobject leaf = javaItem(env, made.leaf);
    callMethod<jboolean>(env, leaf, "canBeChildOf1", "(Lcom/orvan/velmora/CategoryItem;)Z", record);
    EXPECT_EQ(kGeneral, takeException(env).className);
    callMethod<jboolean>(env, leaf, "canBeChildOf1", "(Lcom/orvan/velmora/CategoryItem;)Z", jobject(nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);
    callMethod<jobject>(env, leaf, "createRelatedCategoryItem1",
                        "(Lcom/orvan/velmora/CategoryItem;Ljava/lang/String;)Lcom/orvan/velmora/CategoryItem;", record,
                        javaText(env, "Wrong"));
    EXPECT_EQ(kGeneral, takeException(env).className);

    struct tNullCase {
      const char* method;
      const char* signature;
    };
    for (const tNullCase& c : {tNullCase{"countCategoryTreeItems1", "([I)I"},
                               tNullCase{"sortCategoryIDsAccordingToCategoryTree1", "([I)[I"}}) {
      SCOPED_TRACE(c.method);
      callMethod<jobject>(env, made.java, c.method, c.signature, jintArray(nullptr));
      EXPECT_EQ(kInvalidArgumentException, takeException(env).className);
    }
    callMethod<jobject>(env, made.java, "getNumberOfAssignedRecords1", "([II)[I", jintArray(nullptr), jint(0));
    EXPECT_EQ(kInvalidArgumentException, takeException(env).className);
    callMethod<jobject>(env, made.java, "getCategoryTreeItemIDs1", "(II[IZ)[I", jint(0), jint(3), jintArray(nullptr),
                        JNI_FALSE);
    EXPECT_EQ(kInvalidArgumentException, takeException(env).className);
    callMethod<jint>(env, made.java, "getCategoryTreeItemIndex1", "(I[I)I", jint(0), jintArray(nullptr));
    EXPECT_EQ(kInvalidArgumentException, takeException(env).className);
  });
}

// Walking the tree from Java: the root has no parent, a first-level
// category has the root, a leaf has no child, the last child no sibling;
// what a category tells of itself is what the class library tells.
TEST_F(CategoryNatives, CategoryItemsWalkTheTree) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_TRUE(made.mirror);
    const jobject top = javaItem(env, made.root);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, top, "getParentCategoryItem1", kCategorySig));
    EXPECT_EQ("", takeException(env).className);
    const jobject alpha = javaItem(env, made.alpha);
    const jobject parent = callMethod<jobject>(env, alpha, "getParentCategoryItem1", kCategorySig);
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ(kCategoryClass, className(env, parent));
    EXPECT_EQ(0, callMethod<jint>(env, parent, "getID1", "()I"));
    CStdVector<int> nativeChildren;
    ASSERT_EQ(1, made.alpha->getSubCategories(&nativeChildren)) << takeError();
    const std::vector<int> children = fromVector(nativeChildren);
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ(children, javaInts(env, alpha, "getSubCategoryIDs1", "()[I"));
    const jobject first = callMethod<jobject>(env, alpha, "getFirstChildCategoryItem1", kCategorySig);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(children[0], callMethod<jint>(env, first, "getID1", "()I"));
    const jobject next = callMethod<jobject>(env, first, "getNextSiblingCategoryItem1", kCategorySig);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(children[1], callMethod<jint>(env, next, "getID1", "()I"));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, next, "getNextSiblingCategoryItem1", kCategorySig));
    EXPECT_EQ(JNI_TRUE, callMethod<jboolean>(env, alpha, "hasSubCategories1", "()Z"));

    const jobject leaf = javaItem(env, made.leaf);
    EXPECT_EQ(nullptr, callMethod<jobject>(env, leaf, "getFirstChildCategoryItem1", kCategorySig));
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, leaf, "hasSubCategories1", "()Z"));
    const jobject noChildren = callMethod<jobject>(env, leaf, "getSubCategoryIDs1", "()[I");
    ASSERT_NE(nullptr, noChildren);
    EXPECT_EQ(0u, intArray(env, noChildren).size());
    EXPECT_EQ("", takeException(env).className);

    // What the category tells of itself.
    for (CCategoryItem* category : {static_cast<CCategoryItem*>(made.root), static_cast<CCategoryItem*>(made.leaf),
                                    static_cast<CCategoryItem*>(made.mirror)}) {
      SCOPED_TRACE(idOf(category));
      const jobject java = javaItem(env, category);
      tCategoryType type{};
      int disabled = 0;
      unsigned level = 0;
      CXString path;
      CStdVector<int> pathIDs;
      ASSERT_EQ(1, category->getType(&type) && category->isDisabled(&disabled) && category->getLevel(&level) &&
                       category->getCategoryTreePath(&path) && category->getCategoryTreePathIDs(&pathIDs))
          << takeError();
      EXPECT_EQ(jint(type), callMethod<jint>(env, java, "getType1", "()I"));
      EXPECT_EQ(jboolean(disabled != 0), callMethod<jboolean>(env, java, "isDisabled1", "()Z"));
      EXPECT_EQ(jint(level), callMethod<jint>(env, java, "getLevel1", "()I"));
      EXPECT_EQ(path.getUTF8String(),
                javaString(env, callMethod<jobject>(env, java, "getCategoryTreePath1", "()Ljava/lang/String;")));
      EXPECT_EQ(fromVector(pathIDs), javaInts(env, java, "getCategoryTreePathIDs1", "()[I"));
      EXPECT_EQ("", takeException(env).className);
    }
    EXPECT_EQ(4, callMethod<jint>(env, leaf, "getLevel1", "()I"));
    EXPECT_EQ("Alpha:Shared:Deep:Leaf",
              javaString(env, callMethod<jobject>(env, leaf, "getCategoryTreePath1", "()Ljava/lang/String;")));

    // The related category's original, and the related categories of it.
    const jobject original = callMethod<jobject>(env, javaItem(env, made.mirror), "getOriginalCategory1", kCategorySig);
    ASSERT_NE(nullptr, original);
    EXPECT_EQ(idOf(made.beta), callMethod<jint>(env, original, "getID1", "()I"));
    EXPECT_EQ((std::vector<int>{idOf(made.mirror)}), javaInts(env, original, "getRelatedCategoryIDs1", "()[I"));
    EXPECT_EQ(nullptr, callMethod<jobject>(env, leaf, "getOriginalCategory1", kCategorySig));
    EXPECT_NE("", takeException(env).className);

    int allowed = -1;
    ASSERT_EQ(1, made.alpha->canBeChildOf(made.leaf, &allowed)) << takeError();
    EXPECT_EQ(jboolean(allowed != 0),
              callMethod<jboolean>(env, alpha, "canBeChildOf1", "(Lcom/orvan/velmora/CategoryItem;)Z", leaf));
    EXPECT_EQ(JNI_FALSE,
              callMethod<jboolean>(env, alpha, "canBeChildOf1", "(Lcom/orvan/velmora/CategoryItem;)Z", leaf));
    EXPECT_EQ("", takeException(env).className);

    const jobject collection =
        callMethod<jobject>(env, leaf, "getCategoryItemCollection1", "()Lcom/orvan/velmora/CategoryItemCollection;");
    ASSERT_NE(nullptr, collection);
    EXPECT_EQ(jint(made.totalRows()), callMethod<jint>(env, collection, "countTotalCategoryTreeItems1", "()I"));
    const jobject treeRoot = callMethod<jobject>(env, collection, "getCategoryTreeCatalogRootCategory1", kCategorySig);
    ASSERT_NE(nullptr, treeRoot);
    EXPECT_EQ(0, callMethod<jint>(env, treeRoot, "getID1", "()I"));
    const jobject byID = callMethod<jobject>(env, collection, "getCategoryItemByID1",
                                             "(I)Lcom/orvan/velmora/CategoryItem;", jint(idOf(made.leaf)));
    ASSERT_NE(nullptr, byID);
    EXPECT_EQ(kCategoryClass, className(env, byID));
    EXPECT_EQ(idOf(made.leaf), callMethod<jint>(env, byID, "getID1", "()I"));

    // A new parent changes the level at once, before saving.
    callMethod<tVoid>(env, leaf, "setIntValue1", "(Lcom/orvan/velmora/GUID;I)V", javaGUID(env, g_fidCategoryParentID),
                      jint(idOf(made.alpha)));
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(2, callMethod<jint>(env, leaf, "getLevel1", "()I"));
    // Item's save1 saves the category: a fresh collection sees it moved.
    callMethod<tVoid>(env, leaf, "save1", "()V");
    EXPECT_EQ("", takeException(env).className);
    CInterfacePtr<CCategoryItemCollection> fresh;
    ASSERT_EQ(1, made.catalog.catalog->newCategoryItemCollection(&fresh)) << takeError();
    CInterfacePtr<CCategoryItem> moved;
    ASSERT_EQ(1, fresh->getCategoryItemByID(idOf(made.leaf), &moved)) << takeError();
    CStdVector<int> pathIDs;
    ASSERT_EQ(1, moved->getCategoryTreePathIDs(&pathIDs)) << takeError();
    EXPECT_EQ((std::vector<int>{idOf(made.alpha), idOf(made.leaf)}), fromVector(pathIDs));
  });
}

// Creating below a category: single, by path (existing parts reused, the
// same path twice gives the same category), related, and the three
// directory kinds; each exists in the tree afterwards. Deleting removes
// the category from the tree.
TEST_F(CategoryNatives, CategoriesAreCreatedAndDeletedFromJava) {
  inJavaProcess([this](JNIEnv* env) {
    tTree made = tree(env, root.path());
    ASSERT_NE(nullptr, made.java);
    const jobject top = javaItem(env, made.root);
    constexpr char kCreateSig[] = "(Ljava/lang/String;)Lcom/orvan/velmora/CategoryItem;";
    const jobject single = callMethod<jobject>(env, top, "createCategoryItem1", kCreateSig, javaText(env, "Gamma"));
    ASSERT_NE(nullptr, single) << takeException(env).message;
    EXPECT_EQ(1, callMethod<jint>(env, single, "getLevel1", "()I"));

    const jobject deepest =
        callMethod<jobject>(env, top, "createCategoryItems1", kCreateSig, javaText(env, "Alpha:Shared:Deep:Twig"));
    ASSERT_NE(nullptr, deepest) << takeException(env).message;
    const jint twig = callMethod<jint>(env, deepest, "getID1", "()I");
    EXPECT_EQ(idOf(made.deep),
              callMethod<jint>(env, callMethod<jobject>(env, deepest, "getParentCategoryItem1", kCategorySig), "getID1",
                               "()I"));
    const jobject again =
        callMethod<jobject>(env, top, "createCategoryItems1", kCreateSig, javaText(env, "Alpha:Shared:Deep:Twig"));
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(twig, callMethod<jint>(env, again, "getID1", "()I"));
    // Only the missing part was made.
    EXPECT_EQ(2u, javaInts(env, javaItem(env, made.deep), "getSubCategoryIDs1", "()[I").size());

    const jobject related =
        callMethod<jobject>(env, single, "createRelatedCategoryItem1",
                            "(Lcom/orvan/velmora/CategoryItem;Ljava/lang/String;)Lcom/orvan/velmora/CategoryItem;",
                            javaItem(env, made.leaf), javaText(env, "Echo"));
    ASSERT_NE(nullptr, related) << takeException(env).message;
    EXPECT_EQ(jint(kCategoryRelated), callMethod<jint>(env, related, "getType1", "()I"));

    const jobject directory = callMethod<jobject>(env, single, "createDirectoryCategoryItem1",
                                                  "(IILjava/lang/String;)Lcom/orvan/velmora/CategoryItem;", jint(3),
                                                  jint(7), javaText(env, "Volume"));
    ASSERT_NE(nullptr, directory) << takeException(env).message;
    EXPECT_EQ(jint(kCategoryDirectory), callMethod<jint>(env, directory, "getType1", "()I"));
    constexpr char kFromTextsSig[] = "(Ljava/lang/String;Ljava/lang/String;)Lcom/orvan/velmora/CategoryItem;";
    const jobject folder = callMethod<jobject>(env, single, "createPathDirectoryCategoryItem1", kFromTextsSig,
                                               javaText(env, "/photos/2026"), javaText(env, "Folder"));
    ASSERT_NE(nullptr, folder) << takeException(env).message;
    EXPECT_EQ(jint(kCategoryPathDirectory), callMethod<jint>(env, folder, "getType1", "()I"));
    const jobject site = callMethod<jobject>(env, single, "createURLDirectoryCategoryItem1", kFromTextsSig,
                                             javaText(env, "http://example.invalid/photos"), javaText(env, "Site"));
    ASSERT_NE(nullptr, site) << takeException(env).message;
    EXPECT_EQ(jint(kCategoryURLDirectory), callMethod<jint>(env, site, "getType1", "()I"));
    EXPECT_EQ(4u, intArray(env, callMethod<jobject>(env, single, "getSubCategoryIDs1", "()[I")).size());

    callMethod<tVoid>(env, deepest, "deleteItem1", "()V");
    EXPECT_EQ("", takeException(env).className);
    EXPECT_EQ(JNI_FALSE, callMethod<jboolean>(env, made.java, "hasCategoryTreeItem1", "(I)Z", twig));
  });
}

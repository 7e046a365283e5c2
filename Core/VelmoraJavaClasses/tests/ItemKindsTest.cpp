// Items of each kind handed to Java through createJava_Item: asset records
// become RecordItem objects whose natives reach the record's categories,
// categories become CategoryItem objects whose Item natives reach the
// category's own operations, and RecordItem natives refuse other items.

#include <gtest/gtest.h>

#include <string>

#include "BridgeTestSupport.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CInterfacePtr.h"
#include "CItem.h"
#include "CStdSet.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "ItemTestSupport.h"
#include "TestErrors.h"

namespace {

// The catalog's root category with two new sub-categories.
struct tCategories {
  CInterfacePtr<CCategoryItemCollection> collection;
  CInterfacePtr<CCategoryItem> root;
  CInterfacePtr<CCategoryItem> first;
  CInterfacePtr<CCategoryItem> second;
};

tCategories twoCategories(CCatalog* catalog) {
  tCategories made;
  EXPECT_EQ(1, catalog->newCategoryItemCollection(&made.collection)) << takeError();
  if (!made.collection) return made;
  EXPECT_EQ(1, made.collection->getCategoryTreeCatalogRootCategory(&made.root)) << takeError();
  if (!made.root) return made;
  EXPECT_EQ(1, made.root->createCategoryItem(CXString("First"), &made.first)) << takeError();
  EXPECT_EQ(1, made.root->createCategoryItem(CXString("Second"), &made.second)) << takeError();
  return made;
}

// The case's started bridge and catalog with two categories.
struct tCategoryCatalog {
  tRecords catalog;
  tCategories categories;
};

tCategoryCatalog categoryCatalog(JNIEnv* env, const std::string& folder) {
  startBridge(env, folder.c_str());
  tCategoryCatalog made;
  made.catalog = openRecords(folder + "/Photos.vkf");
  if (made.catalog.catalog) made.categories = twoCategories(made.catalog.catalog);
  return made;
}

int itemID(CItem* item) {
  int id = 0;
  EXPECT_EQ(1, item->getID(nullptr, &id));
  return id;
}

CInterfacePtr<CCategoriesFieldValue> nativeCategories(JNIEnv* env, jobject value) {
  using tUnwrap = int (*)(JNIEnv*, jobject, CCategoriesFieldValue**);
  const auto unwrap = bridgeFunction<tUnwrap>("getCCategoriesFieldValueFromCategoriesFieldValue");
  CCategoriesFieldValue* native = nullptr;
  EXPECT_TRUE(unwrap && unwrap(env, value, &native) && native);
  CInterfacePtr<CCategoriesFieldValue> held;
  held = native;
  return held;
}

constexpr char kCategoriesSig[] = "()Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;";

using ItemKinds = JavaBridgeTest;

}  // namespace

// Null wraps to null through createJava_Item, while the record's own
// wrapping refuses it; a category becomes a CategoryItem with its ID.
TEST_F(ItemKinds, EachKindWrapsAsItsClassAndNullOnlyThroughItem) {
  inJavaProcess([this](JNIEnv* env) {
    tCategoryCatalog made = categoryCatalog(env, root.path());
    tCategories& categories = made.categories;
    using tCreateItem = int (*)(JNIEnv*, CItem*, jobject*);
    using tCreateRecord = int (*)(JNIEnv*, CRecordItem*, jobject*);
    jobject wrapped = env->NewStringUTF("not yet cleared");
    EXPECT_EQ(1, bridgeFunction<tCreateItem>("createJava_Item")(env, nullptr, &wrapped));
    EXPECT_EQ(nullptr, wrapped);
    EXPECT_EQ(0, bridgeFunction<tCreateRecord>("createJava_RecordItem")(env, nullptr, &wrapped));
    EXPECT_EQ(nullptr, wrapped);

    ASSERT_TRUE(categories.first);
    const jobject java = javaItem(env, categories.first);
    ASSERT_NE(nullptr, java);
    EXPECT_EQ("com.orvan.velmora.CategoryItem", className(env, java));
    EXPECT_EQ(itemID(categories.first), callMethod<jint>(env, java, "getID1", "()I"));
    EXPECT_EQ("", takeException(env).className);
  });
}

// setIntValue1 reaches the category's own setInt32Value: the cached level
// follows the new parent before anything is saved.
TEST_F(ItemKinds, SettingACategorysParentMovesItsLevelAtOnce) {
  inJavaProcess([this](JNIEnv* env) {
    tCategoryCatalog made = categoryCatalog(env, root.path());
    tCategories& categories = made.categories;
    ASSERT_TRUE(categories.first && categories.second);
    unsigned level = 0;
    ASSERT_EQ(1, categories.second->getLevel(&level));
    ASSERT_EQ(1u, level);
    const jobject java = javaItem(env, categories.second);
    callMethod<tVoid>(env, java, "setIntValue1", "(Lcom/orvan/velmora/GUID;I)V", javaGUID(env, g_fidCategoryParentID),
                      jint(itemID(categories.first)));
    EXPECT_EQ("", takeException(env).className);
    ASSERT_EQ(1, categories.second->getLevel(&level)) << takeError();
    EXPECT_EQ(2u, level);
  });
}

// The RecordItem natives refuse an item that is no asset record with the
// general exception, even through a RecordItem object.
TEST_F(ItemKinds, RecordNativesRefuseOtherItems) {
  inJavaProcess([this](JNIEnv* env) {
    tCategoryCatalog made = categoryCatalog(env, root.path());
    tCategories& categories = made.categories;
    ASSERT_TRUE(categories.first);
    const jobject disguised = newObject(env, "com/orvan/velmora/RecordItem", "(JII)V",
                                        jlong(reinterpret_cast<intptr_t>(static_cast<CItem*>(categories.first))),
                                        jint(0), jint(itemID(categories.first)));
    ASSERT_NE(nullptr, disguised);
    callMethod<jobject>(env, disguised, "getCategoriesValue1", kCategoriesSig);
    const tThrown thrown = takeException(env);
    EXPECT_EQ(kGeneral, thrown.className);
    EXPECT_EQ(0, thrown.number);
    callMethod<jobject>(env, disguised, "getRecordItemCollection1", "()Lcom/orvan/velmora/RecordItemCollection;");
    EXPECT_EQ(kGeneral, takeException(env).className);
    // The object never owned a reference.
    ASSERT_NE(nullptr, disguised);
    env->SetLongField(disguised, env->GetFieldID(env->GetObjectClass(disguised), "m_native", "J"), jlong(0));
  });
}

// The record's categories travel as a value object: what Java gets is the
// record's value, and a changed value passed back changes the record; the
// categories field reads as that value's display string.
TEST_F(ItemKinds, ARecordsCategoriesRoundTripThroughTheirValueObject) {
  inJavaProcess([this](JNIEnv* env) {
    tOneRecord record = oneRecord(env, root.path());
    ASSERT_NE(nullptr, record.java);
    tCategories categories = twoCategories(record.catalog.catalog);
    ASSERT_TRUE(categories.first && categories.second);
    const jobject value = callMethod<jobject>(env, record.java, "getCategoriesValue1", kCategoriesSig);
    ASSERT_EQ("", takeException(env).className);
    ASSERT_NE(nullptr, value);
    CInterfacePtr<CCategoriesFieldValue> native = nativeCategories(env, value);
    ASSERT_TRUE(native);
    CStdSet<int> ids;
    ASSERT_EQ(1, native->getIDs(&ids));
    EXPECT_EQ(0u, ids.size());
    ASSERT_EQ(1, native->addID(itemID(categories.first)) && native->addID(itemID(categories.second))) << takeError();

    callMethod<tVoid>(env, record.java, "setCategoriesValue1", "(Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;)V",
                      value);
    EXPECT_EQ("", takeException(env).className);
    CInterfacePtr<CCategoriesFieldValue> stored;
    ASSERT_EQ(1, record.item->getCategoriesValue(&stored)) << takeError();
    ASSERT_EQ(1, stored->getIDs(&ids));
    EXPECT_EQ(2u, ids.size());
    EXPECT_TRUE(ids.contains(itemID(categories.first)));
    CXString shown;
    ASSERT_EQ(1, stored->getDisplayString(&shown)) << takeError();
    EXPECT_NE("", shown.getUTF8String());
    const jobject text =
        callMethod<jobject>(env, record.java, "getStringValue1", "(Lcom/orvan/velmora/GUID;)Ljava/lang/String;",
                            javaGUID(env, g_fidCategories));
    EXPECT_EQ(shown.getUTF8String(), javaString(env, text));

    callMethod<tVoid>(env, record.java, "setCategoriesValue1", "(Lcom/orvan/velmora/fieldvalue/CategoriesFieldValue;)V",
                      jobject(nullptr));
    EXPECT_EQ(kGeneral, takeException(env).className);
    callMethod<tVoid>(env, value, "finalizeNative1", "()V");
    EXPECT_EQ("", takeException(env).className);
  });
}

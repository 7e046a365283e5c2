// Category items (CItem.h) on real local catalogs with a tree of several
// levels built through the engine: the save that turns pending tree fields
// into tree operations (counted by a category interface double), the
// level that follows the parent, permissions, navigation from the root,
// deletion of subtrees and the metadata exchange with the bridges of an
// asset-store manager double through the cataloger's category tag. Each
// case runs in a child process.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "CPermissions.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "ICategoryInformation.h"
#include "IPack.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "session/AppEnvDoubles.h"

namespace {

constexpr unsigned kCategoryFieldMissing = 52020;
constexpr unsigned kCategoryFieldsMissing = 52021;
constexpr unsigned kNotGranted = 22;

int idOf(CCategoryItem* category) {
  int id = -1;
  category->getID(nullptr, &id);
  return id;
}

tCategoryType typeOf(CCategoryItem* category) {
  tCategoryType type = 0;
  category->getType(&type);
  return type;
}

unsigned levelOf(CCategoryItem* category) {
  unsigned level = 99;
  category->getLevel(&level);
  return level;
}

std::string pathOf(CCategoryItem* category) {
  CXString path;
  EXPECT_EQ(1, category->getCategoryTreePath(&path)) << takeError();
  return utf8Of(path);
}

// The catalog of CategoriesScope with the tree a > b > c, d at the top, r
// related to a below d and the directory category v at the top; a
// collection over a record set of its own whose category calls are
// counted; the session's default asset-handling set writes metadata in
// mode `writeMetadata`.
struct CategoryItems : CategoriesScope {
  explicit CategoryItems(int writeMetadata = 0)
      : own(client), counted(own.categories), edited(collectionOver(*this, &counted, own.records)) {
    giveDefaultAssetHandlingSet(&library.localOptions, writeMetadata);
    a = engine.add(0, "a");
    b = engine.add(a, "b");
    c = engine.add(b, "c");
    d = engine.add(0, "d");
    EXPECT_EQ(kcomSuccess, engine.categories->addRelatedCategory(d, a, CXString("r"), &r)) << takeError();
    EXPECT_EQ(kcomSuccess, engine.categories->addDirectoryCategory(0, 3, 4, CXString("v"), &v)) << takeError();
  }
  ~CategoryItems() {
    CInterfacePtr<CVelmoraSession> session;
    if (catalog->getVelmoraSession(&session)) session->clearAllAppEnvs();
    edited->reset();
  }

  // The collection's item of `id`, made afresh from the tree.
  CInterfacePtr<CCategoryItem> fresh(int id) {
    CInterfacePtr<CCategoryItem> made;
    EXPECT_EQ(1, edited->getCategoryItemByID(id, &made)) << id << " " << takeError();
    return made;
  }
  // The category events of the asset-store manager double.
  std::vector<std::string> bridgeCalls() const {
    std::vector<std::string> calls;
    for (const std::string& event : managers.events)
      if (event.find(" category ") != std::string::npos) calls.push_back(event);
    return calls;
  }
  // Gives the categories table's field `field` the link-on-save flag.
  void linkOnSave(const _GUID& field) {
    CInterfacePtr<ITable> table = engineTable(client, "Categories");
    CInterfacePtr<IFieldProperties> properties;
    CInterfacePtr<IPack> additional;
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<CFieldDefinition> definition;
    u32 id = 0;
    ASSERT_EQ(1, edited->getLayout(&layout));
    ASSERT_EQ(1, layout->getFieldDefinition(field, &definition));
    ASSERT_EQ(1, definition->getShortID(&id));
    ASSERT_EQ(kcomSuccess, table->QueryInterface(IID_IFieldProperties, reinterpret_cast<void**>(&properties)));
    ASSERT_EQ(kcomSuccess, properties->getFieldAdditionalProperties(id, &additional)) << takeError();
    ASSERT_EQ(kcomSuccess, additional->putLong("fFlg"_4cc, kFieldFlagLinkOnSave));
    ASSERT_EQ(kcomSuccess, properties->setFieldAdditionalProperties(id, additional)) << takeError();
  }

  ServedAssetStoreMgr managers;
  CategoryRecordSet own;
  CategoriesDouble counted;
  CInterfacePtr<CCategoryItemCollection> edited;
  int a = 0, b = 0, c = 0, d = 0, r = 0, v = 0;
};

// A new category of the collection, not saved yet, with the pending name
// `name`.
CInterfacePtr<CCategoryItem> newCategory(CCategoryItemCollection* collection, const char* name) {
  CInterfacePtr<CItem> made;
  EXPECT_EQ(1, collection->createItem(CXString(), &made)) << takeError();
  CInterfacePtr<CCategoryItem> category(dynamic_cast<CCategoryItem*>(static_cast<CItem*>(made)));
  EXPECT_TRUE(category);
  if (category) {
    EXPECT_EQ(1, category->setStringValue(g_fidCategoryName, CXString(name)));
  }
  return category;
}

}  // namespace

TEST(CategoryItem, ANewCategorySavedWithANameBecomesATopLevelNormalCategory) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> made = newCategory(scope.edited, "fresh");
    ASSERT_TRUE(made);
    ASSERT_EQ(1, made->save()) << takeError();
    EXPECT_EQ(1, scope.counted.calls("addCategory"));
    EXPECT_EQ(0, scope.counted.calls("setCategoryToNormal"));
    const int id = idOf(made);
    EXPECT_GT(id, scope.v);
    EXPECT_EQ(1u, levelOf(made));
    EXPECT_EQ(kCategoryNormal, typeOf(made));
    int parentID = -1;
    EXPECT_EQ(1, made->getInt32Value(g_fidCategoryParentID, &parentID));
    EXPECT_EQ(0, parentID);
    CInterfacePtr<CCategoryItem> stored = scope.fresh(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ("fresh", pathOf(stored));
    EXPECT_EQ(kCategoryNormal, typeOf(stored));
  });
}

// A creation the catalog refuses keeps the pending name for the next save.
TEST(CategoryItem, ARefusedCreationKeepsTheNameForTheNextSave) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> made = newCategory(scope.edited, "late");
    ASSERT_TRUE(made);
    scope.counted.failing.insert("addCategory");
    EXPECT_EQ(0, made->save());
    uerResetError();
    EXPECT_EQ(-1, idOf(made));
    scope.counted.failing.clear();
    ASSERT_EQ(1, made->save()) << takeError();
    EXPECT_EQ("late", pathOf(scope.fresh(idOf(made))));
  });
}

// The level follows a new parent before the save, which then moves the
// category in the tree.
TEST(CategoryItem, SettingTheParentSetsTheLevelAtOnceAndTheSaveMovesTheCategory) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> c = scope.fresh(scope.c);
    ASSERT_TRUE(c);
    EXPECT_EQ(3u, levelOf(c));
    ASSERT_EQ(1, c->setInt32Value(g_fidCategoryParentID, 0)) << takeError();
    EXPECT_EQ(1u, levelOf(c));
    ASSERT_EQ(1, c->setInt32Value(g_fidCategoryParentID, scope.d)) << takeError();
    EXPECT_EQ(2u, levelOf(c));
    EXPECT_EQ(0, scope.counted.calls("setParentCategory"));
    ASSERT_EQ(1, c->save()) << takeError();
    EXPECT_EQ(1, scope.counted.calls("setParentCategory"));
    EXPECT_EQ("d:c", pathOf(scope.fresh(scope.c)));
    CInterfacePtr<CCategoryItem> parent;
    ASSERT_EQ(1, c->getParentCategoryItem(&parent)) << takeError();
    EXPECT_EQ(scope.d, idOf(parent));
  });
}

// A rename reaches the tree once: the pending name is gone after the save.
TEST(CategoryItem, APendingRenameRenamesTheCategoryOnce) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> b = scope.fresh(scope.b);
    ASSERT_TRUE(b);
    ASSERT_EQ(1, b->setStringValue(g_fidCategoryName, CXString("bee")));
    ASSERT_EQ(1, b->save()) << takeError();
    EXPECT_EQ(1, scope.counted.calls("setCategoryName"));
    EXPECT_EQ("a:bee:c", pathOf(scope.fresh(scope.c)));
    ASSERT_EQ(1, b->save()) << takeError();
    EXPECT_EQ(1, scope.counted.calls("setCategoryName"));
    CXString name;
    EXPECT_EQ(1, b->getStringValue(g_fidCategoryName, &name));
    EXPECT_EQ("bee", utf8Of(name));
  });
}

// A field that is no tree field is written by the generic save.
TEST(CategoryItem, TheOtherFieldsGoThroughTheGenericSave) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> d = scope.fresh(scope.d);
    ASSERT_TRUE(d);
    ASSERT_EQ(1, d->setStringValue(g_fidCategoryAsUser, CXString("keeper")));
    ASSERT_EQ(1, d->setStringValue(g_fidCategoryName, CXString("dee")));
    ASSERT_EQ(1, d->save()) << takeError();
    CInterfacePtr<CCategoryItem> stored = scope.fresh(scope.d);
    CXString user;
    ASSERT_EQ(1, stored->getStringValue(g_fidCategoryAsUser, &user)) << takeError();
    EXPECT_EQ("keeper", utf8Of(user));
    EXPECT_EQ("dee", pathOf(stored));
  });
}

namespace {

struct tTypeChange {
  const char* name;
  tCategoryType type;
  // The data fields set before the save.
  bool volume, directory, original, folderPath, url;
  // The tree call the save makes, or "" for none; 0 for success, else the
  // error and its parameter.
  const char* call;
  unsigned error;
  const char* errorParam;
};

}  // namespace

// Each kind change with its data fields reaches the tree through its own
// call; one without them fails naming the missing fields and leaves the
// tree as it was; the current kind makes no call.
TEST(CategoryItem, EachKindChangeNeedsItsDataFields) {
  const std::vector<tTypeChange> cases = {
      {"Macintosh directory", kCategoryDirectory, true, true, false, false, false, "setDirectoryCategory", 0, ""},
      {"folder path", kCategoryPathDirectory, false, false, false, true, false, "setPathDirectoryCategory", 0, ""},
      {"URL", kCategoryURLDirectory, false, false, false, false, true, "setURLDirectoryCategory", 0, ""},
      {"related", kCategoryRelated, false, false, true, false, false, "setRelatedCategory", 0, ""},
      {"master", kCategoryMaster, false, false, false, false, false, "setMasterCategory", 0, ""},
      {"the current kind", kCategoryNormal, false, false, false, false, false, "", 0, ""},
      {"directory without its directory ID", kCategoryDirectory, true, false, false, false, false, "",
       kCategoryFieldsMissing, "Category mac volume id, Category mac directory id"},
      {"related without its original", kCategoryRelated, false, false, false, false, false, "",
       kCategoryFieldMissing, "Category original id"},
      {"URL without its URL", kCategoryURLDirectory, false, false, false, false, false, "", kCategoryFieldMissing,
       "Category url folder path"},
  };
  inChildProcess([&cases] {
    CategoryItems scope;
    const std::vector<std::string> calls = {"setDirectoryCategory", "setPathDirectoryCategory",
                                            "setURLDirectoryCategory", "setRelatedCategory",
                                            "setMasterCategory", "setCategoryToNormal"};
    for (const tTypeChange& c : cases) {
      SCOPED_TRACE(c.name);
      const int id = scope.engine.add(0, c.name);
      CInterfacePtr<CCategoryItem> category = scope.fresh(id);
      ASSERT_TRUE(category);
      std::vector<int> before;
      for (const std::string& call : calls) before.push_back(scope.counted.calls(call));
      ASSERT_EQ(1, category->setInt32Value(g_fidCategoryType, int(c.type)));
      EXPECT_EQ(c.type, typeOf(category));
      if (c.volume) {
        EXPECT_EQ(1, category->setInt32Value(g_fidCategoryMacVolumeID, 3));
      }
      if (c.directory) {
        EXPECT_EQ(1, category->setInt32Value(g_fidCategoryMacDirectoryID, 4));
      }
      if (c.original) {
        EXPECT_EQ(1, category->setInt32Value(g_fidCategoryOriginalID, scope.a));
      }
      if (c.folderPath) {
        EXPECT_EQ(1, category->setStringValue(g_fidCategoryWinFolderPath, CXString("/srv/x")));
      }
      if (c.url) {
        EXPECT_EQ(1, category->setStringValue(g_fidCategoryURLFolderPath, CXString("http://h/x")));
      }
      if (c.error) {
        EXPECT_EQ(0, category->save());
        EXPECT_EQ(c.errorParam, pendingErrorParam());
        EXPECT_EQ(c.error, takeError());
      } else {
        EXPECT_EQ(1, category->save()) << takeError();
      }
      for (size_t index = 0; index < calls.size(); ++index)
        EXPECT_EQ(before[index] + (calls[index] == c.call ? 1 : 0), scope.counted.calls(calls[index])) << calls[index];
      EXPECT_EQ(c.error ? kCategoryNormal : c.type, typeOf(scope.fresh(id)));
    }
  });
}

TEST(CategoryItem, ADirectoryCategoryTurnsNormalAgain) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> v = scope.fresh(scope.v);
    ASSERT_TRUE(v);
    EXPECT_EQ(kCategoryDirectory, typeOf(v));
    ASSERT_EQ(1, v->setInt32Value(g_fidCategoryType, int(kCategoryNormal)));
    ASSERT_EQ(1, v->save()) << takeError();
    EXPECT_EQ(1, scope.counted.calls("setCategoryToNormal"));
    EXPECT_EQ(kCategoryNormal, typeOf(scope.fresh(scope.v)));
  });
}

// The root has no permission set of its own: the caller's stays as it
// was. It has neither parent nor sibling.
TEST(CategoryItem, TheRootKeepsTheCallersPermissionsAndHasNoParentOrSibling) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> root = scope.fresh(0);
    ASSERT_TRUE(root);
    CInterfacePtr<IPack> pack;
    ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
    ASSERT_EQ(kcomSuccess, pack->putLong(1, 1));
    CPermissions permissions;
    ASSERT_EQ(1, permissions.initialize(CXString(), pack));
    IPack* const given = permissions.peekIPermissionsPack();
    EXPECT_EQ(1, root->getPermissions(&permissions)) << takeError();
    EXPECT_EQ(given, permissions.peekIPermissionsPack());
    unsigned count = 0;
    EXPECT_EQ(kcomSuccess, given->countItems(&count));
    EXPECT_EQ(1u, count);
    CInterfacePtr<CCategoryItem> parent(root);
    CInterfacePtr<CCategoryItem> sibling(root);
    EXPECT_EQ(1, root->getParentCategoryItem(&parent)) << takeError();
    EXPECT_EQ(1, root->getNextSiblingCategoryItem(&sibling)) << takeError();
    EXPECT_FALSE(parent);
    EXPECT_FALSE(sibling);
  });
}

// An item made from the tree has no permission entry: it is fetched from
// the catalog when asked for.
TEST(CategoryItem, AStoredCategoryFetchesItsPermissions) {
  inChildProcess([] {
    CategoryItems scope;
    CInterfacePtr<CCategoryItem> d = scope.fresh(scope.d);
    ASSERT_TRUE(d);
    CPermissions written;
    const CXString user(kServerClerkUID);
    ASSERT_EQ(1, written.addAssignmentRemovement(user, "Perm"_4cc, CXString("$ModifyItem"))) << takeError();
    ASSERT_EQ(1, d->setPermissions(&written)) << takeError();
    ASSERT_EQ(1, d->setStringValue(g_fidCategoryAsUser, CXString("keeper")));
    ASSERT_EQ(1, d->save()) << takeError();
    CPermissions fetched;
    ASSERT_EQ(1, scope.fresh(scope.d)->getPermissions(&fetched)) << takeError();
    EXPECT_EQ(1, fetched.hasPermission(user, CXString("$ModifyItem")));
    EXPECT_EQ(0, fetched.hasPermission(user, CXString("$DeleteItem")));
  });
}

// Deleting a category deletes its related categories and its subtree
// first, each through its own item and its own permission check.
TEST(CategoryItem, DeletingASubtreeChecksEachCategory) {
  withServedCatalog(
      [](ServedLogins& logins, CatalogClientDouble&) { logins.root.context.granted.insert("$DeleteItem"); },
      [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble& served) {
        CategoryRecordSet engine(served.real);
        const int a = engine.add(0, "a");
        const int b = engine.add(a, "b");
        engine.add(b, "c");
        engine.add(a, "e");
        CInterfacePtr<CCategoryItemCollection> categories;
        ASSERT_EQ(1, catalog->newCategoryItemCollection(&categories)) << takeError();
        CInterfacePtr<CCategoryItem> item;
        ASSERT_EQ(1, categories->getCategoryItemByID(a, &item)) << takeError();
        logins.root.context.asked.clear();
        EXPECT_EQ(1, item->deleteItem()) << takeError();
        int deletes = 0;
        for (const std::string& asked : logins.root.context.asked) deletes += asked == "$DeleteItem@item";
        EXPECT_EQ(4, deletes);
        for (int id : {a, b}) {
          int has = -1;
          EXPECT_EQ(1, categories->hasCategoryTreeItem(id, &has));
          EXPECT_EQ(0, has) << id;
        }
        categories->reset();
      });
}

TEST(CategoryItem, ARefusedDeletionDeletesNothing) {
  withServedCatalog([](ServedLogins&, CatalogClientDouble&) {},
                    [](ServedLogins&, CCatalog* catalog, CatalogClientDouble& served) {
                      CategoryRecordSet engine(served.real);
                      const int a = engine.add(0, "a");
                      engine.add(a, "b");
                      CInterfacePtr<CCategoryItemCollection> categories;
                      ASSERT_EQ(1, catalog->newCategoryItemCollection(&categories)) << takeError();
                      CInterfacePtr<CCategoryItem> item;
                      ASSERT_EQ(1, categories->getCategoryItemByID(a, &item)) << takeError();
                      EXPECT_EQ(0, item->deleteItem());
                      EXPECT_EQ("$DeleteItem", pendingErrorParam());
                      EXPECT_EQ(kNotGranted, takeError());
                      int has = 0;
                      EXPECT_EQ(1, categories->hasSubCategories(a, &has));
                      EXPECT_EQ(1, has);
                      categories->reset();
                    });
}

// The write-back is due with a write-metadata mode and a written field
// that links for saving; its bridge's answer is the save's, the tree
// change staying made. Each call hands the catalog's reference in the file
// byte order and a tag that only reads.
namespace {

struct tCategoryWriteBack {
  const char* name;
  int mode;
  bool nameLinked;
  tResultCode bridge;
  bool called;
  int saved;
};

}  // namespace

TEST(CategoryMetadata, AWriteBackIsDueWithAModeAndALinkedFieldAndItsBridgeDecidesTheSave) {
  const std::vector<tCategoryWriteBack> cases = {
      {"mode 0", 0, true, kcomSuccess, false, 1},
      {"no linked field written", 1, false, kcomSuccess, false, 1},
      {"a linked field written", 1, true, kcomSuccess, true, 1},
      {"the bridge fails", 1, true, kcomFailure, true, 0},
  };
  for (const tCategoryWriteBack& c : cases) {
    SCOPED_TRACE(c.name);
    inChildProcess([&c] {
      CategoryItems scope(c.mode);
      if (c.nameLinked) scope.linkOnSave(g_fidCategoryName);
      tResultCode refused = kcomSuccess;
      scope.managers.manager.categoryBridge = [&](const std::string&, int category, ICategoryInformation* tag) {
        refused = tag->setFieldStringValue(category, g_fidCategoryName, nullptr);
        return c.bridge;
      };
      CInterfacePtr<CCategoryItem> b = scope.fresh(scope.b);
      ASSERT_TRUE(b);
      ASSERT_EQ(1, b->setStringValue(g_fidCategoryName, CXString("bee")));
      EXPECT_EQ(c.saved, b->save());
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ("a:bee", pathOf(scope.fresh(scope.b)));
      if (!c.called) {
        EXPECT_TRUE(scope.bridgeCalls().empty());
        return;
      }
      CInterfacePtr<IPack> reference;
      const unsigned char* bytes = nullptr;
      unsigned size = 0;
      ASSERT_EQ(1, scope.catalog->getCatalogReference(&reference));
      ASSERT_EQ(kcomSuccess, reference->swap(1));
      ASSERT_EQ(kcomSuccess, reference->getSize(&size));
      ASSERT_EQ(kcomSuccess, reference->getPtr(&bytes));
      const std::string expected(reinterpret_cast<const char*>(bytes), size);
      reference->releasePtr();
      EXPECT_EQ(std::vector<std::string>{"write category " + std::to_string(scope.b) + " " + std::to_string(size)},
                scope.bridgeCalls());
      EXPECT_EQ(std::vector<std::string>{expected}, scope.managers.manager.categoryReferences);
      EXPECT_EQ(kcomFailure, refused);
    });
  }
}

// A new category is read from the bridges and a deleted one forgotten, each
// sub-category on its own, the removal whatever the write-metadata mode;
// neither leaves an error, also when a bridge fails.
TEST(CategoryMetadata, NewCategoriesAreReadAndDeletedOnesForgottenWithoutAnErrorLeft) {
  for (const tResultCode bridge : {kcomSuccess, kcomFailure}) {
    SCOPED_TRACE(bridge);
    inChildProcess([bridge] {
      CategoryItems scope(0);
      scope.managers.manager.categoryAnswer = bridge;
      CInterfacePtr<CCategoryItem> made = newCategory(scope.edited, "fresh");
      ASSERT_TRUE(made);
      EXPECT_EQ(1, made->save());
      EXPECT_EQ(0u, takeError());
      CInterfacePtr<CCategoryItem> child;
      EXPECT_EQ(1, made->createCategoryItem(CXString("child"), &child));
      EXPECT_EQ(0u, takeError());
      EXPECT_EQ("fresh:child", pathOf(child));
      const std::string fresh = std::to_string(idOf(made)), inner = std::to_string(idOf(child));
      EXPECT_EQ(1, made->deleteItem());
      EXPECT_EQ(0u, takeError());
      int has = -1;
      EXPECT_EQ(1, scope.edited->hasCategoryTreeItem(idOf(child), &has));
      EXPECT_EQ(0, has);
      std::vector<std::string> calls;
      for (const std::string& call : scope.bridgeCalls()) calls.push_back(call.substr(0, call.rfind(' ')));
      ASSERT_EQ(4u, calls.size());
      std::sort(calls.begin() + 2, calls.end());
      EXPECT_EQ((std::vector<std::string>{"read category " + fresh, "read category " + inner,
                                          "remove category " + fresh, "remove category " + inner}),
                calls);
    });
  }
}

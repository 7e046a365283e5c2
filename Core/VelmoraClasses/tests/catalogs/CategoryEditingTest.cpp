// Category editing through the category collection
// (CCategoryItemCollection.h) on real local catalogs, some through a
// category interface double that counts or refuses the catalog's calls:
// chains from paths, related and directory categories, moves, master
// categories, the rights of a served catalog's user and deletion. Each
// case runs in a child process.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"

namespace {

// The error for making a category a master while it lies below another category.
constexpr unsigned kNotTopLevel = 98;
// The error when the user of a served catalog lacks the right an operation asks for; the error's
// parameter names that right.
constexpr unsigned kNotGranted = 22;

// The ID of a category, or -1 if getID writes none. Zero would not do as the start value, because
// it is the ID of the root.
int idOf(CCategoryItem* category) {
  int id = -1;
  category->getID(nullptr, &id);
  return id;
}

// A collection over a record set of its own whose category and record-set
// calls the doubles see.
struct EditedCategories : CategoriesScope {
  // `deaf`: the collection hears none of the catalog's announcements.
  explicit EditedCategories(bool deaf = false)
      : own(client),
        counted(own.categories, deaf),
        records(new CountingCollectionClient(own.records)),
        edited(collectionOver(*this, &counted, records)) {
    // The pointer member has taken a reference of its own to the new object. Releasing the one
    // from its creation leaves the member as the owner.
    records->Release();
    EXPECT_EQ(1, edited->getCategoryTreeCatalogRootCategory(&root)) << takeError();
  }
  // Runs before any member is destroyed, so the collection lets go of the doubles while they still
  // exist. `counted` is a plain member, which no reference could keep alive.
  ~EditedCategories() { edited->reset(); }

  // Creates through the collection under test, so the categories a case sets up count among the
  // calls the doubles see. A failure is reported and gives an empty pointer; it does not end the
  // case.
  CInterfacePtr<CCategoryItem> create(CCategoryItem* parent, const char* name) {
    CInterfacePtr<CCategoryItem> made;
    EXPECT_EQ(1, edited->createCategoryItem(parent, CXString(), CXString(name), &made)) << name << " " << takeError();
    return made;
  }

  // The order of these members matters, because they are initialised as declared: `counted` and
  // `records` are built over parts of `own`, and `edited` over both of them.
  CategoryRecordSet own;
  CategoriesDouble counted;
  CInterfacePtr<CountingCollectionClient> records;
  CInterfacePtr<CCategoryItemCollection> edited;
  CInterfacePtr<CCategoryItem> root;
};

TEST(CategoryEditing, AChainCreatesOnlyWhatIsMissingAndOnlyOnce) {
  inChildProcess([] {
    EditedCategories scope;
    // This creation is the first of the two addCategory calls expected below. The path "a:b" then
    // finds "a" and adds only "b", and asking for the same path again adds nothing.
    const int a = idOf(scope.create(scope.root, "a"));
    CInterfacePtr<CCategoryItem> first, second;
    // A null start means the root, and a colon separates the parts of the path.
    ASSERT_EQ(1, scope.edited->createCategoryItems(nullptr, CXString(), CXString("a:b"), &first)) << takeError();
    EXPECT_EQ(2, scope.counted.calls("addCategory"));
    ASSERT_EQ(1, scope.edited->createCategoryItems(nullptr, CXString(), CXString("a:b"), &second)) << takeError();
    EXPECT_EQ(2, scope.counted.calls("addCategory"));
    EXPECT_EQ(idOf(first), idOf(second));
    CXString path;
    EXPECT_EQ(1, first->getCategoryTreePath(&path));
    EXPECT_EQ("a:b", utf8Of(path));
    CInterfacePtr<CCategoryItem> parent;
    EXPECT_EQ(1, first->getParentCategoryItem(&parent));
    // The new category hangs below the "a" that was there before, not below a second one of the
    // same name.
    EXPECT_EQ(a, idOf(parent));
  });
}

// On a served catalog the announcement of a creation arrives after the
// server's answer, and another announcement (an earlier creation's, another
// client's change) may arrive in between: the copy must still take the new
// category, so that the chain's next part finds its parent.
TEST(CategoryEditing, AChainHoldsWhenAnotherAnnouncementArrivesBeforeEachCreationsOwn) {
  inChildProcess([] {
    // With the collection deaf to announcements, its copy can learn of a new category only from
    // the creation call itself.
    EditedCategories scope(true);
    const int a = idOf(scope.create(scope.root, "a"));
    int catalogID = -1;
    ASSERT_EQ(1, scope.catalog->getID(&catalogID)) << takeError();
    // Set after "a" has been made, so it fires for "b", "c" and "d". It announces a rename of "a"
    // to the name it already has: an announcement that changes nothing, but comes between a
    // creation and the next part of the chain.
    scope.counted.afterCall = [&](const char* name) {
      if (std::string(name) == "addCategory") scope.edited->categoryRenamed(0, catalogID, a, CXString("a"));
    };
    CInterfacePtr<CCategoryItem> deepest;
    ASSERT_EQ(1, scope.edited->createCategoryItems(nullptr, CXString(), CXString("a:b:c:d"), &deepest)) << takeError();
    CXString path;
    EXPECT_EQ(1, deepest->getCategoryTreePath(&path)) << takeError();
    EXPECT_EQ("a:b:c:d", utf8Of(path));
  });
}

TEST(CategoryEditing, AnEmptyPathGivesTheStart) {
  inChildProcess([] {
    EditedCategories scope;
    CInterfacePtr<CCategoryItem> a = scope.create(scope.root, "a");
    CInterfacePtr<CCategoryItem> same, root;
    // With no parts to walk, the result is the category the path starts from: "a" when it is
    // given, and the root with ID 0 when the start is null.
    EXPECT_EQ(1, scope.edited->createCategoryItems(a, CXString(), CXString(), &same));
    EXPECT_EQ(idOf(a), idOf(same));
    EXPECT_EQ(1, scope.edited->createCategoryItems(nullptr, CXString(), CXString(), &root));
    EXPECT_EQ(0, idOf(root));
    // The single call is the one that made "a"; the two empty paths add none.
    EXPECT_EQ(1, scope.counted.calls("addCategory"));
  });
}

TEST(CategoryEditing, ARelatedCategoryJoinsTheTreeButNotTheFoundSet) {
  inChildProcess([] {
    EditedCategories scope;
    CInterfacePtr<CCategoryItem> a = scope.create(scope.root, "a");
    // Making "a" must have added a record to the found set. Without that check, the unchanged
    // count below would also hold if the double saw no such calls at all.
    const int added = scope.records->calls("addRecordByID");
    EXPECT_LT(0, added);
    CInterfacePtr<CCategoryItem> related;
    ASSERT_EQ(1, scope.edited->createRelatedCategoryItem(scope.root, CXString(), a, CXString("r"), &related))
        << takeError();
    EXPECT_EQ(added, scope.records->calls("addRecordByID"));
    int has = 0;
    // The collection still knows the related category as an item, though its record was not added
    // to the found set.
    EXPECT_EQ(1, scope.edited->hasItem(idOf(related), &has));
    EXPECT_EQ(1, has);
    tCategoryType type = 0;
    related->getType(&type);
    EXPECT_EQ(kCategoryRelated, type);
    // The link is followed both ways: from the related category to its original, and from the
    // original to the set of those related to it.
    CInterfacePtr<CCategoryItem> original;
    EXPECT_EQ(1, scope.edited->getOriginalCategory(idOf(related), &original)) << takeError();
    EXPECT_EQ(idOf(a), idOf(original));
    CStdSet<int> aliases;
    EXPECT_EQ(1, scope.edited->getRelatedCategories(idOf(a), &aliases));
    EXPECT_TRUE(aliases.contains(idOf(related)));
    // A related category needs an original, so null in its place is refused.
    EXPECT_EQ(0, scope.edited->createRelatedCategoryItem(scope.root, CXString(), nullptr, CXString("s"), &related));
    EXPECT_EQ(kCategoryRefused, takeError());
  });
}

TEST(CategoryEditing, DirectoryCategoriesHandBackWhatTheyStore) {
  inChildProcess([] {
    EditedCategories scope;
    CInterfacePtr<CCategoryItem> volume, folder, url;
    // The two numbers differ, so the reads below would notice if volume and directory were
    // swapped.
    ASSERT_EQ(1, scope.edited->createDirectoryCategoryItem(scope.root, CXString(), 7, 42, CXString("v"), &volume))
        << takeError();
    ASSERT_EQ(1, scope.edited->createPathDirectoryCategoryItem(scope.root, CXString(), CXString("/data/photos"),
                                                               CXString("f"), &folder))
        << takeError();
    ASSERT_EQ(1, scope.edited->createURLDirectoryCategoryItem(scope.root, CXString(), CXString("http://h/p/"),
                                                              CXString("u"), &url))
        << takeError();
    struct tCase {
      CCategoryItem* made;
      tCategoryType type;
    };
    for (const tCase& c : {tCase{volume, kCategoryDirectory}, tCase{folder, kCategoryPathDirectory},
                           tCase{url, kCategoryURLDirectory}}) {
      // Looked up again by ID, so the type is not taken from the object that the creation
      // returned.
      CInterfacePtr<CCategoryItem> read = scope.item(idOf(c.made));
      tCategoryType type = 0;
      read->getType(&type);
      EXPECT_EQ(c.type, type);
    }
    int volumeID = 0, directoryID = 0;
    CXString path, link;
    CInterfacePtr<CCategoryItem> read = scope.item(idOf(volume));
    EXPECT_EQ(1, read->getInt32Value(g_fidCategoryMacVolumeID, &volumeID)) << takeError();
    EXPECT_EQ(1, read->getInt32Value(g_fidCategoryMacDirectoryID, &directoryID)) << takeError();
    EXPECT_EQ(7, volumeID);
    EXPECT_EQ(42, directoryID);
    read = scope.item(idOf(folder));
    // The path is read from the Windows folder field and must come back exactly as given, with its
    // forward slashes.
    EXPECT_EQ(1, read->getStringValue(g_fidCategoryWinFolderPath, &path)) << takeError();
    EXPECT_EQ("/data/photos", utf8Of(path));
    read = scope.item(idOf(url));
    EXPECT_EQ(1, read->getStringValue(g_fidCategoryURLFolderPath, &link)) << takeError();
    EXPECT_EQ("http://h/p/", utf8Of(link));
  });
}

TEST(CategoryEditing, ARelatedParentIsRefusedBeforeTheCatalogIsAskedAndTheRootAllowed) {
  inChildProcess([] {
    EditedCategories scope;
    CInterfacePtr<CCategoryItem> a = scope.create(scope.root, "a");
    CInterfacePtr<CCategoryItem> b = scope.create(a, "b");
    CInterfacePtr<CCategoryItem> related;
    ASSERT_EQ(1, scope.edited->createRelatedCategoryItem(scope.root, CXString(), a, CXString("r"), &related));
    // The collection recognises the related parent by itself. The double therefore counts no
    // setParentCategory call, and "b" stays below "a" until the next move.
    EXPECT_EQ(0, scope.edited->setParentCategory(b, related));
    EXPECT_EQ(kCategoryRefused, takeError());
    EXPECT_EQ(0, scope.counted.calls("setParentCategory"));
    // The root is accepted as a parent. The path of "b" shrinks from "a:b" to "b", which shows
    // that the collection's copy has followed the move.
    EXPECT_EQ(1, scope.edited->setParentCategory(b, scope.root)) << takeError();
    CXString path;
    EXPECT_EQ(1, scope.edited->getCategoryTreePath(idOf(b), &path));
    EXPECT_EQ("b", utf8Of(path));
    // A colon inside a name is doubled in the path, so "c:d" reads "c::d" and cannot be taken for
    // a category "d" below "c".
    EXPECT_EQ(1, scope.edited->setCategoryName(b, CXString("c:d"))) << takeError();
    EXPECT_EQ(1, scope.edited->getCategoryTreePath(idOf(b), &path));
    EXPECT_EQ("c::d", utf8Of(path));
  });
}

TEST(CategoryEditing, OnlyATopLevelCategoryBecomesAMaster) {
  inChildProcess([] {
    EditedCategories scope;
    CInterfacePtr<CCategoryItem> a = scope.create(scope.root, "a");
    CInterfacePtr<CCategoryItem> b = scope.create(a, "b");
    // "b" lies below "a", so the collection refuses before the catalog is asked, as the count of 0
    // shows. The top-level "a" goes through and changes its type.
    EXPECT_EQ(0, scope.edited->setMasterCategory(b));
    EXPECT_EQ(kNotTopLevel, takeError());
    EXPECT_EQ(0, scope.counted.calls("setMasterCategory"));
    EXPECT_EQ(1, scope.edited->setMasterCategory(a)) << takeError();
    tCategoryType type = 0;
    scope.item(idOf(a))->getType(&type);
    EXPECT_EQ(kCategoryMaster, type);
  });
}

TEST(CategoryEditing, ARefusedChangeLeavesTheTreeAsItWas) {
  inChildProcess([] {
    EditedCategories scope;
    CInterfacePtr<CCategoryItem> a = scope.create(scope.root, "a");
    // The double refuses the rename in the catalog's place. The path comes from the collection, so
    // it would show "z" if the copy were changed before the catalog had agreed.
    scope.counted.failing.insert("setCategoryName");
    EXPECT_EQ(0, scope.edited->setCategoryName(a, CXString("z")));
    EXPECT_EQ(kCategoryRefused, takeError());
    CXString path;
    EXPECT_EQ(1, scope.edited->getCategoryTreePath(idOf(a), &path));
    EXPECT_EQ("a", utf8Of(path));
  });
}

// On a served catalog the server's user decides: a creation needs
// "$CreateItem" on the parent, a change "$ModifyItem" on the category, and
// a refusal changes nothing.
TEST(CategoryEditing, ARemoteUserWithoutTheRightChangesNothing) {
  withServedCatalog([](ServedLogins&, CatalogClientDouble&) {},
                    [](ServedLogins& logins, CCatalog* catalog, CatalogClientDouble&) {
                      CInterfacePtr<CCategoryItemCollection> categories;
                      ASSERT_EQ(1, catalog->newCategoryItemCollection(&categories)) << takeError();
                      CInterfacePtr<CCategoryItem> root;
                      ASSERT_EQ(1, categories->getCategoryTreeCatalogRootCategory(&root)) << takeError();
                      // The total is asked for with nothing expanded and no visible count.
                      // Comparing it before and after shows that the refused creation left no
                      // category in the copy.
                      unsigned before = 0;
                      EXPECT_EQ(1, categories->countCategoryTreeItems(CStdSet<int>(), nullptr, &before));
                      CInterfacePtr<CCategoryItem> made;
                      EXPECT_EQ(0, categories->createCategoryItem(root, CXString(), CXString("a"), &made));
                      // The parameter is read while the error is still pending, so it has to come
                      // before takeError.
                      EXPECT_EQ("$CreateItem", pendingErrorParam());
                      EXPECT_EQ(kNotGranted, takeError());
                      unsigned after = 0;
                      EXPECT_EQ(1, categories->countCategoryTreeItems(CStdSet<int>(), nullptr, &after));
                      EXPECT_EQ(before, after);

                      // The right is added to the same login and works for the collection already
                      // open, so a refusal is not remembered.
                      logins.root.context.granted.insert("$CreateItem");
                      ASSERT_EQ(1, categories->createCategoryItem(root, CXString(), CXString("a"), &made))
                          << takeError();
                      // The right to create does not include the right to change, not even for a
                      // category this user has just made.
                      EXPECT_EQ(0, categories->setCategoryName(made, CXString("b")));
                      EXPECT_EQ("$ModifyItem", pendingErrorParam());
                      EXPECT_EQ(kNotGranted, takeError());
                      CXString path;
                      EXPECT_EQ(1, categories->getCategoryTreePath(idOf(made), &path)) << takeError();
                      EXPECT_EQ("a", utf8Of(path));
                      // Three attempts, three questions: the refused creation, the granted one and
                      // the refused rename. The rights are asked for with each edit.
                      EXPECT_EQ((std::vector<std::string>{"$CreateItem@item", "$CreateItem@item", "$ModifyItem@item"}),
                                logins.root.context.asked);
                      // The collection gives up what it holds while the served catalog is still
                      // there.
                      categories->reset();
                    });
}

// Related categories first, then each subtree depth first, then the
// category itself.
TEST(CategoryEditing, DeletingTakesRelatedThenSubtreesThenTheCategory) {
  inChildProcess([] {
    EditedCategories scope;
    RecordingCategoriesListener listener;
    // The tree is a, below it b, below that c, and r at the top level as a category related to
    // "a". Deleting "a" must therefore announce r, c, b and a, in that order.
    CInterfacePtr<CCategoryItem> a = scope.create(scope.root, "a");
    CInterfacePtr<CCategoryItem> b = scope.create(a, "b");
    CInterfacePtr<CCategoryItem> c = scope.create(b, "c");
    CInterfacePtr<CCategoryItem> related;
    ASSERT_EQ(1, scope.edited->createRelatedCategoryItem(scope.root, CXString(), a, CXString("r"), &related));
    // Registered once the tree stands, so the creations are not recorded.
    ASSERT_EQ(1, scope.edited->registerUpdateInterface(IID_ICategoriesListener, &listener));
    EXPECT_EQ(1, scope.edited->deleteItem(idOf(a))) << takeError();
    std::vector<std::string> deleted;
    // Other events may come with a deletion, so the comparison is limited to those whose text
    // starts with "categoryDeleted".
    for (const std::string& event : listener.events())
      if (event.rfind("categoryDeleted", 0) == 0) deleted.push_back(event);
    EXPECT_EQ((std::vector<std::string>{"categoryDeleted " + std::to_string(idOf(related)),
                                        "categoryDeleted " + std::to_string(idOf(c)),
                                        "categoryDeleted " + std::to_string(idOf(b)),
                                        "categoryDeleted " + std::to_string(idOf(a))}),
              deleted);
    // The listener is declared after the scope and is destroyed before it, so the collection must
    // forget it here.
    scope.edited->unregisterUpdateInterface(IID_ICategoriesListener, &listener);
  });
}

TEST(CategoryEditing, ADeletionFailingHalfWayKeepsWhatItDeleted) {
  inChildProcess([] {
    EditedCategories scope;
    CInterfacePtr<CCategoryItem> a = scope.create(scope.root, "a");
    CInterfacePtr<CCategoryItem> b = scope.create(a, "b");
    CInterfacePtr<CCategoryItem> c = scope.create(a, "c");
    // The first deleteCategory call goes through and the second is refused. "b" is deleted, "c" is
    // refused, and "a" stays because its turn comes after its subtrees.
    scope.counted.failingAfter["deleteCategory"] = 1;
    EXPECT_EQ(0, scope.edited->deleteItem(idOf(a)));
    EXPECT_EQ(kCategoryRefused, takeError());
    // The deletion is not undone: "b" stays gone though the whole call failed, and the
    // collection's copy shows this same half-finished state.
    int has = -1;
    EXPECT_EQ(1, scope.edited->hasItem(idOf(b), &has));
    EXPECT_EQ(0, has);
    EXPECT_EQ(1, scope.edited->hasItem(idOf(c), &has));
    EXPECT_EQ(1, has);
    EXPECT_EQ(1, scope.edited->hasItem(idOf(a), &has));
    EXPECT_EQ(1, has);
  });
}

}  // namespace

// The categories of the cataloger asset tag (CCatalogerAssetTag.h) on a
// real local catalog with a category tree built through the engine: texts
// that become assigned categories, the root below which a source files
// them, the assigned list in step with the record's categories value, and
// directory categories found by folder IDs, URL and Windows path. Each
// case runs in a child process.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoriesFieldValue.h"
#include "CCategoryItemCollection.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CLayout.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "CGUIDUtils.h"
#include "FourCharCode.h"
#include "ICategoryInformation.h"
#include "ICategoryList.h"
#include "IIDList.h"
#include "IPack.h"
#include "ITable.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "cataloging/AssetTagTestSupport.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/LocalCatalogTestSupport.h"
#include "comsComponentsFactory.h"
#include "guidToString.h"
#include "intf_IOptions.h"
#include "ofiFiles.h"
#include "uStringUtils.h"

namespace {

// The tag's catalog with a category tree, and module B attached, whose
// categories field files at the top; module A files below "Keywords:Auto".
struct CategoryTag : TagScope {
  // The base TagScope is built before the members, so its `client` is ready when `engine` takes
  // it. With the default 0 the catalog keeps its own setting, which the options test at the end of
  // this group reads back as 0.
  explicit CategoryTag(int keepNamesUnique = 0) : engine(client) {
    if (keepNamesUnique) {
      CInterfacePtr<IPack> settings;
      EXPECT_EQ(kcomSuccess, createRecPackInstance(&settings));
      // This is the setting that the tag answers as oidKeepCategoriesUnique. It is put into the
      // catalog here, before a test makes its tag or adds a category.
      settings->putBool("UKWN"_4cc, 1);
      EXPECT_EQ(kcomSuccess, client->setProperties(0, settings)) << takeError();
    }
    // Linking names a master path but makes no category: a test that wants "Keywords" or
    // "Keywords:Auto" to exist adds them itself, and the master category test relies on their
    // absence in its last case.
    linkCategories({{kModuleA, g_fidCategories, "Keywords:Auto"}, {kModuleB, g_fidCategories, ""}});
    EXPECT_EQ(1, catalog->getAllCategoriesItemCollection(&all)) << takeError();
  }

  // A tag over the record with module `module` attached.
  CInterfacePtr<IAssetInformation> attached(const _GUID& module) {
    // The tag is handed a plain pointer to the member `source`. Tests therefore declare the tag
    // after the scope: locals are destroyed in reverse order, so the tag lets go while the source
    // still exists. Settings of `source` that a test needs, such as its master category, are made
    // before this call. A tag that could not be made comes back empty, which the tests assert on.
    CInterfacePtr<IAssetInformation> made = tag(kCatalogerAssetTagAdding);
    if (made) attach(made, module, &source);
    return made;
  }
  // The ID of the category at `path`, -1 when there is none.
  int at(const char* path) {
    // Asking for a path that does not exist is normal here, so the lookup is silenced and its
    // error dropped. The reset also runs after a successful lookup and would wipe an error left by
    // the code under test, so a test calls takeError() first and at() afterwards.
    int id = -1;
    CuerSilentScope silent;
    if (!all->getCategoryTreeItemIDByPath(CXString(path), &id)) id = -1;
    uerResetError();
    return id;
  }
  // The categories the record's value holds.
  std::vector<int> assigned() {
    // The IDs come in the order of the value's set, not in the order of assignment. In the first
    // test the lines give Italy, Food and then Places, yet the expected vector starts with Places,
    // which was made first. Expected vectors have to be written in that order.
    CInterfacePtr<CCategoriesFieldValue> value;
    CStdSet<int> ids;
    // `item` is a smart pointer, and dynamic_cast to a pointer type needs a plain pointer to start
    // from; the static_cast supplies it.
    auto* const record = dynamic_cast<CRecordItem*>(static_cast<CItem*>(item));
    EXPECT_TRUE(record);
    std::vector<int> out;
    if (!record || !record->getCategoriesValue(&value) || !value->getIDs(&ids)) return out;
    CStdSet<int>::CIterator it;
    int id = 0;
    ids.iterator(&it);
    while (it.next(&id)) out.push_back(id);
    return out;
  }
  // Taken before and after a write, the number shows whether the write found an existing category
  // or made a new one.
  unsigned categoryCount() {
    CStdSet<int> ids;
    EXPECT_EQ(1, all->getSubCategories(0, 0, &ids)) << takeError();
    return ids.size();
  }

  CategoryRecordSet engine;
  CInterfacePtr<CAllCategoriesItemCollection> all;
  // It describes a single field, the categories, which is all that these tests write through a
  // source.
  TestFieldSupport source{{{g_fidCategories, 0, 0, {}}}};
};

// Widens each byte to one unit and adds the closing zero, so even an empty text yields a valid
// pointer to a terminated string. The cast to unsigned char keeps bytes above 0x7F from being
// sign-extended where char is signed: 0xE9 becomes 0x00E9, not 0xFFE9. No UTF-8 is decoded, so the
// texts are meant to be ASCII.
std::vector<unsigned short> units(const char* text) {
  std::vector<unsigned short> out;
  for (const char* c = text; *c; ++c) out.push_back(static_cast<unsigned char>(*c));
  out.push_back(0);
  return out;
}

}  // namespace

// Each line is a path below the root; empty lines are skipped; a related
// category stands for its original.
TEST(AssetTagCategories, TextsAssignTheCategoriesOfTheirLinesMakingTheMissingOnes) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    const int places = scope.engine.add(0, "Places");
    int related = 0;
    // "Where" is a second entry at the top that refers to Places. Its own ID, `related`, is
    // expected nowhere in the result: the line "Where" must come out as `places`.
    ASSERT_EQ(kcomSuccess, scope.engine.categories->addRelatedCategory(0, places, CXString("Where"), &related));
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    // Both CR and LF end a line, so "\r\n\r" between Italy and Food yields nothing but empty
    // lines. Three lines remain: "Travel:Italy", "Food" and "Where".
    EXPECT_EQ(kcomSuccess, writeText(tag, g_fidCategories, "Travel:Italy\r\n\rFood\nWhere"));
    // The result of the write is not enough, because a text with a failing line also returns
    // kcomSuccess, as the next test shows. The pending error is what tells the two apart.
    EXPECT_EQ(0u, takeError());
    const int travel = scope.at("Travel"), italy = scope.at("Travel:Italy"), food = scope.at("Food");
    EXPECT_NE(-1, travel);
    EXPECT_NE(-1, italy);
    EXPECT_NE(-1, food);
    // Travel is made on the way to Italy but is not assigned; a line assigns just the last
    // category of its path.
    EXPECT_EQ((std::vector<int>{places, italy, food}), scope.assigned());
    CInterfacePtr<IAssetTagCategories> list = tagPart<IAssetTagCategories>(tag, IID_IAssetTagCategories);
    int count = -1, first = -1;
    EXPECT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(3, count);
    // Unlike assigned(), the tag's list starts with the category of the first line. Indexes count
    // from 0, so with three entries index 3 is already past the end.
    EXPECT_EQ(kcomSuccess, list->getIndCategory(0, &first));
    EXPECT_EQ(italy, first);
    EXPECT_EQ(kcomFailure, list->getIndCategory(3, &first));
  });
}

// A line that cannot be made ends the text: the lines before it stay
// assigned, those after it are not looked at.
TEST(AssetTagCategories, AFailingLineEndsTheTextWithTheEarlierLinesAssigned) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    const int places = scope.engine.add(0, "Places");
    int related = 0;
    ASSERT_EQ(kcomSuccess, scope.engine.categories->addRelatedCategory(0, places, CXString("Where"), &related));
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    // "Where" is a related category, and the path below it cannot be made. The write still reports
    // success; the failure shows in the pending error, which must be taken before at() resets it.
    EXPECT_EQ(kcomSuccess, writeText(tag, g_fidCategories, "Ok\rWhere:Inside\rLater"));
    EXPECT_NE(0u, takeError());
    EXPECT_EQ(std::vector<int>{scope.at("Ok")}, scope.assigned());
    EXPECT_EQ(-1, scope.at("Later"));
  });
}

// With unique names the last name of a line, "::" read as one colon, finds
// a category anywhere in the tree.
TEST(AssetTagCategories, WithUniqueNamesTheLastNameFindsTheCategoryAnywhere) {
  inChildProcess([] {
    CategoryTag scope(1);
    ASSERT_TRUE(scope.item);
    // The inner add makes Staff at the top and its ID becomes the parent of the outer one. add()
    // takes a name, not a path, so the colon in "Smith:Jones" is part of that one name.
    const int smith = scope.engine.add(scope.engine.add(0, "Staff"), "Smith:Jones");
    const unsigned before = scope.categoryCount();
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    // The single colon separates "People" from "Smith::Jones", and the doubled one stands for a
    // colon within the name. The last name is thus "Smith:Jones", which exists below Staff, so the
    // leading "People" is neither needed nor made.
    EXPECT_EQ(kcomSuccess, writeText(tag, g_fidCategories, "People:Smith::Jones"));
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(std::vector<int>{smith}, scope.assigned());
    EXPECT_EQ(before, scope.categoryCount());
    EXPECT_EQ(-1, scope.at("People"));
  });
}

// A module field's master category path roots the source's categories at
// its deepest existing part, at the top when none of it exists.
TEST(AssetTagCategories, TheMasterCategoryOfTheModuleFieldRootsItsCategories) {
  struct tCase {
    const char* name;
    // Names made one below the other.
    std::vector<const char*> chain;
    // The full path from the top of the tree where "Sea" must end up.
    const char* expected;
  };
  const std::vector<tCase> cases = {
      {"whole path", {"Keywords", "Auto"}, "Keywords:Auto:Sea"},
      {"leading part", {"Keywords"}, "Keywords:Sea"},
      {"nothing", {}, "Sea"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    inChildProcess([&c] {
      CategoryTag scope;
      ASSERT_TRUE(scope.item);
      int parent = 0;
      // Each new category becomes the parent of the next, starting from 0, the top. {"Keywords",
      // "Auto"} gives Keywords and then Keywords:Auto; an empty chain leaves the tree without any
      // part of the master path.
      for (const char* name : c.chain) parent = scope.engine.add(parent, name);
      CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleA);
      ASSERT_TRUE(tag);
      CInterfacePtr<ICategoryList> list = tagPart<ICategoryList>(tag, IID_ICategoryList);
      // The name is passed without any path, so where the category lands depends on the root that
      // the tag worked out for module A.
      std::vector<unsigned short> sea = units("Sea");
      int made = -1, found = -1;
      EXPECT_EQ(kcomSuccess, list->addCategory(sea.data(), 0, &made)) << takeError();
      EXPECT_EQ(scope.at(c.expected), made);
      // The same bare name must lead back to the same category, which shows that finding starts
      // from the same root as adding.
      EXPECT_EQ(kcomSuccess, list->findCategory(sea.data(), &found));
      EXPECT_EQ(made, found);
    });
  }
}

// Without a master category of its module field, texts of the categories
// field go below the source's default master category.
TEST(AssetTagCategories, TheSourcesDefaultMasterCategoryRootsTheCategoriesField) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    scope.engine.add(0, "Keywords");
    // This has to be set before attached() hands the source to the tag. "Keywords" already exists
    // in the tree, so the whole default path can serve as the root.
    scope.source.masterCategory = "Keywords";
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    EXPECT_EQ(kcomSuccess, writeText(tag, g_fidCategories, "Sea"));
    EXPECT_EQ(0u, takeError());
    // at() gives -1 for a missing path, so this check makes sure that the next line compares with
    // a real category.
    EXPECT_NE(-1, scope.at("Keywords:Sea"));
    EXPECT_EQ(std::vector<int>{scope.at("Keywords:Sea")}, scope.assigned());
    // Reading gives the path relative to the root: "Sea", not "Keywords:Sea". A text that is read
    // can therefore be written again through the same source without repeating the master path.
    EXPECT_EQ("Sea", readText(tag, g_fidCategories));
  });
}

// The list and the record's value change together; removeAll also takes
// what others assigned after the tag was made.
TEST(AssetTagCategories, TheAssignedListFollowsTheRecordsCategories) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    const int a = scope.engine.add(0, "a"), b = scope.engine.add(0, "b"), c = scope.engine.add(0, "c");
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    CInterfacePtr<IAssetTagCategories> list = tagPart<IAssetTagCategories>(tag, IID_IAssetTagCategories);
    int count = -1;
    EXPECT_EQ(kcomSuccess, list->add(a));
    // Adding a category twice is accepted but has no further effect: after a, a, b the count is 2.
    EXPECT_EQ(kcomSuccess, list->add(a));
    EXPECT_EQ(kcomSuccess, list->add(b));
    EXPECT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(2, count);
    // remove() goes by position and removeByID() by category. Position 0 holds a, so b is left;
    // after a is added again, removing b by its ID leaves a.
    EXPECT_EQ(kcomSuccess, list->remove(0));
    EXPECT_EQ((std::vector<int>{b}), scope.assigned());
    EXPECT_EQ(kcomSuccess, list->add(a));
    EXPECT_EQ(kcomSuccess, list->removeByID(b));
    EXPECT_EQ((std::vector<int>{a}), scope.assigned());

    // From here c is assigned through the record's value, bypassing the tag's list. The record
    // then holds a and c, although the list was asked to add a alone, and removeAll() has to clear
    // both.
    CInterfacePtr<CCategoriesFieldValue> value;
    auto* const record = dynamic_cast<CRecordItem*>(static_cast<CItem*>(scope.item));
    ASSERT_EQ(1, record->getCategoriesValue(&value));
    ASSERT_EQ(1, value->addID(c));
    ASSERT_EQ(1, record->setCategoriesValue(value));
    EXPECT_EQ(kcomSuccess, list->removeAll());
    EXPECT_TRUE(scope.assigned().empty());
    EXPECT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(0, count);
  });
}

// A category record has no categories of its own to assign.
TEST(AssetTagCategories, ACategoryRecordHasNoAssignedList) {
  inChildProcess([] {
    CategoryTag scope;
    const int a = scope.engine.add(0, "a");
    CInterfacePtr<CCategoryItem> category;
    ASSERT_EQ(1, scope.all->getCategoryItemByID(a, &category)) << takeError();
    CInterfacePtr<IAssetTagCategories> list;
    // The tag is made directly, with a category in the place of the asset record, and is asked for
    // its list of assigned categories at once. No source is attached, since the refusals below
    // depend on the kind of record.
    ASSERT_EQ(
        1, CCatalogerAssetTag::newObject(CXString(), CXString(), scope.catalog, category, -1, kCatalogerAssetTagAdding,
                                         nullptr, nullptr, IID_IAssetTagCategories, reinterpret_cast<void**>(&list)))
        << takeError();
    int count = -1;
    // Counting still succeeds and gives 0, so a caller may loop over the list without a special
    // case. Changing it fails with error 8000, and so does removeAll(), even though there is
    // nothing to remove.
    EXPECT_EQ(kcomSuccess, list->getCount(&count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(kcomFailure, list->add(a));
    EXPECT_EQ(8000u, takeError());
    EXPECT_EQ(kcomFailure, list->removeAll());
    EXPECT_EQ(8000u, takeError());
  });
}

// Folders are found by URL first and by their IDs else; a category found by
// its IDs or its Windows path learns the URL once.
TEST(AssetTagCategories, DirectoryCategoriesAreFoundByURLIDsAndPath) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    CInterfacePtr<ICategoryList2> list = tagPart<ICategoryList2>(tag, IID_ICategoryList2);
    CInterfacePtr<ICategoryList> first = tagPart<ICategoryList>(tag, IID_ICategoryList);
    std::vector<unsigned short> empty = units(""), folder = units("file:///Volumes/Disk/Photos/"),
                                other = units("file:///elsewhere/"), photos = units("Photos");
    int made = -1, found = -1;
    // The category is made with the folder IDs 3 and 4. The tree has not yet been given the URL in
    // `folder`, so the first lookup that passes it can succeed through the IDs alone.
    ASSERT_EQ(kcomSuccess, list->addDirectoryCategory(0, empty.data(), 3, 4, photos.data(), &made)) << takeError();
    EXPECT_EQ(kcomSuccess, list->findDirectoryCategory(empty.data(), 3, 4, &found));
    EXPECT_EQ(made, found);
    EXPECT_EQ(kcomSuccess, list->findDirectoryCategory(folder.data(), 3, 4, &found));
    EXPECT_EQ(made, found);
    // The IDs match again, so the call succeeds, but the category has already learned `folder` and
    // must keep it. The lookups by URL below confirm this: `folder` finds the category and `other`
    // does not.
    EXPECT_EQ(kcomSuccess, list->findDirectoryCategory(other.data(), 3, 4, &found));
    // Cleared because the earlier lookups already left the right ID here; without this, a lookup
    // that wrote nothing would still pass the comparison.
    found = -1;
    EXPECT_EQ(kcomSuccess, list->findURLPathCategory(folder.data(), &found));
    EXPECT_EQ(made, found);
    EXPECT_EQ(kcomFailure, list->findURLPathCategory(other.data(), &found));
    // Both IDs have to match: 3 is right, but 5 is not the 4 that was stored.
    EXPECT_EQ(kcomFailure, first->findDirIDCategory(3, 5, &found));
    EXPECT_EQ(8008u, takeError());

    unsigned type = 0;
    int parent = -1;
    EXPECT_EQ(kcomSuccess, list->getCategoryType(made, &type));
    EXPECT_EQ(kCategoryDirectory, type);
    EXPECT_EQ(kcomSuccess, list->getParentCategory(made, &parent));
    // Parent 0 stands for the top of the tree, the same value that was passed when the category
    // was added.
    EXPECT_EQ(0, parent);
  });
}

// A folder known by its Windows path only is found so and learns its URI.
TEST(AssetTagCategories, AWindowsPathFindsItsCategoryAndGivesItTheURI) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    CInterfacePtr<ICategoryList> list = tagPart<ICategoryList>(tag, IID_ICategoryList);
    std::vector<unsigned short> path = units("\\\\server\\Photos\\2024"), name = units("2024");
    int made = -1, found = -1;
    ASSERT_EQ(kcomSuccess, list->addDirPathCategory(path.data(), name.data(), 0, &made)) << takeError();
    CXString uri;
    // The expected URI comes from the library's own conversion, so the test does not fix how a
    // server path is spelled as a URI.
    ASSERT_EQ(1, ufiGetURIfromWindowsPath(CXString(path.data()), &uri));
    // Known by its Windows path only, as categories of older catalogs are.
    CInterfacePtr<CCategoryItem> category;
    CXString stored;
    ASSERT_EQ(1, scope.all->getCategoryItemByID(made, &category));
    // Without the stored URL the next lookup can match by the Windows path alone, and a URI found
    // afterwards must have been put there by that lookup.
    ASSERT_EQ(1, category->clearValue(g_fidCategoryURLFolderPath));
    ASSERT_EQ(1, category->save(CXString())) << takeError();
    EXPECT_EQ(kcomSuccess, list->findDirPathCategory(path.data(), &found)) << takeError();
    EXPECT_EQ(made, found);
    // The item is let go and fetched again, so the URI is read from the category as the tree hands
    // it out after the lookup.
    category = nullptr;
    ASSERT_EQ(1, scope.all->getCategoryItemByID(made, &category));
    ASSERT_EQ(1, category->getStringValue(g_fidCategoryURLFolderPath, &stored));
    EXPECT_EQ(utf8Of(uri), utf8Of(stored));
    std::vector<unsigned short> unknown = units("\\\\server\\None");
    EXPECT_EQ(kcomFailure, list->findDirPathCategory(unknown.data(), &found));
  });
}

// Tree questions and related categories through the second list.
TEST(AssetTagCategories, TheTreeAnswersNamesSubCategoriesAndRelatedOnes) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    const int top = scope.engine.add(0, "Top"), one = scope.engine.add(top, "One"), two = scope.engine.add(top, "Two");
    CInterfacePtr<IAssetInformation> tag = scope.attached(kModuleB);
    ASSERT_TRUE(tag);
    CInterfacePtr<ICategoryList2> list = tagPart<ICategoryList2>(tag, IID_ICategoryList2);
    // The starting values are ones that no right answer has, so an output that was left untouched
    // shows up in the checks.
    unsigned count = 99;
    int sub = -1, related = -1;
    EXPECT_EQ(kcomSuccess, list->countSubCategories(top, &count));
    EXPECT_EQ(2u, count);
    // Subcategories are numbered from 0: of the two below Top, index 1 is Two and index 2 is past
    // the end.
    EXPECT_EQ(kcomSuccess, list->getIndSubCategory(top, 1, &sub));
    EXPECT_EQ(two, sub);
    EXPECT_EQ(kcomFailure, list->getIndSubCategory(top, 2, &sub));
    EXPECT_EQ(kcomSuccess, list->countSubCategories(one, &count));
    EXPECT_EQ(0u, count);
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, list->getCategoryName(one, &name));
    EXPECT_EQ("One", CXString(name).getUTF8String());
    // The name is a string handed over to the caller, who has to dispose of it after use; the
    // comparison therefore comes first.
    uStringDispose(name);
    std::vector<unsigned short> alias = units("Alias");
    EXPECT_EQ(kcomSuccess, list->addRelatedCategory(alias.data(), 0, one, &related)) << takeError();
    unsigned type = 0;
    EXPECT_EQ(kcomSuccess, list->getCategoryType(related, &type));
    EXPECT_EQ(kCategoryRelated, type);
    // No category has the ID 9999, and a related category needs an existing original. The error
    // this leaves is dropped, as the test checks just the result.
    EXPECT_EQ(kcomFailure, list->addRelatedCategory(alias.data(), 0, 9999, &related));
    uerResetError();
  });
}

// ---- Field values of categories

namespace {

const _GUID kCategoryNote = tagTestField(40), kCategoryLog = tagTestField(41);

// CategoryTag with the category fields kCategoryNote and kCategoryLog
// (appending), and two categories.
struct CategoryValues : CategoryTag {
  // The CategoryTag part is complete by now, so the catalog and `engine` can be used. The fields
  // are added before any tag is made. Both sources get a result for category fields through a
  // pointer, which is why `success` is a member, declared ahead of `a` and `b` so that it outlives
  // them.
  CategoryValues() {
    addCategoryField(kCategoryNote, "Note", false, false);
    addCategoryField(kCategoryLog, "Log", true, false);
    first = engine.add(0, "first");
    second = engine.add(0, "second");
    a.categoryResult = &success;
    b.categoryResult = &success;
  }

  // A tag for `purpose` with module `module` attached, asked for its
  // category information.
  CInterfacePtr<ICategoryInformation> values(const _GUID& module, TestFieldSupport* support,
                                             tCatalogerAssetTagPurpose purpose = kCatalogerAssetTagAdding) {
    // `made` goes away on return, but the interface handed back holds its own reference to the tag
    // and keeps it alive. An empty pointer means that the tag could not be made.
    CInterfacePtr<IAssetInformation> made = tag(purpose);
    if (!made) return CInterfacePtr<ICategoryInformation>();
    attach(made, module, support);
    return tagPart<ICategoryInformation>(made, IID_ICategoryInformation);
  }
  // The stored text of `field` of `category`, read afresh.
  std::string stored(int category, const _GUID& field) {
    // A new collection is used so that the text comes from the catalog and not from an item that
    // `all` may still hold. Tests can thus tell a saved value from one that was merely set.
    // "<failed>" matches no expected text, so a failed read cannot pass for a value.
    CInterfacePtr<CCategoryItemCollection> fresh;
    CInterfacePtr<CCategoryItem> item;
    EXPECT_EQ(1, catalog->newCategoryItemCollection(&fresh)) << takeError();
    if (!fresh || !fresh->getCategoryItemByID(category, &item)) return "<failed>";
    const std::string text = textIn(item, field);
    fresh->reset();
    return text;
  }

  const tResultCode success = kcomSuccess;
  // `a` also describes kUnlinked, a field that leads to no field of the categories. `b` describes
  // just the two that do.
  TestFieldSupport a{{{kCategoryNote, 0, 0, {}}, {kCategoryLog, 0, 0, {}}, {kUnlinked, 0, 0, {}}}};
  TestFieldSupport b{{{kCategoryNote, 0, 0, {}}, {kCategoryLog, 0, 0, {}}}};
  int first = 0, second = 0;
};

tResultCode writeCategoryText(ICategoryInformation* tag, int category, const _GUID& field, const char* text) {
  std::vector<unsigned short> value = units(text);
  return tag->setFieldStringValue(category, field, value.data());
}

std::vector<int> idsOf(IUnsortedIDList* list) {
  int count = 0, got = 0;
  EXPECT_EQ(kcomSuccess, list->countIDs(&count));
  // One element more than needed gives getIDs a valid buffer even when the list is empty. The
  // vector is then cut to the number of IDs actually delivered.
  std::vector<int> ids(size_t(count) + 1);
  EXPECT_EQ(kcomSuccess, list->getIDs(0, count, ids.data(), &got));
  ids.resize(size_t(got));
  return ids;
}

}  // namespace

// Across modules the first value of a category's field wins, each category
// on its own; append fields join texts; every write is saved at once.
TEST(AssetTagCategoryValues, TheFirstValueOfEachCategorysFieldWinsAndIsSavedAtOnce) {
  inChildProcess([] {
    CategoryValues scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    // The sources are attached to the same tag one after the other, first A and later B, because
    // the rule under test concerns values that meet across modules. The interface asked for here
    // stays in use after the second attach.
    TagScope::attach(tag, kModuleA, &scope.a);
    CInterfacePtr<ICategoryInformation> values = tagPart<ICategoryInformation>(tag, IID_ICategoryInformation);
    int can = -1;
    EXPECT_EQ(kcomSuccess, values->canSetFieldValue(scope.first, kCategoryNote, &can));
    EXPECT_EQ(1, can);
    EXPECT_EQ(kcomSuccess, writeCategoryText(values, scope.first, kCategoryNote, "from a"));
    EXPECT_EQ(kcomSuccess, writeCategoryText(values, scope.first, kCategoryLog, "one"));
    // Once the note has a value it can no longer be set, not even by the module that wrote it. The
    // log stays open, as the check after "two" shows, because it appends.
    EXPECT_EQ(kcomSuccess, values->canSetFieldValue(scope.first, kCategoryNote, &can));
    EXPECT_EQ(0, can);
    EXPECT_EQ(kcomSuccess, values->canSetFieldValue(scope.first, kUnlinked, &can));
    EXPECT_EQ(0, can);
    // Writing to a field without a link succeeds and does nothing. Sources may thus offer values
    // for which the catalog has no place without causing an error; canSetFieldValue() is the way
    // to find out beforehand.
    EXPECT_EQ(kcomSuccess, writeCategoryText(values, scope.first, kUnlinked, "nowhere"));

    TagScope::attach(tag, kModuleB, &scope.b);
    // The write reports success although the value is dropped: the first category's note already
    // holds "from a". The second category has no note yet, so the next write does take effect.
    EXPECT_EQ(kcomSuccess, writeCategoryText(values, scope.first, kCategoryNote, "from b"));
    EXPECT_EQ(kcomSuccess, writeCategoryText(values, scope.second, kCategoryNote, "second from b"));
    EXPECT_EQ(kcomSuccess, writeCategoryText(values, scope.first, kCategoryLog, "two"));
    EXPECT_EQ(kcomSuccess, values->canSetFieldValue(scope.first, kCategoryLog, &can));
    EXPECT_EQ(1, can);
    EXPECT_EQ(0u, takeError());

    // The test itself saves nothing, so what stored() reads was saved by the writes. The two log
    // texts are joined by a CR.
    EXPECT_EQ("from a", scope.stored(scope.first, kCategoryNote));
    EXPECT_EQ("second from b", scope.stored(scope.second, kCategoryNote));
    EXPECT_EQ("one\rtwo", scope.stored(scope.first, kCategoryLog));
    unsigned short* text = nullptr;
    EXPECT_EQ(kcomSuccess, values->getFieldStringValue(scope.second, kCategoryNote, &text));
    EXPECT_EQ("second from b", CXString(text).getUTF8String());
    uStringDispose(text);
    // Reading a field that has no value is a failure with its own error, 19074, and not an empty
    // text. The second category was given a note but no log.
    EXPECT_EQ(kcomFailure, values->getFieldStringValue(scope.second, kCategoryLog, &text));
    EXPECT_EQ(19074u, takeError());
  });
}

// Purposes 3 and 5 refuse writes, 0 and 5 reads; a category record is left
// as it was.
TEST(AssetTagCategoryValues, PurposesRefuseWhatTheyMayNotDo) {
  struct tCase {
    tCatalogerAssetTagPurpose purpose;
    tResultCode write;
    tResultCode read;
  };
  const std::vector<tCase> cases = {
      {kCatalogerAssetTagBaseInformation, kcomSuccess, kcomFailure},
      {kCatalogerAssetTagSavingMetadata, kcomFailure, kcomSuccess},
      {kCatalogerAssetTagReadOnly, kcomFailure, kcomFailure},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.purpose);
    inChildProcess([&c] {
      CategoryValues scope;
      ASSERT_TRUE(scope.item);
      {
        // A tag that may write stores the value first. The braces end its life before the tag for
        // the tested purpose is made over the same catalog.
        CInterfacePtr<ICategoryInformation> adding = scope.values(kModuleA, &scope.a);
        ASSERT_TRUE(adding);
        ASSERT_EQ(kcomSuccess, writeCategoryText(adding, scope.first, kCategoryNote, "kept"));
      }
      CInterfacePtr<ICategoryInformation> values = scope.values(kModuleA, &scope.a, c.purpose);
      ASSERT_TRUE(values);
      // For the base information purpose the write returns success, yet the check at the end
      // expects "kept" there too. The result tells whether the purpose permits writing, not
      // whether the text was stored.
      EXPECT_EQ(c.write, writeCategoryText(values, scope.first, kCategoryNote, "refused"));
      EXPECT_EQ(c.write == kcomSuccess ? 0u : 8000u, takeError());
      // Starts as null because a refused read need not set it, and the dispose below runs in
      // either case.
      unsigned short* text = nullptr;
      EXPECT_EQ(c.read, values->getFieldStringValue(scope.first, kCategoryNote, &text));
      EXPECT_EQ(c.read == kcomSuccess ? 0u : 8000u, takeError());
      uStringDispose(text);
      int value = 0;
      // Asking for the note as an enumeration value fails for all three purposes, so the error is
      // dropped without being compared.
      EXPECT_EQ(kcomFailure, values->getFieldEnumValue(scope.first, kCategoryNote, &value));
      uerResetError();
      EXPECT_EQ("kept", scope.stored(scope.first, kCategoryNote));
    });
  }
}

// Finding goes by the catalog's field with a sort index; of several
// matches the list holds the lowest ID.
TEST(AssetTagCategoryValues, FindingByAValueNeedsASortIndexAndGivesTheLowestMatch) {
  inChildProcess([] {
    CategoryValues scope;
    ASSERT_TRUE(scope.item);
    CInterfacePtr<CLayout> layout;
    CInterfacePtr<CFieldDefinition> definition;
    // setIndexing() names its field by this short ID, so it is looked up from the layout of the
    // categories.
    u32 urlID = 0;
    ASSERT_EQ(1, scope.all->getLayout(&layout));
    ASSERT_EQ(1, layout->getFieldDefinition(g_fidCategoryURLFolderPath, &definition));
    ASSERT_EQ(1, definition->getShortID(&urlID));
    const int third = scope.engine.add(0, "third");
    // Saved in the order third, second, first, so the category with the lowest ID gets the value
    // last. A search that returned the earliest saved match would give `third` and fail.
    for (int id : {third, scope.second, scope.first}) {
      CInterfacePtr<CCategoryItem> category;
      ASSERT_EQ(1, scope.all->getCategoryItemByID(id, &category)) << takeError();
      ASSERT_EQ(1, category->setStringValue(g_fidCategoryURLFolderPath, CXString("file:///x/")));
      ASSERT_EQ(1, category->save(CXString())) << takeError();
    }
    CInterfacePtr<ICategoryInformation> values = scope.values(kModuleA, &scope.a);
    ASSERT_TRUE(values);
    struct tCase {
      unsigned indexing;
      const char* value;
      std::vector<int> found;
    };
    const std::vector<tCase> cases = {
        {1, "file:///x/", {scope.first}},
        {1, "file:///y/", {}},
        {0, "file:///x/", {}},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.value);
      // The cases share one catalog, so each sets the indexing it needs. The last one repeats the
      // value of the first with indexing off, and the match disappears although the stored values
      // are the same.
      ASSERT_EQ(kcomSuccess, engineTable(scope.client, "Categories")->setIndexing(urlID, c.indexing)) << takeError();
      std::vector<unsigned short> value = units(c.value);
      CInterfacePtr<IUnsortedIDList> found;
      // Finding nothing is not a failure: the call succeeds and hands out an empty list, both for
      // an unknown value and for a field without an index. No error is left either, as the check
      // after the loop shows.
      EXPECT_EQ(kcomSuccess, values->findByStringFieldValue(g_fidCategoryURLFolderPath, value.data(), &found));
      ASSERT_TRUE(found);
      EXPECT_EQ(c.found, idsOf(found));
    }
    EXPECT_EQ(0u, takeError());
  });
}

// The one option answered is the catalog's setting; the tag keeps no
// options of its own.
TEST(AssetTagOptions, KeepingCategoryNamesUniqueMirrorsTheCatalog) {
  for (const int unique : {0, 1}) {
    SCOPED_TRACE(unique);
    inChildProcess([unique] {
      CategoryTag scope(unique);
      CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
      ASSERT_TRUE(tag);
      CInterfacePtr<IOptions> options = tagPart<IOptions>(tag, IID_IOptions);
      int value = -1, has = -1;
      EXPECT_EQ(kcomSuccess, options->getOptionIntegerValue(oidKeepCategoriesUnique, &value));
      EXPECT_EQ(unique, value);
      // An option the tag does not know is a failure, whereas asking whether a value exists, or
      // setting one, is not implemented even for the option it does answer.
      EXPECT_EQ(kcomFailure, options->getOptionIntegerValue(oidResolveLinks, &value));
      EXPECT_EQ(kcomNotImplemented, options->optionHasValue(oidKeepCategoriesUnique, &has));
      EXPECT_EQ(kcomNotImplemented, options->setOptionIntegerValue(oidKeepCategoriesUnique, 1));
    });
  }
}

// ---- The categories' field support

namespace {

// The type of `field` as `support` describes it, or -1.
int typeIn(IFieldSupport* support, const _GUID& field) {
  // 0 is itself a type, the one that text fields such as kTitle report, so a field that is not
  // described needs -1 to be told apart.
  unsigned type = 0;
  return support->getFieldType(field, &type) == kcomSuccess ? int(type) : -1;
}

}  // namespace

TEST(AssetTagFieldSupport, TheCategoriesFieldSupportIsMadeAtEachCallUntilASourceDescribesTheCategories) {
  inChildProcess([] {
    CategoryValues scope;
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    CInterfacePtr<ICategoryFieldSupport> categories = tagPart<ICategoryFieldSupport>(tag, IID_ICategoryFieldSupport);
    ASSERT_TRUE(categories);
    CInterfacePtr<IFieldSupport> first, second, kept, again;
    ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&first)) << takeError();
    EXPECT_EQ(0, typeIn(first, kCategoryNote)) << "a field of the categories table";
    EXPECT_EQ(-1, typeIn(first, kTitle)) << "not one of the records";
    ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&second));
    // Comparing addresses is sound here because `first` is still held: its memory cannot have been
    // reused for the second object.
    EXPECT_NE(first.operator->(), second.operator->()) << "without a source, made anew";

    TagScope::attach(tag, kModuleA, &scope.a);
    ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&kept));
    ASSERT_EQ(kcomSuccess, categories->getCategoryFieldSupport(&again));
    EXPECT_EQ(kept.operator->(), again.operator->()) << "with a source, the one made before";
    // Attaching the source makes no new object; the one from the last call before it is kept from
    // then on.
    EXPECT_EQ(second.operator->(), kept.operator->());
  });
}

TEST(AssetTagFieldSupport, TheTagDescribesTheRecordFieldsOfItsCatalog) {
  inChildProcess([] {
    TagScope scope;
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    CInterfacePtr<IFieldSupport> fields = tagPart<IFieldSupport>(tag, IID_IFieldSupport);
    CInterfacePtr<IFieldSupport4> interpretations = tagPart<IFieldSupport4>(tag, IID_IFieldSupport4);
    CInterfacePtr<IFieldSupport5> tables = tagPart<IFieldSupport5>(tag, IID_IFieldSupport5);
    ASSERT_TRUE(fields && interpretations && tables);

    CInterfacePtr<CLayout> layout;
    CStdSet<_GUID> ids;
    // The layout of the records table gives the expected number of fields, so the test does not
    // depend on how many fields the catalog has.
    ASSERT_EQ(1, scope.catalog->getLayout(CXString("AssetRecords"), &layout));
    ASSERT_EQ(1, layout->getFieldUIDs(0, &ids));
    unsigned count = 0;
    _GUID field = {};
    ASSERT_EQ(kcomSuccess, fields->countFields(&count));
    EXPECT_EQ(ids.size(), count);
    EXPECT_EQ(kcomSuccess, fields->getIndFieldID(count - 1, &field));
    EXPECT_EQ(kcomFailure, fields->getIndFieldID(count, &field)) << "past the end";

    EXPECT_EQ(0, typeIn(fields, kTitle));
    EXPECT_EQ(int(kFieldTypeInt32), typeIn(fields, kCount));
    EXPECT_EQ(-1, typeIn(fields, kUnlinked)) << "not a field of the catalog";
    unsigned values = 0, id = 0, interpretation = 0;
    unsigned short* name = nullptr;
    int found = 0;
    ASSERT_EQ(kcomSuccess, fields->countStringEnumValues(kColours, &values));
    ASSERT_GT(values, 0u);
    // A set drops duplicates, so if it ends up as large as the number of values, each index gave a
    // different ID.
    std::set<unsigned> valueIDs;
    int named = 0;
    for (unsigned index = 0; index < values; ++index) {
      ASSERT_EQ(kcomSuccess, fields->getIndStringEnumValue(kColours, 0, index, &id, &name, &found));
      valueIDs.insert(id);
      // A name is handed out, and has to be disposed of, just when `found` is set. Values without
      // a name are allowed; the test asks for at least one that has a name.
      if (found) {
        named += !utf8Of(CXString(name)).empty();
        uStringDispose(name);
      }
    }
    EXPECT_EQ(values, valueIDs.size()) << "each value's ID comes with its name";
    EXPECT_GT(named, 0);
    EXPECT_EQ(kcomFailure, fields->getIndStringEnumValue(kColours, 1, values, &id, &name, &found));
    EXPECT_EQ(kcomSuccess, interpretations->getValueInterpretation(kTitle, &interpretation));
    EXPECT_EQ(kcomFailure, interpretations->getValueInterpretation(kUnlinked, &interpretation));
    // Set to a wrong number first, so that the 0 expected below must have been written by the
    // call. Passing null for the IDs asks for the count alone.
    count = 7;
    EXPECT_EQ(kcomSuccess, tables->getTableFieldUIDs(kTitle, nullptr, &count));
    EXPECT_EQ(0u, count) << "a text field has no columns";
  });
}

namespace {

// A reference more, then its count without it: what holds the object.
u32 referencesOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// As text, field IDs can be kept in order in a std::set, and sets that differ print readably.
std::string guidText(const _GUID& guid) {
  CXString text;
  EXPECT_EQ(1, guidToString(guid, &text, 0));
  return utf8Of(text);
}

}  // namespace

// Attached as its own source (as module A, whose categories field files
// below "Keywords:Auto"), the tag holds no reference to itself, hands
// itself out as the source, sees the per-language fields of a
// multiple-language field, writes its own fields where they link all
// matching fields (and not where only another module's field links) and
// files its categories at the top.
TEST(AssetTagFieldSupport, TheTagAsItsOwnSourceWritesItsOwnFieldsAndTheirLanguages) {
  inChildProcess([] {
    CategoryTag scope;
    ASSERT_TRUE(scope.item);
    // The same ID as kCategoryNote, but there is no clash: this scope is a plain CategoryTag,
    // which adds no category fields, and the field is made in another table.
    const _GUID caption = tagTestField(40);
    CInterfacePtr<ITable> table = engineTable(scope.client);
    const unsigned id = addEngineField(table, caption);
    CInterfacePtr<IPack> options = fieldOptions(1, 3);
    options->putLong("fFlg"_4cc, kFieldFlagEditable | kFieldFlagLinkOnAdd | kFieldFlagLinkOnUpdate |
                                     kFieldFlagLinkAllMatching);
    setEngineFieldOptions(table, id, options);
    _GUID german = {};
    // The ID of the language field is computed from the caption's ID and the language number. No
    // such field is added to the table, so seeing it in the tag's list means that the tag itself
    // supplied it.
    ASSERT_EQ(1, CGUIDUtils::createLanguageFieldUID(caption, 3, &german));
    // The whole master path of module A exists, so "Sea" landing at the top can only come from the
    // tag being its own source, not from a missing root.
    scope.engine.add(scope.engine.add(0, "Keywords"), "Auto");

    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    CInterfacePtr<IFieldSupport> own = tagPart<IFieldSupport>(tag, IID_IFieldSupport);
    CInterfacePtr<IAssetInformationSrc2> sources = tagPart<IAssetInformationSrc2>(tag, IID_IAssetInformationSrc2);
    ASSERT_TRUE(own && sources);
    // Collects the fields the tag describes at the moment of the call. It is used before the tag
    // is its own source, while it is, and after another source has taken over.
    auto fieldsOf = [&] {
      std::set<std::string> fields;
      unsigned count = 0;
      _GUID field = {};
      EXPECT_EQ(kcomSuccess, own->countFields(&count));
      for (unsigned index = 0; index < count; ++index) {
        EXPECT_EQ(kcomSuccess, own->getIndFieldID(index, &field));
        fields.insert(guidText(field));
      }
      EXPECT_EQ(kcomFailure, own->getIndFieldID(count, &field)) << "past the end";
      return fields;
    };
    const std::set<std::string> before = fieldsOf();
    EXPECT_EQ(0u, before.count(guidText(german)));
    EXPECT_EQ(1u, before.count(guidText(caption)));
    // Measured while `tag`, `own` and `sources` are held. The same pointers are held at the second
    // measurement, so a difference could come from the attaching alone.
    const u32 held = referencesOf(own);

    TagScope::attach(tag, kModuleA, own);
    EXPECT_EQ(held, referencesOf(own)) << "no reference to itself";
    _GUID attachedID = {};
    CInterfacePtr<IFieldSupport> attached;
    ASSERT_EQ(kcomSuccess, sources->getInformationSource(&attachedID, &attached));
    EXPECT_EQ(kModuleA, attachedID);
    EXPECT_EQ(own.operator->(), attached.operator->());
    // Gives back the reference received from getInformationSource() before the test goes on.
    attached = nullptr;
    // Exactly one field may be new, the caption's language field; comparing whole sets also
    // catches a field that got lost or was added besides.
    std::set<std::string> expected = before;
    expected.insert(guidText(german));
    EXPECT_EQ(expected, fieldsOf());

    EXPECT_EQ(kcomSuccess, writeText(tag, kShared, "shared"));
    EXPECT_EQ(kcomSuccess, writeText(tag, german, "Hallo"));
    // The title is described by the tag too, and writing it succeeds, but it has no link for the
    // tag's own fields. As with other fields that have no link, the value is dropped without a
    // failure.
    EXPECT_EQ(kcomSuccess, writeText(tag, kTitle, "title"));
    EXPECT_EQ(kcomSuccess, writeText(tag, g_fidCategories, "Sea"));
    EXPECT_EQ("shared", textIn(scope.item, kShared));
    EXPECT_EQ("Hallo", textIn(scope.item, german));
    EXPECT_EQ("<none>", textIn(scope.item, kTitle)) << "only module A's headline links to it";
    EXPECT_NE(-1, scope.at("Sea"));
    EXPECT_EQ(-1, scope.at("Keywords:Auto:Sea"));
    EXPECT_EQ(std::vector<int>{scope.at("Sea")}, scope.assigned());

    // Another source again: the record map is its own, without languages.
    TagScope::attach(tag, kModuleA, &scope.source);
    EXPECT_EQ(before, fieldsOf());
  });
}

// A category collection of the engine's collection base
// (CommonCollection.h) on the "Categories" table of a real catalog: how it
// announces its records by client version, how it follows the category
// events of the database, its checks of category edits, the edits made
// through it, its tree pack, and the descendants the database adds to it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/CollectionTestSupport.h"
#include "IDBCategories.h"
#include "IPack.h"
#include "OrvanComponentsTestSupport.h"
#include "SessionFakes.h"
#include "SessionScope.h"

namespace {

typedef std::vector<std::string> tEvents;

std::string text(int number) { return std::to_string(number); }

// The tree: A with its child A1, B, C, and R, related to A, under B.
class CommonCollectionCategoriesTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    a = add(0, "A");
    a1 = add(a, "A1");
    b = add(0, "B");
    c = add(0, "C");
    r = addRelated(b, a, "R");
    events.take();
  }

  TestCollection* categoriesOf(std::vector<int32> ids, int holdsAll = 0, IQuery* live = nullptr) {
    return collectionOf("Categories", std::move(ids), holdsAll, live);
  }
  std::vector<int32> all() const { return {a, a1, b, c, r}; }
  static CInterfacePtr<IQuery> newQuery() {
    CInterfacePtr<IQuery> query;
    EXPECT_EQ(kcomSuccess, createQueryInstance(&query));
    return query;
  }
  // The category flags the tree gives `id`, as a collection announces them.
  std::string flagsOf(int id) {
    unsigned flags = 0;
    EXPECT_EQ(1, database->getCategoryInfo(id, nullptr, &flags, nullptr, nullptr)) << takeError();
    return text(int(flags));
  }

  int a = 0, a1 = 0, b = 0, c = 0, r = 0;
};

// ---- Announcing records

TEST_F(CommonCollectionCategoriesTest, RecordEventsReachItemListenersOnlyFromClientVersion80000On) {
  // 0: no session, whose client counts as of the default version.
  for (const unsigned version : {0x70000u, 0x80000u, 0u}) {
    FakeUserInfo user;
    user.version = version;
    user.loggedInKnown = user.loggedIn = 1;
    std::unique_ptr<SessionScope> session;
    if (version) session = std::make_unique<SessionScope>(&user);
    TestCollection* const collection = categoriesOf(all(), 1);
    const bool seen = (version ? version : kuiClientVersionDefault) >= CCommonCollection::kItemEventsClientVersion;

    const int added = add(0, "New");
    EXPECT_EQ(tEvents{"added 0 " + text(added) + " " + flagsOf(added) + " New"}, categories.take()) << version;
    EXPECT_EQ(seen ? tEvents{"item added " + text(added) + " at 5"} : tEvents{}, items.take()) << version;

    ASSERT_EQ(1, database->setCategoryName(added, "Renamed", nullptr)) << takeError();
    EXPECT_EQ(tEvents{"renamed " + text(added) + " Renamed"}, categories.take()) << version;
    EXPECT_EQ(seen ? tEvents{"item updated " + text(added) + " 5 5 fields 1"} : tEvents{}, items.take()) << version;

    ASSERT_EQ(1, database->deleteCategory(added, nullptr)) << takeError();
    EXPECT_EQ(tEvents{"deleted " + text(added)}, categories.take()) << version;
    EXPECT_EQ(seen ? tEvents{"item deleted " + text(added) + " at 5"} : tEvents{}, items.take()) << version;
    EXPECT_EQ(all(), collection->ids);
    ASSERT_EQ(1, collection->close());
  }
}

TEST_F(CommonCollectionCategoriesTest, TheSameCategoryAnnouncedTwiceGoesThroughAPlaceholder) {
  TestCollection* const collection = categoriesOf({});
  const std::string added = "added 0 " + text(a) + " " + flagsOf(a) + " A";
  const std::string placeholder = "added 0 -42 " + flagsOf(a) + " A";
  int32 removed = 0;
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordsByID(&a, 1, nullptr, nullptr)) << takeError();
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.removeRecordsByID(&a, 1, &removed)) << takeError();
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordsByID(&a, 1, nullptr, nullptr)) << takeError();
  EXPECT_EQ((tEvents{added, "deleted " + text(a), placeholder, "deleted -42", added}), categories.take());
  EXPECT_EQ(a, collection->lastAddedCategory());

  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordsByID(&r, 1, nullptr, nullptr)) << takeError();
  EXPECT_EQ(tEvents{"related " + text(b) + " " + text(a) + " " + text(r) + " R"}, categories.take());
  EXPECT_EQ(a, collection->lastAddedCategory()) << "a related category is not remembered";

  int32 several[] = {a1, b};
  ASSERT_EQ(kcomSuccess, collection->m_xICollection.addRecordsByID(several, 2, nullptr, nullptr)) << takeError();
  EXPECT_EQ(tEvents{"reset"}, categories.take()) << "many categories reset the tree";
}

// ---- Category events of the database

TEST_F(CommonCollectionCategoriesTest, ANewCategoryJoinsOnlyUnderAParentInACollectionHoldingAll) {
  const struct {
    const char* name;
    int holdsAll;
    bool underA;
    bool joins;
  } cases[] = {
      {"top level, holding all", 1, false, true},
      {"under a member, holding all", 1, true, true},
      {"under a parent outside", 1, true, false},
      {"not holding all", 0, false, false},
  };
  for (const auto& one : cases) {
    std::vector<int32> held = all();
    if (std::string(one.name) == "under a parent outside") held = {b, c};
    TestCollection* const collection = categoriesOf(held, one.holdsAll);
    const int added = add(one.underA ? a : 0, one.name);
    EXPECT_EQ(one.joins, collection->ids.back() == added) << one.name;
    ASSERT_EQ(1, collection->close());
    categories.take();
  }
}

TEST_F(CommonCollectionCategoriesTest, AParentChangeIsPassedOnOrMovesTheSubtreeInOrOut) {
  const struct {
    const char* name;
    std::vector<int32> held;
    std::vector<int32> after;
    tEvents seen;
  } cases[] = {
      {"in the tree, new parent in", {a, a1, b}, {a, a1, b}, {"parent " + text(a1) + " " + text(b)}},
      {"in the tree, new parent outside", {a, a1}, {a}, {"deleted " + text(a1)}},
      {"outside, new parent in", {b}, {b, a1}, {"added " + text(b) + " " + text(a1) + " " + flagsOf(a1) + " A1"}},
      {"outside, new parent outside", {c}, {c}, {}},
  };
  for (const auto& one : cases) {
    TestCollection* const collection = categoriesOf(one.held);
    ASSERT_NE(nullptr, collection->databaseSource());
    ASSERT_EQ(1, database->setParentCategory(a1, b, nullptr)) << one.name << " " << takeError();
    EXPECT_EQ(one.after, collection->ids) << one.name;
    EXPECT_EQ(one.seen, categories.take()) << one.name;
    ASSERT_EQ(1, database->setParentCategory(a1, a, nullptr)) << takeError();
    ASSERT_EQ(1, collection->close());
    EXPECT_EQ(nullptr, collection->databaseSource());
    categories.take();
  }
}

TEST_F(CommonCollectionCategoriesTest, KindChangesRenamesAndAssignmentsArePassedOnForWhatTheCollectionShows) {
  TestCollection* const plain = categoriesOf({a, a1, c});
  ASSERT_EQ(1, database->setDirectoryCategory(b, 1, 2, nullptr)) << takeError();
  ASSERT_EQ(1, database->setDirectoryCategory(c, 1, 2, nullptr)) << takeError();
  ASSERT_EQ(1, database->setRelatedCategory(b, c, nullptr)) << takeError();
  ASSERT_EQ(1, database->setRelatedCategory(a1, c, nullptr)) << takeError();
  ASSERT_EQ(1, database->setCategoryName(b, "B2", nullptr)) << takeError();
  ASSERT_EQ(1, database->setCategoryName(a, "A2", nullptr)) << takeError();
  categories.notesAssignments = true;
  ASSERT_EQ(1, database->notifyCategoryRecordAssignmentChanged(CStdSet<int>())) << takeError();
  CStdSet<int> assigned;
  for (const int id : {a, b, c}) assigned.add(id);
  ASSERT_EQ(1, database->notifyCategoryRecordAssignmentChanged(assigned)) << takeError();
  categories.notesAssignments = false;
  ASSERT_EQ(1, database->resetCategoryTree()) << takeError();
  EXPECT_EQ((tEvents{"type " + text(c) + " 8", "to related " + text(a1) + " " + text(c), "renamed " + text(a) + " A2",
                     "assigned", "assigned " + text(a) + " " + text(c), "reset"}),
            categories.take());
  ASSERT_EQ(1, plain->close());

  // Under a live filter every kind change counts, and a master category by
  // its name.
  const CInterfacePtr<IQuery> live = newQuery();
  categoriesOf({a}, 0, live);
  ASSERT_EQ(1, database->setMasterCategory(c, nullptr)) << takeError();
  ASSERT_EQ(1, database->setCategoryName(c, "Master", nullptr)) << takeError();
  ASSERT_EQ(1, database->setCategoryName(a1, "A3", nullptr)) << takeError();
  EXPECT_EQ((tEvents{"type " + text(c) + " 64", "renamed " + text(c) + " Master"}), categories.take());
}

// ---- Checks and edits through the collection

TEST_F(CommonCollectionCategoriesTest, TheChecksAllowOnlyWhatTheCollectionHolds) {
  const CInterfacePtr<IQuery> live = newQuery();
  TestCollection* const open = categoriesOf({a, r});
  TestCollection* const filtered = categoriesOf({a}, 0, live);
  const struct {
    const char* name;
    int result;
    unsigned error;
  } cases[] = {
      {"top level", open->checkParentAllowed(0), 0},
      {"top level under a live filter", filtered->checkParentAllowed(0), kdbeErrPermissionDenied},
      {"member parent", open->checkParentAllowed(a), 0},
      {"parent outside", open->checkParentAllowed(b), kdbeErrPermissionDenied},
      {"delete member", open->checkDeleteAllowed(a), 0},
      {"delete outside", open->checkDeleteAllowed(b), kdbeErrPermissionDenied},
      {"modify member", open->checkModifyAllowed(r), 0},
      {"modify outside", filtered->checkModifyAllowed(r), kdbeErrPermissionDenied},
  };
  uerResetError();
  for (const auto& one : cases) {
    EXPECT_EQ(one.error == 0 ? 1 : 0, one.result) << one.name;
  }
  // The errors, case by case.
  EXPECT_EQ(0, filtered->checkParentAllowed(0));
  EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError());
  EXPECT_EQ(0, open->checkDeleteAllowed(b));
  EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError());
  EXPECT_EQ(0, open->checkParentAllowed(r));
  EXPECT_EQ("R", pendingErrorParam());
  EXPECT_EQ(unsigned(kdbeErrParentNotAllowed), takeError());
}

TEST_F(CommonCollectionCategoriesTest, EditsThroughTheCollectionAreCheckedByItAndAnAddedCategoryJoins) {
  TestCollection* const collection = categoriesOf({a, a1});
  IDBCategories* const edits = &collection->m_xIDBCategories;
  int id = 0;
  ASSERT_EQ(kcomSuccess, edits->addCategory(a, "New", &id)) << takeError();
  EXPECT_EQ((std::vector<int32>{a, a1, id}), collection->ids);
  EXPECT_EQ(tEvents{"added " + text(a) + " " + text(id) + " " + flagsOf(id) + " New"}, categories.take());

  const unsigned before = categoryRecords();
  EXPECT_EQ(kcomFailure, edits->addCategory(b, "Refused", &id));
  EXPECT_EQ(unsigned(kdbeErrPermissionDenied), takeError());
  EXPECT_EQ(before, categoryRecords()) << "nothing was written";
  const struct {
    const char* name;
    tResultCode result;
  } refused[] = {
      {"delete", edits->deleteCategory(b)},
      {"rename", edits->setCategoryName(c, "C2")},
      {"kind", edits->setCategoryToNormal(r)},
      {"master", edits->setMasterCategory(b)},
      {"parent outside", edits->setParentCategory(a1, b)},
      {"moved outside", edits->setParentCategory(b, a)},
  };
  for (const auto& one : refused) {
    EXPECT_EQ(kcomFailure, one.result) << one.name;
  }
  uerResetError();
  ASSERT_EQ(kcomSuccess, edits->setCategoryName(a1, "A1b")) << takeError();
  ASSERT_EQ(kcomSuccess, edits->setParentCategory(a1, 0)) << takeError();
  ASSERT_EQ(kcomSuccess, edits->deleteCategory(a1)) << takeError();
  EXPECT_EQ((std::vector<int32>{a, id}), collection->ids);
}

// ---- The tree pack and the descendants

TEST_F(CommonCollectionCategoriesTest, TheTreePackIsWholeForEveryCategoryAndElseKeepsTheAncestorsShown) {
  TestCollection* const whole = categoriesOf(all());
  CInterfacePtr<IPack> pack, expected;
  ASSERT_EQ(kcomSuccess, whole->m_xIDBCategories.getCategoryTreePack(&pack)) << takeError();
  ASSERT_EQ(1, database->getCategoryTreePack(&expected)) << takeError();
  EXPECT_EQ(bytesOf(expected), bytesOf(pack));
  EXPECT_EQ(nullptr, whole->categoryTreeList());
  ASSERT_EQ(1, whole->close());

  TestCollection* const part = categoriesOf({a1});
  ASSERT_EQ(kcomSuccess, part->m_xIDBCategories.getCategoryTreePack(&pack)) << takeError();
  ASSERT_NE(nullptr, part->categoryTreeList());
  int present = 0, position = 0;
  ASSERT_EQ(kcomSuccess, part->categoryTreeList()->hasID(a, &present, &position));
  EXPECT_EQ(1, present) << "the ancestor shown";
  ASSERT_EQ(1, database->setCategoryName(a, "Shown", nullptr)) << takeError();
  EXPECT_EQ(tEvents{"renamed " + text(a) + " Shown"}, categories.take()) << "a shown ancestor is in the tree";
}

TEST_F(CommonCollectionCategoriesTest, TheDatabaseAddsTheDescendantsOfAPartialCollectionQuietly) {
  const struct {
    std::vector<int32> held;
    std::vector<int32> after;
  } cases[] = {
      {{a}, {a, a1}},
      {{b}, {b, r}},
      {{}, {}},
      {all(), all()},
  };
  for (const auto& one : cases) {
    TestCollection* const collection = categoriesOf(one.held);
    ASSERT_EQ(1, database->addAllSubCategories(&collection->m_xICollection)) << takeError();
    EXPECT_EQ(one.after, collection->ids);
    ASSERT_EQ(1, collection->close());
  }
  EXPECT_EQ(tEvents{}, categories.take());
  FakeCollection withoutPrivatePart;
  withoutPrivatePart.ids = {a};
  EXPECT_EQ(0, database->addAllSubCategories(&withoutPrivatePart));
  EXPECT_EQ(unsigned(kdbeErrNoInterface), takeError());
}

}  // namespace

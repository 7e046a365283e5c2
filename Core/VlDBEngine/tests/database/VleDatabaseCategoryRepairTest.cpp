// The check, repair and rebuild of the category tree of real catalogs with
// the default layout (VleDatabaseObject.h), and the pace of their progress
// reports (ProgressThrottle.h).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/CategoryCatalogTestSupport.h"
#include "common/EngineStrings.h"
#include "FieldIdentifiers.h"
#include "IRecord.h"
#include "storage/MaintenanceTestSupport.h"
#include "database/ProgressThrottle.h"
#include "TestErrors.h"
#include "TestProgress.h"
#include "TestStrings.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"

namespace {

constexpr int kNoParent = -1;

// A catalog whose parent check does nothing, so that the rebuild meets the
// table as it is.
class CUncheckedParentsCatalog : public CVleDatabaseObject {
 public:
  int verifyParentRelation_alreadyLocked(ICollection*, IProgress*) override { return 1; }
};

class VleDatabaseCategoryRepairTest : public MaintainedCatalogTest {
 protected:
  void listen() override {
    ASSERT_EQ(1, database->registerUpdateInterface(IID_ICategoriesListener, &events)) << takeError();
    // Every step of a pass is due for a report.
    database->setProgressClock([clock = std::make_shared<double>(0)] { return *clock += 1; });
  }
  void stopListening() override { database->unregisterUpdateInterface(IID_ICategoriesListener, &events); }

  unsigned field(const _GUID& guid) {
    unsigned id = 0;
    int found = 0;
    EXPECT_EQ(1, database->getByGlobalID("Categories", guid, &id, &found)) << takeError();
    return id;
  }
  CInterfacePtr<ITable> categories() {
    CInterfacePtr<ITable> table;
    EXPECT_EQ(1, database->getTable("Categories", &table)) << takeError();
    return table;
  }
  // A record of "Categories" written directly, past the tree; its ID.
  int record(const char* name, int parent, int type = 0, int original = kNoParent) {
    CInterfacePtr<IRecord> made;
    EXPECT_EQ(kcomSuccess, createRecordInstance(&made));
    made->putString(field(g_fidCategoryName), name);
    made->putInteger(field(g_fidCategoryType), type);
    if (parent != kNoParent) made->putInteger(field(g_fidCategoryParentID), parent);
    if (original != kNoParent) made->putInteger(field(g_fidCategoryOriginalID), original);
    int id = 0;
    EXPECT_EQ(kcomSuccess, categories()->addRecord(made, &id, nullptr)) << takeError();
    return id;
  }
  void setParentInTable(int id, int parent) {
    CInterfacePtr<IRecord> changes;
    ASSERT_EQ(kcomSuccess, createRecordInstance(&changes));
    changes->putInteger(field(g_fidCategoryParentID), parent);
    ASSERT_EQ(kcomSuccess, categories()->updateRecord(id, changes, nullptr)) << takeError();
  }
  int intInTable(int id, const _GUID& guid) {
    CInterfacePtr<IRecord> read;
    int value = -1;
    EXPECT_EQ(kcomSuccess, categories()->getRecord(id, nullptr, &read)) << takeError();
    if (read) read->getInteger(field(guid), &value);
    return value;
  }
  // The tree's parent of `id` and whether it is related, as "parent" or
  // "parent related".
  std::string inTree(int id) {
    int parent = -1, original = 0;
    unsigned flags = 0;
    CXString name;
    EXPECT_EQ(1, database->getCategoryInfo(id, &parent, &flags, &original, &name)) << id << " " << takeError();
    return std::to_string(parent) + ((flags & CVleDatabaseObject::kRelatedCategory) ? " related" : "");
  }
  int treeSize() {
    CInterfacePtr<IPack> pack;
    CCategoryTree tree;
    int count = -1;
    EXPECT_EQ(1, database->getCategoryTreePack(&pack)) << takeError();
    EXPECT_EQ(1, tree.packToList(pack, 0)) << takeError();
    EXPECT_EQ(1, tree.countCategories(0, &count));
    return count;
  }
  // The stored tree is the current one (not the stale marker).
  void expectStoredTreeIsCurrent() {
    CInterfacePtr<IPack> current;
    ASSERT_EQ(1, database->getCategoryTreePack(&current)) << takeError();
    CCategoryTree stored, live;
    CInterfacePtr<IPack> storedPack, livePack;
    ASSERT_EQ(1, database->readCategoryTree(&storedPack)) << takeError();
    int stale = 0;
    storedPack->hasKey(CVleDatabaseObject::kStaleTreeKey, &stale);
    EXPECT_EQ(0, stale);
    ASSERT_EQ(1, stored.packToList(storedPack, 0)) << takeError();
    ASSERT_EQ(1, live.packToList(current, 0)) << takeError();
    int storedCount = -1, liveCount = -2;
    stored.countCategories(0, &storedCount);
    live.countCategories(0, &liveCount);
    EXPECT_EQ(liveCount, storedCount);
  }
  int repair(IProgress* progress = nullptr) {
    CInterfacePtr<IDBCategoriesPrivate> part =
        interfaceOf<IDBCategoriesPrivate>(database.get(), IID_IDBCategoriesPrivate);
    return part->repairCategoryTree(progress) == kcomSuccess;
  }

  CategoryEventLog events;
};

// ---- Parents

TEST_F(VleDatabaseCategoryRepairTest, ACategoryWhoseParentIsGoneEndsAtTheTopInTableAndTree) {
  const int top = record("Top", 0);
  const int child = record("Child", top);
  const int orphan = record("Orphan", 9999);
  ASSERT_TRUE(repair()) << takeError();
  EXPECT_EQ(0, intInTable(orphan, g_fidCategoryParentID));
  EXPECT_EQ(top, intInTable(child, g_fidCategoryParentID));
  EXPECT_EQ("0", inTree(orphan));
  EXPECT_EQ(std::to_string(top), inTree(child));
  EXPECT_EQ("0", inTree(top));
  expectStoredTreeIsCurrent();
  EXPECT_EQ((std::vector<std::string>{"reset", "reset"}), events.take());
}

// Each circle is cut where the walk's two pointers meet; the walks after
// it see the cut.
TEST_F(VleDatabaseCategoryRepairTest, ACircleOfParentsIsCutAtOneCategoryThatGoesToTheTop) {
  struct tCase {
    const char* what;
    // Parents by index into the categories made (-1: the top).
    std::vector<int> parents;
    std::vector<int> expected;
  };
  const tCase cases[] = {
      {"its own parent", {0}, {-1}},
      {"two, each the other's parent", {1, 0}, {1, -1}},
      {"three in a circle and one hanging on it", {1, 2, 0, 0}, {1, 2, -1, 0}},
      {"a chain without a circle", {-1, 0, 1}, {-1, 0, 1}},
  };
  for (const tCase& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<int> ids;
    for (size_t index = 0; index < test.parents.size(); ++index) {
      ids.push_back(record((std::string(test.what) + char('A' + index)).c_str(), 0));
    }
    for (size_t index = 0; index < ids.size(); ++index) {
      setParentInTable(ids[index], test.parents[index] < 0 ? 0 : ids[size_t(test.parents[index])]);
    }
    ASSERT_TRUE(repair()) << takeError();
    for (size_t index = 0; index < ids.size(); ++index) {
      const int expected = test.expected[index] < 0 ? 0 : ids[size_t(test.expected[index])];
      EXPECT_EQ(expected, intInTable(ids[index], g_fidCategoryParentID)) << index;
      EXPECT_EQ(std::to_string(expected), inTree(ids[index])) << index;
    }
  }
}

// ---- Kinds and the empty table

TEST_F(VleDatabaseCategoryRepairTest, ARelatedCategoryWhoseOriginalIsGoneBecomesNormalInTheTreeOnly) {
  const int original = record("Original", 0);
  const int kept = record("Kept", 0, int(CVleDatabaseObject::kRelatedCategory), original);
  const int lost = record("Lost", 0, int(CVleDatabaseObject::kRelatedCategory), 9999);
  ASSERT_TRUE(repair()) << takeError();
  EXPECT_EQ("0 related", inTree(kept));
  int found = 0;
  ASSERT_EQ(1, database->getOriginalCategory(kept, &found)) << takeError();
  EXPECT_EQ(original, found);
  EXPECT_EQ("0", inTree(lost));
  EXPECT_EQ(int(CVleDatabaseObject::kRelatedCategory), intInTable(lost, g_fidCategoryType));
}

TEST_F(VleDatabaseCategoryRepairTest, ACatalogWithoutCategoriesRebuildsAnEmptyTreeAndStoresIt) {
  ASSERT_EQ(1, database->setCategoryTreeDirty()) << takeError();
  ASSERT_TRUE(repair()) << takeError();
  EXPECT_EQ(0, treeSize());
  expectStoredTreeIsCurrent();
}

// When no pending category can be placed under a placed parent, those left
// go to the top level and the rebuild ends.
TEST_F(VleDatabaseCategoryRepairTest, CategoriesThatNoPassCanPlaceGoToTheTopLevel) {
  const int first = record("First", 0);
  const int second = record("Second", first);
  const int third = record("Third", second);
  setParentInTable(first, second);
  reopenAs(new CUncheckedParentsCatalog);
  ASSERT_TRUE(repair()) << takeError();
  EXPECT_EQ(3, treeSize());
  EXPECT_EQ("0", inTree(first));
  EXPECT_EQ("0", inTree(second));
  EXPECT_EQ("0", inTree(third));
  expectStoredTreeIsCurrent();
}

// ---- Progress and cancellation

TEST_F(VleDatabaseCategoryRepairTest, ReportsEachPassAndItsSteps) {
  record("Top", 0);
  record("Orphan", 9999);
  TestProgress progress;
  ASSERT_TRUE(repair(&progress)) << takeError();
  EXPECT_EQ(utf8Of(dbeModuleString(kdbeStrRebuildingCategoryTree)), progress.caption);
  EXPECT_EQ(2u, progress.maximum);
  EXPECT_EQ(2u, progress.position);
}

TEST_F(VleDatabaseCategoryRepairTest, ACancelWhileParentsAreReadLeavesTheTableAsItWas) {
  const int orphan = record("Orphan", 9999);
  TestProgress progress;
  progress.cancelAtCaption = utf8Of(dbeModuleString(kdbeStrReadingCategoryParents));
  EXPECT_FALSE(repair(&progress));
  EXPECT_EQ(unsigned(kdbeErrCanceled), takeError());
  EXPECT_EQ(9999, intInTable(orphan, g_fidCategoryParentID));
  EXPECT_EQ((std::vector<std::string>{"reset", "reset"}), events.take());
}

TEST_F(VleDatabaseCategoryRepairTest, ACancelWhileParentsAreMendedKeepsTheMendsMade) {
  const int first = record("First", 9998);
  const int second = record("Second", 9999);
  TestProgress progress;
  progress.cancelAtCaption = utf8Of(dbeModuleString(kdbeStrMendingCategoryParents));
  EXPECT_FALSE(repair(&progress));
  EXPECT_EQ(unsigned(kdbeErrCanceled), takeError());
  EXPECT_EQ(0, intInTable(first, g_fidCategoryParentID));
  EXPECT_EQ(9999, intInTable(second, g_fidCategoryParentID));
  EXPECT_EQ((std::vector<std::string>{"reset", "reset"}), events.take());
}

// ---- The pace of progress reports

TEST(ContinueProgressTest, ReportsTheStepsAtMostEveryHalfSecondAndStopsOnCancel) {
  double now = 10.0;
  const tProgressClock clock = [&now] { return now; };
  TestProgress progress;
  unsigned steps = 0;
  double last = now;
  EXPECT_EQ(1, continueProgress(nullptr, steps, last, clock));
  EXPECT_EQ(0u, steps);
  now = 10.5;
  EXPECT_EQ(1, continueProgress(&progress, steps, last, clock));
  EXPECT_EQ(1, continueProgress(&progress, steps, last, clock));
  EXPECT_EQ(0, progress.canceledCalls);
  now = 10.6;
  EXPECT_EQ(1, continueProgress(&progress, steps, last, clock));
  EXPECT_EQ(3u, progress.position);
  EXPECT_EQ(1, progress.canceledCalls);
  EXPECT_EQ(0u, steps);
  EXPECT_EQ(10.6, last);
  progress.canceled = 1;
  now = 11.2;
  EXPECT_EQ(0, continueProgress(&progress, steps, last, clock));
  EXPECT_EQ(unsigned(kdbeErrCanceled), takeError());
  EXPECT_EQ(4u, progress.position);
}

}  // namespace

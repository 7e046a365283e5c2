// The category collection under threads (CCategoryItemCollection.h): its
// tree copy is read, walked and reloaded while other threads create, move
// and delete categories through the catalog and through the collections,
// whose announcements arrive meanwhile. Nothing may wait forever, and once
// the threads are done the copy kept current by the announcements must
// match a copy loaded afresh. Real local catalogs; each case runs in a
// child process.

#include "CCategoryItemCollection.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CCatalog.h"
#include "ChildProcess.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "support/VectorContents.h"

namespace {

constexpr int kEditsPerThread = 80;
constexpr int kReadsPerThread = 120;
// A reader drops the copy this often, so that loads race the edits.
constexpr int kReloadEvery = 10;

// The categories made so far, which the threads pick at random; deleted
// ones stay listed, so operations on them fail as they may.
class CategoryPool {
 public:
  void add(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ids.push_back(id);
  }
  // A listed ID, 0 (the root) while there is none.
  int pick(std::minstd_rand& random) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ids.empty()) return 0;
    return m_ids[std::uniform_int_distribution<size_t>(0, m_ids.size() - 1)(random)];
  }

 private:
  std::mutex m_mutex;
  std::vector<int> m_ids;
};

// Every category of the collection's copy with its parent, walked from the
// root through the sub-category lists.
std::map<int, int> parentsOf(CCategoryItemCollection* collection) {
  std::map<int, int> parents;
  std::vector<int> open = {0};
  while (!open.empty()) {
    const int parent = open.back();
    open.pop_back();
    CStdVector<int> children;
    EXPECT_EQ(1, collection->getSubCategories(parent, &children)) << parent << " " << takeError();
    for (int child : contentsOf(children)) {
      parents[child] = parent;
      open.push_back(child);
    }
  }
  return parents;
}

// One edit by the catalog's own category interface: a creation, a move or
// a deletion. Refusals (a cycle, a category deleted meanwhile) are fine.
void editThroughCatalog(CategoryRecordSet& engine, CategoryPool& pool, std::minstd_rand& random, int step) {
  const int id = pool.pick(random);
  switch (step % 3) {
    case 0: {
      int made = -1;
      if (engine.categories->addCategory(id, CXString(("c" + std::to_string(step)).c_str()), &made) == kcomSuccess)
        pool.add(made);
      break;
    }
    case 1:
      engine.categories->setParentCategory(id, pool.pick(random));
      break;
    default:
      if (step % 2) engine.categories->deleteCategory(id);
      break;
  }
  takeError();
}

// The same through a collection's editing operations.
void editThroughCollection(CCategoryItemCollection* collection, const char* prefix, CategoryPool& pool,
                           std::minstd_rand& random, int step) {
  const int id = pool.pick(random);
  CInterfacePtr<CCategoryItem> category;
  CInterfacePtr<CCategoryItem> other;
  if (collection->getCategoryItemByID(id, &category) &&
      collection->getCategoryItemByID(pool.pick(random), &other)) {
    switch (step % 3) {
      case 0: {
        CInterfacePtr<CCategoryItem> made;
        const std::string name = prefix + std::to_string(step);
        if (collection->createCategoryItem(category, CXString(), CXString(name.c_str()), &made)) {
          int madeID = 0;
          made->getID(nullptr, &madeID);
          pool.add(madeID);
        }
        break;
      }
      case 1:
        collection->setParentCategory(category, other);
        break;
      default:
        if (step % 2 && id != 0) collection->deleteItem(id);
        break;
    }
  }
  takeError();
}

// Lookups and walks of every kind; a category deleted meanwhile makes them
// fail, which is fine.
void readCollection(CCategoryItemCollection* collection, CategoryPool& pool, std::minstd_rand& random, int step) {
  const int id = pool.pick(random);
  CStdVector<int> ids;
  CStdSet<int> expanded;
  expanded.add(0);
  expanded.add(id);
  CXString path;
  CInterfacePtr<CCategoryItem> item;
  unsigned visible = 0;
  int has = 0;
  if (step % kReloadEvery == 0) collection->destroyCategoryTree();
  collection->getSubCategories(0, &ids);
  collection->getCategoryTreePath(id, &path);
  collection->getCategoryItemByID(id, &item);
  collection->hasCategoryTreeItem(id, &has);
  collection->countCategoryTreeItems(expanded, &visible, nullptr);
  collection->getCategoryTreeItemIDs(0, 50, expanded, 0, &ids);
  takeError();
}

TEST(CategoryConcurrency, ReadersEditorsAndAnnouncementsNeverWaitOnEachOther) {
  inChildProcess([] {
    CategoriesScope scope;
    CategoryPool pool;
    for (int i = 0; i < 6; ++i) pool.add(scope.engine.add(0, ("top" + std::to_string(i)).c_str()));
    CInterfacePtr<CAllCategoriesItemCollection> all;
    ASSERT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&all)) << takeError();

    std::vector<std::thread> threads;
    threads.emplace_back([&] {
      std::minstd_rand random(1);
      for (int step = 0; step < kEditsPerThread; ++step) editThroughCatalog(scope.engine, pool, random, step);
    });
    threads.emplace_back([&] {
      std::minstd_rand random(2);
      for (int step = 0; step < kEditsPerThread; ++step)
        editThroughCollection(scope.categories, "k", pool, random, step);
    });
    threads.emplace_back([&] {
      std::minstd_rand random(3);
      for (int step = 0; step < kEditsPerThread; ++step) editThroughCollection(all, "a", pool, random, step);
    });
    for (unsigned seed : {4u, 5u})
      threads.emplace_back([&, seed] {
        std::minstd_rand random(seed);
        for (int step = 0; step < kReadsPerThread; ++step) readCollection(scope.categories, pool, random, step);
      });
    for (std::thread& thread : threads) thread.join();

    CInterfacePtr<CCategoryItemCollection> fresh;
    ASSERT_EQ(1, scope.catalog->newCategoryItemCollection(&fresh)) << takeError();
    const std::map<int, int> loaded = parentsOf(fresh);
    EXPECT_FALSE(loaded.empty());
    EXPECT_EQ(loaded, parentsOf(scope.categories));
  });
}

}  // namespace

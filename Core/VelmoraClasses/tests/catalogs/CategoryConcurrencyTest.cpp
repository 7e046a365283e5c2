// The category collection under threads (CCategoryItemCollection.h): its
// tree copy is read, walked and reloaded while other threads create, move
// and delete categories through the catalog and through the collections,
// whose announcements arrive meanwhile. Nothing may wait forever, and once
// the threads are done the copies kept current by the announcements (the
// collection's, reloaded now and then, and the all-categories
// collection's, never dropped) must match a copy loaded afresh. Real local
// catalogs; each case runs in a child process.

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

// One editing thread's choices: it creates below, moves into and deletes
// any listed category, but moves only the categories it made. Two moves of
// one category made at once on two threads can be announced in the other
// order, which no copy can tell (the catalog announces a move once it has
// moved); every other interleaving must leave the copies as the catalog.
class Editor {
 public:
  Editor(CategoryPool& pool, unsigned seed) : m_pool(pool), m_random(seed) {}

  int any() { return m_pool.pick(m_random); }
  // One of its own categories, 0 (the root, which does not move) while
  // there is none.
  int own() {
    if (m_own.empty()) return 0;
    return m_own[std::uniform_int_distribution<size_t>(0, m_own.size() - 1)(m_random)];
  }
  void made(int id) {
    m_pool.add(id);
    m_own.push_back(id);
  }

 private:
  CategoryPool& m_pool;
  std::minstd_rand m_random;
  std::vector<int> m_own;
};

// One edit by the catalog's own category interface: a creation, a move or
// a deletion. Refusals (a cycle, a category deleted meanwhile) are fine.
void editThroughCatalog(CategoryRecordSet& engine, Editor& editor, int step) {
  switch (step % 3) {
    case 0: {
      int made = -1;
      if (engine.categories->addCategory(editor.any(), CXString(("c" + std::to_string(step)).c_str()), &made) ==
          kcomSuccess)
        editor.made(made);
      break;
    }
    case 1:
      engine.categories->setParentCategory(editor.own(), editor.any());
      break;
    default:
      if (step % 2) engine.categories->deleteCategory(editor.any());
      break;
  }
  takeError();
}

// The same through a collection's editing operations.
void editThroughCollection(CCategoryItemCollection* collection, const char* prefix, Editor& editor, int step) {
  const int id = step % 3 == 1 ? editor.own() : editor.any();
  CInterfacePtr<CCategoryItem> category;
  CInterfacePtr<CCategoryItem> other;
  if (collection->getCategoryItemByID(id, &category) && collection->getCategoryItemByID(editor.any(), &other)) {
    switch (step % 3) {
      case 0: {
        CInterfacePtr<CCategoryItem> made;
        const std::string name = prefix + std::to_string(step);
        if (collection->createCategoryItem(category, CXString(), CXString(name.c_str()), &made)) {
          int madeID = 0;
          made->getID(nullptr, &madeID);
          editor.made(madeID);
        }
        break;
      }
      case 1:
        if (id != 0) collection->setParentCategory(category, other);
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
    std::vector<Editor> editors;
    for (unsigned seed : {1u, 2u, 3u}) editors.emplace_back(pool, seed);
    for (int i = 0; i < 6; ++i)
      editors[size_t(i) % editors.size()].made(scope.engine.add(0, ("top" + std::to_string(i)).c_str()));
    CInterfacePtr<CAllCategoriesItemCollection> all;
    ASSERT_EQ(1, scope.catalog->getAllCategoriesItemCollection(&all)) << takeError();

    std::vector<std::thread> threads;
    threads.emplace_back([&] {
      for (int step = 0; step < kEditsPerThread; ++step) editThroughCatalog(scope.engine, editors[0], step);
    });
    threads.emplace_back([&] {
      for (int step = 0; step < kEditsPerThread; ++step) editThroughCollection(scope.categories, "k", editors[1], step);
    });
    threads.emplace_back([&] {
      for (int step = 0; step < kEditsPerThread; ++step) editThroughCollection(all, "a", editors[2], step);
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
    EXPECT_EQ(loaded, parentsOf(all));
  });
}

}  // namespace

// The category tree holder (CategoryTree.h): the category pack read and
// written through the store and through the flat copy, which must give the
// store's pack after any sequence of edits; a failed load keeps the tree;
// the holder's own checks and the store's answers it passes on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "schema/CategoryTree.h"
#include "FourCharCode.h"
#include "IIDList.h"
#include "IPack.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"
#include "ommMemory.h"

namespace {

constexpr u32 kLevelsKey = "LVL#"_4cc;
constexpr u32 kFlagsKey = "FLG#"_4cc;

// A memory handle of 32-bit IDs, as the ID-list operations take them.
class CIDHandle {
 public:
  explicit CIDHandle(const std::vector<int32>& ids) {
    ommNewHdl(u32(ids.size() * sizeof(int32)), 0, &m_handle);
    if (!ids.empty()) std::memcpy(*m_handle, ids.data(), ids.size() * sizeof(int32));
  }
  ~CIDHandle() { ommDisposeHdl(m_handle); }
  CIDHandle(const CIDHandle&) = delete;
  CIDHandle& operator=(const CIDHandle&) = delete;
  operator unsigned char**() const { return m_handle; }

 private:
  unsigned char** m_handle = nullptr;
};

std::vector<int32> column(IPack* pack, u32 key) {
  unsigned type = 0, size = 0;
  if (comFailed(pack->getItemInfo(key, &type, &size))) return {};
  std::vector<int32> values(size / sizeof(int32) + 1);
  unsigned count = unsigned(values.size());
  EXPECT_EQ(kcomSuccess, pack->getLongArray(key, values.data(), &count));
  values.resize(count);
  return values;
}

void putColumn(IPack* pack, u32 key, std::vector<int32> values) {
  ASSERT_EQ(kcomSuccess, pack->putLongArray(key, values.data(), unsigned(values.size())));
}

CInterfacePtr<IPack> packOf(CCategoryTree& tree, unsigned char** list1 = nullptr, unsigned char** list2 = nullptr) {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(1, tree.listToPack(&pack, list1, list2)) << takeError();
  return pack;
}

CInterfacePtr<IPack> copyOf(IPack* pack) {
  CInterfacePtr<IPack> copy;
  EXPECT_EQ(kcomSuccess, pack->createCopy(&copy));
  return copy;
}

std::string nameOf(int id) { return "Category " + std::to_string((id * 7919) % 1009); }

// A tree of `count` categories under random parents, with related
// categories and every category type among them.
void growTree(CCategoryTree& tree, int count, unsigned seed) {
  std::mt19937 random(seed);
  const unsigned types[] = {0, 8, 24, 40, 64};
  std::vector<int> plain;
  for (int id = 1; id <= count; ++id) {
    const int parent = plain.empty() || random() % 5 == 0 ? 0 : plain[random() % plain.size()];
    if (!plain.empty() && random() % 10 == 0) {
      ASSERT_EQ(1, tree.addRelatedCategory(parent, plain[random() % plain.size()], id, nameOf(id).c_str()));
    } else {
      ASSERT_EQ(1, tree.addCategory(parent, id, nameOf(id).c_str(), types[random() % 5])) << takeError();
      plain.push_back(id);
    }
  }
}

int countOf(CCategoryTree& tree) {
  int count = -1;
  EXPECT_EQ(1, tree.countCategories(0, &count));
  return count;
}

TEST(CategoryTreeTest, PackRoundTripRecomputesLevelsAndHasChildren) {
  CCategoryTree grown;
  growTree(grown, 1000, 7);
  CInterfacePtr<IPack> written = packOf(grown);

  // Stale levels and has-children bits, as an older writer may leave them.
  CInterfacePtr<IPack> stale = copyOf(written);
  std::vector<int32> flags = column(stale, kFlagsKey);
  for (int32& value : flags) value ^= int32(kdkwHasChildren);
  putColumn(stale, kFlagsKey, flags);
  putColumn(stale, kLevelsKey, std::vector<int32>(flags.size(), 9));

  CCategoryTree loaded;
  ASSERT_EQ(1, loaded.packToList(stale, 0)) << takeError();
  EXPECT_EQ(1000, countOf(loaded));
  EXPECT_EQ(bytesOf(written), bytesOf(packOf(loaded)));

  // The flat copy hands back the items as they were loaded.
  CCategoryTree cached;
  ASSERT_EQ(1, cached.packToList(stale, 1)) << takeError();
  EXPECT_EQ(bytesOf(stale), bytesOf(packOf(cached)));
}

// Two trees loaded from one pack, one keeping the flat copy: after the same
// edits both write the same pack.
class CategoryTreeCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    CCategoryTree grown;
    growTree(grown, 200, 11);
    ASSERT_EQ(1, grown.addCategory(0, 500, "Leaf parent", 0));
    ASSERT_EQ(1, grown.addCategory(500, 501, "Only child", 0));
    ASSERT_EQ(1, grown.addCategory(0, 502, "Lonely leaf", 0));
    initial = packOf(grown);
    ASSERT_EQ(1, cached.packToList(initial, 1)) << takeError();
    ASSERT_EQ(1, plain.packToList(initial, 0)) << takeError();
  }

  template <class Edit>
  void both(Edit edit) {
    EXPECT_EQ(1, edit(cached)) << takeError();
    EXPECT_EQ(1, edit(plain)) << takeError();
  }

  CInterfacePtr<IPack> initial;
  CCategoryTree cached;
  CCategoryTree plain;
};

TEST_F(CategoryTreeCacheTest, EditsGiveTheStoresPack) {
  both([](CCategoryTree& t) { return t.addCategory(502, 600, "Under a leaf", 8); });
  both([](CCategoryTree& t) { return t.addCategory(0, 601, "AAA first of all", 64); });
  both([](CCategoryTree& t) { return t.addRelatedCategory(601, 500, 602, "Stands for 500"); });
  both([](CCategoryTree& t) { return t.addRelatedCategory(0, 601, 603, "zzz last related"); });
  both([](CCategoryTree& t) { return t.setCategoryName(601, "mmm moved to the middle"); });
  both([](CCategoryTree& t) { return t.setCategoryName(603, "A related one moved up"); });
  both([](CCategoryTree& t) { return t.setCategoryName(502, "Lonely leaf"); });
  both([](CCategoryTree& t) { return t.setCategoryType(600, 24); });
  both([](CCategoryTree& t) { return t.setCategoryType(501, kdkwHidden); });
  both([](CCategoryTree& t) { return t.setRelatedCategory(500, 502); });
  both([](CCategoryTree& t) { return t.setRelatedCategory(602, 600); });
  both([](CCategoryTree& t) { return t.deleteCategory(603); });
  both([](CCategoryTree& t) { return t.deleteCategory(600); });
  EXPECT_EQ(bytesOf(packOf(plain)), bytesOf(packOf(cached)));
  EXPECT_NE(bytesOf(initial), bytesOf(packOf(cached)));
}

TEST_F(CategoryTreeCacheTest, ParentChangeLeavesLevelsAndHasChildrenToTheNextLoad) {
  both([](CCategoryTree& t) { return t.setParent(502, 501); });
  CInterfacePtr<IPack> fromCache = packOf(cached);
  CInterfacePtr<IPack> fromStore = packOf(plain);
  EXPECT_NE(column(fromStore, kLevelsKey), column(fromCache, kLevelsKey));
  for (IPack* pack : {fromCache.operator->(), fromStore.operator->()}) {
    std::vector<int32> flags = column(pack, kFlagsKey);
    for (int32& value : flags) value &= ~int32(kdkwHasChildren);
    putColumn(pack, kFlagsKey, flags);
    ASSERT_EQ(kcomSuccess, pack->deleteItem(kLevelsKey));
  }
  EXPECT_EQ(bytesOf(fromStore), bytesOf(fromCache));

  // A list of every category still writes from the flat copy.
  std::vector<int32> all = column(initial, "ID# "_4cc);
  std::sort(all.begin(), all.end());
  const CIDHandle every(all);
  EXPECT_EQ(bytesOf(packOf(cached)), bytesOf(packOf(cached, every)));
  EXPECT_NE(column(packOf(plain, every), kLevelsKey), column(packOf(cached, every), kLevelsKey));
}

TEST_F(CategoryTreeCacheTest, ResetEmptiesTheCopyToo) {
  both([](CCategoryTree& t) { return t.reset(); });
  both([](CCategoryTree& t) { return t.addCategory(0, 1, "New start", 0); });
  EXPECT_EQ(bytesOf(packOf(plain)), bytesOf(packOf(cached)));
  EXPECT_EQ(1, countOf(cached));
}

TEST(CategoryTreeTest, PackWithoutOriginalsFailsAndKeepsTheTree) {
  CCategoryTree tree;
  ASSERT_EQ(1, tree.addCategory(0, 1, "Kept", 0));
  CCategoryTree other;
  ASSERT_EQ(1, other.addCategory(0, 5, "Five", 0));
  ASSERT_EQ(1, other.addCategory(0, 6, "Six", 0));
  CInterfacePtr<IPack> pack = copyOf(packOf(other));
  ASSERT_EQ(kcomSuccess, pack->deleteItem("ORG#"_4cc));
  uerResetError();
  EXPECT_EQ(0, tree.packToList(pack, 1));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(1, countOf(tree));
  int exists = 0;
  EXPECT_EQ(1, tree.categoryByIDExists(1, &exists));
  EXPECT_EQ(1, exists);
}

TEST(CategoryTreeTest, SecondAddOfTheLastIDAddsNothing) {
  CCategoryTree tree;
  ASSERT_EQ(1, tree.addCategory(0, 7, "First", 0));
  EXPECT_EQ(1, tree.addCategory(0, 7, "Second", 8));
  EXPECT_EQ(1, countOf(tree));
  CXString name;
  unsigned flags = 0;
  ASSERT_EQ(1, tree.getCategory(0, 7, nullptr, nullptr, &flags, &name, nullptr));
  EXPECT_STREQ("First", name.getCharBuf());
  EXPECT_EQ(kdkwExpanded, flags);
}

TEST(CategoryTreeTest, MasterCategoryAllExistsOnAnEmptyTree) {
  CCategoryTree tree;
  int exists = 0;
  ASSERT_EQ(1, tree.masterCategoryExists("$ALL", 0, &exists));
  EXPECT_EQ(1, exists);
  ASSERT_EQ(1, tree.masterCategoryExists("Masters", 0, &exists));
  EXPECT_EQ(0, exists);
}

TEST(CategoryTreeTest, ParentsAllowed) {
  CCategoryTree tree;
  ASSERT_EQ(1, tree.addCategory(0, 1, "Top", 0));
  ASSERT_EQ(1, tree.addCategory(1, 2, "Child", 0));
  ASSERT_EQ(1, tree.addCategory(2, 3, "Grandchild", 0));
  ASSERT_EQ(1, tree.addRelatedCategory(0, 3, 4, "Related"));
  ASSERT_EQ(1, tree.addCategory(0, 5, "Other", 0));
  struct tCase {
    int id, parent, allowed;
  } cases[] = {{1, 3, 0}, {1, 1, 0}, {1, 0, 1}, {3, 5, 1}, {5, 4, 0}, {5, 99, 0}};
  for (const tCase& c : cases) {
    int allowed = -1;
    ASSERT_EQ(1, tree.isParentAllowed(c.id, c.parent, &allowed));
    EXPECT_EQ(c.allowed, allowed) << c.id << " under " << c.parent;
  }
  uerResetError();
  EXPECT_EQ(0, tree.setParent(1, 3));
  EXPECT_EQ(unsigned(kdkwParentNotAllowed), takeError());
  EXPECT_EQ(0, tree.deleteCategory(1));
  EXPECT_EQ(unsigned(kdkwHasSubCategories), takeError());
}

TEST(CategoryTreeTest, MissingOutParametersAreRefused) {
  CCategoryTree tree;
  ASSERT_EQ(1, tree.addCategory(0, 1, "Top", 0));
  const std::function<int()> calls[] = {
      [&] { return tree.countCategories(0, nullptr); },
      [&] { return tree.getParent(1, nullptr); },
      [&] { return tree.listToPack(nullptr, nullptr, nullptr); },
      [&] { return tree.packToList(nullptr, 1); },
      [&] { return tree.getAllWriteableCategories(nullptr); },
  };
  for (const auto& call : calls) {
    uerResetError();
    EXPECT_EQ(0, call());
    EXPECT_EQ(8034u, takeError());
  }
}

TEST(CategoryTreeTest, LimitedPackAndWriteableCategories) {
  CCategoryTree tree;
  ASSERT_EQ(1, tree.addCategory(0, 1, "One", 0));
  ASSERT_EQ(1, tree.addCategory(1, 2, "Two", 0));
  ASSERT_EQ(1, tree.addCategory(0, 3, "Three", 0));
  const CIDHandle first({1});
  const CIDHandle second({2});
  CInterfacePtr<IPack> limited = packOf(tree, first, second);
  EXPECT_EQ((std::vector<int32>{1, 2}), column(limited, "ID# "_4cc));
  const std::vector<int32> flags = column(limited, kFlagsKey);
  ASSERT_EQ(2u, flags.size());
  EXPECT_EQ(0u, u32(flags[0]) & kdkwReadOnly);
  EXPECT_NE(0u, u32(flags[1]) & kdkwReadOnly);

  int readable[] = {2};
  ASSERT_EQ(1, tree.assignReadAccess(readable, 1, 0));
  CInterfacePtr<IUnsortedIDList> writeable;
  ASSERT_EQ(1, tree.getAllWriteableCategories(&writeable)) << takeError();
  int count = 0, ids[4] = {}, got = 0;
  ASSERT_EQ(kcomSuccess, writeable->countIDs(&count));
  ASSERT_EQ(kcomSuccess, writeable->getIDs(0, 4, ids, &got));
  EXPECT_EQ(1, count);
  EXPECT_EQ(2, ids[0]);
}

}  // namespace

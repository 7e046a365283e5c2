// Building category trees in tests, reading them back, and checking that a
// tree keeps every rule of its handle after a change.

#ifndef ORVANLIB_TESTS_CATEGORY_TREE_TEST_SUPPORT_H
#define ORVANLIB_TESTS_CATEGORY_TREE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CXString.h"
#include "PackTestSupport.h"
#include "TestStrings.h"
#include "dkwCategoryTree.h"
#include "ommMemory.h"
#include "runtime/dkwTreeHandle.h"
#include "uisString.h"
#include "upkPack.h"

inline std::u16string unitsOf(const uisString255& name) {
  return std::u16string(reinterpret_cast<const char16_t*>(name.units), name.count);
}

// Owns a tree handle.
class Tree {
 public:
  Tree() { EXPECT_EQ(1, dkwNew(&handle_)); }
  // Takes over a tree made by a dkw function.
  explicit Tree(unsigned char** handle) : handle_(handle) {}
  Tree(Tree&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Tree& operator=(Tree&&) = delete;
  ~Tree() { dkwDispose(handle_); }

  unsigned char** get() const { return handle_; }
  tdkwHeader& header() const { return *reinterpret_cast<tdkwHeader*>(*handle_); }
  tEntry& entry(u32 index) const { return reinterpret_cast<tEntry*>(*handle_ + kdkwHeaderSize)[index]; }
  u32 count() const { return header().count; }

  // Adds a category, which must succeed; returns its entry index.
  int32 add(int32 parentID, int32 id, std::u16string_view name, u32 type = 0) const {
    int32 index = -2;
    EXPECT_EQ(1, dkwNewKeyword(handle_, parentID, id, textOf(name), type, &index));
    return index;
  }
  int32 addAlias(int32 parentID, int32 originalID, int32 id, std::u16string_view name) const {
    int32 index = -2;
    EXPECT_EQ(1, dkwNewAliasKeyword(handle_, parentID, originalID, id, textOf(name), &index));
    return index;
  }

  // The IDs in entry order.
  std::vector<int32> ids() const {
    std::vector<int32> ids;
    for (u32 index = 0; index < count(); ++index) ids.push_back(entry(index).id);
    return ids;
  }
  // The IDs of the chain below `id` (0: the top level), read through the
  // public functions.
  std::vector<int32> kids(int32 id) const {
    std::vector<int32> kids;
    int32 kid = -1;
    EXPECT_EQ(1, dkwGetFirstChild(handle_, id, &kid));
    while (kid != -1 && kids.size() <= count()) {
      kids.push_back(kid);
      EXPECT_EQ(1, dkwGetNextSibling(handle_, kid, &kid));
    }
    return kids;
  }
  std::u16string name(int32 id) const {
    uisString255 name{};
    EXPECT_EQ(1, dkwGetKeyword(handle_, 0, id, nullptr, nullptr, nullptr, &name, nullptr));
    return unitsOf(name);
  }
  u32 flags(int32 id) const {
    u32 flags = 0;
    EXPECT_EQ(1, dkwGetType(handle_, id, &flags));
    return flags;
  }
  int32 level(int32 id) const { return entry(u32(index(id))).level; }
  int32 index(int32 id) const {
    for (u32 index = 0; index < count(); ++index) {
      if (entry(index).id == id) return int32(index);
    }
    return -1;
  }

  // The bytes that make up the tree: its handle and its live ID pairs.
  std::string bytes() const {
    std::string bytes(reinterpret_cast<const char*>(*handle_), ommGetHdlSize(handle_));
    bytes.append(reinterpret_cast<const char*>(*header().idMap), count() * kdkwIDPairSize);
    return bytes;
  }

 private:
  unsigned char** handle_ = nullptr;
};

// Checks every rule of a tree built through the public functions: names
// stored one after another behind the entries with right offsets, the ID
// map sorted with one right pair per entry, each chain holding exactly the
// category's children (by parent ID) in ascending entry order, the
// has-children flags and the levels; with `sorted`, entries in name order.
inline void expectSoundTree(const Tree& tree, bool sorted = true) {
  const u32 count = tree.count();
  u32 offset = dkwEntryOffset(count);
  for (u32 index = 0; index < count; ++index) {
    ASSERT_EQ(offset, tree.entry(index).nameOffset) << "name offset of entry " << index;
    u32 units = 0;
    std::memcpy(&units, *tree.get() + offset, 4);
    ASSERT_LE(units, kdkwMaxNameUnits);
    offset += dkwNameLength(units);
  }
  ASSERT_LE(offset, ommGetHdlSize(tree.get()));

  ASSERT_GE(ommGetHdlSize(tree.header().idMap), count * kdkwIDPairSize);
  const auto* pairs = reinterpret_cast<const tdkwIDPair*>(*tree.header().idMap);
  for (u32 pair = 0; pair < count; ++pair) {
    ASSERT_LT(u32(pairs[pair].index), count);
    EXPECT_EQ(pairs[pair].id, tree.entry(u32(pairs[pair].index)).id);
    if (pair > 0) {
      EXPECT_LT(pairs[pair - 1].id, pairs[pair].id);
    }
  }

  std::map<int32, std::vector<int32>> children;
  std::map<int32, int32> parentOf;
  for (u32 index = 0; index < count; ++index) {
    children[tree.entry(index).parentID].push_back(tree.entry(index).id);
    parentOf[tree.entry(index).id] = tree.entry(index).parentID;
  }
  for (const auto& [parent, kids] : children) EXPECT_EQ(kids, tree.kids(parent)) << "children of " << parent;
  for (u32 index = 0; index < count; ++index) {
    const tEntry& entry = tree.entry(index);
    EXPECT_EQ(children.count(entry.id) != 0, (entry.flags & kdkwHasChildren) != 0) << "has-children of " << entry.id;
    int32 depth = 1;
    for (int32 up = entry.parentID; up != 0 && depth <= int32(count); up = parentOf[up]) ++depth;
    EXPECT_EQ(depth, entry.level) << "level of " << entry.id;
  }

  if (!sorted) return;
  uisString255 previous{}, key{};
  for (u32 index = 0; index < count; ++index) {
    const auto* name = reinterpret_cast<const uisString255*>(*tree.get() + tree.entry(index).nameOffset);
    uisStripUpper(name->units, name->count, sizeof key, &key);
    if (index > 0) {
      EXPECT_LE(uisCompare(&previous, &key), 0) << "name order at " << index;
    }
    previous = key;
  }
}

// Top-level A, with children A1 and A2, and top-level B.
struct tABTree {
  static constexpr int32 A = 10, A1 = 11, A2 = 12, B = 20;
  Tree tree;
  tABTree() {
    tree.add(0, A, u"A");
    tree.add(A, A1, u"A1");
    tree.add(A, A2, u"A2");
    tree.add(0, B, u"B");
  }
};

// ---- The pack form

constexpr u32 kIDs = "ID# "_4cc, kFlags = "FLG#"_4cc, kLevels = "LVL#"_4cc, kParents = "PAR#"_4cc,
              kOriginals = "ORG#"_4cc, kNames = "NAM#"_4cc;

// The columns of a pack form.
struct tColumns {
  std::vector<int32> ids, flags, levels, parents, originals;
  std::vector<std::u16string> names;
};

inline void putColumn(const Pack& pack, u32 key, const std::vector<int32>& values) {
  const int32 none = 0;
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), key, kLong, values.empty() ? &none : values.data(), u32(values.size() * 4)));
}

// The pack of the columns, in the writer's key order, without `omitted`.
inline Pack packOf(const tColumns& columns, u32 omitted = 0) {
  Pack pack = Pack::record();
  const std::pair<u32, const std::vector<int32>*> longs[] = {{kIDs, &columns.ids},
                                                             {kFlags, &columns.flags},
                                                             {kLevels, &columns.levels},
                                                             {kParents, &columns.parents},
                                                             {kOriginals, &columns.originals}};
  for (const auto& [key, values] : longs) {
    if (key != omitted) putColumn(pack, key, *values);
  }
  if (omitted != kNames) {
    Pack names = Pack::list();
    for (const auto& name : columns.names) EXPECT_EQ(1, upkListAppendString(names.get(), textOf(name)));
    EXPECT_EQ(1, upkRecPutPack(pack.get(), kNames, names.get()));
  }
  return pack;
}

// The tree read from a pack form, which must succeed.
inline Tree treeOf(const Pack& pack) {
  unsigned char** tree = nullptr;
  EXPECT_EQ(1, dkwPackToList(pack.get(), &tree));
  return Tree(tree);
}

#endif  // ORVANLIB_TESTS_CATEGORY_TREE_TEST_SUPPORT_H

// The checked view of a category tree handle and the upkeep shared by the
// dkw functions (dkwTreeHandle.h): lookups, the bounded depth-first walk,
// chain links, the ID map, name offsets and the caches. Relies on the
// handle layout of doc/category_tree_format.md and on nothing else in it:
// every index and offset is checked before it is used.

#include "dkwTreeHandle.h"

#include <algorithm>
#include <climits>

#include "CStdSupport.h"
#include "ommMemory.h"
#include "ummHandles.h"

namespace {

bool damaged() {
  uerNoError(kdkwDamaged);
  return false;
}

}  // namespace

// ---- The view

u32 CdkwTree::size() const { return ommGetHdlSize(handle_); }

u32 CdkwTree::storedNameLength(u64 offset) const {
  if (offset % 4 != 0 || offset < dkwEntryOffset(count()) || offset + 4 > size()) return 0;
  u32 units = 0;
  std::memcpy(&units, *handle_ + offset, sizeof units);
  if (units > kdkwMaxNameUnits || offset + dkwNameLength(units) > size()) return 0;
  return dkwNameLength(units);
}

bool CdkwTree::sound() const {
  if (size() < kdkwHeaderSize) return damaged();
  const tdkwHeader* head = header();
  if (kdkwHeaderSize + u64(head->count) * kdkwEntrySize > size()) return damaged();
  if (!head->idMap || ommGetHdlSize(head->idMap) < u64(head->count) * kdkwIDPairSize) return damaged();
  return true;
}

tEntry* CdkwTree::entry(int32 index) const {
  if (index < 0 || size() < kdkwHeaderSize || u32(index) >= count() ||
      kdkwHeaderSize + (u64(index) + 1) * kdkwEntrySize > size()) {
    damaged();
    return nullptr;
  }
  return reinterpret_cast<tEntry*>(*handle_ + dkwEntryOffset(u32(index)));
}

int32 CdkwTree::find(int32 id) const {
  if (!sound()) return kdkwNoEntry;
  const tdkwIDPair* first = pairs();
  const tdkwIDPair* last = first + count();
  const tdkwIDPair* pair =
      std::lower_bound(first, last, id, [](const tdkwIDPair& p, int32 wanted) { return p.id < wanted; });
  if (pair == last || pair->id != id) return kdkwNoEntry;
  if (pair->index < 0 || u32(pair->index) >= count()) {
    damaged();
    return kdkwNoEntry;
  }
  return pair->index;
}

bool CdkwTree::findParent(int32 parentID, int32* index) const {
  *index = parentID == 0 ? kdkwNoEntry : find(parentID);
  return parentID == 0 || *index >= 0;
}

const uisString255* CdkwTree::name(int32 index) const {
  const tEntry* owner = entry(index);
  if (!owner) return nullptr;
  if (!storedNameLength(owner->nameOffset)) {
    damaged();
    return nullptr;
  }
  return reinterpret_cast<const uisString255*>(*handle_ + owner->nameOffset);
}

int32 CdkwTree::firstOfChain(int32 parentIndex) const {
  if (parentIndex < 0) return header()->firstTopLevel;
  const tEntry* parent = entry(parentIndex);
  return parent ? parent->firstChild : kdkwNoEntry;
}

tEntry* CdkwTree::entryOf(int32 id) const {
  const int32 index = find(id);
  return index < 0 ? nullptr : entry(index);
}

void CdkwTree::setChainHead(int32 parentIndex, int32 first) const {
  if (parentIndex < 0) {
    header()->firstTopLevel = first;
  } else if (tEntry* parent = entry(parentIndex)) {
    parent->firstChild = first;
  }
}

int32 CdkwTree::positionAfter(int32 parentIndex) const {
  if (parentIndex < 0) return 0;
  const tEntry* parent = entry(parentIndex);
  if (!parent) return 0;
  return parent->position == INT32_MAX ? INT32_MAX : parent->position + 1;
}

// ---- The depth-first walk

CdkwDepthWalk::CdkwDepthWalk(const CdkwTree& tree, int32 first) : tree_(tree) {
  if (first != kdkwNoEntry) enter(first);
}

bool CdkwDepthWalk::fail() {
  failed_ = true;
  current_ = kdkwNoEntry;
  return false;
}

bool CdkwDepthWalk::enter(int32 index) {
  if (++steps_ > tree_.count()) {
    uerNoError(kdkwDamaged);
    return fail();
  }
  if (!tree_.entry(index)) return fail();
  current_ = index;
  return true;
}

bool CdkwDepthWalk::advance(bool descend) {
  const tEntry* entry = tree_.entry(current_);
  if (!entry) return fail();
  if (descend && entry->firstChild != kdkwNoEntry) {
    const int32 child = entry->firstChild;
    if (!stdGuarded([&] {
          path_.push_back(current_);
          return 1;
        })) {
      return fail();
    }
    return enter(child);
  }
  for (;;) {
    if (entry->nextSibling != kdkwNoEntry) return enter(entry->nextSibling);
    if (path_.empty()) {
      current_ = kdkwNoEntry;
      return true;
    }
    current_ = path_.back();
    path_.pop_back();
    entry = tree_.entry(current_);
    if (!entry) return fail();
  }
}

// ---- Links

int dkwLink(const CdkwTree& tree, int32 index, int32 parentIndex) {
  if (parentIndex >= 0 && !tree.entry(parentIndex)) return 0;
  int32 previous = kdkwNoEntry, next = kdkwNoEntry;
  bool linked = false;
  if (!dkwForEachInChain(tree, tree.firstOfChain(parentIndex), [&](int32 sibling) {
        linked = sibling == index;
        if (sibling > index) next = sibling;
        if (linked || sibling > index) return false;
        previous = sibling;
        return true;
      })) {
    return 0;
  }
  // An entry met in the chain it is to join would close a loop.
  if (linked) return uerNoError(kdkwDamaged);
  tEntry* entry = tree.entry(index);
  if (!entry) return 0;
  entry->nextSibling = next;
  if (previous == kdkwNoEntry) {
    tree.setChainHead(parentIndex, index);
  } else {
    tree.entry(previous)->nextSibling = index;
  }
  if (parentIndex >= 0) {
    tEntry* parent = tree.entry(parentIndex);
    parent->flags = (parent->flags | kdkwHasChildren) & ~kdkwNoVisibleChildren;
  }
  return 1;
}

int dkwUnlink(const CdkwTree& tree, int32 index, int32 parentIndex) {
  if (parentIndex >= 0 && !tree.entry(parentIndex)) return 0;
  int32 previous = kdkwNoEntry;
  bool found = false;
  if (!dkwForEachInChain(tree, tree.firstOfChain(parentIndex), [&](int32 sibling) {
        found = sibling == index;
        if (!found) previous = sibling;
        return !found;
      })) {
    return 0;
  }
  // An entry in no chain (left out by dkwBuildHierarchy) has nothing to undo.
  if (!found) return 1;
  tEntry* entry = tree.entry(index);
  const int32 next = entry->nextSibling;
  entry->nextSibling = kdkwNoEntry;
  if (previous == kdkwNoEntry) {
    tree.setChainHead(parentIndex, next);
  } else {
    tree.entry(previous)->nextSibling = next;
  }
  if (parentIndex >= 0 && tree.firstOfChain(parentIndex) == kdkwNoEntry) {
    tree.entry(parentIndex)->flags &= ~kdkwHasChildren;
  }
  return 1;
}

// ---- Caches

void dkwInvalidateFrom(const CdkwTree& tree, int32 position) {
  // A walk's procedure may have left anything behind.
  if (!tree.sound()) return;
  for (u32 index = 0; index < tree.count(); ++index) {
    tEntry* entry = tree.entry(int32(index));
    if (entry->position >= position) entry->position = 0;
  }
  tree.header()->displayLimit = position;
}

int dkwRecomputeLevels(const CdkwTree& tree) {
  CdkwDepthWalk walk(tree, tree.header()->firstTopLevel);
  while (!walk.done()) {
    tEntry* entry = tree.entry(walk.index());
    entry->level = walk.level();
    if (!walk.advance((entry->flags & kdkwHasChildren) != 0)) return 0;
  }
  return walk.failed() ? 0 : 1;
}

int dkwStructureChanged(const CdkwTree& tree, int32 parentIndex) {
  dkwInvalidateFrom(tree, tree.positionAfter(parentIndex));
  return dkwRecomputeLevels(tree);
}

int dkwRecomputeNameOffsets(const CdkwTree& tree, u32* end) {
  return dkwForEachName(
      tree, [&](int32 index, u32 offset) { tree.entry(index)->nameOffset = offset; }, end);
}

// ---- Rebuilding the map and the chains

int dkwRebuildIDMap(const CdkwTree& tree) {
  unsigned char** map = tree.header()->idMap;
  if (!ommResizeHdl(map, tree.count() * kdkwIDPairSize)) return 0;
  tdkwIDPair* pairs = tree.pairs();
  for (u32 index = 0; index < tree.count(); ++index) pairs[index] = {tree.entry(int32(index))->id, int32(index)};
  std::sort(pairs, pairs + tree.count(),
            [](const tdkwIDPair& a, const tdkwIDPair& b) { return a.id != b.id ? a.id < b.id : a.index < b.index; });
  return 1;
}

int dkwRebuildChains(const CdkwTree& tree) {
  return stdGuarded([&] {
    std::vector<int32> lastChild(tree.count(), kdkwNoEntry);
    int32 lastTopLevel = kdkwNoEntry;
    tree.header()->firstTopLevel = kdkwNoEntry;
    for (u32 index = 0; index < tree.count(); ++index) {
      tEntry* entry = tree.entry(int32(index));
      entry->firstChild = entry->nextSibling = kdkwNoEntry;
      entry->flags &= ~kdkwHasChildren;
    }
    for (u32 index = 0; index < tree.count(); ++index) {
      int32 parentIndex = kdkwNoEntry;
      if (!tree.findParent(tree.entry(int32(index))->parentID, &parentIndex)) return uerNoError(kdkwDamaged);
      int32& last = parentIndex < 0 ? lastTopLevel : lastChild[u32(parentIndex)];
      if (last == kdkwNoEntry) {
        tree.setChainHead(parentIndex, int32(index));
      } else {
        tree.entry(last)->nextSibling = int32(index);
      }
      last = int32(index);
      if (parentIndex >= 0) tree.entry(parentIndex)->flags |= kdkwHasChildren;
    }
    tree.header()->orderFlag = 0;
    return 1;
  });
}

// ---- Name keys

void dkwSearchKey(const uisString255* name, uisString255* key) {
  uisStripUpper(name->units, name->count, sizeof *key, key);
}

int32 dkwSortedPlace(const CdkwTree& tree, const uisString255& key) {
  u32 low = 0, high = tree.count();
  uisString255 probe;
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    const uisString255* name = tree.name(int32(middle));
    if (!name) return kdkwNoEntry;
    dkwSearchKey(name, &probe);
    if (uisCompare(&probe, &key) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return int32(low);
}

// ---- ID arrays

std::vector<int32> dkwReadIDs(unsigned char** list) {
  std::vector<int32> ids(ommGetHdlSize(list) / sizeof(int32));
  if (!ids.empty()) std::memcpy(ids.data(), *list, ids.size() * sizeof(int32));
  return ids;
}

int dkwWriteIDs(const std::vector<int32>& ids, unsigned char** list) {
  return ummFillHdlFromPtr(ids.data(), u32(ids.size() * sizeof(int32)), list);
}

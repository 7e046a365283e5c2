// The category tree store (dkwCategoryTree.h): creating and freeing trees,
// adding, deleting, renaming and moving categories, their types and alias
// originals, name checks, repair and ordered rebuilding of the chains.
//
// Entries and names move together: an entry at index i has the i-th name of
// the storage, so an insert or a removal shifts both arrays, renumbers every
// index above it (chains, top-level head, ID map) and recomputes the name
// offsets. Each change first makes the room it needs, so that running out
// of memory leaves the tree as it was. Layout: doc/category_tree_format.md.

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>

#include "CXString.h"
#include "dkwCategoryTree.h"
#include "dkwTreeHandle.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

std::atomic<bool> g_unsortedMode{false};

// Where the names start for an insert or a removal at `place`: the offset of
// the name of entry `place` (the end of the names when place == count), and
// the end of the names.
struct tdkwNameSpan {
  u32 at = 0;
  u32 end = 0;
};

bool findNameSpan(const CdkwTree& tree, u32 place, tdkwNameSpan* span) {
  if (!dkwForEachName(
          tree,
          [&](int32 index, u32 offset) {
            if (u32(index) == place) span->at = offset;
          },
          &span->end)) {
    return false;
  }
  if (place == tree.count()) span->at = span->end;
  return true;
}

// Grows the handle to at least `size` bytes.
int ensureSize(unsigned char** handle, u64 size) {
  if (size <= ommGetHdlSize(handle)) return 1;
  if (size > kommMaxHandleSize) return uerNoError(1000);
  return ommResizeHdl(handle, u32(size));
}

// Gives back the bytes behind `size`; a handle that cannot shrink keeps them
// unused, which every reader allows.
void shrinkTo(unsigned char** handle, u32 size) {
  if (size < ommGetHdlSize(handle)) {
    CuerSilentScope silent;
    ommResizeHdl(handle, size);
  }
}

// Adds `delta` to every entry index from `from` up to the entry count the
// tree had before the change, `oldCount`: chain links, the top-level head
// and the first `pairCount` pairs of the ID map. Indexes out of that range
// are damage, left for the checks of their readers.
void renumber(const CdkwTree& tree, int32 from, int32 delta, u32 oldCount, u32 pairCount) {
  auto shift = [&](int32& index) {
    if (index >= from && u32(index) < oldCount) index += delta;
  };
  shift(tree.header()->firstTopLevel);
  for (u32 index = 0; index < tree.count(); ++index) {
    tEntry* entry = tree.entry(int32(index));
    shift(entry->firstChild);
    shift(entry->nextSibling);
  }
  tdkwIDPair* pairs = tree.pairs();
  for (u32 pair = 0; pair < pairCount; ++pair) shift(pairs[pair].index);
}

// Puts the entry `words` with `name` at index `place`; its links are taken
// in the numbering before the insert. REQUIRES: the handle holds
// span.end + the entry and the name, the ID map one more pair.
void insertSlot(const CdkwTree& tree, u32 place, const tEntry& words, const uisString255& name,
                const tdkwNameSpan& span) {
  unsigned char* data = *tree.handle();
  const u32 length = dkwNameLength(name.count);
  const u32 entryAt = dkwEntryOffset(place);
  std::memmove(data + span.at + kdkwEntrySize + length, data + span.at, span.end - span.at);
  std::memmove(data + entryAt + kdkwEntrySize, data + entryAt, span.at - entryAt);
  unsigned char* stored = data + span.at + kdkwEntrySize;
  std::memset(stored, 0, length);
  std::memcpy(stored, &name, 4 + name.count * sizeof(u16));
  std::memcpy(data + entryAt, &words, sizeof words);

  const u32 pairCount = tree.count();
  ++tree.header()->count;
  renumber(tree, int32(place), 1, pairCount, pairCount);
  tdkwIDPair* pairs = tree.pairs();
  tdkwIDPair* at = std::upper_bound(pairs, pairs + pairCount, words.id,
                                    [](int32 id, const tdkwIDPair& pair) { return id < pair.id; });
  std::memmove(at + 1, at, (pairs + pairCount - at) * sizeof *at);
  *at = {words.id, int32(place)};
}

// Takes the entry at `index` and its name out and returns the entry's words
// (its first child renumbered as the rest). The handle keeps its size.
// REQUIRES: the entry is in no chain.
tEntry removeSlot(const CdkwTree& tree, u32 index, const tdkwNameSpan& span) {
  unsigned char* data = *tree.handle();
  const u32 entryAt = dkwEntryOffset(index);
  const u32 length = tree.storedNameLength(span.at);
  tEntry words;
  std::memcpy(&words, data + entryAt, sizeof words);
  std::memmove(data + entryAt, data + entryAt + kdkwEntrySize, span.at - entryAt - kdkwEntrySize);
  std::memmove(data + span.at - kdkwEntrySize, data + span.at + length, span.end - span.at - length);

  tdkwIDPair* pairs = tree.pairs();
  tdkwIDPair* last = pairs + tree.count();
  tdkwIDPair* pair = std::find_if(pairs, last, [&](const tdkwIDPair& p) { return p.index == int32(index); });
  if (pair != last) std::memmove(pair, pair + 1, (last - pair - 1) * sizeof *pair);
  --tree.header()->count;
  renumber(tree, int32(index) + 1, -1, tree.count() + 1, tree.count());
  if (words.firstChild > int32(index)) --words.firstChild;
  return words;
}

// The end of the names once the entry and name at span.at are gone.
u32 endAfterRemoval(const CdkwTree& tree, const tdkwNameSpan& span) {
  return span.end - kdkwEntrySize - tree.storedNameLength(span.at);
}

// After a change of structure below the parent named `parentID`: name
// offsets, positions after that parent and levels.
int finishChange(const CdkwTree& tree, int32 parentID) {
  int32 parentIndex = kdkwNoEntry;
  tree.findParent(parentID, &parentIndex);
  return dkwRecomputeNameOffsets(tree, nullptr) && dkwStructureChanged(tree, parentIndex);
}

int addCategory(unsigned char** handle, int32 parentID, const CXString& text, const tEntry& words, int32* index) {
  assert(words.id != 0);
  if (index) *index = kdkwNoEntry;
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  if (tree.find(words.id) >= 0) return 1;
  int32 parentIndex = kdkwNoEntry;
  if (!tree.findParent(parentID, &parentIndex)) return uerNoError(kdkwUnknownCategory);

  uisString255 name, key;
  text.getIsoStr(&name, sizeof name);
  dkwSearchKey(&name, &key);
  const int32 place = g_unsortedMode ? int32(tree.count()) : dkwSortedPlace(tree, key);
  tdkwNameSpan span;
  if (place < 0 || !findNameSpan(tree, u32(place), &span)) return 0;
  unsigned char** map = tree.header()->idMap;
  const u32 mapSize = ommGetHdlSize(map);
  if (!ensureSize(map, (u64(tree.count()) + 1) * kdkwIDPairSize)) return 0;
  if (!ensureSize(handle, u64(span.end) + kdkwEntrySize + dkwNameLength(name.count))) {
    shrinkTo(map, mapSize);
    return 0;
  }
  insertSlot(tree, u32(place), words, name, span);
  tree.findParent(parentID, &parentIndex);
  if (!dkwLink(tree, place, parentIndex)) return 0;
  if (index) *index = place;
  return finishChange(tree, parentID);
}

// The entries from the sorted place of `name` on whose keys equal its key,
// in order, while visit(index, entryName) returns false. Returns the index
// at which the visitor returned true, or -1.
template <class Visit>
int32 findAmongEqualKeys(const CdkwTree& tree, const uisString255& name, Visit visit) {
  uisString255 key, probe;
  dkwSearchKey(&name, &key);
  const int32 place = dkwSortedPlace(tree, key);
  if (place < 0) return kdkwNoEntry;
  for (u32 index = u32(place); index < tree.count(); ++index) {
    const uisString255* entryName = tree.name(int32(index));
    if (!entryName) return kdkwNoEntry;
    dkwSearchKey(entryName, &probe);
    if (uisCompare(&probe, &key) != 0) break;
    if (visit(int32(index), entryName)) return int32(index);
  }
  return kdkwNoEntry;
}

int raiseWithName(int number, const CdkwTree& tree, int32 index) {
  const uisString255* name = tree.name(index);
  CXString text = name ? CXString(name) : CXString();
  return uerNoErrorParam(number, &text);
}

}  // namespace

int dkwNew(unsigned char*** out) {
  *out = nullptr;
  unsigned char** map = nullptr;
  unsigned char** tree = nullptr;
  if (!ommNewHdl(0, 0, &map)) return 0;
  if (!ommNewHdl(kdkwHeaderSize, 0, &tree)) {
    ommDisposeHdl(map);
    return 0;
  }
  *reinterpret_cast<tdkwHeader*>(*tree) = {0, 0, kdkwNoEntry, 0, map};
  *out = tree;
  return 1;
}

int dkwDispose(unsigned char** tree) {
  if (!tree) return 1;
  if (ommGetHdlSize(tree) >= kdkwHeaderSize) {
    if (unsigned char** map = reinterpret_cast<tdkwHeader*>(*tree)->idMap) ommDisposeHdl(map);
  }
  ommDisposeHdl(tree);
  return 1;
}

int dkwIDExists(unsigned char** tree, int32 id) { return CdkwTree(tree).entryOf(id) ? 1 : 0; }

int dkwGetParent(unsigned char** tree, int32 id, int32* parentID) {
  const tEntry* entry = CdkwTree(tree).entryOf(id);
  if (!entry) return 0;
  *parentID = entry->parentID;
  return 1;
}

int dkwGetType(unsigned char** tree, int32 id, u32* flags) {
  const tEntry* entry = CdkwTree(tree).entryOf(id);
  if (!entry) return 0;
  *flags = entry->flags;
  return 1;
}

int dkwGetAliasOriginal(unsigned char** tree, int32 id, int32* originalID) {
  const tEntry* entry = CdkwTree(tree).entryOf(id);
  if (!entry || !(entry->flags & kdkwAlias)) return 0;
  *originalID = entry->originalID;
  return 1;
}

int dkwSetType(unsigned char** handle, int32 id, u32 type, int32* index, int32* parentIndex) {
  if (index) *index = kdkwNoEntry;
  if (parentIndex) *parentIndex = kdkwNoEntry;
  const CdkwTree tree(handle);
  const int32 at = tree.find(id);
  if (at < 0) return 0;
  tEntry* entry = tree.entry(at);
  entry->flags = (entry->flags & ~kdkwTypeBits) | (type & kdkwTypeBits);
  int32 parent = kdkwNoEntry;
  if ((type & kdkwHidden) && entry->parentID != 0 && tree.findParent(entry->parentID, &parent)) {
    if (parentIndex) *parentIndex = parent;
    bool allHidden = true;
    if (!dkwForEachInChain(tree, tree.firstOfChain(parent), [&](int32 sibling) {
          allHidden = (tree.entry(sibling)->flags & kdkwHidden) != 0;
          return allHidden;
        })) {
      return 0;
    }
    if (allHidden) tree.entry(parent)->flags |= kdkwNoVisibleChildren;
  }
  if (index) *index = at;
  dkwInvalidateFrom(tree, 0);
  return dkwRecomputeLevels(tree);
}

int dkwSetAlias(unsigned char** handle, int32 id, int32 originalID, int32* index) {
  if (index) *index = kdkwNoEntry;
  const CdkwTree tree(handle);
  const int32 at = tree.find(id);
  if (at < 0) return 0;
  if (!(tree.entry(at)->flags & kdkwAlias)) {
    for (u32 other = 0; other < tree.count(); ++other) {
      tEntry* alias = tree.entry(int32(other));
      if ((alias->flags & kdkwAlias) && alias->originalID == id) alias->originalID = originalID;
    }
  }
  tEntry* entry = tree.entry(at);
  entry->flags = (entry->flags & ~(kdkwDirectory | kdkwPathDirectory | kdkwURLDirectory)) | kdkwAlias;
  entry->originalID = originalID;
  if (index) *index = at;
  return 1;
}

int dkwNewKeyword(unsigned char** tree, int32 parentID, int32 id, const CXString& name, u32 type, int32* index) {
  const tEntry words{id, parentID, 0, 0, type | kdkwExpanded, 0, kdkwNoEntry, kdkwNoEntry, 0, 0};
  return addCategory(tree, parentID, name, words, index);
}

int dkwNewAliasKeyword(unsigned char** tree, int32 parentID, int32 originalID, int32 id, const CXString& name,
                       int32* index) {
  const tEntry words{id, parentID, 0, 0, kdkwExpanded | kdkwAlias, originalID, kdkwNoEntry, kdkwNoEntry, 0, 0};
  return addCategory(tree, parentID, name, words, index);
}

int dkwDeleteKeyword(unsigned char** handle, int32 id, int32* formerIndex) {
  if (formerIndex) *formerIndex = kdkwNoEntry;
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  const int32 index = tree.find(id);
  if (index < 0) return uerNoError(kdkwUnknownCategory);
  const tEntry* entry = tree.entry(index);
  if (entry->flags & kdkwHasChildren) return raiseWithName(kdkwHasSubCategories, tree, index);
  const int32 parentID = entry->parentID;
  int32 parentIndex = kdkwNoEntry;
  if (!tree.findParent(parentID, &parentIndex)) return uerNoError(kdkwDamaged);
  tdkwNameSpan span;
  if (!findNameSpan(tree, u32(index), &span) || !dkwUnlink(tree, index, parentIndex)) return 0;
  const u32 end = endAfterRemoval(tree, span);
  removeSlot(tree, u32(index), span);
  shrinkTo(handle, end);
  shrinkTo(tree.header()->idMap, tree.count() * kdkwIDPairSize);
  if (formerIndex) *formerIndex = index;
  return finishChange(tree, parentID);
}

int dkwDeleteKeywordRecursive(unsigned char** handle, int32 id) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  // Each round deletes the first leaf reached through first children, so
  // the subtree goes deepest first and the category itself last.
  for (;;) {
    const int32 index = tree.find(id);
    if (index < 0) return uerNoError(kdkwUnknownCategory);
    int32 leaf = index;
    for (u32 steps = 0; tree.entry(leaf)->firstChild != kdkwNoEntry; ++steps) {
      if (steps >= tree.count()) return uerNoError(kdkwDamaged);
      leaf = tree.entry(leaf)->firstChild;
      if (!tree.entry(leaf)) return 0;
    }
    if (!dkwDeleteKeyword(handle, tree.entry(leaf)->id, nullptr)) return 0;
    if (leaf == index) return 1;
  }
}

int dkwSetName(unsigned char** handle, int32 id, const CXString& text, int32* formerIndex, int32* newIndex) {
  if (formerIndex) *formerIndex = kdkwNoEntry;
  if (newIndex) *newIndex = kdkwNoEntry;
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  const int32 index = tree.find(id);
  if (index < 0) return 1;
  const int32 parentID = tree.entry(index)->parentID;
  int32 parentIndex = kdkwNoEntry;
  if (!tree.findParent(parentID, &parentIndex)) return uerNoError(kdkwDamaged);
  uisString255 name, key;
  text.getIsoStr(&name, sizeof name);
  dkwSearchKey(&name, &key);
  tdkwNameSpan span;
  if (!findNameSpan(tree, u32(index), &span)) return 0;
  const u32 endWithout = endAfterRemoval(tree, span);
  if (!ensureSize(handle, u64(endWithout) + kdkwEntrySize + dkwNameLength(name.count))) return 0;

  // The names were all checked above, so nothing below can fail halfway.
  if (!dkwUnlink(tree, index, parentIndex)) return 0;
  const tEntry words = removeSlot(tree, u32(index), span);
  dkwRecomputeNameOffsets(tree, nullptr);
  const int32 place = g_unsortedMode ? int32(tree.count()) : dkwSortedPlace(tree, key);
  findNameSpan(tree, u32(place), &span);
  insertSlot(tree, u32(place), words, name, span);
  shrinkTo(handle, span.end + kdkwEntrySize + dkwNameLength(name.count));
  tree.findParent(parentID, &parentIndex);
  if (!dkwLink(tree, place, parentIndex)) return 0;
  if (formerIndex) *formerIndex = index;
  if (newIndex) *newIndex = place;
  return finishChange(tree, parentID);
}

int dkwIsAllowedParent(unsigned char** handle, int32 id, int32 parentID) {
  if (parentID == 0) return 1;
  const CdkwTree tree(handle);
  const int32 parent = tree.find(parentID);
  if (parent < 0 || parentID == id || (tree.entry(parent)->flags & (kdkwAlias | kdkwReadOnly))) return 0;
  bool below = false;
  const tdkwClimb climb = dkwForEachAncestor(tree, parent, [&](int32 ancestor) {
    below = tree.entry(ancestor)->id == id;
    return !below;
  });
  return climb == kdkwClimbComplete && !below ? 1 : 0;
}

int dkwSetParent(unsigned char** handle, int32 id, int32 parentID, int32* index) {
  if (index) *index = kdkwNoEntry;
  const CdkwTree tree(handle);
  const int32 at = tree.find(id);
  if (at < 0) return 0;
  if (!dkwIsAllowedParent(handle, id, parentID)) {
    const int32 parent = parentID == 0 ? kdkwNoEntry : tree.find(parentID);
    return parent < 0 ? 0 : raiseWithName(kdkwParentNotAllowed, tree, parent);
  }
  int32 oldParent = kdkwNoEntry, newParent = kdkwNoEntry;
  if (!tree.findParent(tree.entry(at)->parentID, &oldParent)) return uerNoError(kdkwDamaged);
  tree.findParent(parentID, &newParent);
  const int32 from = std::min(tree.positionAfter(oldParent), tree.positionAfter(newParent));
  if (!dkwUnlink(tree, at, oldParent)) return 0;
  tree.entry(at)->parentID = parentID;
  if (!dkwLink(tree, at, newParent)) return 0;
  if (index) *index = at;
  dkwInvalidateFrom(tree, from);
  return dkwRecomputeLevels(tree);
}

int dkwNameExists(unsigned char** handle, const CXString& text) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  uisString255 name;
  text.getIsoStr(&name, sizeof name);
  return findAmongEqualKeys(
             tree, name, [&](int32, const uisString255* entryName) { return uisCompare(entryName, &name) == 0; }) >= 0;
}

int dkwMasterCategoryExists(unsigned char** handle, int32 ignoredID, const CXString& text, int32* id) {
  uisString255 name, all;
  text.getIsoStr(&name, sizeof name);
  uisASCIICStrToIStr("$All", sizeof all, &all);
  if (uisCompareUpper(&name, &all) == 0) {
    if (id) *id = 0;
    return 1;
  }
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  const int32 found = findAmongEqualKeys(tree, name, [&](int32 index, const uisString255* entryName) {
    const tEntry* entry = tree.entry(index);
    return (entry->flags & kdkwMaster) && entry->id != ignoredID && uisCompareUpper(entryName, &name) == 0;
  });
  if (found < 0) return 0;
  if (id) *id = tree.entry(found)->id;
  return 1;
}

void dkwSetUnsortedMode() { g_unsortedMode = true; }

int dkwRepair(unsigned char** handle) {
  if (ommGetHdlSize(handle) < kdkwHeaderSize) return uerNoError(kdkwDamaged);
  if (!ensureSize(handle, kdkwHeaderSize + u64(reinterpret_cast<tdkwHeader*>(*handle)->count) * kdkwEntrySize)) {
    return 0;
  }
  tdkwHeader* header = reinterpret_cast<tdkwHeader*>(*handle);
  if (!header->idMap && !ommNewHdl(0, 0, &header->idMap)) return 0;
  const CdkwTree tree(handle);
  if (!dkwRebuildIDMap(tree)) return 0;
  for (u32 index = 0; index < tree.count(); ++index) {
    tEntry* entry = tree.entry(int32(index));
    if (entry->parentID != 0 && tree.find(entry->parentID) < 0) entry->parentID = 0;
  }
  if (!dkwRebuildChains(tree)) return 0;
  const int named = dkwRecomputeNameOffsets(tree, nullptr);
  dkwInvalidateFrom(tree, 0);
  return dkwRecomputeLevels(tree) && named;
}

int dkwBuildHierarchy(unsigned char** handle, dkwNextIDProc next, void* refCon) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  tree.header()->firstTopLevel = kdkwNoEntry;
  auto clearMarks = [&] {
    for (u32 index = 0; index < tree.count(); ++index) {
      tEntry* entry = tree.entry(int32(index));
      entry->flags &= ~kdkwVisited;
    }
  };
  for (u32 index = 0; index < tree.count(); ++index) {
    tEntry* entry = tree.entry(int32(index));
    entry->firstChild = entry->nextSibling = kdkwNoEntry;
  }
  clearMarks();
  int built = 1;
  for (int32 id = next(refCon); id != -1 && built; id = next(refCon)) {
    const int32 index = tree.find(id);
    if (index < 0 || (tree.entry(index)->flags & kdkwVisited)) continue;
    tree.entry(index)->flags |= kdkwVisited;
    int32 parent = kdkwNoEntry;
    if (!tree.findParent(tree.entry(index)->parentID, &parent)) {
      built = uerNoError(kdkwDamaged);
      break;
    }
    tree.entry(index)->nextSibling = tree.firstOfChain(parent);
    tree.setChainHead(parent, index);
    if (parent >= 0) tree.entry(parent)->flags |= kdkwHasChildren;
  }
  clearMarks();
  if (built) tree.header()->orderFlag = 1;
  // Sibling order decides the display positions.
  dkwInvalidateFrom(tree, 0);
  return dkwRecomputeLevels(tree) && built;
}

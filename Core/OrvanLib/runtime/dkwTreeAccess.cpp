// Access marks of a category tree and the helpers that extend sets and
// lists of category IDs with ancestors, descendants and alias originals for
// permission checks (dkwCategoryTree.h). Every walk up the ancestors is
// bounded by the entry count (dkwForEachAncestor); walks down visit each
// category's children at most once, so a damaged tree cannot make them loop.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "CStdArray.h"
#include "CStdSupport.h"
#include "dkwCategoryTree.h"
#include "dkwTreeHandle.h"
#include "uerErrors.h"

namespace {

// The IDs of the list, a handle of IDs sorted ascending, that are in the
// tree, each once.
std::vector<int32> cleanIDs(const CdkwTree& tree, unsigned char** list) {
  std::vector<int32> kept;
  for (int32 id : dkwReadIDs(list)) {
    if (tree.find(id) >= 0 && (kept.empty() || kept.back() != id)) kept.push_back(id);
  }
  return kept;
}

bool holds(const std::vector<int32>& sorted, int32 id) { return std::binary_search(sorted.begin(), sorted.end(), id); }

// (parent ID, entry index) of every entry, sorted by parent ID, to find the
// children of a category by its parent IDs rather than by the chains.
std::vector<tdkwIDPair> entriesByParent(const CdkwTree& tree) {
  std::vector<tdkwIDPair> byParent(tree.count());
  for (u32 index = 0; index < tree.count(); ++index)
    byParent[index] = {tree.entry(int32(index))->parentID, int32(index)};
  std::sort(byParent.begin(), byParent.end(), [](const tdkwIDPair& a, const tdkwIDPair& b) { return a.id < b.id; });
  return byParent;
}

// Calls visit(index) for each entry whose parent ID is `parentID`.
template <class Visit>
void forEachChildOf(const std::vector<tdkwIDPair>& byParent, int32 parentID, Visit visit) {
  auto first = std::lower_bound(byParent.begin(), byParent.end(), parentID,
                                [](const tdkwIDPair& pair, int32 id) { return pair.id < id; });
  for (; first != byParent.end() && first->id == parentID; ++first) visit(first->index);
}

}  // namespace

int dkwAssignReadAccess(unsigned char** handle, const int32* ids, u32 count, int /*fullAccess*/) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  for (u32 index = 0; index < tree.count(); ++index) {
    tree.entry(int32(index))->flags |= kdkwHidden | kdkwReadOnly | kdkwNoVisibleChildren;
  }
  bool lastFound = true, damaged = false;
  for (u32 at = 0; at < count; ++at) {
    const int32 index = tree.find(ids[at]);
    lastFound = index >= 0;
    if (!lastFound) continue;
    tree.entry(index)->flags &= ~(kdkwHidden | kdkwReadOnly);
    const tdkwClimb climb = dkwForEachAncestor(tree, index, [&](int32 ancestor) {
      tree.entry(ancestor)->flags &= ~(kdkwHidden | kdkwNoVisibleChildren);
      return true;
    });
    lastFound = climb == kdkwClimbComplete;
    damaged = damaged || climb == kdkwClimbFailed;
  }
  dkwInvalidateFrom(tree, 0);
  return dkwRecomputeLevels(tree) && lastFound && !damaged;
}

int dkwGetAllReadOnlyKeywords(unsigned char** handle, CStdSet<int>* readOnly) {
  const CdkwTree tree(handle);
  if (!readOnly->clear() || !tree.sound()) return 0;
  for (u32 index = 0; index < tree.count(); ++index) {
    const tEntry* entry = tree.entry(int32(index));
    if ((entry->flags & kdkwReadOnly) && !readOnly->add(entry->id)) return 0;
  }
  return 1;
}

int dkwGetAllWriteableCategories(unsigned char** handle, unsigned char** list) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  return stdGuarded([&] {
    std::vector<int32> writable;
    for (u32 index = 0; index < tree.count(); ++index) {
      const tEntry* entry = tree.entry(int32(index));
      if (!(entry->flags & kdkwReadOnly)) writable.push_back(entry->id);
    }
    return dkwWriteIDs(writable, list);
  });
}

int dkwAddSubTrees(unsigned char** handle, unsigned char** list) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  return stdGuarded([&] {
    std::vector<int32> ids = cleanIDs(tree, list);
    bool allTopLevel = true;
    for (u32 index = 0; index < tree.count() && allTopLevel; ++index) {
      const tEntry* entry = tree.entry(int32(index));
      allTopLevel = entry->parentID != 0 || holds(ids, entry->id);
    }
    if (allTopLevel) {
      ids.clear();
      for (u32 index = 0; index < tree.count(); ++index) ids.push_back(tree.entry(int32(index))->id);
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      return dkwWriteIDs(ids, list);
    }
    // Every category whose parent is in the list joins it, until none is left.
    const std::vector<tdkwIDPair> byParent = entriesByParent(tree);
    std::unordered_set<int32> members(ids.begin(), ids.end());
    std::vector<int32> pending = ids;
    while (!pending.empty()) {
      const int32 parentID = pending.back();
      pending.pop_back();
      forEachChildOf(byParent, parentID, [&](int32 child) {
        const int32 childID = tree.entry(child)->id;
        if (members.insert(childID).second) {
          ids.push_back(childID);
          pending.push_back(childID);
        }
      });
    }
    std::sort(ids.begin(), ids.end());
    return dkwWriteIDs(ids, list);
  });
}

int dkwAddAllParents(unsigned char** handle, unsigned char** list, unsigned char** ancestors) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  return stdGuarded([&] {
    const std::vector<int32> ids = cleanIDs(tree, list);
    std::vector<int32> above = cleanIDs(tree, ancestors);
    std::unordered_set<int32> known(above.begin(), above.end());
    for (int32 id : ids) {
      const tdkwClimb climb = dkwForEachAncestor(tree, tree.find(id), [&](int32 ancestor) {
        const int32 ancestorID = tree.entry(ancestor)->id;
        if (holds(ids, ancestorID) || !known.insert(ancestorID).second) return false;
        above.push_back(ancestorID);
        return true;
      });
      if (climb == kdkwClimbFailed) return 0;
    }
    std::sort(above.begin(), above.end());
    return dkwWriteIDs(ids, list) && dkwWriteIDs(above, ancestors) ? 1 : 0;
  });
}

int dkwAddAllAbove(unsigned char** handle, int32 id, CStdVector<int>* ancestors) {
  const CdkwTree tree(handle);
  const int32 index = tree.find(id);
  if (index < 0) return 0;
  return stdGuarded([&] {
    std::vector<int> above;
    const tdkwClimb climb = dkwForEachAncestor(tree, index, [&](int32 ancestor) {
      above.push_back(tree.entry(ancestor)->id);
      return true;
    });
    return climb == kdkwClimbComplete && ancestors->addAll(above.data(), unsigned(above.size())) ? 1 : 0;
  });
}

int dkwAddAllKids(unsigned char** handle, int32 id, int mode, CStdSet<int>* ids) {
  const CdkwTree tree(handle);
  int32 start = kdkwNoEntry;
  if (!tree.sound() || !tree.findParent(id, &start)) return 0;
  return stdGuarded([&] {
    // Entries whose chains of children are still to be walked; each once.
    std::vector<bool> scheduled(tree.count());
    std::vector<int32> pending{start};
    auto schedule = [&](int32 index) {
      if (!scheduled[u32(index)]) {
        scheduled[u32(index)] = true;
        pending.push_back(index);
      }
    };
    if (start >= 0) scheduled[u32(start)] = true;
    bool added = true;
    while (!pending.empty() && added) {
      const int32 parent = pending.back();
      pending.pop_back();
      if (!dkwForEachInChain(tree, tree.firstOfChain(parent), [&](int32 kid) {
            const tEntry* entry = tree.entry(kid);
            if (!(entry->flags & kdkwAlias) || (mode != kdkwSkipAliases && mode != kdkwAliasOriginal)) {
              added = ids->add(entry->id) != 0;
            } else if (mode == kdkwAliasOriginal && !ids->contains(entry->originalID)) {
              const int32 original = tree.find(entry->originalID);
              added = ids->add(entry->originalID) && original >= 0;
              if (original >= 0) schedule(original);
            }
            schedule(kid);
            return added;
          })) {
        return 0;
      }
    }
    return added ? 1 : 0;
  });
}

int dkwGetMissingOriginals(unsigned char** handle, int32 id, CStdSet<int>* ids) {
  const CdkwTree tree(handle);
  const int32 index = tree.find(id);
  if (index < 0) return 0;
  return stdGuarded([&] {
    const std::vector<tdkwIDPair> byParent = entriesByParent(tree);
    // IDs of the categories still to be collected below; each once.
    std::unordered_set<int32> collected;
    std::vector<int32> pending;
    auto collectBelow = [&](int32 parentID) {
      if (collected.insert(parentID).second) pending.push_back(parentID);
    };
    // An alias adds its original when the set lacks it; `below` then also
    // collects below the original.
    auto addOriginal = [&](const tEntry* alias, bool below) {
      if (!(alias->flags & kdkwAlias) || ids->contains(alias->originalID)) return true;
      if (!ids->add(alias->originalID)) return false;
      if (below) collectBelow(alias->originalID);
      return true;
    };
    const tEntry* start = tree.entry(index);
    if (!addOriginal(start, (start->flags & kdkwHasChildren) != 0)) return 0;
    if (start->flags & kdkwHasChildren) collectBelow(start->id);
    bool added = true;
    while (!pending.empty() && added) {
      const int32 parentID = pending.back();
      pending.pop_back();
      forEachChildOf(byParent, parentID, [&](int32 child) {
        const tEntry* entry = tree.entry(child);
        added = added && addOriginal(entry, true);
        if (entry->flags & kdkwHasChildren) collectBelow(entry->id);
      });
    }
    if (!added) return 0;

    // For every ID of the set, its nearest ancestor in the set leaves it.
    CStdArray<int> members;
    if (!ids->toArray(&members)) return 0;
    for (u32 at = 0; at < members.count; ++at) {
      const int32 member = tree.find(members.elements[at]);
      if (member < 0) continue;
      const tdkwClimb climb = dkwForEachAncestor(tree, member, [&](int32 ancestor) {
        const int32 ancestorID = tree.entry(ancestor)->id;
        if (!ids->contains(ancestorID)) return true;
        ids->remove(ancestorID);
        return false;
      });
      if (climb == kdkwClimbFailed) return 0;
    }
    return 1;
  });
}

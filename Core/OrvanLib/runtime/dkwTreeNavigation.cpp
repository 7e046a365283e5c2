// Reading a category tree (dkwCategoryTree.h): the display orders and their
// cached positions, depth-first walks with a procedure, expansion, children,
// siblings and aliases. Walks that call a procedure lock the tree handle
// meanwhile and restore its lock state; since a procedure may call back into
// the tree, every entry is fetched afresh after each call.

#include <algorithm>
#include <atomic>
#include <climits>

#include "CStdSupport.h"
#include "CXString.h"
#include "dkwCategoryTree.h"
#include "dkwTreeHandle.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

std::atomic<bool> g_masterCategorySearchPane{false};

// Whether a display walk goes into the category's children.
bool descends(u32 flags, bool visibleOnly) {
  if (!(flags & kdkwHasChildren) || (flags & kdkwHidden)) return false;
  return !visibleOnly || ((flags & kdkwExpanded) && !(flags & kdkwNoVisibleChildren));
}

// Walks the visible or the all-categories order: visit(index, position,
// level, visible) for each category met, hidden ones included, while it
// returns true. `visible` tells whether all its ancestors are expanded.
// 0 when the tree is damaged.
template <class Visit>
int walkDisplayOrder(const CdkwTree& tree, bool visibleOnly, Visit visit) {
  constexpr int32 kNone = INT32_MAX;
  int32 collapsedLevel = kNone;  // the level of the collapsed ancestor nearest the top
  CdkwDepthWalk walk(tree, tree.header()->firstTopLevel);
  for (int32 position = 0; !walk.done(); ++position) {
    const int32 level = walk.level();
    if (level <= collapsedLevel) collapsedLevel = kNone;
    const bool visible = collapsedLevel == kNone;
    if (!visit(walk.index(), position, level, visible)) return 1;
    const tEntry* entry = tree.entry(walk.index());
    if (!entry) return 0;
    if (visible && !(entry->flags & kdkwExpanded)) collapsedLevel = level;
    if (!walk.advance(descends(entry->flags, visibleOnly))) return 0;
  }
  return walk.failed() ? 0 : 1;
}

// The first entry of the chain below `id` (0: the top level) in *first.
// False when the ID is unknown.
bool findChain(const CdkwTree& tree, int32 id, int32* first) {
  int32 parent = kdkwNoEntry;
  if (!tree.sound() || !tree.findParent(id, &parent)) return false;
  *first = tree.firstOfChain(parent);
  return true;
}

// The first entry of the chain below `id` that passes test(index), or -1.
template <class Test>
int32 findKid(const CdkwTree& tree, int32 id, Test test) {
  int32 first = kdkwNoEntry, found = kdkwNoEntry;
  if (!findChain(tree, id, &first)) return kdkwNoEntry;
  dkwForEachInChain(tree, first, [&](int32 kid) {
    if (test(kid)) found = kid;
    return found == kdkwNoEntry;
  });
  return found;
}

// The ID of the entry found in *id; 0 when none was found.
int idOfFound(const CdkwTree& tree, int32 found, int32* id) {
  if (found < 0) return 0;
  *id = tree.entry(found)->id;
  return 1;
}

// The ID of the entry at a link in *id, -1 for the end of a chain; 0 when
// the link is out of range.
int idOfLink(const CdkwTree& tree, int32 link, int32* id) {
  *id = -1;
  if (link == kdkwNoEntry) return 1;
  const tEntry* entry = tree.entry(link);
  if (!entry) return 0;
  *id = entry->id;
  return 1;
}

// Calls visit(index) for each alias of `originalID` in entry order while it
// returns true.
template <class Visit>
void forEachAlias(const CdkwTree& tree, int32 originalID, Visit visit) {
  if (!tree.sound()) return;
  for (u32 index = 0; index < tree.count(); ++index) {
    const tEntry* entry = tree.entry(int32(index));
    if ((entry->flags & kdkwAlias) && entry->originalID == originalID && !visit(int32(index))) return;
  }
}

// A failed lookup of a category to expand or collapse drops every cached
// position all the same.
int unknownCategory(const CdkwTree& tree) {
  dkwInvalidateFrom(tree, 0);
  return 0;
}

// Sets (`expand`) or clears the expanded flag of every category for which
// change(flags) holds, and drops the positions from the first of them.
template <class Change>
int setExpandedWhere(unsigned char** handle, bool expand, Change change) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  int32 from = kdkwAllPositionsValid;
  for (u32 index = 0; index < tree.count(); ++index) {
    tEntry* entry = tree.entry(int32(index));
    if (!change(entry->flags)) continue;
    entry->flags = expand ? entry->flags | kdkwExpanded : entry->flags & ~kdkwExpanded;
    from = std::min(from, entry->position);
  }
  dkwInvalidateFrom(tree, from);
  return 1;
}

// Expanded, with children, and with a child that may be shown.
bool showsChildren(u32 flags) {
  return (flags & kdkwExpanded) && (flags & kdkwHasChildren) && !(flags & kdkwNoVisibleChildren);
}

// What dkwGetKeyword and dkwGetIndKeyword look for in a walk and find.
struct tdkwSearch {
  bool anyCategory;  // else only `id`
  int32 id;
  int visibleOnly;
  bool found;
  dkwEntry entry;
  uisString255 name;
};

int searchProc(const dkwEntry* entry, int visible, const uisString255* name, void* refCon) {
  auto* search = static_cast<tdkwSearch*>(refCon);
  if (!search->anyCategory && (entry->id != search->id || (search->visibleOnly && !visible))) return 1;
  search->found = true;
  search->entry = *entry;
  uisCopy(name, &search->name, sizeof search->name);
  return 0;
}

}  // namespace

// ---- Walks and positions

int dkwTraverse(unsigned char** handle, int visibleOnly, u32 start, u32 count, dkwTraverseProc proc, void* refCon) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  CommHdlLock lock(handle);
  tree.header()->displayLimit = kdkwAllPositionsValid;
  u32 left = count;
  bool stopped = false, damaged = false;
  const int walked =
      walkDisplayOrder(tree, visibleOnly != 0, [&](int32 index, int32 position, int32 level, bool visible) {
        if (u32(position) < start) return true;
        if (left == 0) return false;
        if (count != kdkwNoLimit) --left;
        tEntry* entry = tree.entry(index);
        if (entry->flags & kdkwHidden) return true;
        const uisString255* name = tree.name(index);
        if (!name) {
          damaged = true;
          return false;
        }
        if (visibleOnly) {
          entry->position = position;
          entry->level = level;
        }
        const dkwEntry view{entry->id, entry->parentID, position, level, entry->flags};
        stopped = proc(&view, visibleOnly ? 1 : visible, name, refCon) == 0;
        return !stopped;
      });
  // A procedure that changed the tree lowered the display limit; positions
  // written from there on came from the tree before the change.
  const int32 limit = tree.sound() ? tree.header()->displayLimit : 0;
  if (!visibleOnly || limit < kdkwAllPositionsValid) dkwInvalidateFrom(tree, limit);
  return walked && !stopped && !damaged;
}

int dkwTraverse2(unsigned char** handle, int32 startID, dkwTraverse2Proc proc, void* refCon) {
  const CdkwTree tree(handle);
  int32 first = kdkwNoEntry;
  if (!findChain(tree, startID, &first)) return uerNoError(kdkwUnknownCategory);
  CommHdlLock lock(handle);
  CdkwDepthWalk walk(tree, first);
  while (!walk.done()) {
    const tEntry* entry = tree.entry(walk.index());
    const uisString255* name = tree.name(walk.index());
    if (!name) return 0;
    int descend = (entry->flags & kdkwHasChildren) ? 1 : 0;
    if (!proc(entry->id, entry->flags, name, refCon, &descend)) return 0;
    entry = tree.entry(walk.index());
    if (!entry || !walk.advance(descend && (entry->flags & kdkwHasChildren))) return 0;
  }
  return walk.failed() ? 0 : 1;
}

int dkwGetKeyword(unsigned char** handle, int visibleOnly, int32 id, int32* position, int32* parentID, u32* flags,
                  uisString255* name, int32* level) {
  if (position) *position = 0;
  if (level) *level = 0;
  const CdkwTree tree(handle);
  const int32 index = tree.find(id);
  if (index < 0) return 0;
  const uisString255* entryName = tree.name(index);
  if (!entryName) return 0;
  const tEntry* entry = tree.entry(index);
  if (parentID) *parentID = entry->parentID;
  if (flags) *flags = entry->flags;
  if (name) uisCopy(entryName, name, sizeof *name);
  if (level) *level = entry->level;
  if (position && visibleOnly) *position = entry->position;
  if (!(position && *position == 0) && !(level && *level == 0)) return 1;

  // Not cached: walk from the parent's position, which the category follows
  // in either order.
  int32 parent = kdkwNoEntry;
  const int32 start = tree.findParent(entry->parentID, &parent) && parent >= 0 ? tree.entry(parent)->position : 0;
  tdkwSearch search{false, id, visibleOnly, false, {}, {}};
  dkwTraverse(handle, visibleOnly, u32(std::max(start, 0)), kdkwNoLimit, searchProc, &search);
  if (!search.found) return 0;
  if (position) *position = search.entry.position;
  if (level) *level = search.entry.level;
  return 1;
}

int dkwGetIndKeyword(unsigned char** handle, int visibleOnly, u32 position, int32* id, int32* parentID, u32* flags,
                     uisString255* name, int32* level) {
  tdkwSearch search{true, 0, visibleOnly, false, {}, {}};
  dkwTraverse(handle, visibleOnly, position, 1, searchProc, &search);
  if (!search.found) return uerNoError(kdkwUnknownCategory);
  if (id) *id = search.entry.id;
  if (parentID) *parentID = search.entry.parentID;
  if (flags) *flags = search.entry.flags;
  if (name) uisCopy(&search.name, name, sizeof *name);
  if (level) *level = search.entry.level;
  return 1;
}

u32 dkwCountKeywords(unsigned char** handle, int visibleOnly) {
  const CdkwTree tree(handle);
  if (!tree.sound()) return 0;
  if (!visibleOnly) return tree.count();
  u32 positions = 0;
  const int walked = walkDisplayOrder(tree, true, [&](int32, int32, int32, bool) {
    ++positions;
    return true;
  });
  return walked ? positions : 0;
}

// ---- Expansion

int dkwExpand(unsigned char** handle, int32 id) {
  const CdkwTree tree(handle);
  tEntry* entry = tree.entryOf(id);
  if (!entry) return unknownCategory(tree);
  entry->flags |= kdkwExpanded;
  dkwInvalidateFrom(tree, entry->position);
  return 1;
}

int dkwCollapse(unsigned char** handle, int32 id) {
  const CdkwTree tree(handle);
  tEntry* entry = tree.entryOf(id);
  if (!entry) return unknownCategory(tree);
  entry->flags &= ~kdkwExpanded;
  dkwInvalidateFrom(tree, 0);
  return 1;
}

int dkwExpandAll(unsigned char** tree) {
  return setExpandedWhere(tree, true, [](u32 flags) { return !showsChildren(flags); });
}

int dkwCollapseAll(unsigned char** tree) {
  const bool keepMasters = g_masterCategorySearchPane;
  return setExpandedWhere(tree, false,
                          [&](u32 flags) { return showsChildren(flags) && !(keepMasters && (flags & kdkwMaster)); });
}

void dkwSetMasterCategorySearchPane(int on) { g_masterCategorySearchPane = on != 0; }

// ---- Children, siblings and aliases

u32 dkwCountKids(unsigned char** handle, int32 id) {
  const CdkwTree tree(handle);
  int32 first = kdkwNoEntry;
  u32 kids = 0;
  const auto count = [&](int32) {
    ++kids;
    return true;
  };
  return findChain(tree, id, &first) && dkwForEachInChain(tree, first, count) ? kids : 0;
}

int dkwGetIndKid(unsigned char** handle, int32 id, u32 n, int32* kidID) {
  const CdkwTree tree(handle);
  u32 seen = 0;
  return idOfFound(tree, findKid(tree, id, [&](int32) { return seen++ == n; }), kidID);
}

int dkwGetNamedKid(unsigned char** handle, int32 id, const CXString& text, int32* kidID) {
  const CdkwTree tree(handle);
  uisString255 name;
  text.getIsoStr(&name, sizeof name);
  return idOfFound(tree,
                   findKid(tree, id,
                           [&](int32 kid) {
                             const uisString255* kidName = tree.name(kid);
                             return kidName && uisCompare(kidName, &name) == 0;
                           }),
                   kidID);
}

int dkwGetFirstChild(unsigned char** handle, int32 id, int32* childID) {
  const CdkwTree tree(handle);
  int32 first = kdkwNoEntry;
  return findChain(tree, id, &first) && idOfLink(tree, first, childID);
}

int dkwGetNextSibling(unsigned char** handle, int32 id, int32* siblingID) {
  *siblingID = -1;
  if (id == 0) return 1;
  const CdkwTree tree(handle);
  const tEntry* entry = tree.entryOf(id);
  if (!entry) return 0;
  return idOfLink(tree, entry->nextSibling, siblingID);
}

int dkwGetThisAndAllKids(unsigned char** handle, int32 id, unsigned char*** list) {
  *list = nullptr;
  const CdkwTree tree(handle);
  int32 first = kdkwNoEntry;
  if (!findChain(tree, id, &first)) return 0;
  std::vector<int32> ids;
  const int walked = stdGuarded([&] {
    ids.push_back(id);
    CdkwDepthWalk walk(tree, first);
    while (!walk.done()) {
      const tEntry* entry = tree.entry(walk.index());
      ids.push_back(entry->id);
      if (!walk.advance((entry->flags & kdkwHasChildren) != 0)) return 0;
    }
    return walk.failed() ? 0 : 1;
  });
  if (!walked || !ummNewHdlFromPtr(ids.data(), u32(ids.size() * sizeof(int32)), list)) return 0;
  return 1;
}

u32 dkwCountAliases(unsigned char** handle, int32 originalID) {
  u32 aliases = 0;
  forEachAlias(CdkwTree(handle), originalID, [&](int32) {
    ++aliases;
    return true;
  });
  return aliases;
}

int dkwGetIndAlias(unsigned char** handle, int32 originalID, u32 n, int32* aliasID) {
  const CdkwTree tree(handle);
  u32 seen = 0;
  int32 found = kdkwNoEntry;
  forEachAlias(tree, originalID, [&](int32 index) {
    if (seen++ == n) found = index;
    return found == kdkwNoEntry;
  });
  return idOfFound(tree, found, aliasID);
}

int dkwGetAllAliasKeywords(unsigned char** handle, int32 originalID, CStdSet<int>* aliases) {
  const CdkwTree tree(handle);
  if (!aliases->clear()) return 0;
  int added = 1;
  forEachAlias(tree, originalID, [&](int32 index) { return (added = aliases->add(tree.entry(index)->id)) != 0; });
  return added;
}

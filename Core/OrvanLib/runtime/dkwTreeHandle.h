// What the category tree functions (dkwCategoryTree.h) share: the layout of
// the tree handle, a view of it that checks every index and offset before
// use, the bounded walks along chains and up the ancestors, and the upkeep
// of the links, the ID map and the caches. Not exported. The layout is
// described in doc/category_tree_format.md.

#ifndef DKW_TREE_HANDLE_H
#define DKW_TREE_HANDLE_H

#include <cstring>
#include <vector>

#include "OrvanTypes.h"
#include "dkwCategoryTree.h"
#include "uerErrors.h"
#include "uisString.h"

constexpr u32 kdkwHeaderSize = 24;
constexpr u32 kdkwEntrySize = 40;
constexpr u32 kdkwIDPairSize = 8;
constexpr u32 kdkwMaxNameUnits = 256;
constexpr u32 kdkwPackNameUnits = 255;
// No entry: the end of a chain, no child, no top-level category.
constexpr int32 kdkwNoEntry = -1;
// The display limit during a walk: every cached position is taken as valid.
constexpr int32 kdkwAllPositionsValid = 0xFFFFF;
// A damaged tree handle or a refused pack.
constexpr int kdkwDamaged = 1003;

struct tdkwHeader {
  int32 displayLimit;  // cached positions are valid below it
  u32 count;
  int32 firstTopLevel;
  u32 orderFlag;  // 1 after dkwBuildHierarchy, else 0; read by nobody here
  unsigned char** idMap;
};
static_assert(sizeof(tdkwHeader) == kdkwHeaderSize, "the header is 24 bytes");

struct tEntry {
  int32 id;
  int32 parentID;
  int32 position;  // cache: display position
  int32 level;     // cache: 1 at the top level
  u32 flags;
  int32 originalID;  // aliases only
  int32 firstChild;
  int32 nextSibling;
  u32 nameOffset;  // from the start of the handle
  u32 reserved;
};
static_assert(sizeof(tEntry) == kdkwEntrySize, "an entry is ten words");

struct tdkwIDPair {
  int32 id;
  int32 index;
};
static_assert(sizeof(tdkwIDPair) == kdkwIDPairSize, "an ID pair is two words");

// The bytes a name of `units` units takes in the name storage: the count
// word and the units padded to a multiple of 4.
constexpr u32 dkwNameLength(u32 units) { return 4 + ((units * 2 + 3) & ~3u); }
constexpr u32 dkwEntryOffset(u32 index) { return kdkwHeaderSize + index * kdkwEntrySize; }

// A view of a tree handle. Each call reads the handle afresh, so the view
// stays right when the handle moves or a walk's procedure edits the tree.
// Every failed check records error 1003 and gives null, -1 or false;
// pointers handed out are valid until the handle next changes size.
class CdkwTree {
 public:
  explicit CdkwTree(unsigned char** handle) : handle_(handle) {}

  unsigned char** handle() const { return handle_; }
  // True when the handle holds its header, `count` entries and an ID map of
  // at least `count` pairs.
  bool sound() const;
  // REQUIRES: sound().
  tdkwHeader* header() const { return reinterpret_cast<tdkwHeader*>(*handle_); }
  u32 count() const { return header()->count; }
  u32 size() const;
  tEntry* entry(int32 index) const;
  tdkwIDPair* pairs() const { return reinterpret_cast<tdkwIDPair*>(*header()->idMap); }

  // The entry index of the category: -1 without an error when the ID is
  // unknown, -1 after error 1003 when the map points outside the entries.
  int32 find(int32 id) const;
  // The category's entry, or null (see find).
  tEntry* entryOf(int32 id) const;
  // The entry index of the parent named by `parentID` in *index, -1 for the
  // top level (0). False when the parent cannot be found.
  bool findParent(int32 parentID, int32* index) const;
  // The category's name, which lies wholly within the name storage.
  const uisString255* name(int32 index) const;
  // The storage length of the name at `offset` (padding included), or 0,
  // without an error, when it does not lie wholly within the name storage.
  // REQUIRES: sound().
  u32 storedNameLength(u64 offset) const;
  // The first entry of the chain of `parentIndex`'s children (-1: the top
  // level), or -1 when the chain is empty or on damage.
  int32 firstOfChain(int32 parentIndex) const;
  // Makes `first` the head of that chain.
  void setChainHead(int32 parentIndex, int32 first) const;
  // Where the display order changes when the children of `parentIndex`
  // change: the parent's cached position + 1, 0 for the top level.
  int32 positionAfter(int32 parentIndex) const;

 private:
  unsigned char** handle_;
};

// Calls visit(index) for each entry of the chain starting at `first`, in
// order, while it returns true. 0 after error 1003 when an index is out of
// range or the chain holds more links than the tree has entries.
template <class Visit>
int dkwForEachInChain(const CdkwTree& tree, int32 first, Visit visit) {
  u32 links = 0;
  for (int32 index = first; index != kdkwNoEntry;) {
    if (++links > tree.count() || !tree.entry(index)) return uerNoError(kdkwDamaged);
    if (!visit(index)) return 1;
    const tEntry* entry = tree.entry(index);
    if (!entry) return 0;
    index = entry->nextSibling;
  }
  return 1;
}

// Depth first along the sibling chains from the first entry of a chain:
// each entry, then (when the caller descends) its children, then its next
// sibling. The walk never climbs above the chain it started in. It fails
// (error 1003) on an index out of range or when it meets more entries than
// the tree holds, as a cycle in the links would make it do.
class CdkwDepthWalk {
 public:
  CdkwDepthWalk(const CdkwTree& tree, int32 first);
  CdkwDepthWalk(const CdkwDepthWalk&) = delete;
  CdkwDepthWalk& operator=(const CdkwDepthWalk&) = delete;

  bool done() const { return current_ == kdkwNoEntry; }
  bool failed() const { return failed_; }
  // REQUIRES: !done().
  int32 index() const { return current_; }
  int32 level() const { return int32(path_.size()) + 1; }
  // Moves to the current entry's first child when `descend` and it has one,
  // else to the next sibling of it or of its nearest ancestor in the walk.
  // False when the walk failed.
  bool advance(bool descend);

 private:
  bool enter(int32 index);
  bool fail();

  const CdkwTree& tree_;
  std::vector<int32> path_;  // the ancestors of the current entry in the walk
  int32 current_ = kdkwNoEntry;
  u32 steps_ = 0;
  bool failed_ = false;
};

// The outcome of a walk up the ancestors.
enum tdkwClimb {
  kdkwClimbFailed = -1,   // a cycle or damage: error 1003
  kdkwClimbMissing = 0,   // a parent cannot be found (no error)
  kdkwClimbComplete = 1,  // reached the top level, or the visitor stopped
};

// Calls visit(index) for each ancestor of the entry, nearest first, while it
// returns true. The walk takes at most as many steps as the tree has
// entries; a longer one is a cycle.
template <class Visit>
tdkwClimb dkwForEachAncestor(const CdkwTree& tree, int32 index, Visit visit) {
  for (u32 steps = 0;; ++steps) {
    const tEntry* entry = tree.entry(index);
    if (!entry) return kdkwClimbFailed;
    if (entry->parentID == 0) return kdkwClimbComplete;
    if (steps >= tree.count()) {
      uerNoError(kdkwDamaged);
      return kdkwClimbFailed;
    }
    index = tree.find(entry->parentID);
    if (index < 0) return kdkwClimbMissing;
    if (!visit(index)) return kdkwClimbComplete;
  }
}

// Links the entry into the chain of `parentIndex` (-1: the top level) before
// the first sibling with a higher index; the parent gets the has-children
// flag and loses the no-visible-children flag.
int dkwLink(const CdkwTree& tree, int32 index, int32 parentIndex);
// Takes the entry out of the chain of `parentIndex`; the parent loses the
// has-children flag when its chain is left empty.
int dkwUnlink(const CdkwTree& tree, int32 index, int32 parentIndex);

// Sets every cached position at or after `position` to 0 and the display
// limit to `position`.
void dkwInvalidateFrom(const CdkwTree& tree, int32 position);
// Writes each entry's depth into its level, walking from the top level into
// every category with the has-children flag.
int dkwRecomputeLevels(const CdkwTree& tree);
// The upkeep after a change of structure below `parentIndex` (-1: the top
// level): positions after that parent dropped, levels recomputed.
int dkwStructureChanged(const CdkwTree& tree, int32 parentIndex);

// Walks the name storage from its start: visit(index, offset) for each
// entry's name. *end (may be null) receives the offset behind the last name.
// 0 after error 1003 when a name is longer than 256 units or does not lie
// within the handle.
template <class Visit>
int dkwForEachName(const CdkwTree& tree, Visit visit, u32* end) {
  u32 offset = dkwEntryOffset(tree.count());  // sound(): the entries fit the handle
  for (u32 index = 0; index < tree.count(); ++index) {
    const u32 length = tree.storedNameLength(offset);
    if (!length) return uerNoError(kdkwDamaged);
    visit(int32(index), offset);
    offset += length;
  }
  if (end) *end = offset;
  return 1;
}
// Sets each entry's name offset from the name storage; *end as above.
int dkwRecomputeNameOffsets(const CdkwTree& tree, u32* end);

// Rebuilds the ID map from the entries: pairs sorted by ID (equal IDs in
// entry order). Needs an ID map handle; grows it as needed.
int dkwRebuildIDMap(const CdkwTree& tree);
// Rebuilds all chains from the parent IDs, each in entry order, sets the
// has-children flags to match and the order flag to 0. A parent that cannot
// be found fails the rebuild (error 1003). REQUIRES: the ID map is current.
int dkwRebuildChains(const CdkwTree& tree);

// ---- Name keys

// The name's strip-upper key, by which entries are ordered.
void dkwSearchKey(const uisString255* name, uisString255* key);
// The first entry whose key is not below `key`: binary search over entries
// taken to be in name order. -1 after error 1003 (a damaged name).
int32 dkwSortedPlace(const CdkwTree& tree, const uisString255& key);

// ---- ID arrays

// The 32-bit IDs of a handle (its size rounded down to whole IDs).
std::vector<int32> dkwReadIDs(unsigned char** list);
// Makes the handle hold exactly these IDs.
int dkwWriteIDs(const std::vector<int32>& ids, unsigned char** list);

#endif  // DKW_TREE_HANDLE_H

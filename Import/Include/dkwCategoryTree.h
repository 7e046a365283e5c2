// Category trees: a catalog's categories in one memory handle (ommMemory.h),
// edited and read through the dkw functions. Each category has a non-zero
// 32-bit ID, a parent (0 for the top level), a name, a flag word holding its
// type and its display and access marks, and, for an alias, the ID of the
// category it stands for (its original). The handle's layout and the pack
// form in which trees travel are described in
// Core/OrvanLib/doc/category_tree_format.md.
//
// Entries are kept in name order: names compare by their strip-upper key
// (uisStripUpper, uisString.h), and a new name goes before the names with an
// equal key. The children of a category form a sibling chain in entry order.
// Besides, the tree caches each category's level (1 at the top) and its
// position in the display order, which every change keeps right.
//
// Trees are built from packs that arrive from peers and catalog files:
// every function checks each index and offset it reads from the handle
// against the entry count and the handle size, and every walk up the
// ancestors or along the chains is bounded by the entry count, so that a
// damaged tree or a parent cycle gives error 1003 and a failed call instead
// of a read outside the handle or an endless loop.
//
// Functions return 1 on success and 0 on failure unless said otherwise;
// errors are recorded in the calling thread's error state (uerErrors.h):
// - 8009 (kdkwUnknownCategory): an unknown parent of a new category, an
//   unknown category to delete, a position or walk start with no category.
//   Other lookups of an unknown ID answer 0 without an error.
// - 50114 (kdkwHasSubCategories): deleting a category that has children;
//   the parameter is its name.
// - 12003 (kdkwParentNotAllowed): a move under a parent that is not allowed;
//   the parameter is the parent's name.
// - 1003: the tree handle is damaged (an index or offset out of range, a
//   chain or ancestor cycle) or a pack is not a category tree pack.
// - 1000, 1002: memory ran out (handles, resp. working containers).
//
// An ID argument of 0 stands for the top level where a parent is meant.
// Out-parameters marked "may be null" are optional. Queries leave the lock
// state of the tree handle as they found it. No locking: the tree's owner
// serialises all calls on one tree.

#ifndef DKW_CATEGORY_TREE_H
#define DKW_CATEGORY_TREE_H

#include "CStdSet.h"
#include "CStdVector.h"
#include "OrvanTypes.h"

class CXString;
struct uisString255;

// ---- Flags of a category (its flag word)

constexpr u32 kdkwExpanded = 0x1;        // its children are shown in the display order
constexpr u32 kdkwHasChildren = 0x2;     // kept by the tree
constexpr u32 kdkwAlias = 0x4;           // stands for its original
constexpr u32 kdkwDirectory = 0x8;       // directory category
constexpr u32 kdkwPathDirectory = 0x10;  // with kdkwDirectory: path directory (type 24)
constexpr u32 kdkwURLDirectory = 0x20;   // with kdkwDirectory: URL directory (type 40)
constexpr u32 kdkwMaster = 0x40;         // master category
constexpr u32 kdkwHidden = 0x1000000;    // the user may not read it
constexpr u32 kdkwReadOnly = 0x2000000;
constexpr u32 kdkwNoVisibleChildren = 0x4000000;
constexpr u32 kdkwVisited = 0x80000000u;  // set only while dkwBuildHierarchy runs
// The bits dkwSetType sets: alias, directory kinds, master, hidden, read-only.
constexpr u32 kdkwTypeBits = 0x0300007C;

constexpr int kdkwUnknownCategory = 8009;
constexpr int kdkwHasSubCategories = 50114;
constexpr int kdkwParentNotAllowed = 12003;

// A count for dkwTraverse that never runs out.
constexpr u32 kdkwNoLimit = 0xFFFFFFFFu;

// Modes of dkwAddAllKids: what an alias below the category contributes.
enum tdkwAliasMode : int {
  kdkwAliasItself = 0,    // the alias's own ID
  kdkwSkipAliases = 1,    // nothing
  kdkwAliasOriginal = 2,  // its original's ID and the original's subtree
};

// The first five words of an entry, as walks report them.
struct dkwEntry {
  int32 id;
  int32 parentID;
  int32 position;  // in the order being walked (0-based)
  int32 level;     // 1 at the top level
  u32 flags;
};

// Procedure of dkwTraverse: the category, whether it is visible (all its
// ancestors expanded), its name (valid during the call) and the caller's
// reference value. Returns non-zero to go on, 0 to stop.
typedef int (*dkwTraverseProc)(const dkwEntry* entry, int visible, const uisString255* name, void* refCon);
// Procedure of dkwTraverse2. *descend arrives as the has-children bit;
// clearing it keeps the walk out of the category's children. Returns
// non-zero to go on, 0 to stop.
typedef int (*dkwTraverse2Proc)(int32 id, u32 flags, const uisString255* name, void* refCon, int* descend);
// Procedure of dkwBuildHierarchy: the next category ID, -1 when none is left.
typedef int32 (*dkwNextIDProc)(void* refCon);

extern "C" {

// ---- The store

// An empty tree and its empty ID map; the caller owns it (dkwDispose).
int dkwNew(unsigned char*** out);
// Frees the tree and its ID map; null is allowed. Returns 1.
int dkwDispose(unsigned char** tree);

int dkwIDExists(unsigned char** tree, int32 id);
// 0 without an error when the ID is unknown.
int dkwGetParent(unsigned char** tree, int32 id, int32* parentID);
// The whole flag word.
int dkwGetType(unsigned char** tree, int32 id, u32* flags);
// Replaces the kdkwTypeBits of the flag word with those of `type`. When the
// type is hidden and the category has a parent whose children are then all
// hidden, the parent gets kdkwNoVisibleChildren. *parentIndex (may be null)
// is the parent's entry index when the type is hidden and the category has
// a parent, else -1. Unknown ID: 0 without an error.
int dkwSetType(unsigned char** tree, int32 id, u32 type, int32* index, int32* parentIndex);
// 1 and the original for an alias; 0 without an error otherwise.
int dkwGetAliasOriginal(unsigned char** tree, int32 id, int32* originalID);
// Makes the category an alias of `originalID` (directory bits cleared).
// When it was no alias before, the aliases that stood for it now stand for
// `originalID`. Unknown ID: 0 without an error.
int dkwSetAlias(unsigned char** tree, int32 id, int32 originalID, int32* index);

// Adds a category with the flags `type` | kdkwExpanded under `parentID` (0:
// the top level), its name cut to 256 units; *index (may be null) receives
// its entry index. An ID already in the tree adds nothing, succeeds and
// gives index -1. Unknown parent: 8009. Running out of memory leaves the
// tree unchanged. REQUIRES: id != 0.
int dkwNewKeyword(unsigned char** tree, int32 parentID, int32 id, const CXString& name, u32 type, int32* index);
// The same for an alias of `originalID`: flags kdkwExpanded | kdkwAlias.
int dkwNewAliasKeyword(unsigned char** tree, int32 parentID, int32 originalID, int32 id, const CXString& name,
                       int32* index);
// Deletes a category without children; *formerIndex (may be null) is the
// index it had. Children: 50114; unknown ID: 8009.
int dkwDeleteKeyword(unsigned char** tree, int32 id, int32* formerIndex);
// Deletes the category and its whole subtree, deepest first.
int dkwDeleteKeywordRecursive(unsigned char** tree, int32 id);
// Renames the category and moves its entry to the new name's place; it
// keeps its ID, parent, flags, original and children. An unknown ID
// succeeds and changes nothing (both indexes -1). Running out of memory
// leaves the tree unchanged.
int dkwSetName(unsigned char** tree, int32 id, const CXString& name, int32* formerIndex, int32* newIndex);

// Whether `parentID` may become the parent of `id`: 0 (the top level)
// always; otherwise a parent that exists, is no alias, is not read-only and
// is neither the category nor one of its descendants. A parent whose
// ancestors cannot all be found is not allowed.
int dkwIsAllowedParent(unsigned char** tree, int32 id, int32 parentID);
// Moves the category with its subtree under `parentID`. Not allowed: 0,
// with error 12003 when that parent exists. Unknown ID: 0 without an error.
int dkwSetParent(unsigned char** tree, int32 id, int32 parentID, int32* index);

// 1 when some category has exactly this name (unit for unit).
int dkwNameExists(unsigned char** tree, const CXString& name);
// 1 when `name` is "$All" in any letter case (*id 0), or names, in any
// letter case, a master category other than `ignoredID` (*id its ID). `id`
// may be null.
int dkwMasterCategoryExists(unsigned char** tree, int32 ignoredID, const CXString& name, int32* id);
// From now on, for the whole process, new categories go to the end of the
// entry array instead of their sorted place. There is no way back.
void dkwSetUnsortedMode();

// Rebuilds what can be derived: grows a handle too small for its entries,
// recomputes the has-children flags (a category whose parent is missing
// becomes top-level), the ID map, the sibling chains in entry order, the
// name offsets and the caches. Does not re-sort, check names, remove
// duplicate IDs or break cycles. 0 when the names do not fit the handle.
int dkwRepair(unsigned char** tree);
// Rebuilds the sibling chains in the order `next` gives: each category it
// returns (unknown and repeated IDs skipped) goes to the front of its
// parent's chain, so chains run in the reverse of that order; categories
// never returned are left out of every chain. A parent that cannot be found
// ends the build with 0.
int dkwBuildHierarchy(unsigned char** tree, dkwNextIDProc next, void* refCon);

// ---- The pack form

// The record pack of the whole tree; the caller owns it (upkDispose).
int dkwListToPack(unsigned char** tree, unsigned char*** pack);
// The pack of a part of the tree. `first` and `second` (each may be null;
// sorted ascending; a count of 0 holds nothing): when both are given only
// categories in either are written; when `first` is given, written
// categories outside it are marked read-only; when `second` is given and the
// two counts do not add up to the number of categories, a written category
// none of whose children is in either array is marked as having no visible
// children.
int dkwListToLimitedPack(unsigned char** tree, const int32* first, u32 firstCount, const int32* second, u32 secondCount,
                         unsigned char*** pack);
// A new tree from the pack form (a record pack in host order); the caller
// owns it. A pack lacking any of the six keys gives an empty tree. Arrays
// whose lengths differ from the number of names, too few originals for the
// aliases, a parent that is not in the pack, or items of the wrong type
// give error 1003 and no tree (*tree null). Names are cut to 255 units;
// entries keep the pack's order.
int dkwPackToList(unsigned char** pack, unsigned char*** tree);

// ---- Walks and positions
//
// The visible order walks the tree depth first along the chains, going into
// a category's children only when it is expanded, has children, is not
// marked kdkwNoVisibleChildren and is not hidden. The all-categories order
// goes into every category that has children and is not hidden. Each
// category met takes the next position, hidden ones included; hidden ones
// are never reported.

// Walks the visible order (`visibleOnly`) or the all-categories order,
// passing the categories before position `start` and reporting the others
// until `count` of them (hidden ones included) are used up. A visible walk
// stores each reported category's position and level in the caches. 1 when
// the procedure never returned 0.
int dkwTraverse(unsigned char** tree, int visibleOnly, u32 start, u32 count, dkwTraverseProc proc, void* refCon);
// Walks the subtree below `startID` (0: the whole tree) depth first in chain
// order, whatever the marks, without the start itself. Unknown start: 8009.
int dkwTraverse2(unsigned char** tree, int32 startID, dkwTraverse2Proc proc, void* refCon);
// One category by ID; every out-parameter may be null. The position is the
// one in the visible order (`visibleOnly`) or in the all-categories order.
// 0 without an error when the ID is unknown or, for the position, the
// category has none in that order.
int dkwGetKeyword(unsigned char** tree, int visibleOnly, int32 id, int32* position, int32* parentID, u32* flags,
                  uisString255* name, int32* level);
// The category at `position` of the visible or all-categories order; every
// out-parameter may be null. None there, or a hidden one: 8009.
int dkwGetIndKeyword(unsigned char** tree, int visibleOnly, u32 position, int32* id, int32* parentID, u32* flags,
                     uisString255* name, int32* level);
// The number of positions of the visible order, or of all categories.
u32 dkwCountKeywords(unsigned char** tree, int visibleOnly);

// ---- Expansion

// Set or clear the expanded flag. Unknown ID: 0 without an error (the
// cached positions are dropped all the same).
int dkwExpand(unsigned char** tree, int32 id);
int dkwCollapse(unsigned char** tree, int32 id);
int dkwExpandAll(unsigned char** tree);
// Collapses every category shown with children; master categories stay
// expanded while the master-category search-pane mode is on.
int dkwCollapseAll(unsigned char** tree);
// The process-wide master-category search-pane mode (off at start).
void dkwSetMasterCategorySearchPane(int on);

// ---- Children, siblings and aliases (unknown IDs: 0 without an error)

u32 dkwCountKids(unsigned char** tree, int32 id);
// The n-th child (0-based) in chain order; 0 when there are fewer.
int dkwGetIndKid(unsigned char** tree, int32 id, u32 n, int32* kidID);
// The first child named exactly `name`; 0 when none.
int dkwGetNamedKid(unsigned char** tree, int32 id, const CXString& name, int32* kidID);
// The first child, or -1 when there is none.
int dkwGetFirstChild(unsigned char** tree, int32 id, int32* childID);
// The next sibling, or -1 when there is none (also for ID 0).
int dkwGetNextSibling(unsigned char** tree, int32 id, int32* siblingID);
// A new handle (the caller's) of 32-bit IDs: the category's ID, then its
// subtree depth first, whatever the marks. For ID 0: 0, then the whole tree.
int dkwGetThisAndAllKids(unsigned char** tree, int32 id, unsigned char*** list);
// The aliases standing for `originalID`, in entry order.
u32 dkwCountAliases(unsigned char** tree, int32 originalID);
int dkwGetIndAlias(unsigned char** tree, int32 originalID, u32 n, int32* aliasID);
// Empties the set, then adds the IDs of those aliases.
int dkwGetAllAliasKeywords(unsigned char** tree, int32 originalID, CStdSet<int>* aliases);

// ---- Access marks and ID lists
//
// ID lists are memory handles of 32-bit IDs. The list operations first clean
// their lists: IDs not in the tree and repeated IDs are dropped. Lists that
// are searched must be sorted ascending, and stay so.

// Marks every category hidden, read-only and without visible children,
// then makes each listed category visible and writable and each of its
// ancestors visible (keeping read-only). `fullAccess` has no effect. 0 when
// the last ID or one of its ancestors could not be found, or on a cycle.
int dkwAssignReadAccess(unsigned char** tree, const int32* ids, u32 count, int fullAccess);
// Empties the set, then adds the IDs of all read-only categories.
int dkwGetAllReadOnlyKeywords(unsigned char** tree, CStdSet<int>* readOnly);
// Replaces the list's content with the IDs of all categories that are not
// read-only, in entry order.
int dkwGetAllWriteableCategories(unsigned char** tree, unsigned char** list);
// Adds to the sorted list every descendant of its categories.
int dkwAddSubTrees(unsigned char** tree, unsigned char** list);
// Adds to the sorted `ancestors` list the ancestors of the sorted list's
// categories that are in neither list, each walk stopping at the first
// ancestor already in one.
int dkwAddAllParents(unsigned char** tree, unsigned char** list, unsigned char** ancestors);
// Appends the category's ancestors, nearest first; nothing for a top-level
// category. Unknown ID, or an ancestor that cannot be found: 0, nothing
// appended.
int dkwAddAllAbove(unsigned char** tree, int32 id, CStdVector<int>* ancestors);
// Adds the IDs of the category's descendants (0: of the whole tree), each
// alias as `mode` says (tdkwAliasMode). In kdkwAliasOriginal mode an
// original that is not yet in the set also brings its own subtree; an
// original missing from the tree gives 0.
int dkwAddAllKids(unsigned char** tree, int32 id, int mode, CStdSet<int>* ids);
// Adds alias originals to the set: the category's own when it is an alias
// (collecting below that original too when the alias has children); then,
// below the category when it has children, the original of every alias
// among the children that the set lacks, collecting below each original so
// added and below every child that has children. Children are found by
// their parent IDs. Finally, for every ID of the set, its nearest ancestor
// in the set is removed. Unknown ID: 0.
int dkwGetMissingOriginals(unsigned char** tree, int32 id, CStdSet<int>* ids);

}  // extern "C"

#endif  // DKW_CATEGORY_TREE_H

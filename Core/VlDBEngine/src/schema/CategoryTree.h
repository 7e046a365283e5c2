// CCategoryTree: the in-memory category tree of one open catalog, a
// thread-safe holder of the base library's category-tree store
// (dkwCategoryTree.h). Every operation takes the tree's own lock for the
// whole store call, so plain reads are serialised too; a procedure given to
// `traverse` runs under that lock and must not call back into the tree.
//
// The tree travels to and from the catalog file in the category pack
// (Core/OrvanLib/doc/category_tree_format.md): six items 'ID# ', 'FLG#',
// 'LVL#', 'PAR#', 'ORG#' and 'NAM#'. A tree loaded with `keepCache` keeps a
// flat copy of those items and applies each successful edit to it, so that
// a save copies the items instead of rebuilding them from the tree. The
// copy leaves 'LVL#' and the has-children bits alone after `setParent`
// (the next load recomputes both) and follows neither the display state
// (expand, collapse) nor the access marks, which are no part of the stored
// tree. When a step of the copy fails, the copy is dropped and the next
// save goes through the store; the tree keeps the change.
//
// Operations return 1 on success and 0 on failure with the error raised.
// A tree whose store could not be made, and a missing out-parameter, give
// 8034; the store's own errors pass through (8009 unknown category, 12003
// parent not allowed, 50114 a category with sub-categories, 1003 a damaged
// tree or pack).

#ifndef CATEGORY_TREE_H
#define CATEGORY_TREE_H

#include <vector>

#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "storage/CommonLocks.h"
#include "dkwCategoryTree.h"

class IPack;
class IUnsortedIDList;

class CCategoryTree {
 public:
  // An empty tree without a flat copy.
  CCategoryTree();
  virtual ~CCategoryTree();
  CCategoryTree(const CCategoryTree&) = delete;
  CCategoryTree& operator=(const CCategoryTree&) = delete;

  // ---- The stored form

  // Replaces the tree by the one in the category pack, and keeps the pack's
  // items as the flat copy when `keepCache`. A pack that lacks one of the
  // six items or does not describe a tree fails (1003) and leaves the
  // previous tree and copy in place.
  int packToList(IPack* pack, int keepCache);
  // A new category pack of the whole tree, or, with ID lists (memory
  // handles of sorted 32-bit IDs, either may be null), of the part the
  // store writes for them. Comes from the flat copy when it is kept, `list1`
  // is null or lists every category and `list2` is null or empty.
  int listToPack(IPack** out, unsigned char** list1, unsigned char** list2);

  // ---- Edits (kept in the flat copy)

  // A category of `type` (expanded); a second call with the ID of the last
  // add that reached the store succeeds and adds nothing.
  int addCategory(int parentID, int id, const CXString& name, unsigned type);
  int addRelatedCategory(int parentID, int originalID, int id, const CXString& name);
  int deleteCategory(int id);
  int setParent(int id, int parentID);
  // Replaces the bits under kdkwTypeBits with those of `type`.
  int setCategoryType(int id, unsigned type);
  int setRelatedCategory(int id, int originalID);
  int setCategoryName(int id, const CXString& name);
  // An empty tree, and an empty flat copy when one is kept.
  int reset();
  // The store's repair; drops the flat copy.
  int repair();

  // ---- Display state and access marks (not kept in the flat copy)

  int collapse(int id);
  int expand(int id);
  int collapseAll();
  int expandAll();
  int assignReadAccess(int* ids, unsigned count, int fullAccess);

  // ---- Queries

  int isParentAllowed(int id, int parentID, int* allowed);
  // The whole flags word.
  int getCategoryType(int id, unsigned* flags);
  // *isRelated whether the category is related; *originalID its original
  // then.
  int getOriginalCategory(int id, int* originalID, int* isRelated);
  int countRelatedCategories(int id, unsigned* count);
  int getRelatedCategoryByIndex(int id, unsigned index, int* relatedID);
  // Each out-parameter may be null; the name is set only on success.
  int getCategory(int visibleOnly, int id, unsigned* visiblePosition, int* parentID, unsigned* flags, CXString* name,
                  unsigned* level);
  int getIndCategory(int visibleOnly, unsigned index, int* id, int* parentID, unsigned* flags, CXString* name,
                     unsigned* level);
  int countCategories(int visibleOnly, int* count);
  int categoryByIDExists(int id, int* exists);
  int nameExists(const CXString& name, int* exists);
  int masterCategoryExists(const CXString& name, int exceptID, int* exists);
  int getParent(int id, int* parentID);
  int countKids(int id, int* count);
  int getIndKid(int id, unsigned index, int* kidID);
  int getNamedKid(int id, const CXString& name, int* kidID);
  // A new handle (the caller's) of the category's ID and its descendants'.
  int getThisAndAllKids(int id, unsigned char*** out);
  int addAllCategoriesAbove(int id, CStdVector<int>* above);
  int addAllKids(int id, unsigned char type, CStdSet<int>* kids);
  int getMissingOriginals(int id, CStdSet<int>* ids);
  int addSubTrees(unsigned char** ids);
  int addAllParents(unsigned char** ids, unsigned char** parents);
  // The categories without the read-only mark, in entry order, in a new
  // unsorted memory ID list.
  int getAllWriteableCategories(IUnsortedIDList** out);
  int traverse(int visibleOnly, int start, int count, dkwTraverseProc proc, void* userData);

 private:
  // The flat copy of the stored items: the four arrays in entry order, the
  // originals of the related entries, and the 'NAM#' list pack.
  struct tFlatCache {
    std::vector<int32> ids, flags, levels, parents, originals;
    unsigned char** names = nullptr;
  };
  // One entry of the flat copy.
  struct tRow {
    int32 id, flags, level, parent, original;
    CXString name;
  };

  // Runs `call` under the lock after checking the store (and `out`, when
  // one is named); `line` is where a missing store or out-parameter is
  // reported.
  template <class Call>
  int locked(int line, const void* out, Call&& call);
  template <class Call>
  int locked(int line, Call&& call) {
    return locked(line, this, call);
  }
  // Applies `step` to the flat copy when it is kept; drops the copy when
  // the step fails or throws.
  template <class Step>
  void keepCache(Step&& step);
  void dropCache();

  int loadCache(unsigned char** pack);
  int packFromCache(unsigned char*** pack) const;
  // The store's view of the entry `id`, for the flat copy.
  int storedRow(int32 id, tRow* row) const;
  int insertRow(u32 position, const tRow& row);
  int removeRow(u32 position, tRow* removed);
  // The position of `id` in the flat copy, -1 when it is not there.
  int32 cachedPosition(int32 id) const;
  // Takes the store's new entry `id` at `index` into the flat copy, with
  // its parent's flags.
  int cacheAdded(int32 index, int32 id, int32 parentID);
  // Takes the store's flags of `id` into the flat copy.
  int refreshFlags(int32 id);
  // How many related entries stand before `position`.
  u32 relatedBefore(u32 position) const;

  unsigned char** m_tree = nullptr;
  int m_lastAddedID = -1;
  int m_cacheActive = 0;
  tFlatCache m_cache;
  mutable CCommonSimpleLock m_lock;
};

#endif  // CATEGORY_TREE_H

// The category tree of an open catalog (CategoryTree.h). Relies on the
// base library's category-tree store (dkwCategoryTree.h), its packs
// (upkPack.h) and memory handles (ommMemory.h), and the pack and ID-list
// objects of the components factory.

#include "schema/CategoryTree.h"

#include <algorithm>

#include "CInterfacePtr.h"
#include "CStdSupport.h"
#include "FourCharCode.h"
#include "IIDList.h"
#include "IPack.h"
#include "ModuleIdentity.h"
#include "common/VlDBEngineErrors.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "uisString.h"
#include "upkPack.h"

namespace {

constexpr u32 kLongType = "Long"_4cc;
constexpr u32 kUnicodeType = "UChr"_4cc;

// The items of the category pack, in the order they are written.
enum tColumn { kIDs, kFlags, kLevels, kParents, kOriginals, kNames, kColumnCount };
// Indexed by tColumn, so the two must keep the same order; packFromCache also relies on kNames
// coming after the integer columns.
constexpr u32 kColumnKeys[kColumnCount] = {"ID# "_4cc, "FLG#"_4cc, "LVL#"_4cc, "PAR#"_4cc, "ORG#"_4cc, "NAM#"_4cc};

// Frees a memory handle on the way out.
struct tHandle {
  unsigned char** handle = nullptr;
  ~tHandle() { ommDisposeHdl(handle); }
};

// Locks an ID-list handle while it is read and restores its former state.
class CHandleReadLock {
 public:
  // Remembers whether the handle was locked already, so that leaving the scope does not unlock a
  // handle its owner keeps locked. A null handle is allowed and reads as an empty list.
  explicit CHandleReadLock(unsigned char** handle) : m_handle(handle) {
    if (m_handle) m_wasLocked = ommSetHdlLock(m_handle, 1);
  }
  ~CHandleReadLock() {
    if (m_handle) ommSetHdlLock(m_handle, m_wasLocked);
  }
  CHandleReadLock(const CHandleReadLock&) = delete;
  CHandleReadLock& operator=(const CHandleReadLock&) = delete;

  // Use the pointer only while this object lives, since its lock ends with it.
  const int32* ids() const { return m_handle ? reinterpret_cast<const int32*>(*m_handle) : nullptr; }
  u32 count() const { return m_handle ? ommGetHdlSize(m_handle) / sizeof(int32) : 0; }

 private:
  unsigned char** m_handle;
  int m_wasLocked = 0;
};

// Checks the keys up front, so packToList refuses an incomplete pack before the current tree is
// touched.
int hasAllColumns(unsigned char** pack) {
  for (u32 key : kColumnKeys) {
    unsigned char has = 0;
    if (!upkRecHasKey(pack, key, &has)) return 0;
    if (!has) return uerNoError(kdbeErrInvalidArgument);
  }
  return 1;
}

// Asks for the item's type and size first, then fills a vector of that length: 12 bytes give three
// values, while 10 bytes are refused as no whole number of int32. An empty vector may have a null
// data(), so `none` lends an address for a column without values.
int readColumn(unsigned char** pack, u32 key, std::vector<int32>* values) {
  u32 type = 0;
  u32 size = 0;
  if (!upkRecGetItemInfo(pack, key, &type, &size)) return 0;
  if (type != kLongType || size % sizeof(int32) != 0) return uerNoError(kdbeErrInvalidArgument);
  values->resize(size / sizeof(int32));
  int32 none = 0;
  return upkRecGetPtr(pack, key, &type, values->empty() ? &none : values->data(), &size);
}

// An empty column is put too, with size 0, because hasAllColumns asks for every key; a tree
// without related categories has no originals, for instance.
int putColumn(unsigned char** pack, u32 key, const std::vector<int32>& values) {
  static const int32 kNothing = 0;  // a data address for an empty column
  return upkRecPutPtr(pack, key, kLongType, values.empty() ? &kNothing : values.data(),
                      u32(values.size() * sizeof(int32)));
}

int newPackObject(unsigned char** pack, IPack** out) {
  CInterfacePtr<IPack> object;
  if (comFailed(createRecPackInstance(&object))) return 0;
  if (comFailed(object->readFromBuffer(*pack, ommGetHdlSize(pack)))) return 0;
  *out = object.detach();
  return 1;
}

template <class T>
void insertAt(std::vector<T>* values, u32 position, T value) {
  values->insert(values->begin() + position, value);
}

}  // namespace

// A constructor cannot return an error, so a failed dkwNew leaves m_tree null, and locked then
// answers with kdbeErrNoCategoryTree.
CCategoryTree::CCategoryTree() {
  if (!dkwNew(&m_tree)) m_tree = nullptr;
}

CCategoryTree::~CCategoryTree() {
  dkwDispose(m_tree);
  upkDispose(m_cache.names);
}

// The operations below run through here: a missing tree and a null `out` are refused with the same
// error, then `call` runs under the lock. `line` is the caller's __LINE__, so the error points at
// the operation rather than here. unlock stands first in the && so that it also runs after a call
// that returned 0; a failing unlock turns a success into 0.
template <class Call>
int CCategoryTree::locked(int line, const void* out, Call&& call) {
  if (!m_tree || !out) return uerNoError_func(kdbeErrNoCategoryTree, 0, 0, nullptr, __FILE__, line);
  if (!m_lock.lock()) return 0;
  const int result = call();
  return m_lock.unlock() && result;
}

// Called after the store has accepted an edit, to repeat it on the flat copy. If the step fails,
// the copy is dropped and the edit still counts as done, so a step may stop halfway without
// undoing its changes. Later edits do not rebuild a dropped copy; packToList can set it up again,
// and until then listToPack asks the store.
template <class Step>
void CCategoryTree::keepCache(Step&& step) {
  if (m_cacheActive && !stdGuarded(step)) dropCache();
}

void CCategoryTree::dropCache() {
  m_cacheActive = 0;
  // The names handle must go before the assignment below overwrites the pointer to it.
  upkDispose(m_cache.names);
  m_cache = tFlatCache();
}

// ---- The stored form

int CCategoryTree::packToList(IPack* pack, int keepCache) {
  tHandle bytes;
  unsigned char** tree = nullptr;
  return locked(__LINE__, pack, [&]() -> int {
    if (comFailed(pack->copyToPackHdl(&bytes.handle)) || !hasAllColumns(bytes.handle)) return 0;
    // The new tree is built before the old one is disposed, so a pack the store refuses leaves the
    // current tree, its copy and m_lastAddedID as they were.
    if (!dkwPackToList(bytes.handle, &tree)) return 0;
    dkwDispose(m_tree);
    m_tree = tree;
    // The ID last added to the former tree must be accepted by the new one; without this,
    // addCategory would return 1 for it and add nothing.
    m_lastAddedID = -1;
    dropCache();
    // The copy is optional: if it cannot be loaded, the columns read so far are dropped and the
    // call still succeeds with the new tree.
    if (keepCache && stdGuarded([&]() -> int { return loadCache(bytes.handle); })) {
      m_cacheActive = 1;
    } else {
      dropCache();
    }
    return 1;
  });
}

int CCategoryTree::loadCache(unsigned char** pack) {
  return readColumn(pack, kColumnKeys[kIDs], &m_cache.ids) && readColumn(pack, kColumnKeys[kFlags], &m_cache.flags) &&
         readColumn(pack, kColumnKeys[kLevels], &m_cache.levels) &&
         readColumn(pack, kColumnKeys[kParents], &m_cache.parents) &&
         readColumn(pack, kColumnKeys[kOriginals], &m_cache.originals) &&
         upkRecGetPack(pack, kColumnKeys[kNames], &m_cache.names);
}

// Uses the flat copy only when the lists limit nothing: list1 null or as long as the tree, and
// list2 null or empty. With 5 categories, a list1 of 5 IDs and no list2 is served from the copy,
// while a list1 of 4 goes to the store. list1 is compared by length alone, so it is taken to hold
// distinct IDs of this tree.
int CCategoryTree::listToPack(IPack** out, unsigned char** list1, unsigned char** list2) {
  return locked(__LINE__, out, [&]() -> int {
    const CHandleReadLock first(list1);
    const CHandleReadLock second(list2);
    tHandle pack;
    const bool fromCache = m_cacheActive && (!list1 || first.count() == m_cache.ids.size()) &&
                           (!list2 || second.count() == 0);
    const int written = fromCache ? packFromCache(&pack.handle)
                                  : dkwListToLimitedPack(m_tree, first.ids(), first.count(), second.ids(),
                                                         second.count(), &pack.handle);
    return written && newPackObject(pack.handle, out);
  });
}

// *pack may be set already when a column fails, so the caller must free it in either case;
// listToPack holds it in a tHandle.
int CCategoryTree::packFromCache(unsigned char*** pack) const {
  if (!upkNewRec(pack)) return 0;
  const std::vector<int32>* columns[] = {&m_cache.ids, &m_cache.flags, &m_cache.levels, &m_cache.parents,
                                         &m_cache.originals};
  for (int column = kIDs; column < kNames; ++column) {
    if (!putColumn(*pack, kColumnKeys[column], *columns[column])) return 0;
  }
  return upkRecPutPack(*pack, kColumnKeys[kNames], m_cache.names);
}

// ---- The flat copy

int CCategoryTree::storedRow(int32 id, tRow* row) const {
  uisString255 name;
  u32 flags = 0;
  if (!dkwGetKeyword(m_tree, 0, id, nullptr, &row->parent, &flags, &name, &row->level)) {
    return uerNoError(kdbeErrInvalidArgument);
  }
  row->id = id;
  row->flags = int32(flags);
  row->original = 0;
  if (flags & kdkwAlias) dkwGetAliasOriginal(m_tree, id, &row->original);
  row->name = &name;
  return 1;
}

// Gives the index into m_cache.originals that belongs to a row, as that column has entries for
// related categories only, in row order. With rows plain, related, plain, related, position 3
// gives 1, the second entry. Code that adds, removes or flips a related row must keep originals in
// step, or later rows read a neighbour's original.
u32 CCategoryTree::relatedBefore(u32 position) const {
  return u32(std::count_if(m_cache.flags.begin(), m_cache.flags.begin() + position,
                           [](int32 flags) -> int { return (u32(flags) & kdkwAlias) != 0; }));
}

int32 CCategoryTree::cachedPosition(int32 id) const {
  const auto at = std::find(m_cache.ids.begin(), m_cache.ids.end(), id);
  return at == m_cache.ids.end() ? -1 : int32(at - m_cache.ids.begin());
}

// The position may equal the row count, which appends. The names list comes first because it can
// refuse the row before the vectors have changed.
int CCategoryTree::insertRow(u32 position, const tRow& row) {
  if (position > m_cache.ids.size()) return uerNoError(kdbeErrInvalidArgument);
  u32 count = 0;
  const u16* units = row.name.getUCharPtrReadOnly(&count);
  if (!upkListInsertPtr(m_cache.names, position, kUnicodeType, units, count * u32(sizeof(u16)))) return 0;
  if (u32(row.flags) & kdkwAlias) insertAt(&m_cache.originals, relatedBefore(position), row.original);
  insertAt(&m_cache.ids, position, row.id);
  insertAt(&m_cache.flags, position, row.flags);
  insertAt(&m_cache.levels, position, row.level);
  insertAt(&m_cache.parents, position, row.parent);
  return 1;
}

// Takes the row out of the columns and hands it back in `removed`, so setCategoryName can insert
// it elsewhere. The checks and the names list come before the vectors, and the values are read
// before they are erased.
int CCategoryTree::removeRow(u32 position, tRow* removed) {
  if (position >= m_cache.ids.size()) return uerNoError(kdbeErrInvalidArgument);
  const bool related = u32(m_cache.flags[position]) & kdkwAlias;
  const u32 original = relatedBefore(position);
  if (related && original >= m_cache.originals.size()) return uerNoError(kdbeErrInvalidArgument);
  if (!upkListDeleteItem(m_cache.names, position)) return 0;
  removed->id = m_cache.ids[position];
  removed->flags = m_cache.flags[position];
  removed->level = m_cache.levels[position];
  removed->parent = m_cache.parents[position];
  removed->original = related ? m_cache.originals[original] : 0;
  // A plain row has no entry here; erasing one would shift the originals of the related rows after
  // it.
  if (related) m_cache.originals.erase(m_cache.originals.begin() + original);
  for (std::vector<int32>* column : {&m_cache.ids, &m_cache.flags, &m_cache.levels, &m_cache.parents}) {
    column->erase(column->begin() + position);
  }
  return 1;
}

// The row is read back from the store rather than built from the arguments, so the copy holds
// name, flags and level as stored. A negative index fails the step. The parent's flags are read
// again in case the new child changed them.
int CCategoryTree::cacheAdded(int32 index, int32 id, int32 parentID) {
  tRow row;
  return index >= 0 && storedRow(id, &row) && insertRow(u32(index), row) && refreshFlags(parentID);
}

// ID 0 stands for no parent and has no row to refresh. Only the flags value is replaced; a caller
// that changes the kdkwAlias bit must adjust originals itself, as setRelatedCategory does.
int CCategoryTree::refreshFlags(int32 id) {
  if (id == 0) return 1;
  const int32 position = cachedPosition(id);
  u32 flags = 0;
  if (position < 0 || !dkwGetType(m_tree, id, &flags)) return uerNoError(kdbeErrInvalidArgument);
  m_cache.flags[u32(position)] = int32(flags);
  return 1;
}

// ---- Edits

int CCategoryTree::addCategory(int parentID, int id, const CXString& name, unsigned type) {
  return locked(__LINE__, [&]() -> int {
    if (id == m_lastAddedID) return 1;
    m_lastAddedID = id;
    int32 index = -1;
    if (!dkwNewKeyword(m_tree, parentID, id, name, type, &index)) return 0;
    keepCache([&]() -> int { return cacheAdded(index, id, parentID); });
    return 1;
  });
}

int CCategoryTree::addRelatedCategory(int parentID, int originalID, int id, const CXString& name) {
  return locked(__LINE__, [&]() -> int {
    int32 index = -1;
    if (!dkwNewAliasKeyword(m_tree, parentID, originalID, id, name, &index)) return 0;
    keepCache([&]() -> int { return cacheAdded(index, id, parentID); });
    return 1;
  });
}

int CCategoryTree::deleteCategory(int id) {
  return locked(__LINE__, [&]() -> int {
    // The parent must be asked for before the deletion, while the store still knows the category.
    // If it stays 0, refreshFlags has nothing to do.
    int32 parentID = 0;
    dkwGetParent(m_tree, id, &parentID);
    int32 index = -1;
    if (!dkwDeleteKeyword(m_tree, id, &index)) return 0;
    keepCache([&]() -> int {
      tRow removed;
      return index >= 0 && removeRow(u32(index), &removed) && refreshFlags(parentID);
    });
    return 1;
  });
}

// The store answers with the row's index, and the copy's parent entry there is rewritten. An index
// outside the column drops the copy, while the call itself still returns 1.
int CCategoryTree::setParent(int id, int parentID) {
  return locked(__LINE__, [&]() -> int {
    int32 index = -1;
    if (!dkwSetParent(m_tree, id, parentID, &index)) return 0;
    keepCache([&]() -> int {
      if (index < 0 || u32(index) >= m_cache.parents.size()) return uerNoError(kdbeErrInvalidArgument);
      m_cache.parents[u32(index)] = parentID;
      return 1;
    });
    return 1;
  });
}

int CCategoryTree::setCategoryType(int id, unsigned type) {
  return locked(__LINE__, [&]() -> int {
    int32 index = -1;
    int32 parentIndex = -1;
    if (!dkwSetType(m_tree, id, type, &index, &parentIndex)) return 0;
    keepCache([&]() -> int {
      // The exclusive or below leaves kdkwAlias set only when the cached flags and the new type
      // differ in that bit; related to related and plain to plain pass.
      const int32 position = cachedPosition(id);
      // A change of the related bit would need an original the store
      // does not have: the copy cannot follow it.
      if (position < 0 || ((u32(m_cache.flags[u32(position)]) ^ type) & kdkwAlias)) {
        return uerNoError(kdbeErrInvalidArgument);
      }
      int32 parentID = 0;
      return refreshFlags(id) && (parentIndex < 0 || (dkwGetParent(m_tree, id, &parentID) && refreshFlags(parentID)));
    });
    return 1;
  });
}

// Makes a plain category related to `originalID`, or points an already related one at another
// original. The cached flags tell which case it is, and only the first adds an entry to originals.
int CCategoryTree::setRelatedCategory(int id, int originalID) {
  return locked(__LINE__, [&]() -> int {
    const int32 before = m_cacheActive ? cachedPosition(id) : -1;
    const bool wasRelated = before >= 0 && (u32(m_cache.flags[u32(before)]) & kdkwAlias);
    int32 index = -1;
    if (!dkwSetAlias(m_tree, id, originalID, &index)) return 0;
    keepCache([&]() -> int {
      if (before < 0) return uerNoError(kdbeErrInvalidArgument);
      const u32 position = u32(before);
      const u32 original = relatedBefore(position);
      if (wasRelated) {
        if (original >= m_cache.originals.size()) return uerNoError(kdbeErrInvalidArgument);
        m_cache.originals[original] = originalID;
      } else {
        insertAt(&m_cache.originals, original, int32(originalID));
        // Categories that had `id` as their original now follow its new one. Say originals is 4, 9
        // and category 9, with one related row before it, becomes related to 2: the insert gives
        // 4, 2, 9 and the replace 4, 2, 2.
        std::replace(m_cache.originals.begin(), m_cache.originals.end(), int32(id), int32(originalID));
      }
      return refreshFlags(id);
    });
    return 1;
  });
}

int CCategoryTree::setCategoryName(int id, const CXString& name) {
  return locked(__LINE__, [&]() -> int {
    int32 formerIndex = -1;
    int32 newIndex = -1;
    if (!dkwSetName(m_tree, id, name, &formerIndex, &newIndex)) return 0;
    if (formerIndex < 0) return 1;
    keepCache([&]() -> int {
      tRow row;
      // A new name may move the row. newIndex is applied after the removal: with rows A B C D,
      // former index 1 and new index 3, B goes behind A C D. A newIndex of -1 turns into a huge
      // u32 that insertRow refuses, and the copy is dropped.
      if (!removeRow(u32(formerIndex), &row)) return 0;
      tRow stored;
      if (!storedRow(id, &stored)) return 0;
      row.name = stored.name;
      return insertRow(u32(newIndex), row);
    });
    return 1;
  });
}

int CCategoryTree::reset() {
  return locked(__LINE__, [&]() -> int {
    unsigned char** tree = nullptr;
    if (!dkwNew(&tree)) return 0;
    dkwDispose(m_tree);
    m_tree = tree;
    m_lastAddedID = -1;
    // An active copy stays active with zero rows. It needs a real, empty names list, because
    // insertRow and packFromCache work on m_cache.names directly.
    keepCache([&]() -> int {
      unsigned char** names = nullptr;
      if (!upkNewList(&names)) return 0;
      upkDispose(m_cache.names);
      m_cache = tFlatCache();
      m_cache.names = names;
      return 1;
    });
    return 1;
  });
}

int CCategoryTree::repair() {
  return locked(__LINE__, [&]() -> int {
    const int repaired = dkwRepair(m_tree);
    // Dropped even when the repair reports failure, since the store does not say here which rows
    // it changed.
    dropCache();
    return repaired;
  });
}

// ---- Display state and access marks

int CCategoryTree::collapse(int id) {
  return locked(__LINE__, [&]() -> int { return dkwCollapse(m_tree, id); });
}

int CCategoryTree::expand(int id) {
  return locked(__LINE__, [&]() -> int { return dkwExpand(m_tree, id); });
}

int CCategoryTree::collapseAll() {
  return locked(__LINE__, [&]() -> int { return dkwCollapseAll(m_tree); });
}

int CCategoryTree::expandAll() {
  return locked(__LINE__, [&]() -> int { return dkwExpandAll(m_tree); });
}

int CCategoryTree::assignReadAccess(int* ids, unsigned count, int fullAccess) {
  return locked(__LINE__, [&]() -> int { return dkwAssignReadAccess(m_tree, ids, count, fullAccess); });
}

// ---- Queries

int CCategoryTree::isParentAllowed(int id, int parentID, int* allowed) {
  // The answer goes to *allowed, and the return value only tells whether the question could be
  // asked. Queries that return the store's own result, such as getCategoryType, give 0 when the
  // store does.
  return locked(__LINE__, allowed, [&]() -> int {
    *allowed = dkwIsAllowedParent(m_tree, id, parentID);
    return 1;
  });
}

int CCategoryTree::getCategoryType(int id, unsigned* flags) {
  return locked(__LINE__, flags, [&]() -> int { return dkwGetType(m_tree, id, flags); });
}

int CCategoryTree::getOriginalCategory(int id, int* originalID, int* isRelated) {
  // Both outputs are required: a null isRelated is turned into a null `out`, which locked refuses.
  return locked(__LINE__, isRelated ? static_cast<const void*>(originalID) : nullptr, [&]() -> int {
    *isRelated = dkwGetAliasOriginal(m_tree, id, originalID);
    return 1;
  });
}

int CCategoryTree::countRelatedCategories(int id, unsigned* count) {
  return locked(__LINE__, count, [&]() -> int {
    *count = dkwCountAliases(m_tree, id);
    return 1;
  });
}

int CCategoryTree::getRelatedCategoryByIndex(int id, unsigned index, int* relatedID) {
  return locked(__LINE__, relatedID, [&]() -> int { return dkwGetIndAlias(m_tree, id, index, relatedID); });
}

int CCategoryTree::getCategory(int visibleOnly, int id, unsigned* visiblePosition, int* parentID, unsigned* flags,
                               CXString* name, unsigned* level) {
  return locked(__LINE__, [&]() -> int {
    // Position, level and name go through locals, because the caller may pass null for them and
    // their types differ; they are set only on success. parentID and flags go to the store
    // directly.
    uisString255 text;
    int32 position = 0;
    int32 depth = 0;
    if (!dkwGetKeyword(m_tree, visibleOnly, id, visiblePosition ? &position : nullptr, parentID, flags,
                       name ? &text : nullptr, &depth)) {
      return 0;
    }
    if (visiblePosition) *visiblePosition = unsigned(position);
    if (level) *level = unsigned(depth);
    if (name) *name = &text;
    return 1;
  });
}

int CCategoryTree::getIndCategory(int visibleOnly, unsigned index, int* id, int* parentID, unsigned* flags,
                                  CXString* name, unsigned* level) {
  return locked(__LINE__, [&]() -> int {
    uisString255 text;
    int32 depth = 0;
    if (!dkwGetIndKeyword(m_tree, visibleOnly, index, id, parentID, flags, name ? &text : nullptr, &depth)) return 0;
    if (level) *level = unsigned(depth);
    if (name) *name = &text;
    return 1;
  });
}

int CCategoryTree::countCategories(int visibleOnly, int* count) {
  return locked(__LINE__, count, [&]() -> int {
    *count = int(dkwCountKeywords(m_tree, visibleOnly));
    return 1;
  });
}

int CCategoryTree::categoryByIDExists(int id, int* exists) {
  return locked(__LINE__, exists, [&]() -> int {
    *exists = dkwIDExists(m_tree, id);
    return 1;
  });
}

int CCategoryTree::nameExists(const CXString& name, int* exists) {
  return locked(__LINE__, exists, [&]() -> int {
    *exists = dkwNameExists(m_tree, name);
    return 1;
  });
}

int CCategoryTree::masterCategoryExists(const CXString& name, int exceptID, int* exists) {
  return locked(__LINE__, exists, [&]() -> int {
    *exists = dkwMasterCategoryExists(m_tree, exceptID, name, nullptr);
    return 1;
  });
}

int CCategoryTree::getParent(int id, int* parentID) {
  return locked(__LINE__, parentID, [&]() -> int { return dkwGetParent(m_tree, id, parentID); });
}

int CCategoryTree::countKids(int id, int* count) {
  return locked(__LINE__, count, [&]() -> int {
    *count = int(dkwCountKids(m_tree, id));
    return 1;
  });
}

int CCategoryTree::getIndKid(int id, unsigned index, int* kidID) {
  return locked(__LINE__, kidID, [&]() -> int { return dkwGetIndKid(m_tree, id, index, kidID); });
}

int CCategoryTree::getNamedKid(int id, const CXString& name, int* kidID) {
  return locked(__LINE__, kidID, [&]() -> int { return dkwGetNamedKid(m_tree, id, name, kidID); });
}

int CCategoryTree::getThisAndAllKids(int id, unsigned char*** out) {
  return locked(__LINE__, out, [&]() -> int { return dkwGetThisAndAllKids(m_tree, id, out); });
}

int CCategoryTree::addAllCategoriesAbove(int id, CStdVector<int>* above) {
  return locked(__LINE__, above, [&]() -> int { return dkwAddAllAbove(m_tree, id, above); });
}

int CCategoryTree::addAllKids(int id, unsigned char type, CStdSet<int>* kids) {
  return locked(__LINE__, kids, [&]() -> int { return dkwAddAllKids(m_tree, id, type, kids); });
}

int CCategoryTree::getMissingOriginals(int id, CStdSet<int>* ids) {
  return locked(__LINE__, ids, [&]() -> int { return dkwGetMissingOriginals(m_tree, id, ids); });
}

int CCategoryTree::addSubTrees(unsigned char** ids) {
  return locked(__LINE__, ids, [&]() -> int { return dkwAddSubTrees(m_tree, ids); });
}

int CCategoryTree::addAllParents(unsigned char** ids, unsigned char** parents) {
  return locked(__LINE__, ids && parents ? ids : nullptr, [&]() -> int { return dkwAddAllParents(m_tree, ids, parents); });
}

int CCategoryTree::getAllWriteableCategories(IUnsortedIDList** out) {
  return locked(__LINE__, out, [&]() -> int {
    tHandle ids;
    CInterfacePtr<IUnsortedIDList> list;
    if (!ommNewHdl(0, 0, &ids.handle) || !dkwGetAllWriteableCategories(m_tree, ids.handle)) return 0;
    if (comFailed(createUnsortedMemIDListInstance(&list))) return 0;
    // Locked only after the store has filled the handle. `read` is declared after `ids`, so it
    // restores the lock state before the handle is disposed.
    const CHandleReadLock read(ids.handle);
    if (comFailed(list->appendIDs(const_cast<int32*>(read.ids()), int(read.count())))) return 0;
    *out = list.detach();
    return 1;
  });
}

int CCategoryTree::traverse(int visibleOnly, int start, int count, dkwTraverseProc proc, void* userData) {
  // proc runs while the lock is held, so other threads' operations wait until the walk ends. A
  // negative start or count arrives as a large unsigned number, -1 as 4294967295.
  return locked(__LINE__, [&]() -> int { return dkwTraverse(m_tree, visibleOnly, u32(start), u32(count), proc, userData); });
}

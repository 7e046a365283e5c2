// The read side of the category tree of the catalog database object
// (VleDatabaseObject.h): single categories, children, ancestors and
// descendants, the tree as a handle or pack (whole, or as one user may see
// it), moving category subtrees into and out of collections, and the read
// access of a user's categories. Reads the in-memory tree (CategoryTree.h)
// and never the "Categories" table, which it only counts.

#include <algorithm>
#include <iterator>
#include <vector>

#include "CCthLockGuard.h"
#include "common/ResultFlags.h"
#include "schema/CategoryTree.h"
#include "ICollection.h"
#include "ICollectionPrivate.h"
#include "IIDList.h"
#include "IPack.h"
#include "ITable.h"
#include "indexes/UnsortedIDListIDs.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "comsComponentsFactory.h"
#include "dkwCategoryTree.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Counts every record of a table.
constexpr int kAllRecords = -2;

// A memory handle of sorted 32-bit IDs, as the tree takes ID lists; freed
// with its holder.
class CIDHandle {
 public:
  CIDHandle() = default;
  ~CIDHandle() { ommDisposeHdl(m_handle); }
  // Copying is forbidden because two holders of one handle would each dispose it.
  CIDHandle(const CIDHandle&) = delete;
  CIDHandle& operator=(const CIDHandle&) = delete;

  int assign(const std::vector<int32>& ids) {
    const u32 size = u32(ids.size() * sizeof(int32));
    // The first assignment makes the handle and later ones resize it, so one holder can be
    // refilled. An empty vector still yields a handle, of size 0.
    if (!m_handle ? !ommNewHdl(size, 0, &m_handle) : !ommResizeHdl(m_handle, size)) return 0;
    // The block's address is read through the handle only after the resize, since resizing may
    // move the block.
    std::copy(ids.begin(), ids.end(), reinterpret_cast<int32*>(*m_handle));
    return 1;
  }
  // Needs an earlier successful assign, as the handle is dereferenced unchecked. The count comes
  // from the byte size: 12 bytes give 3 IDs.
  std::vector<int32> ids() const {
    const int32* const first = reinterpret_cast<const int32*>(*m_handle);
    return std::vector<int32>(first, first + ommGetHdlSize(m_handle) / sizeof(int32));
  }
  // Only lends the handle. The tree calls change its contents in place, and ids() then reads the
  // result back, while the holder still disposes it.
  unsigned char** handle() const { return m_handle; }

 private:
  unsigned char** m_handle = nullptr;
};

// The records of a collection, sorted ascending.
int sortedCollectionIDs(ICollection* coll, std::vector<int32>* ids) {
  int32 count = 0;
  CInterfacePtr<IUnsortedIDList> list;
  if (!ok(coll->getCount(&count))) return 0;
  ids->clear();
  // An empty collection is a success with an empty list; getIDs is not asked for an empty range.
  if (count <= 0) return 1;
  if (!ok(coll->getIDs(0, count, &list)) || !list || !listIDs(list, ids)) return 0;
  std::sort(ids->begin(), ids->end());
  return 1;
}

// What the tree's descendant walk takes for a caller's mode: 1 leaves
// related categories out, 2 puts their originals in, any other value the
// related categories themselves.
int aliasMode(unsigned char mode) {
  // No mode is refused: 0 and 3, for instance, both end as kdkwAliasItself.
  return mode == 1 ? kdkwSkipAliases : mode == 2 ? kdkwAliasOriginal : kdkwAliasItself;
}

}  // namespace

// ---- The frame

int CVleDatabaseObject::lookUpCategories(tLookupLock lock, const void* out, const std::function<int()>& lookUp) {
  // Runs the look-up under the lock asked for. The output pointer is only tested for null, never
  // written, so callers whose outputs are all optional pass this instead.
  if (!checkAccessible()) return 0;
  if (!m_categoryTree) return uerNoError(kdbeErrCategoryTreeMissing);
  if (!out) return uerNoError(kdbeErrNoCategoryTree);
  if (lock == kLookupTreeLock)
    return underCategoryTreeLock([&]() -> int { return (m_categoryTree || closedError()) && lookUp(); });
  if (!readLock()) return 0;
  // The tree is tested again because it may have gone between the first test and getting the lock.
  // The result is kept in a variable so that readUnlock runs after a failed look-up too.
  const int found = (m_categoryTree || closedError()) && lookUp();
  return readUnlock() && found;
}

// Takes no lock itself; the caller must keep the tree from changing. The ID handle that the tree
// hands out is owned here and disposed once its IDs are copied.
int CVleDatabaseObject::subtreeIDs(int id, std::vector<int32>* ids) {
  unsigned char** handle = nullptr;
  if (!m_categoryTree) return closedError();
  if (!checkCategoryExists(id) || !m_categoryTree->getThisAndAllKids(id, &handle)) return 0;
  const int32* const first = reinterpret_cast<const int32*>(*handle);
  ids->assign(first, first + ommGetHdlSize(handle) / sizeof(int32));
  ommDisposeHdl(handle);
  return 1;
}

// ---- Single categories

int CVleDatabaseObject::getCategoryInfo(int id, int* parent, unsigned* flags, int* original, CXString* name) {
  // Every output is optional.
  return lookUpCategories(kLookupReadLock, this, [&]() -> int {
    unsigned read = 0;
    int32 readParent = 0, related = 0, readOriginal = 0;
    // The original is looked up only when the caller wants it, so a failure there cannot spoil a
    // call that did not ask for it.
    const int found = checkCategoryExists(id) &&
                      m_categoryTree->getCategory(0, id, nullptr, &readParent, &read, name, nullptr) &&
                      (!original || m_categoryTree->getOriginalCategory(id, &readOriginal, &related));
    // The flags are written even when the look-up fails, and are 0 for a category that does not
    // exist. The parent is written on success only.
    if (flags) *flags = read;
    if (!found) return 0;
    if (parent) *parent = readParent;
    // For a category that is not related, original keeps the caller's value although the call
    // succeeds.
    if (original && related) *original = readOriginal;
    return 1;
  });
}

int CVleDatabaseObject::findCategoryByName(int parent, const CXString& name, int* found, int* id) {
  // Both outputs are required; folding them into one pointer lets the frame's single null test
  // cover the two.
  return lookUpCategories(kLookupReadLock, found && id ? this : nullptr, [&]() -> int {
    *found = m_categoryTree->getNamedKid(parent, name, id);
    // Success means that the search ran. Whether a child has that name is told by found alone.
    return 1;
  });
}

int CVleDatabaseObject::getOriginalCategory(int id, int* original) {
  return lookUpCategories(kLookupTreeLock, original, [&]() -> int {
    int32 related = 0, found = 0;
    if (!m_categoryTree->getOriginalCategory(id, &found, &related)) return 0;
    // The call also succeeds for a category that is not related and then leaves original as it
    // was, so callers should preset it.
    if (related) *original = found;
    return 1;
  });
}

// ---- Children, descendants and ancestors

int CVleDatabaseObject::getAllKids(int id, CStdSet<int>* kids) {
  return lookUpCategories(kLookupReadLock, kids, [&]() -> int {
    int count = 0;
    // Cleared before the category is checked, so an unknown ID leaves the set empty and not with
    // old contents.
    kids->clear();
    if (!checkCategoryExists(id) || !m_categoryTree->countKids(id, &count)) return 0;
    for (int index = 0; index < count; ++index) {
      int kid = 0;
      if (!m_categoryTree->getIndKid(id, unsigned(index), &kid) || !kids->add(kid)) return 0;
    }
    return 1;
  });
}

int CVleDatabaseObject::addAllKids(int id, unsigned char mode, CStdSet<int>* kids) {
  // Takes the tree lock and passes on to the variant for callers that already hold it.
  return lookUpCategories(kLookupTreeLock, kids, [&]() -> int { return addAllKids_alreadyLocked(id, mode, kids); });
}

int CVleDatabaseObject::addAllKids_alreadyLocked(int id, unsigned char mode, CStdSet<int>* kids) {
  if (!m_categoryTree) return uerNoError(kdbeErrCategoryTreeMissing);
  return checkCategoryExists(id) && m_categoryTree->addAllKids(id, static_cast<unsigned char>(aliasMode(mode)), kids);
}

int CVleDatabaseObject::addAllCategoriesAbove(int id, CStdVector<int>* above) {
  return lookUpCategories(kLookupTreeLock, above, [&]() -> int {
    return checkCategoryExists(id) && m_categoryTree->addAllCategoriesAbove(id, above);
  });
}

// ---- Counts and searches

int CVleDatabaseObject::countCategories(unsigned* count) {
  if (!count) return uerNoError(kdbeErrNoCategoryTree);
  // Two locks are needed, so the shared frame, which takes one, does not fit: first the read lock,
  // then the tree lock, as in findCategoryIDs. With the read lock held, the table is counted
  // through its _alreadyLocked call.
  if (!readLock()) return 0;
  const int counted = underCategoryTreeLock([&]() -> int {
    CInterfacePtr<ITablePrivate> table;
    if (!m_categoryTable) return uerNoError(kdbeErrCategoryTreeMissing);
    if (!ok(m_categoryTable->QueryInterface(IID_ITablePrivate, reinterpret_cast<void**>(&table))) || !table) {
      return uerNoError(kdbeErrNoInterface);
    }
    return ok(table->countRecords_alreadyLocked(kAllRecords, count));
  });
  return readUnlock() && counted;
}

int CVleDatabaseObject::findCategoryIDs(IQuery* query, unsigned mode, CStdSet<int>* ids) {
  if (!readLock()) return 0;
  const int found = underCategoryTreeLock([&]() -> int { return findCategoryIDs_alreadyLocked(query, mode, ids); });
  return readUnlock() && found;
}

// ---- The tree as a handle or pack

int CVleDatabaseObject::getCategoryTree(unsigned char*** handle) {
  return lookUpCategories(kLookupTreeLock, handle, [&]() -> int {
    CInterfacePtr<IPack> pack;
    unsigned char** bytes = nullptr;
    if (!m_categoryTree->listToPack(&pack, nullptr, nullptr) || !ok(pack->copyToPackHdl(&bytes))) return 0;
    // The list is made from a byte copy of the pack. The outcome is kept so that the copy is
    // disposed whether or not the conversion worked.
    const int made = dkwPackToList(bytes, handle);
    ommDisposeHdl(bytes);
    return made;
  });
}

int CVleDatabaseObject::getCategoryTreePack(IPack** pack) {
  // Takes no lock, unlike the overload below; the caller must keep the tree from changing.
  return m_categoryTree ? m_categoryTree->listToPack(pack, nullptr, nullptr) : uerNoError(kdbeErrCategoryTreeMissing);
}

int CVleDatabaseObject::getCategoryTreePack(IUnsortedIDList* accessible, int extraID, IPack** pack, IIDList** parents) {
  return lookUpCategories(kLookupReadLock, accessible, [&]() -> int {
    std::vector<int32> ids;
    CIDHandle shown, ancestors;
    int total = 0;
    if (!listIDs(accessible, &ids) || !m_categoryTree->countCategories(0, &total)) return 0;
    std::sort(ids.begin(), ids.end());
    if (!shown.assign(ids)) return 0;
    // As many accessible IDs as categories means that the user sees the whole tree, so no
    // ancestors are needed and parents stays unwritten. Comparing counts relies on the list
    // holding categories only, without duplicates.
    if (ids.size() == size_t(total)) return !pack || m_categoryTree->listToPack(pack, shown.handle(), nullptr);
    // The ancestors start as an empty handle, not a null one, because addAllParents fills it in
    // place.
    if (!ancestors.assign({}) || !m_categoryTree->addAllParents(shown.handle(), ancestors.handle())) return 0;
    ids = shown.ids();
    // An extraID of -1 stands for none. Inserting at the upper bound keeps the order the tree
    // needs: 9 joins 3, 7, 12 as 3, 7, 9, 12. The ancestors are already collected, so the extra ID
    // adds none to them.
    if (extraID != -1 && pack && !std::binary_search(ids.begin(), ids.end(), extraID)) {
      ids.insert(std::upper_bound(ids.begin(), ids.end(), extraID), extraID);
      if (!shown.assign(ids)) return 0;
    }
    if (pack && !m_categoryTree->listToPack(pack, shown.handle(), ancestors.handle())) return 0;
    if (!parents) return 1;
    std::vector<int32> above = ancestors.ids();
    CInterfacePtr<IIDList> list;
    if (!ok(createMemIDListInstanceFromIDs(above.data(), int(above.size()), &list))) return 0;
    *parents = list.detach();
    return 1;
  });
}

// ---- Collections of categories

int CVleDatabaseObject::removeCategoryFromCollection(int id, ICollection* coll) {
  return lookUpCategories(kLookupReadLock, coll,
                          [&]() -> int { return removeThisAndAllSubCategoriesFromCollection(id, coll); });
}

// The subtree comes parents first; backwards, every category follows its
// descendants.
int CVleDatabaseObject::removeThisAndAllSubCategoriesFromCollection(int id, ICollection* coll) {
  std::vector<int32> ids;
  if (!subtreeIDs(id, &ids)) return 0;
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    int32 removed = 0;
    // A subtree listed as 4, 9, 12 is removed as 12, 9, 4. The first failure ends the loop, and
    // categories removed before it stay removed.
    if (!ok(coll->removeRecordsByID(&*it, 1, &removed))) return 0;
  }
  return 1;
}

int CVleDatabaseObject::addCategoryAndAllSubCategoriesToCollection(int id, ICollection* coll) {
  return lookUpCategories(kLookupReadLock, coll,
                          [&]() -> int { return addThisAndAllSubCategoriesToCollection(id, coll); });
}

int CVleDatabaseObject::addThisAndAllSubCategoriesToCollection(int id, ICollection* coll) {
  std::vector<int32> ids;
  if (!subtreeIDs(id, &ids)) return 0;
  // Goes forwards, so a parent joins before its descendants. A failure leaves the categories added
  // so far in the collection.
  for (const int32 category : ids) {
    int32 position = 0, added = 0;
    if (!ok(coll->addRecordByID(category, &position, &added))) return 0;
  }
  return 1;
}

// Works through the _alreadyLocked calls of the collection, so the caller must hold the locks.
int CVleDatabaseObject::addAllSubCategories(ICollection* coll) {
  CInterfacePtr<ICollectionPrivate> locked;
  int32 count = 0;
  int total = 0;
  if (!m_categoryTree) return closedError();
  if (!coll) return uerNoError(kdbeErrNoCategoryTree);
  if (!ok(coll->QueryInterface(IID_ICollectionPrivate, reinterpret_cast<void**>(&locked))) || !locked) {
    return uerNoError(kdbeErrNoInterface);
  }
  if (!ok(locked->getCount_alreadyLocked(&count)) || !m_categoryTree->countCategories(0, &total)) return 0;
  // An empty collection has no subtrees to add, and one that holds as many records as there are
  // categories cannot grow.
  if (count <= 0 || count >= total) return 1;
  CInterfacePtr<IUnsortedIDList> list;
  std::vector<int32> held;
  CIDHandle extended;
  if (!ok(locked->getIDs_alreadyLocked(0, count, &list)) || !list || !listIDs(list, &held)) return 0;
  std::sort(held.begin(), held.end());
  if (!extended.assign(held) || !m_categoryTree->addSubTrees(extended.handle())) return 0;
  std::vector<int32> added;
  std::vector<int32> all = extended.ids();
  // set_difference needs both ranges sorted, and the order addSubTrees leaves is not relied on.
  // With 2, 5 held and 2, 5, 8, 9 after extending, only 8 and 9 are added.
  std::sort(all.begin(), all.end());
  std::set_difference(all.begin(), all.end(), held.begin(), held.end(), std::back_inserter(added));
  int32 joined = 0;
  // When every descendant was already held, the collection is not called at all and the result is
  // success.
  return added.empty() || ok(locked->addRecordsByIDProgressUpdate_alreadyLocked(added.data(), int32(added.size()),
                                                                                &joined, nullptr, 0));
}

int CVleDatabaseObject::assignCategoriesReadAccess(ICollection* coll) {
  std::vector<int32> ids;
  if (!m_categoryTree) return closedError();
  if (!sortedCollectionIDs(coll, &ids)) return 0;
  // An empty collection is passed as a null pointer, count 0 and a last argument of 0; records 6
  // and 2 go as 2, 6 with count 2 and 1.
  return m_categoryTree->assignReadAccess(ids.empty() ? nullptr : ids.data(), unsigned(ids.size()), !ids.empty());
}

// The categories of a category collection (CommonCollection.h): the
// reactions to the category events of the database, the category edits
// that go to the database with the collection as the checking argument,
// the tree pack of the collection's categories and the category search.
// Relies on the category tree operations and lookups of the catalog
// database object (VleDatabaseObject.h).

#include "database/CommonCollection.h"

#include "common/ResultFlags.h"
#include "IIDList.h"
#include "IPack.h"
#include "common/VlDBEngineErrors.h"
#include "database/VleDatabaseObject.h"
#include "uerErrors.h"

// The ancestors' list changes with every tree pack and search, on the
// threads that ask for them, while the database's announcements ask here.
int CCommonCollection::isInTree(int32 id, int* inTree) {
  // The read lock covers the lookup in the ancestors' list and nothing more; a miss goes on to
  // isMember with the lock already released. A category is thus in the tree when it is a member of
  // the collection or an ancestor listed by the last tree pack.
  int present = 0, position = 0;
  if (!readLock()) return 0;
  // Without a list the lookup counts as read and present stays 0, so membership alone decides.
  const int read = !m_categoryTreeList || ok(m_categoryTreeList->hasID(id, &present, &position));
  // The unlock comes first in the condition so that it also runs after a failed lookup.
  if (!readUnlock() || !read) return 0;
  if (present) {
    *inTree = 1;
    return 1;
  }
  return isMember(id, inTree);
}

// ---- Category events of the database

int CCommonCollection::categoryAdded(int32, int32 parent, int32 id, unsigned, const CXString&) {
  // A collection that does not hold everything ignores new categories and still reports success.
  if (!m_holdsAll) return 1;
  // Parent 0 counts as contained without a lookup. For any other parent, isMember decides: a new
  // category under parent 7 is taken in if 7 is a member and otherwise skipped with success. The
  // type and name of the event are not used, because notifyRecordAdded reads both again from the
  // database.
  int parentIn = parent == 0;
  if (!parentIn && !isMember(parent, &parentIn)) return 0;
  return !parentIn || addRecordByID(id, nullptr, nullptr, nullptr, nullptr, 1);
}

// The original's ID is dropped here. The announcement stays complete because notifyRecordAdded
// fetches the original together with the flags.
int CCommonCollection::relatedCategoryAdded(int32 catalog, int32 parent, int32, int32 id, const CXString& name) {
  return categoryAdded(catalog, parent, id, CVleDatabaseObject::kRelatedCategory, name);
}

// Accepts the event and does nothing. The categories' listeners hear of a lost member from
// removeOneRecord, which recordDeleted calls.
int CCommonCollection::categoryDeleted(int32, int32) { return 1; }

// Four cases follow from whether the category is in the tree and whether its new parent is a
// member (or 0). Both: the move is announced. Category only: it is taken out. Parent only: it
// comes in with its subcategories. Neither: nothing happens and the result is 1. The parent is
// tested with isMember, so a mere ancestor in the tree does not count as a parent here.
int CCommonCollection::categoryChangedParent(int32 catalog, int32 id, int32 newParent) {
  if (!checkDatabase()) return 0;
  int inTree = 0, parentIn = newParent == 0;
  if (!isInTree(id, &inTree) || (!parentIn && !isMember(newParent, &parentIn))) return 0;
  if (inTree && parentIn) {
    m_categoriesSource.notifyCategoryChangedParent(this, catalog, id, newParent);
    return 1;
  }
  // The database edits this collection through its ICollection part. With category 5 in the tree
  // and new parent 9 not a member, this line removes 5.
  if (inTree) return m_database->removeCategoryFromCollection(id, &m_xICollection);
  return !parentIn || m_database->addCategoryAndAllSubCategoriesToCollection(id, &m_xICollection);
}

// Under a restriction query the change is passed on without asking the tree, so listeners may hear
// of categories the tree does not show.
int CCommonCollection::categoryChangedType(int32 catalog, int32 id, unsigned flags) {
  int inTree = 0;
  if (!hasRestrictionQuery() && !isInTree(id, &inTree)) return 0;
  if (hasRestrictionQuery() || inTree) m_categoriesSource.notifyCategoryChangedType(this, catalog, id, flags);
  return 1;
}

// Unlike a change of type, this is passed on for categories in the tree alone, restriction or not.
int CCommonCollection::categoryChangedToRelated(int32 catalog, int32 id, int32 original) {
  int inTree = 0;
  if (!isInTree(id, &inTree)) return 0;
  if (inTree) m_categoriesSource.notifyCategoryChangedToRelated(this, catalog, id, original);
  return 1;
}

int CCommonCollection::categoryRenamed(int32 catalog, int32 id, const CXString& name) {
  int inTree = 0;
  unsigned flags = 0;
  if (!isInTree(id, &inTree)) return 0;
  // Under a restriction the master categories count by name (the search
  // by master category finds them) though they are not shown.
  if (!inTree && hasRestrictionQuery()) {
    // The flags are fetched just for a category that failed the tree test under a restriction; a
    // failed fetch fails the whole event.
    if (!checkDatabase() || !m_database->getCategoryInfo(id, nullptr, &flags, nullptr, nullptr)) return 0;
    inTree = (flags & CVleDatabaseObject::kMasterCategory) != 0;
  }
  if (inTree) m_categoriesSource.notifyCategoryRenamed(this, catalog, id, name);
  return 1;
}

// Passed on unfiltered, as the event names no category to test.
int CCommonCollection::categoryTreeReset(int32 catalog) {
  m_categoriesSource.notifyCategoryTreeReset(this, catalog);
  return 1;
}

// Cuts the set down to the categories in the tree before passing it on: from {3, 5, 9} with 5
// outside, listeners get {3, 9}. One failed test or insertion ends the call without an
// announcement. A set left empty is still announced.
int CCommonCollection::recordAssignmentChanged(int32 catalog, const CStdSet<int32>& categoryIDs) {
  CStdSet<int32> shown;
  CStdSet<int32>::CIterator walk;
  int32 id = 0;
  if (!walk.initialize(categoryIDs)) return 0;
  while (walk.next(&id)) {
    int inTree = 0;
    if (!isInTree(id, &inTree) || (inTree && !shown.add(id))) return 0;
  }
  m_categoriesSource.notifyRecordAssignmentChanged(this, catalog, shown);
  return 1;
}

// ---- Category edits through the collection

int CCommonCollection::joinAddedCategory(int added, int* newID, int id) {
  // Joining uses notify 1, so the new category is announced from here. The caller's newID may be
  // null and is written after both steps have succeeded; on failure it keeps its old value.
  if (!added || !addRecordByID(id, nullptr, nullptr, nullptr, nullptr, 1)) return 0;
  if (newID) *newID = id;
  return 1;
}

int CCommonCollection::addCategory(int parent, const CXString& name, int* newID) {
  int id = 0;
  // When checkDatabase fails, added is 0 and joinAddedCategory stops before it could add the
  // initial ID 0. The other add operations rely on the same order.
  const int added = checkDatabase() && m_database->addCategory(parent, name, &id, this);
  return joinAddedCategory(added, newID, id);
}

int CCommonCollection::addRelatedCategory(int parent, int original, const CXString& name, int* newID) {
  int id = 0;
  const int added = checkDatabase() && m_database->addRelatedCategory(parent, original, name, &id, this);
  return joinAddedCategory(added, newID, id);
}

int CCommonCollection::addDirectoryCategory(int parent, int volumeID, int directoryID, const CXString& name,
                                            int* newID) {
  int id = 0;
  const int added = checkDatabase() && m_database->addDirectoryCategory(parent, volumeID, directoryID, name, &id, this);
  return joinAddedCategory(added, newID, id);
}

int CCommonCollection::addPathDirectoryCategory(int parent, const CXString& path, const CXString& name, int* newID) {
  int id = 0;
  const int added = checkDatabase() && m_database->addPathDirectoryCategory(parent, path, name, &id, this);
  return joinAddedCategory(added, newID, id);
}

int CCommonCollection::addURLDirectoryCategory(int parent, const CXString& url, const CXString& name, int* newID) {
  int id = 0;
  const int added = checkDatabase() && m_database->addURLDirectoryCategory(parent, url, name, &id, this);
  return joinAddedCategory(added, newID, id);
}

int CCommonCollection::deleteCategory(int id) { return checkDatabase() && m_database->deleteCategory(id, this); }

int CCommonCollection::setParentCategory(int id, int parent) {
  return checkDatabase() && m_database->setParentCategory(id, parent, this);
}

int CCommonCollection::setCategoryToNormal(int id) {
  return checkDatabase() && m_database->setCategoryToNormal(id, this);
}

int CCommonCollection::setRelatedCategory(int id, int original) {
  return checkDatabase() && m_database->setRelatedCategory(id, original, this);
}

int CCommonCollection::setDirectoryCategory(int id, int volumeID, int directoryID) {
  return checkDatabase() && m_database->setDirectoryCategory(id, volumeID, directoryID, this);
}

int CCommonCollection::setPathDirectoryCategory(int id, const CXString& path) {
  return checkDatabase() && m_database->setPathDirectoryCategory(id, path, this);
}

int CCommonCollection::setURLDirectoryCategory(int id, const CXString& url) {
  return checkDatabase() && m_database->setURLDirectoryCategory(id, url, this);
}

int CCommonCollection::setCategoryName(int id, const CXString& name) {
  return checkDatabase() && m_database->setCategoryName(id, name, this);
}

int CCommonCollection::setMasterCategory(int id) { return checkDatabase() && m_database->setMasterCategory(id, this); }

int CCommonCollection::findCategoryIDs(IQuery* query, unsigned mode, CStdSet<int>* ids) {
  if (!checkDatabase() || !writeLock()) return 0;
  // The result is held in a local so that the lock is released whether or not the search
  // succeeded; the caller gets 1 when both went well.
  const int found = m_database->findCategoryIDs(query, mode, ids);
  return writeUnlock() && found;
}

// ---- The tree pack

int CCommonCollection::getCategoryTreePack(IPack** tree) {
  unsigned categories = 0;
  int32 count = 0;
  CInterfacePtr<IPack> pack;
  // A missing target is refused with an error before any work is done.
  if (!tree) return uerNoError(kdbeErrNoCategoryTree);
  if (!checkDatabase() || !m_database->countCategories(&categories) || !getCount(&count)) return 0;
  CInterfacePtr<IIDList> ancestors;
  // Equal counts mean the collection holds all categories, so the database's full pack serves and
  // ancestors stays null. The sign test comes first because a count of -1 would turn into a huge
  // unsigned number.
  if (count >= 0 && unsigned(count) == categories) {
    if (!m_database->getCategoryTreePack(&pack)) return 0;
  } else {
    CInterfacePtr<IUnsortedIDList> ids;
    // For a partial collection the database also returns the ancestors, which isInTree needs to
    // recognise categories that are in the pack without being members.
    if (!getIDs(0, count, &ids) || !m_database->getCategoryTreePack(ids, m_masterCategoryID, &pack, &ancestors)) {
      return 0;
    }
  }
  // The pack is made unlocked (the database's lock comes before the
  // collection's); only the list it showed is kept under the lock.
  if (!writeLock()) return 0;
  // In the full case this stores null and so drops the list of an earlier partial pack.
  m_categoryTreeList = ancestors;
  // The caller's pointer is set after this check; on failure it stays untouched and the smart
  // pointer lets go of the pack.
  if (!writeUnlock()) return 0;
  *tree = pack.detach();
  return 1;
}

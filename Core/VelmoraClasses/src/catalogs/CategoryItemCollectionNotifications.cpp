// The category collection's notifications (CCategoryItemCollection.h): the
// record set's category announcements applied to the tree copy and
// republished with the collection as origin, and the sort changes that
// invalidate the copy's sibling order. Announcements never fail towards
// the announcer; the lock is held only while the copy changes.

#include "CCthLockGuard.h"
#include "catalogs/CategoryTreeAccess.h"
#include "dkwCategoryTree.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// getSorting's kind of a collection sorted by its sort fields.
constexpr int32 kSortedByFields = 1;

}  // namespace

template <class Change>
void CCategoryItemCollection::applyAnnouncement(Change change, bool resort) {
  Guard guard(m_lock);
  if (guard.locked()) changeTree_locked(change, resort);
}

// A new category joins the result set too, but only when there is a copy:
// without one the next load reads the catalog's current tree and set.
int CCategoryItemCollection::categoryAdded(long long, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                                           const CXString& name) {
  clearIDCache();
  bool applied = false;
  applyAnnouncement(
      [&](unsigned char** tree) {
        applied = true;
        dkwNewKeyword(tree, parentID, categoryID, name, type, nullptr);
      },
      true);
  if (applied) {
    CuerSilentScope silent;
    int position = 0;
    int valid = 0;
    addItemByID(categoryID, &position, &valid);
  }
  m_categoriesChannel.notifyCategoryAdded(this, catalog, parentID, categoryID, type, name);
  return 1;
}

int CCategoryItemCollection::relatedCategoryAdded(long long, int32 catalog, int32 parentID, int32 originalID,
                                                  int32 categoryID, const CXString& name) {
  clearIDCache();
  applyAnnouncement(
      [&](unsigned char** tree) { dkwNewAliasKeyword(tree, parentID, originalID, categoryID, name, nullptr); }, true);
  m_categoriesChannel.notifyRelatedCategoryAdded(this, catalog, parentID, originalID, categoryID, name);
  return 1;
}

int CCategoryItemCollection::categoryDeleted(long long, int32 catalog, int32 categoryID) {
  clearIDCache();
  applyAnnouncement([&](unsigned char** tree) { dkwDeleteKeyword(tree, categoryID, nullptr); }, false);
  m_categoriesChannel.notifyCategoryDeleted(this, catalog, categoryID);
  return 1;
}

int CCategoryItemCollection::categoryChangedParent(long long, int32 catalog, int32 categoryID, int32 parentID) {
  clearIDCache();
  applyAnnouncement([&](unsigned char** tree) { dkwSetParent(tree, categoryID, parentID, nullptr); }, true);
  m_categoriesChannel.notifyCategoryChangedParent(this, catalog, categoryID, parentID);
  return 1;
}

int CCategoryItemCollection::categoryChangedType(long long, int32 catalog, int32 categoryID, unsigned type) {
  clearIDCache();
  applyAnnouncement([&](unsigned char** tree) { dkwSetType(tree, categoryID, type, nullptr, nullptr); }, false);
  m_categoriesChannel.notifyCategoryChangedType(this, catalog, categoryID, type);
  return 1;
}

int CCategoryItemCollection::categoryChangedToRelated(long long, int32 catalog, int32 categoryID, int32 originalID) {
  clearIDCache();
  applyAnnouncement([&](unsigned char** tree) { dkwSetAlias(tree, categoryID, originalID, nullptr); }, false);
  m_categoriesChannel.notifyCategoryChangedToRelated(this, catalog, categoryID, originalID);
  return 1;
}

int CCategoryItemCollection::categoryRenamed(long long, int32 catalog, int32 categoryID, const CXString& name) {
  clearIDCache();
  applyAnnouncement([&](unsigned char** tree) { dkwSetName(tree, categoryID, name, nullptr, nullptr); }, true);
  m_categoriesChannel.notifyCategoryRenamed(this, catalog, categoryID, name);
  return 1;
}

int CCategoryItemCollection::categoryTreeReset(long long, int32 catalog) {
  clearIDCache();
  destroyCategoryTree();
  m_categoriesChannel.notifyCategoryTreeReset(this, catalog);
  return 1;
}

// Assignments change no category: the found IDs stay valid.
int CCategoryItemCollection::recordAssignmentChanged(long long, int32 catalog, const CStdSet<int32>& categoryIDs) {
  m_categoriesChannel.notifyRecordAssignmentChanged(this, catalog, categoryIDs);
  return 1;
}

// ---- Sort changes

int CCategoryItemCollection::collectionSortingChanged(long long source, int32 catalog, int32 sortType,
                                                      int32 sortDirection,
                                                      const CStdVector<tSortFieldDescriptor>& sortFields) {
  if (sortType != kSortedByFields) {
    destroyCategoryTree();
  } else {
    Guard guard(m_lock);
    m_treeNeedsResort = 1;
  }
  return CItemCollection::collectionSortingChanged(source, catalog, sortType, sortDirection, sortFields);
}

int CCategoryItemCollection::collectionItemUpdated(long long source, int32 catalog, int32 recordID, int32 oldPosition,
                                                   int32 newPosition, int32 moved,
                                                   const CStdSet<_GUID>& changedFields) {
  int kind = 0;
  int direction = 0;
  CStdVector<tSortFieldDescriptor> fields;
  bool sorted = false;
  {
    CuerSilentScope silent;
    sorted = getSorting(&kind, &direction, &fields) && kind == kSortedByFields;
  }
  if (sorted) {
    CStdVector<tSortFieldDescriptor>::CIterator it;
    fields.iterator(&it);
    tSortFieldDescriptor field = {};
    bool sortFieldChanged = false;
    while (!sortFieldChanged && it.next(&field)) sortFieldChanged = changedFields.contains(field.field);
    if (sortFieldChanged) {
      Guard guard(m_lock);
      m_treeNeedsResort = 1;
    }
  }
  return CItemCollection::collectionItemUpdated(source, catalog, recordID, oldPosition, newPosition, moved,
                                                changedFields);
}

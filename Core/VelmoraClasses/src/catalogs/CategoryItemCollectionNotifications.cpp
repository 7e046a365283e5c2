// The category collection's notifications (CCategoryItemCollection.h): the
// record set's category announcements applied to the tree copy and
// republished with the collection as origin, and the sort changes that
// invalidate the copy's sibling order. Announcements never fail towards
// the announcer; the lock is held only while the copy changes, and nothing
// that holds it waits on the catalog, so an announcement never waits on a
// thread that waits on the announcer.

#include "CCthLockGuard.h"
#include "catalogs/CategoryTreeAccess.h"
#include "dkwCategoryTree.h"

namespace {

typedef CCthLockGuard<CCthRecursiveLock> Guard;

// getSorting's kind of a collection sorted by its sort fields.
constexpr int32 kSortedByFields = 1;

// The catalog deletes a category's sub-categories first, each announced:
// one still in the copy was moved away, and its move has not arrived yet.
bool deleteAnnounced(unsigned char** tree, int32 id) {
  if (dkwIDExists(tree, id) && dkwCountKids(tree, id) > 0) return false;
  dkwDeleteKeyword(tree, id, nullptr);
  return true;
}

// The catalog allowed the move, so a copy that calls it a cycle (or finds
// the new parent related) ordered two moves otherwise. An unknown category
// or parent was deleted meanwhile, and that deletion is announced as well.
bool moveAnnounced(unsigned char** tree, int32 id, int32 parentID) {
  const bool known = dkwIDExists(tree, id) && (parentID == 0 || dkwIDExists(tree, parentID));
  if (known && !dkwIsAllowedParent(tree, id, parentID)) return false;
  dkwSetParent(tree, id, parentID, nullptr);
  return true;
}

}  // namespace

// The change is kept for the loads under way, so it captures by value.
void CCategoryItemCollection::applyAnnouncement(const AnnouncedChange& change, bool resort, bool deletes) {
  Guard guard(m_lock);
  if (!guard.locked()) return;
  if (deletes) ++m_treeDeletions;
  changeTree_locked(change, resort);
  noteTreeChange_locked(change, resort);
}

int CCategoryItemCollection::categoryAdded(long long, int32 catalog, int32 parentID, int32 categoryID, unsigned type,
                                           const CXString& name) {
  return addAnnounced(nullptr, false, catalog, parentID, -1, categoryID, type, name);
}

int CCategoryItemCollection::relatedCategoryAdded(long long, int32 catalog, int32 parentID, int32 originalID,
                                                  int32 categoryID, const CXString& name) {
  return addAnnounced(nullptr, true, catalog, parentID, originalID, categoryID, kCategoryRelated, name);
}

// A new category joins the result set too, but only when there is a copy:
// without one the next load reads the catalog's current tree and set.
int CCategoryItemCollection::addAnnounced(const unsigned long long* since, bool related, int32 catalog,
                                          int32 parentID, int32 originalID, int32 categoryID, unsigned type,
                                          const CXString& name) {
  AnnouncedChange change;
  if (related)
    change = [=](unsigned char** tree) {
      dkwNewAliasKeyword(tree, parentID, originalID, categoryID, name, nullptr);
      return true;
    };
  else
    change = [=](unsigned char** tree) {
      dkwNewKeyword(tree, parentID, categoryID, name, type, nullptr);
      return true;
    };
  clearIDCache();
  bool hadTree = false;
  bool applied = false;
  {
    Guard guard(m_lock);
    if (!guard.locked()) return 1;
    applied = !since || m_treeDeletions == *since;
    hadTree = m_categoryTree != nullptr;
    if (applied) {
      changeTree_locked(change, true);
      noteTreeChange_locked(change, true);
    }
  }
  if (applied && hadTree && !related) {
    CuerSilentScope silent;
    int position = 0;
    int valid = 0;
    addItemByID(categoryID, &position, &valid);
    noteSiblingOrderChanged();
  }
  if (related)
    m_categoriesChannel.notifyRelatedCategoryAdded(this, catalog, parentID, originalID, categoryID, name);
  else
    m_categoriesChannel.notifyCategoryAdded(this, catalog, parentID, categoryID, type, name);
  return 1;
}

int CCategoryItemCollection::categoryDeleted(long long, int32 catalog, int32 categoryID) {
  clearIDCache();
  applyAnnouncement([=](unsigned char** tree) { return deleteAnnounced(tree, categoryID); }, false, true);
  m_categoriesChannel.notifyCategoryDeleted(this, catalog, categoryID);
  return 1;
}

int CCategoryItemCollection::categoryChangedParent(long long, int32 catalog, int32 categoryID, int32 parentID) {
  clearIDCache();
  applyAnnouncement([=](unsigned char** tree) { return moveAnnounced(tree, categoryID, parentID); }, true);
  m_categoriesChannel.notifyCategoryChangedParent(this, catalog, categoryID, parentID);
  return 1;
}

int CCategoryItemCollection::categoryChangedType(long long, int32 catalog, int32 categoryID, unsigned type) {
  clearIDCache();
  applyAnnouncement(
      [=](unsigned char** tree) {
        dkwSetType(tree, categoryID, type, nullptr, nullptr);
        return true;
      },
      false);
  m_categoriesChannel.notifyCategoryChangedType(this, catalog, categoryID, type);
  return 1;
}

int CCategoryItemCollection::categoryChangedToRelated(long long, int32 catalog, int32 categoryID, int32 originalID) {
  clearIDCache();
  applyAnnouncement(
      [=](unsigned char** tree) {
        dkwSetAlias(tree, categoryID, originalID, nullptr);
        return true;
      },
      false);
  m_categoriesChannel.notifyCategoryChangedToRelated(this, catalog, categoryID, originalID);
  return 1;
}

int CCategoryItemCollection::categoryRenamed(long long, int32 catalog, int32 categoryID, const CXString& name) {
  clearIDCache();
  applyAnnouncement(
      [=](unsigned char** tree) {
        dkwSetName(tree, categoryID, name, nullptr, nullptr);
        return true;
      },
      true);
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
    noteSiblingOrderChanged();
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
    if (sortFieldChanged) noteSiblingOrderChanged();
  }
  return CItemCollection::collectionItemUpdated(source, catalog, recordID, oldPosition, newPosition, moved,
                                                changedFields);
}

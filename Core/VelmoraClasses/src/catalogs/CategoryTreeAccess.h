// How the category collection's sources reach its tree copy: under the
// collection's lock, with the copy loaded (and resorted when flagged)
// first.

#ifndef VELMORA_CLASSES_CATEGORY_TREE_ACCESS_H
#define VELMORA_CLASSES_CATEGORY_TREE_ACCESS_H

#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "uerErrors.h"

template <class Read>
int CCategoryItemCollection::withTree(Read read) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked() || !prepareCategoryTree_locked()) return 0;
  return read(m_categoryTree);
}

// The tree store's refusals are expected here (an announcement and the
// edit it reports both apply the change) and silenced.
template <class Change>
void CCategoryItemCollection::changeTree_locked(Change change, bool resort) {
  if (!m_categoryTree) return;
  {
    CuerSilentScope silent;
    change(m_categoryTree);
  }
  if (resort) m_treeNeedsResort = 1;
}

#endif  // VELMORA_CLASSES_CATEGORY_TREE_ACCESS_H

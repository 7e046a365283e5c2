// How the category collection's sources reach its tree copy: under the
// collection's lock, with the copy loaded (and resorted when flagged)
// first, the record set read without the lock.

#ifndef VELMORA_CLASSES_CATEGORY_TREE_ACCESS_H
#define VELMORA_CLASSES_CATEGORY_TREE_ACCESS_H

#include "CCategoryItemCollection.h"
#include "CCthLockGuard.h"
#include "session/ClassLibraryErrors.h"
#include "uerErrors.h"

// A load or resort that met announcements is looked at again a few times;
// after that a loaded copy answers in the order it has.
constexpr int kCategoryTreeAttempts = 8;

template <class Read>
int CCategoryItemCollection::withTree(Read read) {
  for (int attempt = 0;; ++attempt) {
    TreeSnapshot snapshot;
    {
      CCthLockGuard<CCthRecursiveLock> guard(m_lock);
      if (!guard.locked()) return 0;
      const bool settled = m_categoryTree && (!m_treeNeedsResort || attempt == kCategoryTreeAttempts);
      if (settled) return read(m_categoryTree);
      if (attempt == kCategoryTreeAttempts) return uerNoError(kMissingMember);
      snapshot.seen = m_treeChanges;
      snapshot.loaded = m_categoryTree != nullptr;
      if (snapshot.loaded && !siblingOrderExtras(m_categoryTree, &snapshot.orderExtras)) return 0;
      if (!snapshot.loaded) ++m_treeLoads;
    }
    if (!refreshCategoryTree(snapshot)) return 0;
  }
}

// A mirrored edit is one the catalog has just made: the copy takes it while
// `counter` still has the value it had before the edit.
template <class Change>
void CCategoryItemCollection::mirrorWhileUnchanged(const unsigned long long& counter, unsigned long long before,
                                                   Change change, bool resort) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (guard.locked() && counter == before)
    changeTree_locked(
        [&](unsigned char** tree) {
          change(tree);
          return true;
        },
        resort);
}

template <class Change>
void CCategoryItemCollection::mirrorEdit(unsigned long long before, Change change, bool resort) {
  mirrorWhileUnchanged(m_treeChanges, before, change, resort);
}

template <class Change>
void CCategoryItemCollection::mirrorCreation(unsigned long long deletionsBefore, Change change) {
  mirrorWhileUnchanged(m_treeDeletions, deletionsBefore, change, true);
}

#endif  // VELMORA_CLASSES_CATEGORY_TREE_ACCESS_H

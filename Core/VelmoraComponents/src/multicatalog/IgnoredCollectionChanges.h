// The calling thread's flag that makes every multi-catalog collection of
// the process drop the item and content events that arrive on that
// thread. An operation that changes the member collections itself and then
// rebuilds its list from them raises it for the time of its work, since
// the rebuild takes over what those events would do.

#ifndef IGNORED_COLLECTION_CHANGES_H
#define IGNORED_COLLECTION_CHANGES_H

#include "CCthLocalStorage.h"

extern CCthLocalStorage<int> g_pIgnoreCollectionChanges;

// Raises the flag for a scope; the flag the thread had comes back after it,
// so that nested operations keep it raised for the outer one.
class CIgnoredCollectionChanges {
 public:
  CIgnoredCollectionChanges() : m_before(g_pIgnoreCollectionChanges) { g_pIgnoreCollectionChanges = 1; }
  ~CIgnoredCollectionChanges() { g_pIgnoreCollectionChanges = m_before; }
  CIgnoredCollectionChanges(const CIgnoredCollectionChanges&) = delete;
  CIgnoredCollectionChanges& operator=(const CIgnoredCollectionChanges&) = delete;

 private:
  int m_before;
};

#endif  // IGNORED_COLLECTION_CHANGES_H

// CSetListMemo: the set lists a session's preference objects found in its
// options tree, kept with the edition of the tree they were found at, so
// that an option question of a set does not look them up again under the
// session's lock while nothing changed.
//
// The edition counts the changes of what an option path of the tree
// resolves to: every change bumps it once the change is made, and a list
// kept at an older edition is looked up again. Lists are kept as the live
// nodes of the tree, so changes made inside them are seen without a bump.
// Safe to use from any thread; no call takes the session's lock.

#ifndef C_SET_LIST_MEMO_H
#define C_SET_LIST_MEMO_H

#include <atomic>
#include <map>
#include <mutex>

#include "CInterfacePtr.h"
#include "IPack.h"
#include "OrvanTypes.h"

class CSetListMemo {
 public:
  // The current edition: read it before a lookup whose lists are kept.
  u64 edition() const { return m_edition.load(std::memory_order_acquire); }
  // A change was made: every kept list is looked up again.
  void noteChange();
  // The user's and the server's list of set-list `key` (either may be
  // null) kept at the current edition; 0 when none are.
  int find(unsigned key, IPack** userList, IPack** serverList);
  // Keeps the lists of `key` found by a lookup that started at `edition`;
  // a change since then leaves them to be looked up again.
  void keep(unsigned key, u64 edition, IPack* userList, IPack* serverList);
  // Lets go of every kept list (a change).
  void clear();

 private:
  struct tLists {
    u64 edition = 0;
    CInterfacePtr<IPack> user;
    CInterfacePtr<IPack> server;
  };

  std::atomic<u64> m_edition{1};
  std::mutex m_lock;
  std::map<unsigned, tLists> m_lists;
};

#endif  // C_SET_LIST_MEMO_H

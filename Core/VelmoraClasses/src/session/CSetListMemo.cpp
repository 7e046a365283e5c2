// The set lists a session found, kept with the edition they were found at
// (CSetListMemo.h).

#include "CSetListMemo.h"

namespace {

// Hands out one added reference to `list`, which may be null.
void handOut(IPack* list, IPack** out) {
  if (list) list->AddRef();
  *out = list;
}

}  // namespace

void CSetListMemo::noteChange() { m_edition.fetch_add(1, std::memory_order_acq_rel); }

int CSetListMemo::find(unsigned key, IPack** userList, IPack** serverList) {
  const std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_lists.find(key);
  if (found == m_lists.end() || found->second.edition != edition()) return 0;
  handOut(found->second.user, userList);
  handOut(found->second.server, serverList);
  return 1;
}

void CSetListMemo::keep(unsigned key, u64 edition, IPack* userList, IPack* serverList) {
  const std::lock_guard<std::mutex> guard(m_lock);
  // Read under the lock: a change after it makes the kept lists stale.
  if (edition != this->edition()) return;
  tLists& lists = m_lists[key];
  lists.edition = edition;
  lists.user = userList;
  lists.server = serverList;
}

void CSetListMemo::clear() {
  std::map<unsigned, tLists> dropped;
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    dropped.swap(m_lists);
  }
  noteChange();
}

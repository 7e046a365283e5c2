// The list of base streams (CBaseStreamList.h).

#include "CBaseStreamList.h"

#include <new>

#include "CCthLockGuard.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

CBaseStreamList gBaseStreamList;

}  // namespace

CBaseStreamEntry::CBaseStreamEntry(IDataStream* base) : CObjectHeap("BaseStreamEntry"), m_base(base) {}

int CBaseStreamEntry::newObject(IDataStream* base, CBaseStreamEntry** entry) {
  *entry = new (std::nothrow) CBaseStreamEntry(base);
  return *entry ? 1 : uerNoError(kOutOfMemory);
}

CBaseStreamList& CBaseStreamList::instance() { return gBaseStreamList; }

int CBaseStreamList::addBaseStream(IDataStream* base, CBaseStreamEntry** entry) {
  *entry = nullptr;
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  if (m_entries.get(base, entry)) {
    ++(*entry)->useCount;
    return 1;
  }
  if (!CBaseStreamEntry::newObject(base, entry)) return 0;
  if (m_entries.put(base, *entry)) return 1;
  (*entry)->Release();
  *entry = nullptr;
  return 0;
}

int CBaseStreamList::removeBaseStream(IDataStream* base) {
  CCthLockGuard<CCthRecursiveLock> guard(m_lock);
  if (!guard.locked()) return 0;
  CBaseStreamEntry* entry = nullptr;
  if (!m_entries.get(base, &entry)) return 1;
  const bool last = --entry->useCount == 0;
  entry->Release();
  return !last || m_entries.remove(base, nullptr);
}

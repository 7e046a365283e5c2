// Expiring shared sets (ExpirationSets.h).

#include "options/ExpirationSets.h"

#include <algorithm>

#include "CCthLockGuard.h"
#include "IPack.h"
#include "common/ComponentCalls.h"
#include "common/VelmoraComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "options/OptionSets.h"
#include "options/OptionsMgr.h"
#include "uerErrors.h"

namespace {

// Keeps a locked list of shared sets with a future expiry date and deletes the sets once that date
// has passed. checkExpirationDateSet enters a set or renews its date; doIdle takes the passed
// registrations out and hands each to deleteExpiredSet, which checks the stored set again before
// it requests the deletion. Two locks are in play, the list's own and the store's m_lock, and the
// idle pass does not hold the first while it takes the second. The current time comes from
// expirationClockNow, so a replaced clock governs registration and deletion alike.
typedef CCthLockGuard<CCthRecursiveLock> tListGuard;

u32 (*g_clock)() = nullptr;

}  // namespace

int CExpirationSet::getExpiredSet(IPack** out) const {
  CInterfacePtr<IPack> request;
  if (!succeeded(createRecPackInstance(&request)) || !succeeded(request->putString("SetN"_4cc, m_name)) ||
      !succeeded(request->putLong("SetT"_4cc, int(m_setType)))) {
    return 0;
  }
  *out = request.detach();
  return 1;
}

unsigned CExpirationSetList::size() {
  const tListGuard guard(m_lock);
  // A result of 0 means an empty list or a lock that could not be taken.
  return guard.locked() ? unsigned(m_sets.size()) : 0;
}

int CExpirationSetList::get(unsigned index, CExpirationSet* out) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // The range is tested under the same lock as the access, so the vector cannot shrink in between.
  if (index >= m_sets.size()) return uerNoError(kgdbErrClientIndexOutOfRange);
  *out = m_sets[index];
  return 1;
}

int CExpirationSetList::set(unsigned index, const CExpirationSet& value) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  if (index >= m_sets.size()) return uerNoError(kgdbErrClientIndexOutOfRange);
  m_sets[index] = value;
  return 1;
}

int CExpirationSetList::add(const CExpirationSet& value) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  m_sets.push_back(value);
  return 1;
}

int CExpirationSetList::indexOf(const CExpirationSet& value, int* index) {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  // Equality ignores the date, so a registration with an older date is found too, which lets
  // checkExpirationDateSet replace it.
  const auto found = std::find(m_sets.begin(), m_sets.end(), value);
  *index = found == m_sets.end() ? -1 : int(found - m_sets.begin());
  return 1;
}

int CExpirationSetList::clear() {
  const tListGuard guard(m_lock);
  if (!guard.locked()) return uerNoError(kgdbErrLockFailed);
  m_sets.clear();
  return 1;
}

int CExpirationSetList::removeAll(tPredicate predicate, void* context) {
  // Does not wait for a busy lock: the elements stay registered, and a later call can still take
  // them out.
  if (!m_lock.tryLock()) return 1;
  // remove_if calls the predicate once per element and before moving that element, so a predicate
  // that copies accepted elements out collects each of them once and intact.
  m_sets.erase(std::remove_if(m_sets.begin(), m_sets.end(),
                              [&](const CExpirationSet& element) { return predicate(context, element); }),
               m_sets.end());
  m_lock.unlock();
  return 1;
}

int readExpiryDate(IPack* set, int* has, u32* date) {
  *has = 0;
  int value = 0;
  if (!succeeded(set->hasKey(kExpiryDateKey, has))) return 0;
  if (!*has) return 1;
  // The Long is signed but the date is not: a stored -2147483648 reads as 2147483648, a date far
  // after 1970 and not one before it.
  if (!succeeded(set->getLong(kExpiryDateKey, &value))) return 0;
  *date = u32(value);
  return 1;
}

u32 expirationClockNow() { return g_clock ? g_clock() : oiuCurrentTime(); }

void expirationClockSet(u32 (*clock)()) { g_clock = clock; }

// ---- The store's registrations and idle pass (OptionsMgr.h)

namespace {

// At most one idle pass in this many seconds.
constexpr u32 kIdleIntervalSeconds = 10;

// The date itself counts as passed: for date 1000, a time of 999 gives false and 1000 gives true.
bool hasPassed(u32 date, u32 now) { return date <= now; }

}  // namespace

int COptionsMgr::checkExpirationDateSet(IPack* set, u32 setType, int* expired) {
  *expired = 0;
  int has = 0;
  u32 date = 0;
  if (!readExpiryDate(set, &has, &date)) return 0;
  if (!has) return 1;
  if (hasPassed(date, expirationClockNow())) {
    *expired = 1;
    return 1;
  }
  CXString name;
  if (!succeeded(set->getString(kSetNameKey, &name))) return 0;
  const CExpirationSet registration(date, setType, name);
  int index = -1;
  // A set held with date 1000 that arrives with 5000 is found at its index and overwritten, not
  // added a second time.
  if (!m_expirationSets.indexOf(registration, &index)) return 0;
  return index < 0 ? m_expirationSets.add(registration) : m_expirationSets.set(unsigned(index), registration);
}

int COptionsMgr::checkExpirationDateList(IPack* list, u32 setType) {
  unsigned count = 0;
  if (!succeeded(list->countItems(&count))) return 0;
  for (unsigned i = 0; i < count; ++i) {
    CInterfacePtr<IPack> set;
    int expired = 0;
    if (!succeeded(list->getIndPack(i, &set)) || !checkExpirationDateSet(set, setType, &expired)) return 0;
  }
  return 1;
}

// `context` is the vector that doIdle passes. The element is copied before true is returned,
// because removeAll then erases it and deleteExpiredSet still needs its date, type and name.
bool COptionsMgr::expirationSetFunc(void* context, const CExpirationSet& element) {
  if (!hasPassed(element.getExpirationDate(), expirationClockNow())) return false;
  static_cast<std::vector<CExpirationSet>*>(context)->push_back(element);
  return true;
}

void COptionsMgr::deleteExpiredSet(const CExpirationSet& element) {
  // A set renamed, deleted or stored with another date since it was
  // registered is not the set the registration meant: only a set that
  // still carries the passed date goes.
  CInterfacePtr<IPack> shared;
  CInterfacePtr<IPack> set;
  int found = 0;
  int has = 0;
  u32 date = 0;
  CInterfacePtr<IPack> request;
  {
    // The lock covers the check only and is released before the request is handled. A registration
    // of date 1000 for a set now stored with 5000 ends here without a deletion.
    const CCthLockGuard<CCthRecursiveLock> guard(m_lock);
    if (!guard.locked() || !m_rootPack || !succeeded(m_rootPack->getPack("SSET"_4cc, &shared)) ||
        !findSet(shared, element.setType(), element.name(), &found, &set) || !found ||
        !readExpiryDate(set, &has, &date) || !has || date != element.getExpirationDate()) {
      return;
    }
  }
  if (element.getExpiredSet(&request)) handleRemoteDeleteUserSet(nullptr, request);
}

int COptionsMgr::doIdle(int* didWork) {
  *didWork = 0;
  const u32 now = expirationClockNow();
  // With a last pass at 100, a call at 110 returns and one at 111 goes on. The subtraction is
  // unsigned, so a clock that went back to 99 gives 4294967295 and the pass runs.
  if (now - m_lastIdleTime <= kIdleIntervalSeconds) return 1;
  {
    CuerSilentScope silent;
    // Taken out under the list's lock and deleted after it: a saving
    // thread holds the global lock while it waits for the list's.
    std::vector<CExpirationSet> passed;
    m_expirationSets.removeAll(&COptionsMgr::expirationSetFunc, &passed);
    for (const CExpirationSet& element : passed) deleteExpiredSet(element);
    uerResetError();
  }
  // Returning here leaves m_lastIdleTime as it was, so the next call tries again without waiting
  // out the interval.
  if (!m_lock.tryLock()) return 1;
  if (!m_unsavedPaths.empty()) {
    CuerSilentScope silent;
    // The failure is not passed on, as the pass still returns 1; *didWork reports the attempt,
    // whether the write succeeded or not.
    if (!writeAnyUnsavedPath()) uerResetError();
    *didWork = 1;
  }
  m_lastIdleTime = now;
  m_lock.unlock();
  return 1;
}

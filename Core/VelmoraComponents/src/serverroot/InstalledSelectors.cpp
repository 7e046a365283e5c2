// The registry of installed database selectors (InstalledSelectors.h).

#include "serverroot/InstalledSelectors.h"

#include <algorithm>
#include <memory>
#include <new>

#include "CCthLockGuard.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ComponentCategories.h"
#include "IComponentRegistry.h"
#include "IVleDB.h"
#include "comRegistry.h"
#include "common/ComponentCalls.h"

namespace {

// Keeps a name-ordered list of the installed database selectors and answers questions from it.
// Each public operation takes the lock and lets enumerate_locked fill the list if no listing has
// succeeded yet. The list holds only names and class IDs; selector objects are created anew for
// each request, after the lock has been released.
typedef CCthLockGuard<CGDBSimpleLock> tRegistryGuard;

// Room for the first listing of the category; more is asked for when the
// registry says there are more.
constexpr unsigned kFirstListing = 10;

// Must ignore case like the lookups by name, or the order and find_locked would disagree about
// which names are equal.
bool before(const CXString& left, const CXString& right) {
  return left.compareTo(right, kStringCompareIgnoreCase) < 0;
}

// A new selector object of `classID`; the framework's error when it cannot
// be created.
int createSelector(const _GUID& classID, IDBSelector** selector) {
  COrvanCOM* const framework = comGetFramework();
  // A creation that reports success but leaves a null pointer counts as failed.
  return framework &&
         succeeded(framework->CoCreateInstance(classID, IID_IDBSelector, reinterpret_cast<void**>(selector))) &&
         *selector;
}

}  // namespace

// ---- Listing the category

void CInstalledSelectors::put_locked(const CXString& name, const _GUID& classID) {
  const auto at = std::lower_bound(m_selectors.begin(), m_selectors.end(), name,
                                   [](const tEntry& entry, const CXString& wanted) { return before(entry.first, wanted); });
  // lower_bound gives the first entry not ordered before `name`. If `name` is not before that
  // entry either, the two are equal, and the entry is replaced: "abc" takes the place of "ABC".
  if (at != m_selectors.end() && !before(name, at->first)) {
    *at = tEntry(name, classID);
  } else {
    m_selectors.insert(at, tEntry(name, classID));
  }
}

int CInstalledSelectors::enumerate_locked() {
  if (m_initialized) return 1;
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  if (!registry) return 0;
  std::vector<_GUID> classIDs(kFirstListing);
  unsigned returned = 0, total = 0;
  if (comFailed(registry->getComponentsOfCategory(CATID_DBSelector, classIDs.data(), unsigned(classIDs.size()),
                                                   &returned, &total))) {
    return 0;
  }
  // With 14 registered components, the first call has room for 10 and reports a total of 14, so
  // the list grows to 14 and is fetched again.
  if (total > classIDs.size()) {
    classIDs.resize(total);
    if (comFailed(registry->getComponentsOfCategory(CATID_DBSelector, classIDs.data(), total, &returned, &total))) {
      return 0;
    }
  }
  // Drops what an earlier listing left behind when it broke off.
  m_selectors.clear();
  int created = 0, scanned = 1;
  // The bound keeps the loop inside the array even if `returned` exceeds the room offered.
  for (unsigned i = 0; i < std::min<unsigned>(returned, unsigned(classIDs.size())) && scanned; ++i) {
    CInterfacePtr<IDBSelector> selector;
    {
      CuerSilentScope silent;
      // A selector that cannot be created is passed over quietly, so one broken component does not
      // hide the others.
      if (!createSelector(classIDs[i], &selector)) continue;
    }
    created = 1;
    CXString name;
    // A missing display name, by contrast, ends the listing and makes the call fail.
    scanned = succeeded(selector->getDisplayName(&name));
    if (scanned) put_locked(name, classIDs[i]);
  }
  if (!created) return uerNoError(kgdbErrNoSelectorsInstalled);
  // Set only after a complete listing, so after a failure the next call lists the category again.
  m_initialized = scanned;
  return scanned;
}

// ---- Answers

const CInstalledSelectors::tEntry* CInstalledSelectors::find_locked(const CXString& name) const {
  for (const tEntry& entry : m_selectors) {
    if (entry.first.equals(name, kStringCompareIgnoreCase)) return &entry;
  }
  return nullptr;
}

const CInstalledSelectors::tEntry* CInstalledSelectors::find_locked(const _GUID& classID) const {
  for (const tEntry& entry : m_selectors) {
    if (entry.second == classID) return &entry;
  }
  return nullptr;
}

int CInstalledSelectors::countSelectors(int* count) {
  tRegistryGuard guard(*this);
  if (!guard.locked() || !enumerate_locked()) return 0;
  *count = int(m_selectors.size());
  return 1;
}

int CInstalledSelectors::getIndSelectorInfo(int index, CXString* name, _GUID* classID) {
  tRegistryGuard guard(*this);
  if (!guard.locked() || !enumerate_locked()) return 0;
  const bool inside = index >= 0 && size_t(index) < m_selectors.size();
  // An index outside the list becomes an empty entry, which the check below turns into the error.
  // The entry is a copy.
  const tEntry entry = inside ? m_selectors[size_t(index)] : tEntry(CXString(), guid_null);
  // Written before the check, so for an index out of range the caller receives guid_null.
  if (classID) *classID = entry.second;
  if (entry.first.isEmpty() || entry.second == guid_null) return uerNoError(kgdbErrNoSelectorsInstalled);
  if (name) *name = entry.first;
  return 1;
}

int CInstalledSelectors::getDefault(IDBSelector** selector, _GUID* classID) {
  _GUID candidate = guid_null;
  {
    tRegistryGuard guard(*this);
    if (!guard.locked() || !enumerate_locked()) return 0;
    for (const tEntry& entry : m_selectors) {
      // The first entry by name is the fallback; the loop goes on in case CLSID_CDBSelector_vle
      // comes later and replaces it.
      if (candidate == guid_null) candidate = entry.second;
      if (entry.second == CLSID_CDBSelector_vle) {
        candidate = entry.second;
        break;
      }
    }
  }
  if (candidate == guid_null) return uerNoError(kgdbErrNoSelectorsInstalled);
  // `classID` is filled only after this succeeds. With a null `selector`, the default is looked up
  // without creating anything.
  if (selector && !createSelector(candidate, selector)) return uerNoError(kgdbErrCannotCreateComponent);
  if (classID) *classID = candidate;
  return 1;
}

int CInstalledSelectors::get(const _GUID& classID, IDBSelector** selector, CXString* name) {
  {
    tRegistryGuard guard(*this);
    if (!guard.locked() || !enumerate_locked()) return 0;
    const tEntry* const entry = find_locked(classID);
    if (!entry) return uerNoError(kgdbErrNoSelectorWithClassID);
    // The name is filled in before the object is created, so it is set even when creation then
    // fails.
    if (name) *name = entry->first;
  }
  return !selector || createSelector(classID, selector);
}

int CInstalledSelectors::get(const CXString* name, IDBSelector** selector, _GUID* classID) {
  if (!name) return uerNoError(kgdbErrInvalidArgument);
  _GUID found = guid_null;
  {
    tRegistryGuard guard(*this);
    if (!guard.locked() || !enumerate_locked()) return 0;
    const tEntry* const entry = find_locked(*name);
    if (entry) found = entry->second;
  }
  // guid_null marks that no entry matched, as the entry itself is out of reach once the lock is
  // released.
  if (found == guid_null) {
    CXString parameter(*name);
    return uerNoErrorParam(kgdbErrNoSelector, &parameter);
  }
  // This overload takes the lock itself, which is why the guard above ends before the call.
  if (selector && !get(found, selector, nullptr)) return 0;
  if (classID) *classID = found;
  return 1;
}

// CInstalledSelectors: the catalog server's registry of database
// selectors, the components registered in CATID_DBSelector, each of which
// knows one kind of catalog back end. The category is listed once, on the
// first call that finds at least one selector; from then on the registry
// answers by position, display name or class ID from its map of names
// (ordered without regard to letter case; a second name equal to one held,
// case ignored, replaces it). The catalog engine's selector is the default
// whenever it is installed, otherwise the first selector by name.
//
// Every operation takes the registry's lock for its own duration and
// returns 1, or 0 with the error recorded.

#ifndef INSTALLED_SELECTORS_H
#define INSTALLED_SELECTORS_H

#include <utility>
#include <vector>

#include "CXString.h"
#include "IDBSelector.h"
#include "common/GDBSimpleLock.h"

// The bundle's null class ID, which stands for "no selector": zero but for
// its thirteenth byte, {00000000-0000-0000-0000-0000C0000000}.
inline constexpr _GUID guid_null = {0, 0, 0, {0, 0, 0, 0, 0xC0, 0, 0, 0}};

class CInstalledSelectors : private CGDBSimpleLock {
 public:
  CInstalledSelectors() = default;

  int countSelectors(int* count);
  // The entry at `index` in name order; error 71 beyond the last.
  int getIndSelectorInfo(int index, CXString* name, _GUID* classID);
  // A new default selector; its class ID when `classID` is given. Error 71
  // without selectors, 2 when it cannot be created.
  int getDefault(IDBSelector** selector, _GUID* classID);
  // The selector of `classID`: its name and a new selector object, each
  // when asked for. Error 67 when none has that class ID.
  int get(const _GUID& classID, IDBSelector** selector, CXString* name);
  // The selector named `name` (case ignored): its class ID and a new
  // selector object, each when asked for. Error 70 with the name as its
  // parameter when none has that name.
  int get(const CXString* name, IDBSelector** selector, _GUID* classID);

 private:
  typedef std::pair<CXString, _GUID> tEntry;

  // Lists the category when that has not succeeded yet. Under the lock.
  int enumerate_locked();
  // Puts `name` into the map in name order. Under the lock.
  void put_locked(const CXString& name, const _GUID& classID);
  // The entry named `name`, case ignored; null when there is none.
  const tEntry* find_locked(const CXString& name) const;
  // The entry of `classID`; null when there is none.
  const tEntry* find_locked(const _GUID& classID) const;

  int m_initialized = 0;
  std::vector<tEntry> m_selectors;  // ordered by name, case ignored
};

#endif  // INSTALLED_SELECTORS_H

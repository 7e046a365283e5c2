// Shared option sets that expire: a set whose 'ExpD' (seconds since 1970,
// compared unsigned) has passed is deleted by the store's idle pass. The
// store registers every shared set with a future date as a CExpirationSet
// in its CExpirationSetList when it reads, stores or merges it; a
// registration names the set by its set-list type and 'SNam', so storing
// the set again with another date replaces the registration's date.

#ifndef EXPIRATION_SETS_H
#define EXPIRATION_SETS_H

#include <vector>

#include "CCthRecursiveLock.h"
#include "CXString.h"
#include "FourCharCode.h"

class IPack;

class CExpirationSet {
 public:
  CExpirationSet() = default;
  CExpirationSet(u32 date, u32 setType, const CXString& name)
      : m_date(date), m_setType(setType), m_name(name) {}

  // Equal sets have the same type and name, whatever their dates.
  bool operator==(const CExpirationSet& other) const {
    return m_setType == other.m_setType && m_name == other.m_name;
  }

  u32 getExpirationDate() const { return m_date; }
  u32 setType() const { return m_setType; }
  const CXString& name() const { return m_name; }
  // The request of the set's deletion: {'SetN': name, 'SetT': type}. 1, or
  // 0 with the error recorded.
  int getExpiredSet(IPack** out) const;

 private:
  u32 m_date = 0;
  u32 m_setType = 0;
  CXString m_name;
};

// Each operation holds the list's lock; 1, or 0 when it cannot be taken or
// an index is out of range.
class CExpirationSetList {
 public:
  typedef bool (*tPredicate)(void* context, const CExpirationSet& element);

  unsigned size();
  int get(unsigned index, CExpirationSet* out);
  int set(unsigned index, const CExpirationSet& value);
  int add(const CExpirationSet& value);
  // *index -1 when no equal element is held.
  int indexOf(const CExpirationSet& value, int* index);
  int clear();
  // Removes the elements `predicate` accepts; when the lock is busy,
  // nothing is done and success is reported.
  int removeAll(tPredicate predicate, void* context);

 private:
  CCthRecursiveLock m_lock;
  std::vector<CExpirationSet> m_sets;  // under m_lock
};

// The expiry date of `set` in *date, *has 0 without one.
int readExpiryDate(IPack* set, int* has, u32* date);
// The clock of the expiry dates, seconds since 1970: the platform's unless
// a test replaces it (null restores it).
u32 expirationClockNow();
void expirationClockSet(u32 (*clock)());

#endif  // EXPIRATION_SETS_H

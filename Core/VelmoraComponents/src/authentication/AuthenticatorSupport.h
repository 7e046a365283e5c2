// What the authenticator's sources share: the names of the users catalog's
// table and categories, the main lock's guard, the running of a step whose
// failure is an expected outcome, and of work done for someone else.

#ifndef AUTHENTICATOR_SUPPORT_H
#define AUTHENTICATOR_SUPPORT_H

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "ISessionContext.h"
#include "scSessionContext.h"
#include "uerErrors.h"

inline constexpr char kUsersTable[] = "AssetRecords";
inline constexpr char kRolesCategory[] = "$Roles";
inline constexpr char kDepartmentsPath[] = "$Configuration:$Departments";
inline constexpr char kSimpleModePath[] = "$Configuration:$SimpleMode";

using tMainGuard = CCthLockGuard<CCthRecursiveLock>;

// `step`'s result, with the errors it raises dropped.
template <class Step>
int silently(Step step) {
  const int mode = uerSetMode_func(kuerModeSilent, __FILE__, __LINE__);
  const int result = step();
  uerSetMode_func(mode, __FILE__, __LINE__);
  return result;
}

// The thread's session context is put aside while the users catalog is
// read and written for someone else, so that the caller's catalog rights
// do not restrict it, and is given back however the work ends.
class CWithoutSessionContext {
 public:
  CWithoutSessionContext() {
    scGetCurrentSessionContext(&m_saved);
    scSetCurrentSessionContext(nullptr);
  }
  ~CWithoutSessionContext() { scSetCurrentSessionContext(m_saved); }
  CWithoutSessionContext(const CWithoutSessionContext&) = delete;
  CWithoutSessionContext& operator=(const CWithoutSessionContext&) = delete;

 private:
  CInterfacePtr<ISessionContext> m_saved;
};

// The key of a unique user ID: what follows "U:", the braced GUID and ":".
inline CXString uniqueUserIDKey(const CXString& uniqueID) {
  constexpr u32 kKeyStart = 41;
  return uniqueID.length() > kKeyStart ? uniqueID.substring(kKeyStart, uniqueID.length() - kKeyStart) : CXString();
}

#endif  // AUTHENTICATOR_SUPPORT_H

// What the authenticator's sources share: the names of the users catalog's
// table and categories, the main lock's guard, the running of a step whose
// failure is an expected outcome, and of work done for someone else.

#ifndef AUTHENTICATOR_SUPPORT_H
#define AUTHENTICATOR_SUPPORT_H

#include <climits>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CInterfaceList.h"
#include "CInterfacePtr.h"
#include "CPrefs.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "comsComponentsFactory.h"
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
// do not restrict it, and is given back however the work ends: the server
// acts for itself (scSessionContext.h).
typedef CscActingAsServer CWithoutSessionContext;

// The key of a unique user ID: what follows "U:", the braced GUID and ":".
inline CXString uniqueUserIDKey(const CXString& uniqueID) {
  constexpr u32 kKeyStart = 41;
  return uniqueID.length() > kKeyStart ? uniqueID.substring(kKeyStart, uniqueID.length() - kKeyStart) : CXString();
}

// The most users a user list holds: "MaxUsersReturnedInList", 1 to
// 2147483647.
inline u32 usersListMaximum() {
  constexpr char kMaxUsersKey[] = "{3FED0DF0-D747-4352-A272-EEA28D501916}";
  constexpr u32 kDefaultMaxUsers = 50;
  const u32 stored = CPrefs().getPrefInteger(kMaxUsersKey, kDefaultMaxUsers);
  return stored < 1 ? 1 : (stored > u32(INT_MAX) ? u32(INT_MAX) : stored);
}

// Appends one user of a user list: 'UnID' the unique user ID, 'DNam' the
// display name with the login.
inline int appendUserPack(CInterfaceList& list, const CXString& uniqueID, const CXString& displayName) {
  CInterfacePtr<IPack> user;
  return createRecPackInstance(&user) == kcomSuccess && user->putString("UnID"_4cc, uniqueID) == kcomSuccess &&
         user->putString("DNam"_4cc, displayName) == kcomSuccess && list.append(user);
}

#endif  // AUTHENTICATOR_SUPPORT_H

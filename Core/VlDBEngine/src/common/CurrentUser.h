// The user on whose behalf the calling thread works, as the engine's
// permission checks ask for it (scSessionContext.h).

#ifndef DBE_CURRENT_USER_H
#define DBE_CURRENT_USER_H

#include <cassert>

#include "CInterfacePtr.h"
#include "IUserInfo.h"
#include "scSessionContext.h"

// The user information of the calling thread's session with a reference,
// or null. A thread without one is the engine's own or the server's (a
// server's start, a local process, the engine's maintenance threads, the
// server acting for itself), and the checks give it every right; a thread
// serving a client's request always carries its caller, and losing it
// there would hand the client those rights.
inline CInterfacePtr<IUserInfo> dbeCurrentUser() {
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user)) user = nullptr;
  assert(user || !scIsServingRequest());
  return user;
}

#endif  // DBE_CURRENT_USER_H

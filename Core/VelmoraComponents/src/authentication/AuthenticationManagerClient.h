// CAuthenticationManagerClient: the client proxy of the server's user
// administration. Not built yet: newObject fails with kcomNotImplemented
// (0x80000001), so that the proxy that would hand it out fails honestly.

#ifndef AUTHENTICATION_MANAGER_CLIENT_H
#define AUTHENTICATION_MANAGER_CLIENT_H

#include "ITarget.h"
#include "uerErrors.h"

class IAuthenticationManager;

class CAuthenticationManagerClient {
 public:
  // A new proxy bound to `target`, handed out with one reference. 1, or 0 with
  // the error recorded.
  static int newObject(ITarget* /*target*/, IAuthenticationManager** out) {
    *out = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CAuthenticationManagerClient() = delete;
};

#endif  // AUTHENTICATION_MANAGER_CLIENT_H

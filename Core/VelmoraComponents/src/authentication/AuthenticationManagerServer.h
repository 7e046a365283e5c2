// CAuthenticationManagerServer: the server object through which an
// administrator's client manages the users, roles and departments of the
// users catalog; the server root hands its message sink out for 'GAMr'.
// User administration is not served yet: newObject fails with
// kcomNotImplemented (0x80000001).

#ifndef AUTHENTICATION_MANAGER_SERVER_H
#define AUTHENTICATION_MANAGER_SERVER_H

#include "IMessageSink.h"
#include "authentication/Authenticator.h"
#include "uerErrors.h"

class CAuthenticationManagerServer {
 public:
  // The user administration of `authenticator`, handed out as its message
  // sink with one reference. 1, or 0 with the error recorded.
  static int newObject(CAuthenticator*, IMessageSink** sink) {
    *sink = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CAuthenticationManagerServer() = delete;
};

#endif  // AUTHENTICATION_MANAGER_SERVER_H

// CRemoteFileManagerClient: the client proxy through which a client browses
// the server's file system. Not built yet: newObject fails with
// kcomNotImplemented (0x80000001), so that the proxy that would hand it out
// fails honestly.

#ifndef REMOTE_FILE_MANAGER_CLIENT_H
#define REMOTE_FILE_MANAGER_CLIENT_H

#include "ITarget.h"
#include "uerErrors.h"

class IRemoteFileManager;

class CRemoteFileManagerClient {
 public:
  // A new proxy bound to `target`, handed out with one reference. 1, or 0 with
  // the error recorded.
  static int newObject(ITarget* /*target*/, IRemoteFileManager** out) {
    *out = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CRemoteFileManagerClient() = delete;
};

#endif  // REMOTE_FILE_MANAGER_CLIENT_H

// CRemoteFileManagerServer: the server object through which a client
// browses the server's file system; the server root hands its message
// sink out for 'GFMr'. The browsing is not served yet: newObject fails
// with kcomNotImplemented (0x80000001).

#ifndef REMOTE_FILE_MANAGER_SERVER_H
#define REMOTE_FILE_MANAGER_SERVER_H

#include "IMessageSink.h"
#include "uerErrors.h"

class CRemoteFileManagerServer {
 public:
  // A new, initialised browser handed out as its message sink with one
  // reference. 1, or 0 with the error recorded.
  static int newObject(IMessageSink** sink) {
    *sink = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CRemoteFileManagerServer() = delete;
};

#endif  // REMOTE_FILE_MANAGER_SERVER_H

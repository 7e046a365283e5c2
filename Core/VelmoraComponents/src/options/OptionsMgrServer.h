// COptionsMgrServer: the server object of the options store, through
// which clients read and write the option packs of the server, its roles
// and its users; the server root hands its message sink out for 'GOMr'.
// The options-store messages are not served yet: newObject fails with
// kcomNotImplemented (0x80000001).

#ifndef OPTIONS_MGR_SERVER_H
#define OPTIONS_MGR_SERVER_H

#include "IMessageSink.h"
#include "IOptionsMgr.h"
#include "uerErrors.h"

class COptionsMgrServer {
 public:
  // A server object of `store` handed out as its message sink with one
  // reference. 1, or 0 with the error recorded.
  static int newObject(IOptionsMgr*, IMessageSink** sink) {
    *sink = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  COptionsMgrServer() = delete;
};

#endif  // OPTIONS_MGR_SERVER_H

// COptionsServer: the option values of one catalog, or of the server,
// that server plug-ins read through a client; the server root hands its
// message sink out for 'GOPT'. The option objects are not served yet:
// newObject fails with kcomNotImplemented (0x80000001).

#ifndef OPTIONS_SERVER_H
#define OPTIONS_SERVER_H

#include "IDatabase.h"
#include "IMessageSink.h"
#include "intf_IOptions.h"
#include "uerErrors.h"

class COptionsServer {
 public:
  // The options of `catalog` (null: of the server) over the application
  // options, handed out as its message sink with one reference. 1, or 0
  // with the error recorded.
  static int newObject(IDatabase*, IOptions*, IMessageSink** sink) {
    *sink = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  COptionsServer() = delete;
};

#endif  // OPTIONS_SERVER_H

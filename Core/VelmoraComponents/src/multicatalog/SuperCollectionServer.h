// CSuperCollectionServer: the server form of the collection of one table
// across the server's catalogs; the server root hands its message sink out
// for 'GSuC'. Its messages are not served yet: newObject fails with
// kcomNotImplemented (0x80000001).

#ifndef SUPER_COLLECTION_SERVER_H
#define SUPER_COLLECTION_SERVER_H

#include "CXString.h"
#include "IMessageSink.h"
#include "uerErrors.h"

class CSuperCollectionServer {
 public:
  // A collection of `tableName` across the catalogs, handed out as its
  // message sink with one reference. 1, or 0 with the error recorded.
  static int newObject(const CXString&, IMessageSink** sink) {
    *sink = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CSuperCollectionServer() = delete;
};

#endif  // SUPER_COLLECTION_SERVER_H

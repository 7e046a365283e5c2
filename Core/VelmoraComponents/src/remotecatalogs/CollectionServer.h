// CCollectionServer: the server object of one collection (result set) that
// a client made on a published catalog; the catalog server object hands
// its message sink out for 'NCOL'. The collection messages are not served
// yet: newObject fails with kcomNotImplemented (0x80000001), so the
// catalog hands out no collection.

#ifndef COLLECTION_SERVER_H
#define COLLECTION_SERVER_H

#include "CXString.h"
#include "ICollection.h"
#include "IMessageSink.h"
#include "uerErrors.h"

class CDatabaseServer;

class CCollectionServer {
 public:
  // A collection server of a catalog's table over an engine collection,
  // handed out as its message sink with one reference. 1, or 0 with the
  // error recorded.
  static int newObject(CDatabaseServer*, const CXString&, ICollection*, IMessageSink** sink) {
    *sink = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CCollectionServer() = delete;
};

#endif  // COLLECTION_SERVER_H

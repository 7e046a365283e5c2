// CCollectionClient: the client proxy of a collection that a catalog server
// handed out for a query. Not built yet: newObject fails with
// kcomNotImplemented (0x80000001), so that the proxy that would hand it out
// fails honestly.

#ifndef COLLECTION_CLIENT_H
#define COLLECTION_CLIENT_H

#include "ITarget.h"
#include "uerErrors.h"

class ICollectionClient;

class CCollectionClient {
 public:
  // A new proxy bound to `target` for the catalog of `catalogID`, handed out
  // with one reference. 1, or 0 with the error recorded.
  static int newObject(int /*catalogID*/, ITarget* /*target*/, ICollectionClient** out) {
    *out = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CCollectionClient() = delete;
};

#endif  // COLLECTION_CLIENT_H

// CSuperCollectionClient: the client proxy of the collection across catalogs
// that the server root hands out. Not built yet: newObject fails with
// kcomNotImplemented (0x80000001), so that the proxy that would hand it out
// fails honestly.

#ifndef SUPER_COLLECTION_CLIENT_H
#define SUPER_COLLECTION_CLIENT_H

#include "ITarget.h"
#include "uerErrors.h"

class ISuperCollectionClient;

class CSuperCollectionClient {
 public:
  // A new proxy bound to `target`, handed out with one reference. 1, or 0 with
  // the error recorded.
  static int newObject(ITarget* /*target*/, ISuperCollectionClient** out) {
    *out = nullptr;
    return uerNoError(int(kcomNotImplemented));
  }

  CSuperCollectionClient() = delete;
};

#endif  // SUPER_COLLECTION_CLIENT_H

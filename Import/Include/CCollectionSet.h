// CCollectionSet: one collection set of a session's preferences
// (CCollectionSets.h): the catalog locations it spans, its saved items and
// whether it is the user's own. It comes with the preferences; until then
// each operation declared here fails as not implemented (error 0x80000001).

#ifndef C_COLLECTION_SET_H
#define C_COLLECTION_SET_H

#include "CObjectHeap.h"
#include "CStdVector.h"

class CServer;

class CCollectionSet : public virtual CObjectHeap {
 public:
  // Each returns 1 on success, else 0.
  // Whether the set is the user's own (not one the server shares).
  int getIsUserCollection(int* isUserCollection);
  // The IDs at `server` of the set's catalog locations, in the set's order;
  // locations not found are left out and clear `allFound`.
  int getListOfDatabaseIDs(CServer* server, CStdVector<int>* ids, int* allFound);

 protected:
  CCollectionSet();
};

#endif  // C_COLLECTION_SET_H

// CCollectionSet: one collection set, a named set of the list 'Cols'
// (CCollectionSets.h): the catalog locations it spans, its saved items and
// whether it is the user's own. It comes with the collection sets; until
// then its factory makes no object and each operation declared here fails
// as not implemented (error 0x80000001).

#ifndef C_COLLECTION_SET_H
#define C_COLLECTION_SET_H

#include "CPrefsSet.h"
#include "CStdVector.h"

class CServer;

class CCollectionSet : public CPrefsSet {
 public:
  // Each returns 1 on success, else 0.
  // A new set object over `set` with one reference; `serverSet` says
  // whether it is a server set.
  static int createCollectionSet(CVelmoraSession* session, int childReference, IPack* set, int serverSet,
                                 CCollectionSet** out);
  // Whether the set is the user's own (not one the server shares).
  int getIsUserCollection(int* isUserCollection);
  // The IDs at `server` of the set's catalog locations, in the set's order;
  // locations not found are left out and clear `allFound`.
  int getListOfDatabaseIDs(CServer* server, CStdVector<int>* ids, int* allFound);
};

#endif  // C_COLLECTION_SET_H

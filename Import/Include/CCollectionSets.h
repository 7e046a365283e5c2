// CCollectionSets: the collection sets of a session's user, each a named
// list of catalog locations and saved items over several catalogs of a
// server (set-list key 'Cols', names compared ignoring case;
// CPrefsSetList.h).

#ifndef C_COLLECTION_SETS_H
#define C_COLLECTION_SETS_H

#include "CPrefsSetList.h"

class CCollectionSet;

class CCollectionSets : public CPrefsSetList {
 public:
  CCollectionSets();

  // The bound list with one reference: 1, or 0 (error 1000 when it cannot
  // be allocated).
  static int createCollectionSets(CVelmoraSession* session, int childReference, CCollectionSets** out);

  // The set object of the named set (error 33087 when there is none), with
  // one reference; with a null `set` only whether there is one. An empty
  // name gives a new default pack. The set object learns whether it is a
  // server set.
  int getSet(const CXString& name, CCollectionSet** set);
  // The set object at `index` over the user's sets, then the server's
  // (error 33087 when there is none), with one reference.
  int getIndSet(unsigned index, CCollectionSet** set);
};

#endif  // C_COLLECTION_SETS_H

// CCollectionSets: the collection sets of a session's preferences, each a
// named list of catalog locations and saved items over several catalogs of
// a server (CCollectionSet.h). They come with the preferences; until then
// each operation declared here fails as not implemented (error 0x80000001).

#ifndef C_COLLECTION_SETS_H
#define C_COLLECTION_SETS_H

#include "CPrefsSetList.h"

class CCollectionSet;
class CVelmoraSession;
class CXString;

class CCollectionSets : public CPrefsSetList {
 public:
  // Each returns 1 on success, else 0.
  // The user's collection-set list of `session`'s preferences.
  static int createCollectionSets(CVelmoraSession* session, int reserved, CCollectionSets** sets);
  // The set named `name`; fails when there is none.
  int getSet(const CXString& name, CCollectionSet** set);

 protected:
  CCollectionSets();
};

#endif  // C_COLLECTION_SETS_H

// CNamedSets: the named sets of a set-list key that the caller gives, such
// as the permission templates 'PeTL' (names compared ignoring case;
// CPrefsSetList.h). They are handed out as set packs only.

#ifndef C_NAMED_SETS_H
#define C_NAMED_SETS_H

#include "CPrefsSetList.h"

class CNamedSets : public CPrefsSetList {
 public:
  CNamedSets();

  // The bound list of `key` with one reference: 1, or 0 (error 1000 when it
  // cannot be allocated).
  static int createNamedSets(CVelmoraSession* session, int childReference, unsigned key, CNamedSets** out);
};

#endif  // C_NAMED_SETS_H

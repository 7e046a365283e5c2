// CActionCataloger: the asset action that catalogs what a cataloging saver
// wrote into the catalogs of the records it came from. It is not available
// yet: newObject fails with 0x80000001, and a cataloging saver is then run
// as a plain saver.

#ifndef C_ACTION_CATALOGER_H
#define C_ACTION_CATALOGER_H

#include "OrvanGUID.h"

class CItemCollection;
class CMultiItemCollection;

class CActionCataloger {
 public:
  // The action for the records of `multi` or else of `items`, asked for
  // `iid`, with one reference in *out.
  static int newObject(CMultiItemCollection* multi, CItemCollection* items, const _GUID& iid, void** out);
};

#endif  // C_ACTION_CATALOGER_H

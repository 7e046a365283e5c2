// CApplicationPreferences: the application's own options in a user's
// preferences, such as the default asset-handling set. It comes with the
// preferences; until then each operation declared here fails as not
// implemented (error 0x80000001).

#ifndef C_APPLICATION_PREFERENCES_H
#define C_APPLICATION_PREFERENCES_H

#include "CObjectHeap.h"

class CXString;

class CApplicationPreferences : public virtual CObjectHeap {
 public:
  // Whether the default asset-handling set is chosen per catalog.
  int getAssetHandlingSetState(int* perCatalog);
  // The default set's name for cataloging or check-in (`forCataloging`
  // non-zero) or for everything else: per catalog in the first form; the
  // application's default set name when none is chosen, else the empty
  // name.
  int getDefaultAssetHandlingSetNameAdvanced(int forCataloging, const CXString& catalogName, CXString* name);
  int getDefaultAssetHandlingSetNameSimple(int forCataloging, CXString* name);

 protected:
  CApplicationPreferences();
};

#endif  // C_APPLICATION_PREFERENCES_H

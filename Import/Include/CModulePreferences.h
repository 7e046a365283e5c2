// CModulePreferences: the preferences of one plug-in module, in an
// asset-handling set or the user's own. It comes with the preferences;
// until then each operation declared here fails as not implemented (error
// 0x80000001).

#ifndef C_MODULE_PREFERENCES_H
#define C_MODULE_PREFERENCES_H

#include "CObjectHeap.h"

class CModuleOptionsList;

class CModulePreferences : public virtual CObjectHeap {
 public:
  // The module's options, with one reference: 1, or 0.
  int getOptionsList(CModuleOptionsList** list);

 protected:
  CModulePreferences();
};

#endif  // C_MODULE_PREFERENCES_H

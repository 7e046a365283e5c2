// CSettingList: a list of settings (option ID and value) in the
// preferences, and CModuleOptionsList, the options of one module. They
// come with the preferences; until then each operation declared here fails
// as not implemented (error 0x80000001).
//
// guidToString gives the text by which options named by a GUID are kept.

#ifndef C_SETTING_LIST_H
#define C_SETTING_LIST_H

#include "CObjectHeap.h"
#include "OrvanGUID.h"

class CXString;
class IPack;

class CSettingList : public virtual CObjectHeap {
 public:
  // The list as a pack, with one reference: 1, or 0.
  int getIPack(IPack** list);

 protected:
  CSettingList();
};

class CModuleOptionsList : public CSettingList {
 protected:
  CModuleOptionsList();
};

// The braced text form of the GUID, in upper case when `upper` is
// non-zero, else in lower case: 1, or 0 while the component framework is
// not running.
int guidToString(const _GUID& guid, CXString* text, int upper);

#endif  // C_SETTING_LIST_H

// CAssetHandlingSets: the list of a user's asset-handling sets (list 'AHST'
// of the preferences), and CAssetHandlingSet, one named set: which plug-in
// modules are active and how each is configured. They come with the
// preferences; until then each operation declared here fails as not
// implemented (error 0x80000001).

#ifndef C_ASSET_HANDLING_SETS_H
#define C_ASSET_HANDLING_SETS_H

#include "CObjectHeap.h"

class CAssetHandlingSet;
class CModulePreferences;
class CXString;

class CAssetHandlingSets : public virtual CObjectHeap {
 public:
  // The set of that name, with one reference: 1, or 0.
  int getSet(const CXString& name, CAssetHandlingSet** set);

 protected:
  CAssetHandlingSets();
};

class CAssetHandlingSet : public virtual CObjectHeap {
 public:
  // The set's preferences of the module whose ID text is given, with one
  // reference: 1, or 0.
  int getModulePreferences(const CXString& moduleID, CModulePreferences** preferences);

 protected:
  CAssetHandlingSet();
};

#endif  // C_ASSET_HANDLING_SETS_H

// CModuleField: one link of field linking, read from an entry of a field's
// field-linking list ('fMtL', 'fLnk'): which field of which plug-in module
// fills the field, whether that link is active and, for the categories
// field, the master category under which the module's values are filed.
//
// The entry is a record pack:
//   'fCls' GUID     class ID of the module that supplies the value (required)
//   'fFid' GUID     that module's field ID (required)
//   'fAct' integer  non-zero: the link is used (absent: used)
//   'fCtT' text     destination master category, a category path (absent:
//                   empty, the module's default master category applies)
// The pack is kept, and 'fAct' and 'fCtT' are read from it on each call.
//
// Operations return 1 on success and 0 on failure, with the error in the
// thread's error state. Counted through the object heap ("ModuleField").

#ifndef C_MODULE_FIELD_H
#define C_MODULE_FIELD_H

#include "CCthRecursiveLock.h"
#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "IPack.h"
#include "OrvanGUID.h"

class CXString;

class CModuleField : public virtual CObjectHeap {
 public:
  // A module field read from `linkPack`, with one reference for the caller:
  // error 28 for a null pack, 1000 when memory runs out, and the pack's own
  // error when 'fCls' or 'fFid' is missing or no GUID.
  static int newObject(IPack* linkPack, CModuleField** out);

  CModuleField(const CModuleField&) = delete;
  CModuleField& operator=(const CModuleField&) = delete;
  ~CModuleField() override;

  // Null pointers are skipped; always 1.
  int getUIDs(_GUID* moduleClassID, _GUID* moduleFieldID);
  // 1 unless 'fAct' is present and 0. Error 28 without a pack.
  int isActive(int* active);
  // The 'fCtT' text, empty when absent. Error 28 without a pack.
  int getDestinationMasterCategory(CXString* path);
  // A module field holds nothing that can go missing: always 1.
  int checkConsistency();
  // The pack and the IDs stay: a module field is read-only once made.
  void reset() override;

  // The same module field of the same module.
  bool operator==(const CModuleField& other) const;
  bool operator!=(const CModuleField& other) const { return !(*this == other); }
  // The greater module class ID first (its 16 bytes compared as unsigned
  // bytes), then the greater module field ID: the order of GUID sets.
  bool operator<(const CModuleField& other) const;

 private:
  CModuleField();
  int initialize(IPack* linkPack);

  CCthRecursiveLock m_lock;
  CInterfacePtr<IPack> m_linkPack;
  _GUID m_moduleClassID = {};
  _GUID m_moduleFieldID = {};
};

#endif  // C_MODULE_FIELD_H

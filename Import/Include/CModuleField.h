// CModuleField: one link of field linking, read from an entry of a field's
// field-linking list ('fMtL', 'fLnk'): which field of which plug-in module
// fills the field, and whether the link is active. It comes with the
// plug-in module support; until then each operation declared here fails as
// not implemented (error 0x80000001).

#ifndef C_MODULE_FIELD_H
#define C_MODULE_FIELD_H

#include "CObjectHeap.h"

class IPack;

class CModuleField : public virtual CObjectHeap {
 public:
  // A module field from its settings pack, with one reference for the
  // caller; 1 on success, else 0.
  static int newObject(IPack* linkPack, CModuleField** out);

  // Whether the link is used; 1 on success, else 0.
  int isActive(int* active);

 protected:
  CModuleField();
};

#endif  // C_MODULE_FIELD_H

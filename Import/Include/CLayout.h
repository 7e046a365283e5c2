// CLayout: the field layout of one catalog table, which makes the table's
// field definitions. It comes with the catalogs and collections; until then
// each operation declared here fails as not implemented (error 0x80000001).

#ifndef C_LAYOUT_H
#define C_LAYOUT_H

#include "CObjectHeap.h"
#include "OrvanGUID.h"

#include "CStdSet.h"

class CCatalog;
class CFieldDefinition;

class CLayout : public virtual CObjectHeap {
 public:
  // The catalog that holds the table, with a reference; 1 on success, else 0.
  int getParent(CCatalog** catalog);
  // Whether the table defines the field; 1 on success, else 0.
  int hasFieldDefinition(const _GUID& field, int* has);
  // The GUIDs of the table's fields, with the language fields of its
  // multi-language fields when `withLanguageFields` is set.
  int getFieldUIDs(int withLanguageFields, CStdSet<_GUID>* uids);
  // The definition of a field (language fields resolved), with a reference.
  int getFieldDefinition(const _GUID& field, CFieldDefinition** definition);

 protected:
  CLayout();
};

#endif  // C_LAYOUT_H

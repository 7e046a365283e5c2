// CStringEnumFieldValue: the value of a string-list field, a set of the
// field's enumeration IDs shown as their texts. It comes with the items and
// field values; until then each operation declared here fails as not
// implemented (error 0x80000001).

#ifndef C_STRING_ENUM_FIELD_VALUE_H
#define C_STRING_ENUM_FIELD_VALUE_H

#include "CFieldValue.h"
#include "CStdSet.h"

class CStringEnumFieldValue : public CFieldValue {
 public:
  int hasValue(int* has) override;
  int clearValue() override;
  using CFieldValue::getDisplayString;
  int getDisplayString(CLocaleDescriptor* locale, CXString* out) override;
  int setFromDisplayString(CLocaleDescriptor* locale, const CXString& text) override;
  // The one enumeration ID of a single-valued list, and all of them.
  int getID(int* id);
  int getIDs(CStdSet<int>* ids);
  int setIDs(const CStdSet<int>& ids);

 protected:
  CStringEnumFieldValue();
};

#endif  // C_STRING_ENUM_FIELD_VALUE_H

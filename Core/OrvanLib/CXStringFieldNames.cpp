// Field names and string-enumeration names by field identifier (CXString.h).
//
// The names are looked up by a key made from the field's GUID. The tables
// that hold them, read from the field-name resources, are not loaded yet:
// until they are, no key has a name, so every field answers an empty name.

#include "CXString.h"

void CXString::loadFieldNameRsrc(const _GUID& field, unsigned int languageID) {
  CXString name;
  loadFieldNameFromRsrc(CXString(field), languageID, &name);
  *this = name;
}

void CXString::loadStringEnumRsrc(const _GUID& field, unsigned int value, unsigned int languageID) {
  CXString suffix;
  suffix.Format("_%d", int(value));
  CXString name;
  loadFieldNameFromRsrc(CXString(field) + suffix, languageID, &name);
  *this = name;
}

int loadFieldNameFromRsrc(const CXString&, unsigned int, CXString*) { return 0; }

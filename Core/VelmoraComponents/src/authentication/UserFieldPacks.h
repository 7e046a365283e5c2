// The field-definition pack of a user field, as user contexts and the
// administration clients see it, and the field type codes the user-field
// code reads:
//   'GUID' GUID     the field
//   'Type' Long     its type code
//   'Flag' Long     0 a field of the users catalog, 1 one an external user
//                   module supplies
//   'Name' record   the field's names by language ID
//   'VNam' record   string-enumeration fields of the users catalog only:
//                   by value ID, a record of the value's names by language

#ifndef USER_FIELD_PACKS_H
#define USER_FIELD_PACKS_H

#include "FourCharCode.h"
#include "OrvanTypes.h"

inline constexpr u32 kFieldGUIDKey = "GUID"_4cc;
inline constexpr u32 kFieldTypeKey = "Type"_4cc;
inline constexpr u32 kFieldFlagKey = "Flag"_4cc;
inline constexpr u32 kFieldNamesKey = "Name"_4cc;
inline constexpr u32 kFieldValueNamesKey = "VNam"_4cc;

inline constexpr int kFieldOfUsersCatalog = 0;
inline constexpr int kFieldOfUserModule = 1;

enum : u32 {
  kUserFieldString = 0,
  kUserFieldBoolean = 1,
  kUserFieldInteger = 2,
  kUserFieldReal = 3,
  kUserFieldDate = 4,
  kUserFieldStringEnum = 7,
  kUserFieldInteger64 = 9,
};

#endif  // USER_FIELD_PACKS_H

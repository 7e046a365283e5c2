// The 128-bit identifier of interfaces, classes, categories, fields and
// preferences: a 32-bit word, two 16-bit words and eight bytes, in host byte
// order in memory. Its text form is 32 hexadecimal digits in braces, grouped
// 8-4-4-4-12.

#ifndef ORVAN_GUID_H
#define ORVAN_GUID_H

#include <cstring>

#include "OrvanTypes.h"

struct _GUID {
  u32 Data1;
  u16 Data2;
  u16 Data3;
  u8 Data4[8];
};
static_assert(sizeof(_GUID) == 16, "GUIDs are stored and sent as 16 bytes");

// Equal when all 16 bytes are equal.
inline bool operator==(const _GUID& a, const _GUID& b) { return std::memcmp(&a, &b, sizeof(_GUID)) == 0; }

#endif  // ORVAN_GUID_H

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

// Marks the absence of a GUID and ends GUID tables: byte 12 is C0, so it
// is not the all-zero GUID, which is a value like any other.
// {00000000-0000-0000-0000-0000C0000000}
inline constexpr _GUID NULL_GUID = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00}};

// Equal when all 16 bytes are equal.
inline bool operator==(const _GUID& a, const _GUID& b) { return std::memcmp(&a, &b, sizeof(_GUID)) == 0; }

// The GUID whose text form shows `bytes` in order, as UUIDs are laid out
// (RFC 4122): the first group is bytes 0-3 read big-endian, the next two
// bytes 4-5 and 6-7 likewise, the last eight the bytes as they are.
inline _GUID guidFromUUIDBytes(const unsigned char bytes[16]) {
  _GUID guid;
  guid.Data1 = u32(bytes[0]) << 24 | u32(bytes[1]) << 16 | u32(bytes[2]) << 8 | bytes[3];
  guid.Data2 = u16(bytes[4] << 8 | bytes[5]);
  guid.Data3 = u16(bytes[6] << 8 | bytes[7]);
  std::memcpy(guid.Data4, bytes + 8, sizeof guid.Data4);
  return guid;
}

#endif  // ORVAN_GUID_H

// What the metafile filter's tests share: the filter's class and formats,
// and the little-endian writing of the metafiles they make.

#ifndef METAFILE_TEST_SUPPORT_H
#define METAFILE_TEST_SUPPORT_H

#include <string>

#include "IUnknown.h"
#include "OrvanTypes.h"

// {2FEC8D6A-DE85-4ADB-BA3F-7BB57CFA1FC0}
inline constexpr _GUID kMetafileImportClass = {
    0x2FEC8D6A, 0xDE85, 0x4ADB, {0xBA, 0x3F, 0x7B, 0xB5, 0x7C, 0xFA, 0x1F, 0xC0}};

enum tMetafileFormat : unsigned { kWMF, kEMF, kAPM };

inline void put16(std::string& s, u32 v) { s += {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
inline void put32(std::string& s, u32 v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

#endif  // METAFILE_TEST_SUPPORT_H

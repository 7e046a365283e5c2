// What the metafile filter's tests share: the filter's class and formats,
// the little-endian writing of the metafiles they make, and the metafiles
// of shapes that they and the served tool's tests draw (MetafileSamples.cpp).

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

// The placeable header in front of a plain metafile.
inline constexpr size_t kTestPlaceableHeaderSize = 22;

// A placeable metafile of 2 x 1 inches (2880 x 1440 at 1440 units per
// inch): a red rectangle framed black, a blue ellipse, a green triangle.
std::string handWrittenPlaceableMetafile();
// Its plain metafile, without the placeable header.
std::string handWrittenPlainMetafile();
// An enhanced metafile of 200 x 100 pixels (bounds and frame at 96 dpi)
// of the same three shapes.
std::string handWrittenEnhancedMetafile();

#endif  // METAFILE_TEST_SUPPORT_H

// The element types of Macintosh icon family files that the icon reader
// takes, their sizes and depths, the order of preference among them, and
// the standard Macintosh palettes of 4- and 8-bit icons.

#ifndef ICNS_IMPORT_MAC_ICON_TYPES_H
#define ICNS_IMPORT_MAC_ICON_TYPES_H

#include <array>
#include <cstddef>

#include "OrvanTypes.h"

struct tIconInfo {
  u32 width = 0, height = 0, bitsPerPixel = 0;
};

// The four-character code of `text` (big-endian).
constexpr u32 iconType(const char (&text)[5]) {
  return u32(u8(text[0])) << 24 | u32(u8(text[1])) << 16 | u32(u8(text[2])) << 8 | u8(text[3]);
}

constexpr u32 kEmbeddedImageType = iconType("ic08");

// The size and depth of a type; false for a type the reader skips. "ic08"
// is known with size 0 x 0 and depth 0.
bool getInfoFromIconID(u32 type, tIconInfo* info);
// Whether the type is a mask ("8mk" at its end).
bool isMaskIconID(u32 type);
// The type's place in the order of preference, best first; -1 for a mask
// or a type the reader skips.
int iconPreferenceOf(u32 type);

// The standard palettes, red, green and blue as 16-bit components of which
// the high byte is used: 16 colours, and the 256 of the system palette
// (a 6 x 6 x 6 cube from white, ramps of red, green, blue and grey, black).
template <std::size_t kEntries>
using tIconPalette = std::array<std::array<u16, 3>, kEntries>;
extern const tIconPalette<16> g_4BitDefault;
extern const tIconPalette<256> g_8BitDefault;

#endif  // ICNS_IMPORT_MAC_ICON_TYPES_H

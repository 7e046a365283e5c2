// Element types and palettes of Macintosh icon family files
// (MacIconTypes.h).

#include "MacIconTypes.h"

#include <iterator>

namespace {

// One known element type with its size and depth. An icon type needs a row here and a place in
// kPreference; a mask has a row only.
struct tTypeRow {
  u32 type;
  tIconInfo info;
};

const tTypeRow kTypes[] = {
    {iconType("ICN#"), {32, 32, 1}},   {iconType("ich#"), {48, 48, 1}},   {iconType("ics#"), {16, 16, 1}},
    {iconType("icl4"), {32, 32, 4}},   {iconType("ich4"), {48, 48, 4}},   {iconType("ics4"), {16, 16, 4}},
    {iconType("icm4"), {16, 12, 4}},   {iconType("icl8"), {32, 32, 8}},   {iconType("ich8"), {48, 48, 8}},
    {iconType("ics8"), {16, 16, 8}},   {iconType("icm8"), {16, 12, 8}},   {iconType("il32"), {32, 32, 24}},
    {iconType("ih32"), {48, 48, 24}},  {iconType("is32"), {16, 16, 24}},  {iconType("it32"), {128, 128, 24}},
    {iconType("l8mk"), {32, 32, 8}},   {iconType("h8mk"), {48, 48, 8}},   {iconType("s8mk"), {16, 16, 8}},
    {iconType("t8mk"), {128, 128, 8}}, {kEmbeddedImageType, {0, 0, 0}},
};

// The index is the rank, so the order matters: after ic08, depth counts before size. il32 (32
// pixels, 24 bits) at 3 beats ich8 (48 pixels, 8 bits) at 5.
const u32 kPreference[] = {
    iconType("ic08"), iconType("it32"), iconType("ih32"), iconType("il32"), iconType("is32"), iconType("ich8"),
    iconType("icl8"), iconType("ics8"), iconType("icm8"), iconType("ich4"), iconType("icl4"), iconType("ics4"),
    iconType("icm4"), iconType("ich#"), iconType("ICN#"), iconType("ics#"),
};

// The system palette: the cube with red slowest, then the ramps, then black.
constexpr tIconPalette<256> systemPalette() {
  constexpr u8 kCube[] = {255, 204, 153, 102, 51, 0};
  // The multiples of 17 that are not levels of the cube, so no ramp repeats a cube colour.
  constexpr u8 kRamp[] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
  tIconPalette<256> palette{};
  unsigned i = 0;
  // The cube's 216th colour, black, is left out: 215 entries and four ramps of 10 fill 0 to 254.
  // Times 257 puts the byte in both halves, 204 giving 0xCCCC.
  for (u8 r : kCube)
    for (u8 g : kCube)
      for (u8 b : kCube)
        if (i < 215) palette[i++] = {u16(r * 257), u16(g * 257), u16(b * 257)};
  // Red starts at index 215, green at 225, blue at 235 and grey at 245.
  for (unsigned ramp = 0; ramp < 4; ++ramp) {
    for (u8 level : kRamp) {
      const u16 v = u16(level * 257);
      palette[i++] = {u16(ramp == 0 || ramp == 3 ? v : 0), u16(ramp == 1 || ramp == 3 ? v : 0),
                      u16(ramp == 2 || ramp == 3 ? v : 0)};
    }
  }
  palette[255] = {0, 0, 0};
  return palette;
}

}  // namespace

const tIconPalette<16> g_4BitDefault = {{
    {0xFFFF, 0xFFFF, 0xFFFF}, {0xFCFC, 0xF3F3, 0x0505}, {0xFFFF, 0x6464, 0x0202}, {0xDDDD, 0x0808, 0x0606},
    {0xF2F2, 0x0808, 0x8484}, {0x4646, 0x0000, 0xA5A5}, {0x0000, 0x0000, 0xD4D4}, {0x0202, 0xABAB, 0xEAEA},
    {0x1F1F, 0xB7B7, 0x1414}, {0x0000, 0x6464, 0x1111}, {0x5656, 0x2C2C, 0x0505}, {0x9090, 0x7171, 0x3A3A},
    {0xC0C0, 0xC0C0, 0xC0C0}, {0x8080, 0x8080, 0x8080}, {0x4040, 0x4040, 0x4040}, {0x0000, 0x0000, 0x0000},
}};

const tIconPalette<256> g_8BitDefault = systemPalette();

// Leaves *info as it was when the type is unknown.
bool getInfoFromIconID(u32 type, tIconInfo* info) {
  for (const tTypeRow& row : kTypes) {
    if (row.type != type) continue;
    *info = row.info;
    return true;
  }
  return false;
}

bool isMaskIconID(u32 type) {
  tIconInfo info;
  // The 'x' is masked off, so any first letter passes the comparison; the table lookup then
  // rejects a type such as "q8mk".
  return (type & 0xFFFFFF) == (iconType("x8mk") & 0xFFFFFF) && getInfoFromIconID(type, &info);
}

int iconPreferenceOf(u32 type) {
  for (size_t i = 0; i < std::size(kPreference); ++i)
    if (kPreference[i] == type) return int(i);
  return -1;
}

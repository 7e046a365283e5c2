// CMP3SetupValues: the MP3 filter's settings, five flags in the module
// options under GUID keys, all off by default: which category trees
// (artists, genres, albums, years) an asset is assigned into, and whether
// assets whose tags lack a value are assigned too, under placeholder names.

#ifndef MP3_SETUP_VALUES_H
#define MP3_SETUP_VALUES_H

#include "OrvanGUID.h"

class IOptions;

// {29C8E858-BEBC-4E0E-B0E3-F48EBD0F4E19}
inline constexpr _GUID PID_MP3_CATEGORY_TREE_ARTISTS = {
    0x29C8E858, 0xBEBC, 0x4E0E, {0xB0, 0xE3, 0xF4, 0x8E, 0xBD, 0x0F, 0x4E, 0x19}};
// {2A5E1E93-423E-419F-AE38-DAA621B62DF8}
inline constexpr _GUID PID_MP3_CATEGORY_TREE_GENRES = {
    0x2A5E1E93, 0x423E, 0x419F, {0xAE, 0x38, 0xDA, 0xA6, 0x21, 0xB6, 0x2D, 0xF8}};
// {C6BF39E3-7C7E-40D3-9D8A-124D1F92D54B}
inline constexpr _GUID PID_MP3_CATEGORY_TREE_ALBUMS = {
    0xC6BF39E3, 0x7C7E, 0x40D3, {0x9D, 0x8A, 0x12, 0x4D, 0x1F, 0x92, 0xD5, 0x4B}};
// {075779F1-C90E-4196-9701-F5AAE0E1C6F7}
inline constexpr _GUID PID_MP3_CATEGORY_TREE_YEARS = {
    0x075779F1, 0xC90E, 0x4196, {0x97, 0x01, 0xF5, 0xAA, 0xE0, 0xE1, 0xC6, 0xF7}};
// {F055A53E-CCA8-4272-BD3D-433A9C06D635}
inline constexpr _GUID PID_MP3_CATEGORY_TREE_FOR_UNKNOWN = {
    0xF055A53E, 0xCCA8, 0x4272, {0xBD, 0x3D, 0x43, 0x3A, 0x9C, 0x06, 0xD6, 0x35}};

class CMP3SetupValues {
 public:
  // Each flag from its option: non-zero is on; an option without a value,
  // or no options at all, is off.
  void loadOptions(IOptions* options);
  // Writes all five; 0 when one of the writes fails.
  int saveOptions(IOptions* options) const;

  bool equals(const CMP3SetupValues& other) const;
  bool operator==(const CMP3SetupValues& other) const { return equals(other); }
  bool operator!=(const CMP3SetupValues& other) const { return !equals(other); }

  bool artistsTree = false;
  bool genresTree = false;
  bool albumsTree = false;
  bool yearsTree = false;
  bool forUnknown = false;
};

#endif  // MP3_SETUP_VALUES_H

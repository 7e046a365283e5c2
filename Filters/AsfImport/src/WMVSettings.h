// tWMVSettings: when the Windows Media filter takes a movie's thumbnail,
// kept in the module options under GUID keys: at the start (the default),
// or at a time in seconds.

#ifndef WMV_SETTINGS_H
#define WMV_SETTINGS_H

#include "OrvanGUID.h"

class IOptions;

// {D0CB6B01-2EB6-4EE0-9E78-E631677B4A09}
inline constexpr _GUID ID_ThumbnailCreation = {
    0xD0CB6B01, 0x2EB6, 0x4EE0, {0x9E, 0x78, 0xE6, 0x31, 0x67, 0x7B, 0x4A, 0x09}};
// {238445CD-CA64-4B5D-AE8D-CF1DBED3C587}
inline constexpr _GUID ID_TimeInSeconds = {
    0x238445CD, 0xCA64, 0x4B5D, {0xAE, 0x8D, 0xCF, 0x1D, 0xBE, 0xD3, 0xC5, 0x87}};

struct tWMVSettings {
  // 1: the thumbnail is the first frame; 0: the frame at timeInSeconds.
  int thumbnailAtStart = 1;
  int timeInSeconds = 0;

  // The time of the thumbnail's frame.
  unsigned frameTime() const { return thumbnailAtStart || timeInSeconds < 0 ? 0 : unsigned(timeInSeconds); }
};

// Each setting whose option has a value; the others keep theirs.
void loadSettings(IOptions* options, tWMVSettings* settings);
// Writes both; 0 when a write fails.
int saveSettings(IOptions* options, const tWMVSettings& settings);

#endif  // WMV_SETTINGS_H

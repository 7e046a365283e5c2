// The video store's settings in its options (VideoSupportSettings.h).

#include "VideoSupportSettings.h"

#include "intf_IOptions.h"

namespace {

// The options under which the members are kept.
constexpr _GUID ID_IsShotDet = {0xB73910F7, 0xF36D, 0x45DE, {0x88, 0x8E, 0x09, 0xE2, 0xC3, 0x70, 0x77, 0x77}};
// Each identifier is the key a stored value is found under. If one is changed, values already
// saved under the old key are no longer read and the default silently returns.
constexpr _GUID ID_ParModShotDet = {0x89B8FBD5, 0x7EFB, 0x4EEC, {0xBC, 0x19, 0x60, 0xFD, 0x1A, 0x77, 0x02, 0x99}};
constexpr _GUID ID_ParModShotCr = {0xE4F50EEF, 0x2CF4, 0x44BB, {0x8D, 0xD0, 0xAC, 0x1D, 0x7B, 0xC2, 0x1E, 0xD8}};
constexpr _GUID ID_ParModShotDetFrames = {0xB5A90495, 0x2BE1, 0x4AA2, {0x8C, 0x2A, 0xDB, 0x08, 0x6F, 0xE6, 0xC1, 0x19}};
constexpr _GUID ID_ParModTmpFiles = {0xFAE9F93B, 0x4414, 0x4758, {0x9A, 0xF5, 0xAA, 0x27, 0xDB, 0x57, 0xA1, 0xE9}};
constexpr _GUID ID_TimeInSeconds = {0xEA6CF0F7, 0x5860, 0x4C75, {0x8A, 0x64, 0xA1, 0xB7, 0x1B, 0x3D, 0x48, 0x86}};
constexpr _GUID ID_Frames = {0xFA75EC40, 0x95BA, 0x444E, {0xBF, 0x04, 0xF3, 0x2E, 0xC9, 0xF7, 0xBD, 0x8B}};
constexpr _GUID ID_ShotDetAllXFrames = {0x4828405F, 0xDA7E, 0x4FB3, {0x84, 0x85, 0xB6, 0xD0, 0xA0, 0x7D, 0xC6, 0x9A}};

// Pairs an option with the member it fills, so that loading and saving run over one table and
// cannot disagree. A member without a row would keep its default on load and be lost on save.
struct tSettingOption {
  _GUID option;
  u32 tVideoSupportSettings::*member;
};
// In the order they are read and written.
const tSettingOption kSettingOptions[] = {
    {ID_IsShotDet, &tVideoSupportSettings::isShotDetection},
    {ID_ParModShotDet, &tVideoSupportSettings::shotDetectionMode},
    {ID_ParModShotCr, &tVideoSupportSettings::shotCreationMode},
    {ID_ParModShotDetFrames, &tVideoSupportSettings::shotDetectionFrames},
    {ID_ParModTmpFiles, &tVideoSupportSettings::tempFileMode},
    {ID_TimeInSeconds, &tVideoSupportSettings::timeInSeconds},
    {ID_Frames, &tVideoSupportSettings::frames},
    {ID_ShotDetAllXFrames, &tVideoSupportSettings::detectEveryXFrames},
};

}  // namespace

void loadVideoSupportSettings(IOptions* options, tVideoSupportSettings* settings) {
  *settings = tVideoSupportSettings();
  // The defaults are already in place here, so null options still leave `settings` fully set.
  if (!options) return;
  for (const tSettingOption& entry : kSettingOptions) {
    int has = 0, value = 0;
    // A value counts only when it exists and reads as an integer; otherwise that member alone
    // keeps its default. A stored 0 is a value and does replace the default.
    if (options->optionHasValue(entry.option, &has) == kcomSuccess && has &&
        options->getOptionIntegerValue(entry.option, &value) == kcomSuccess) {
      // No range is checked here: a stored -1 arrives as 0xFFFFFFFF.
      settings->*entry.member = u32(value);
    }
  }
}

void saveVideoSupportSettings(IOptions* options, const tVideoSupportSettings& settings) {
  if (!options) return;
  for (const tSettingOption& entry : kSettingOptions) options->setOptionIntegerValue(entry.option, int(settings.*entry.member));
}

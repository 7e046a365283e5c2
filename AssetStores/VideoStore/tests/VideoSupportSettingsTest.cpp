// The store's settings as its options keep them: one integer option per
// member under its own ID, which a setup stored by an earlier installation
// must still find.

#include <gtest/gtest.h>

#include <vector>

#include "MemoryOptions.h"
#include "VideoSupportSettings.h"

namespace video_support_settings_test {

// The option IDs in member order.
const std::vector<_GUID> kOptions = {
    {0xB73910F7, 0xF36D, 0x45DE, {0x88, 0x8E, 0x09, 0xE2, 0xC3, 0x70, 0x77, 0x77}},
    {0x89B8FBD5, 0x7EFB, 0x4EEC, {0xBC, 0x19, 0x60, 0xFD, 0x1A, 0x77, 0x02, 0x99}},
    {0xE4F50EEF, 0x2CF4, 0x44BB, {0x8D, 0xD0, 0xAC, 0x1D, 0x7B, 0xC2, 0x1E, 0xD8}},
    {0xB5A90495, 0x2BE1, 0x4AA2, {0x8C, 0x2A, 0xDB, 0x08, 0x6F, 0xE6, 0xC1, 0x19}},
    {0xFAE9F93B, 0x4414, 0x4758, {0x9A, 0xF5, 0xAA, 0x27, 0xDB, 0x57, 0xA1, 0xE9}},
    {0xEA6CF0F7, 0x5860, 0x4C75, {0x8A, 0x64, 0xA1, 0xB7, 0x1B, 0x3D, 0x48, 0x86}},
    {0xFA75EC40, 0x95BA, 0x444E, {0xBF, 0x04, 0xF3, 0x2E, 0xC9, 0xF7, 0xBD, 0x8B}},
    {0x4828405F, 0xDA7E, 0x4FB3, {0x84, 0x85, 0xB6, 0xD0, 0xA0, 0x7D, 0xC6, 0x9A}},
};

// The order must be that of kOptions, since the tests below use one index for both: entry 3 is
// shotDetectionFrames, entry 6 is frames.
std::vector<u32> members(const tVideoSupportSettings& s) {
  return {s.isShotDetection, s.shotDetectionMode, s.shotCreationMode, s.shotDetectionFrames,
          s.tempFileMode,    s.timeInSeconds,     s.frames,           s.detectEveryXFrames};
}

// 77 is not the default of frames, so the member is right afterwards only if loading writes
// defaults over old contents. It is set again before the second load, as the first has already
// made it 1; a null options pointer must give the same defaults.
TEST(VideoSupportSettings, DefaultsWhereNothingIsStored) {
  const std::vector<u32> defaults = {1, 2, 5, 19, 16, 1, 1, 2};
  CMemoryOptions empty;
  tVideoSupportSettings settings;
  settings.frames = 77;
  loadVideoSupportSettings(&empty, &settings);
  EXPECT_EQ(defaults, members(settings));
  settings.frames = 77;
  loadVideoSupportSettings(nullptr, &settings);
  EXPECT_EQ(defaults, members(settings));
}

// Index 3 turns the default 19 into 7 and index 6 turns 1 into 0. The stored 0 shows that zero
// counts as a stored value and is not replaced by the default.
TEST(VideoSupportSettings, StoredValuesAreReadBackUnderTheirOwnIDs) {
  CMemoryOptions options;
  options.setOptionIntegerValue(kOptions[3], 7);
  options.setOptionIntegerValue(kOptions[6], 0);
  tVideoSupportSettings settings;
  loadVideoSupportSettings(&options, &settings);
  EXPECT_EQ((std::vector<u32>{1, 2, 5, 7, 16, 1, 0, 2}), members(settings));
}

// All eight values differ from the defaults, so a member that is not saved or not loaded cannot
// pass unnoticed.
TEST(VideoSupportSettings, SavingWritesAllEightAndLoadingGivesThemBack) {
  tVideoSupportSettings saved;
  saved.isShotDetection = 0;
  saved.shotDetectionMode = 3;
  saved.shotCreationMode = 4;
  saved.shotDetectionFrames = 25;
  saved.tempFileMode = 8;
  saved.timeInSeconds = 0;
  saved.frames = 9;
  saved.detectEveryXFrames = 5;
  CMemoryOptions options;
  saveVideoSupportSettings(&options, saved);
  ASSERT_EQ(8u, options.integers.size());
  const std::vector<u32> values = members(saved);
  for (size_t i = 0; i < kOptions.size(); ++i) {
    // -1 is none of the saved values, so a call that leaves value alone fails the comparison.
    int value = -1;
    EXPECT_EQ(kcomSuccess, options.getOptionIntegerValue(kOptions[i], &value));
    EXPECT_EQ(int(values[i]), value) << i;
  }
  tVideoSupportSettings loaded;
  loadVideoSupportSettings(&options, &loaded);
  EXPECT_EQ(values, members(loaded));
}

}  // namespace video_support_settings_test

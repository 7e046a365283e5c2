// The video store's settings of shot detection and how they are kept in
// its options, one integer option per member.

#ifndef VIDEO_SUPPORT_SETTINGS_H
#define VIDEO_SUPPORT_SETTINGS_H

#include "OrvanTypes.h"

class IOptions;

// The setup of shot detection, kept in the store's options. The store does
// not use it; the provider of shots does.
struct tVideoSupportSettings {
  u32 isShotDetection = 1;
  u32 shotDetectionMode = 2;
  u32 shotCreationMode = 5;
  u32 shotDetectionFrames = 19;
  u32 tempFileMode = 16;
  u32 timeInSeconds = 1;
  u32 frames = 1;
  u32 detectEveryXFrames = 2;
};

// The defaults, each replaced by the value `options` stores for it (none
// with null options).
void loadVideoSupportSettings(IOptions* options, tVideoSupportSettings* settings);
// Stores every member; results are not checked, as a setup that cannot be
// kept stays in force for the session.
void saveVideoSupportSettings(IOptions* options, const tVideoSupportSettings& settings);

#endif  // VIDEO_SUPPORT_SETTINGS_H

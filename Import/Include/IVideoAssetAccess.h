// IVideoAssetAccess: answered by an asset that is one shot inside a video,
// queried on its IAssetAccess; the video itself is the shot's host
// (IAssetAccessInAsset, IAssetAccess.h). Shots come from a provider outside
// this system; the operations are declared in slot order as far as the
// system calls them, each returning a result code with its outputs behind
// pointers.
#ifndef I_VIDEO_ASSET_ACCESS_H
#define I_VIDEO_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

// {093E427A-352C-4769-AD54-3BE5BEA0DF30}
inline constexpr _GUID IID_IVideoAssetAccess = {
    0x093E427A, 0x352C, 0x4769, {0xAD, 0x54, 0x3B, 0xE5, 0xBE, 0xA0, 0xDF, 0x30}};

// A shot's frames, numbered from 0 in the video.
struct t_ShotSigns {
  u32 firstFrame;
  u32 lastFrame;
  u32 keyFrame;
};

class IVideoAssetAccess : public IUnknown {
 public:
  virtual tResultCode getReferenceKind(int32* kind) = 0;
  virtual tResultCode getSizes(u32* dataSize, u32* resourceSize) = 0;
  // Texts are new UTF-16 texts, freed with uStringDispose (uStringUtils.h).
  virtual tResultCode getShotInfoString(unsigned short** text) = 0;
  virtual tResultCode getKeyFrameInfoString(unsigned short** text) = 0;
  virtual tResultCode getShotIndex(u32* index) = 0;
  virtual tResultCode getFileType(u32* videoFormat) = 0;
  // Pixels, seconds, bits per second, frames per second; `isMPEG2` may be
  // null.
  virtual tResultCode getVideoInfo(u32* width, u32* height, double* duration, u32* bitRate, double* frameRate,
                                   u32* isMPEG2) = 0;
  virtual tResultCode getFrameDuration(u32* duration) = 0;
  virtual tResultCode getShotFrames(t_ShotSigns* frames) = 0;

 protected:
  ~IVideoAssetAccess() = default;
};

#endif  // I_VIDEO_ASSET_ACCESS_H

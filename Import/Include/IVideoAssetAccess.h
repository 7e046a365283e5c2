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

// One entry of an MPEG index list: where a frame of interest (an I-frame, a
// sequence header) lies in the file and when it is shown.
struct t_IndexData {
  u32 frameNumber;
  u64 filePosition;
  double presentationTime;
};

// A position entry of the provider's own, kept unchanged by whoever stores
// it.
struct tVideoPackage {
  unsigned char bytes[16];
};

// One video package of the shot's file: two 64-bit values of the provider.
struct tVideoPackage1 {
  u64 position;
  u64 length;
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
  // Lists the access owns: they stay valid as long as the access lives and
  // are never freed by the caller. `referenceKind` is getReferenceKind's
  // answer; `further` is an output of the provider's own.
  virtual tResultCode getMPEGIndexLists(int32 referenceKind, const t_IndexData** iFrames, u32* iFrameCount,
                                        const t_IndexData** sequences, u32* sequenceCount,
                                        const t_IndexData** third, u32* thirdCount, u32* further) = 0;
  // One time per frame of the `frameCount` frames of the shot, or a null
  // list when the provider keeps none; `kind` is the video format code
  // minus 1.
  virtual tResultCode getFrameTimes(u32 kind, u32 frameCount, const u32** times) = 0;
  virtual tResultCode getPositionList(const tVideoPackage** entries, u32* count) = 0;
  // Hash code and data length of the extracted temporary file, and of the
  // kept temporary-file settings (TempFileInfo.h).
  virtual tResultCode getTempFileInfo(u32* hashCode, u64* dataLength) = 0;
  virtual tResultCode getSecondTempFileInfo(u32* hashCode, u64* dataLength) = 0;
  virtual tResultCode getBaseStreamSize(u64* size) = 0;
  virtual tResultCode getVideoPackageList(const tVideoPackage1** packages, u32* count) = 0;

 protected:
  ~IVideoAssetAccess() = default;
};

#endif  // I_VIDEO_ASSET_ACCESS_H

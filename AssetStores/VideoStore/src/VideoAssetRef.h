// CVideoAssetRef: the stored reference to one shot of a video, the video
// store's part of an asset reference. It keeps everything the shot's video
// asset access reported (IVideoAssetAccess.h), so that the shot can be
// shown, timed and streamed without the video. Its stored bytes are one
// record pack (upkPack.h) in the pack's stream byte order, nothing else:
//
//   'SSta' 'SEnd' 'KeyF'  Long   first, last and key frame of the shot
//   'CurI'                Long   the shot's number in the video
//   'Size'                Long   the asset's data size
//   'HSiz' 'VSiz'         Long   width and height in pixels
//   'Dura'                Dble   duration in seconds
//   'VBiR'                Long   video bit rate (MPEG: units of 400 bit/s)
//   'VFrR'                Dble   frames per second
//   'Mpg2'                Long   MPEG-2 flag
//   'TmpK' 'TmpL'         Long, Lo64  hash and length of the temporary file
//   'TpK1' 'TpL1'         Long, Lo64  the same of the temporary-file settings
//   'BSSz'                Lo64   size of the elementary stream
//   'FiTy'                Long   video format code (VideoFormats.h)
//   'RefK'                Long   the provider's reference kind
//   'ViPC'                Long   count of video packages, then when not 0
//   'PoPS' 'PoBS'         Lo64 arrays  their two members
//   'IFIC' 'SqIC' 'AuIC'  Long   counts of the MPEG index lists (formats 2-4)
//   'AFrN' 'AFiP' 'APTS'  Long, Lo64, Dble arrays  third list (when AuIC >= 1)
//   'IFrN' 'IFiP' 'IPTS'  Long, Lo64, Dble arrays  I-frame list
//   'SFrN' 'SFiP' 'SPTS'  Long, Lo64, Dble arrays  sequence-header list
//   'FraD'                Long   frame duration (formats 1 and 6)
//   'WMVF'                Long   count of frame times, 0 when none
//   'WMVT'                Long array  one time per frame (when WMVF > 0)
//   'NeFI'                Long   count of position entries
//   'PosP'                Byte   the entries, 16 bytes each (when NeFI > 0)
//   'HNam'                UChr   the video's name in its container
//
// Stored references arrive from catalogs: every reader checks each array
// item to hold exactly its count of values and fails otherwise.
//
// Results are 0 or 0x80000008 (isSameAsset 0x80000001). Used by one thread
// at a time; the reference does not change after initialize, except that
// loadFromStream replaces its pack.

#ifndef VIDEO_STORE_VIDEO_ASSET_REF_H
#define VIDEO_STORE_VIDEO_ASSET_REF_H

#include <vector>

#include "CInterfacePtr.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetRef.h"
#include "IAssetStoreMgr.h"
#include "IVideoAssetAccess.h"
#include "IVideoAssetRef.h"
#include "TempFileInfo.h"

class IAssetAccess;

// What getMainShotInfos1 reads.
struct tMainShotInfos1 {
  u32 shotIndex = 0;
  int32 referenceKind = 0;
  // Empty unless the reference kind is -1.
  std::vector<tVideoPackage> positions;
  u32 format = 0;
  u32 isMPEG2 = 0;
  u32 width = 0, height = 0;
  double frameRate = 0;
  u32 bitRate = 0;
  double duration = 0;
  u32 dataSize = 0;
};

// What getMainShotInfos2 reads besides the temporary files.
struct tMainShotInfos2 {
  t_ShotSigns frames{};
  u64 baseStreamSize = 0;  // 0 when not stored
  // The video packages, when their count is stored.
  bool hasPackages = false;
  u32 packageCount = 0;
  std::vector<tVideoPackage1> packages;
};

// What getMPEGPackageList reads: the three index lists, and the entries of
// the I-frame and the sequence header that precede the frame asked for.
struct tMPEGPackageList {
  std::vector<t_IndexData> iFrames, sequences, third;
  t_IndexData iFrame{};
  t_IndexData sequence{};
};

class CVideoAssetRef : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  CVideoAssetRef();
  ~CVideoAssetRef() override;
  CVideoAssetRef(const CVideoAssetRef&) = delete;
  CVideoAssetRef& operator=(const CVideoAssetRef&) = delete;
  // Frees the pack and lets go of the manager.
  void OnFinalRelease() override;

  // Keeps `manager`. Without `access` there is no pack yet (loadFromStream
  // gives one); with a shot's access its pack is built from what the shot
  // reports; any failure on the way frees that pack, leaves the reference
  // as it was and answers 0x80000008.
  tResultCode initialize(IAssetAccess* access, IAssetStoreMgr* manager);

  virtual tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same);
  virtual tResultCode getAssetStoreCLSID(_GUID* classID);
  // The stream becomes exactly the pack's stream form.
  virtual tResultCode saveToStream(IDataStream* stream);
  // The whole stream (fewer than 4 GB) becomes the pack when it holds a
  // record pack; otherwise the reference keeps what it had.
  virtual tResultCode loadFromStream(IDataStream* stream);
  // String 103, and string 521 with the shot index and the times of the
  // first and last frame ("00:00:10.000 - 00:00:20.000", frames within the
  // second). On failure neither text is handed out.
  virtual tResultCode getDisplayString(unsigned short** name, unsigned short** text);
  // A reference is never opened: error 51012.
  virtual tResultCode getAccess(int mode, IAssetAccess* container, IAssetAccess** out);
  // "?start=...&end=...&duration=..." with milliseconds; fails for a shot
  // whose last frame is before its first.
  virtual tResultCode getShotString(unsigned short** query);
  // The stored 'HNam'.
  virtual tResultCode getHostName(unsigned short** name);

  // "hh:mm:ss.fff" of `frames` at `frameRate`, counted in whole frames per
  // second (the rate plus 0.9, truncated; at least 1). The fraction is
  // milliseconds without leading zeros, or else the frame within the second
  // in three digits.
  static CXString getTimeString(u32 frames, double frameRate, bool milliseconds);

  // ---- Readers for whoever shows or plays the shot; each 1, or 0 when a
  // required item is missing or does not hold its count of values.

  // 'CurI', 'RefK', the position entries, 'FiTy', 'Mpg2', 'HSiz', 'VSiz',
  // 'VFrR', 'VBiR', 'Dura', 'Size'.
  int getMainShotInfos1(tMainShotInfos1* out) const;
  // The frames, and where stored the base stream size and the video
  // packages; `tempFile` and `settings` get their hash and length only when
  // both halves are stored, and are left alone otherwise.
  int getMainShotInfos2(tMainShotInfos2* out, CTempFileInfo* tempFile, tTmpFileSettings* settings) const;
  // 'ViPC' and, when it is not 0 and both arrays are stored, the packages.
  int getVideoPackageList(std::vector<tVideoPackage1>* packages, u32* count) const;
  // The index lists and the entries preceding frame g: `target` when not
  // negative, `value1` for -1, `value2` for another negative target. With a
  // negative target both the I-frame and the sequence list must have
  // entries. A frame before the first I-frame gets the first I-frame entry
  // with its frame number replaced by `value2`.
  int getMPEGPackageList(int32 target, u32 value1, u32 value2, tMPEGPackageList* out) const;
  // 'WMVF' (0 when not stored) and, for formats 1 and 11 with a count, the
  // times.
  int getFrameTimesList(u32 format, u32* count, std::vector<u32>* times) const;

  ORVAN_BEGIN_INTERFACE_PART(IAssetRef, IAssetRef)
  tResultCode isSameAsset(IAssetRef* other, tAssetResolvingMode mode, int* same) override;
  tResultCode getAssetStoreCLSID(_GUID* classID) override;
  tResultCode saveToStream(IDataStream* stream) override;
  tResultCode loadFromStream(IDataStream* stream) override;
  tResultCode getDisplayString(unsigned short** first, unsigned short** second) override;
  tResultCode getAccess(int flags, IAssetAccess* hint, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetRef)

  ORVAN_BEGIN_INTERFACE_PART(IVideoAssetRef, IVideoAssetRef)
  tResultCode getShotString(unsigned short** query) override;
  tResultCode getHostName(unsigned short** name) override;
  ORVAN_END_INTERFACE_PART(IVideoAssetRef)

 private:
  // The time text of the frame under `key`; false without the item or the
  // frame rate.
  bool timeOf(u32 key, bool milliseconds, CXString* text) const;

  unsigned char** m_pack = nullptr;
  CInterfacePtr<IAssetStoreMgr> m_manager;
};

#endif  // VIDEO_STORE_VIDEO_ASSET_REF_H

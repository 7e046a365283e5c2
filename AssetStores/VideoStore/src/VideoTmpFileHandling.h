// CVideoTmpFileHandling: the temporary-file operations (TmpFileHandling.h)
// of the player formats whose sound the platform movie layer cannot take
// out of the container, over the readers of this store: the sound of an
// MTV, NXV or SMV file, or a silent track for an SMV file without sound
// and for a raw YUV file, written into a cached temporary file; and one
// frame of these formats decoded into RGB bytes. The layouts are those of
// MTVReader.h, SMVReader.h and YUVReader.h. All operations are static.
//
// Silent sound file (buildSilentAudioFile), numbers least significant byte
// first: "RIFF", N + 36, "WAVE", "fmt ", 16, PCM (1), 1 channel, 8000
// samples and bytes per second, block size 1, 8 bits per sample, "data",
// N, then N bytes of 0, for N = trunc(duration x 8000) samples.

#ifndef VIDEO_STORE_VIDEO_TMP_FILE_HANDLING_H
#define VIDEO_STORE_VIDEO_TMP_FILE_HANDLING_H

#include "IAssetAccess.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "MTVReader.h"
#include "OrvanTypes.h"
#include "SMVReader.h"
#include "TempFileInfo.h"
#include "TmpFileHandling.h"

// What getAudioFileFromVideoFile finds of the frames' layout, handed to
// getFrame.
using tMTVInfo2 = tMTVInfo;
using tSMVJPEGInfo2 = tSMVJPEGInfo;

class CVideoTmpFileHandling : public CTmpFileHandling {
 public:
  // The frame kinds of getFrame.
  enum : u32 { kFrameMTV = 0, kFrameNXV = 1, kFrameSMV = 2, kFrameYUV = 3 };
  static constexpr u32 kSilentSampleRate = 8000;
  static constexpr u32 kSilentHeaderSize = 44;
  // The least room buildSilentAudioFile's buffer must have.
  static constexpr u32 kBufferSize = 32768;

  // The sound of `source` (its own data, or its host asset's when it has
  // none) in a temporary file of extension `ext`, found again or written
  // by the extraction protocol, described in `info` (and `settings`,
  // when given), chosen by the name's ending in any case:
  // - ".mtv": the 500 bytes from 12 bytes into each audio block (MP3
  //   data);
  // - ".nxv": the first 500 bytes of each audio block;
  // - ".smv" with a sound part: the sound part as it stands, the first
  //   D + 60 bytes for the data size D at offset 56;
  // - ".smv" without one, ".yuv": a silent file as long as the video.
  // The header is read even when the file is found, for the picture size,
  // the frame rate and the frames' layout, written (when given) on
  // success. 0 or 0x80000008; a new temporary file is deleted when it
  // cannot be finished.
  static tResultCode getAudioFileFromVideoFile(IAssetAccess* source, IAssetStoreMgr* mgr, const char* ext, u32* width,
                                               u32* height, double* frameRate, tMTVInfo2* mtvInfo,
                                               tSMVJPEGInfo2* smvInfo, CTempFileInfo* info,
                                               tTmpFileSettings* settings);
  // Appends the silent file of `duration` seconds to `out`, the zero bytes
  // from `buffer` (at least kBufferSize bytes), folding every byte written
  // into `*hash` and adding their number to `*length`. Fails (0x80000008)
  // for a missing argument and a file of more than 0xFFFFFFFE bytes.
  static tResultCode buildSilentAudioFile(IDataStream* source, IDataStream* out, double duration, u8* buffer,
                                          u32* hash, u64* length);
  // Frame `frameIndex` (the last one for a later index) of a file of that
  // kind as width x height x 3 bytes of red, green and blue into `out`:
  // MTV rows top first, NXV, SMV and raw YUV rows bottom first. A raw YUV
  // frame needs an even width and height; each pixel's luminance goes with
  // the chroma of its 2 x 2 square through g_extMatCoeff. 0 or
  // 0x80000008 (also for an unknown kind or an empty stream).
  static tResultCode getFrame(IDataStream* stream, u32 width, u32 height, u32 kind, u64 frameIndex, tMTVInfo2 mtv,
                              tSMVJPEGInfo2 smv, u8* out);
};

#endif  // VIDEO_STORE_VIDEO_TMP_FILE_HANDLING_H

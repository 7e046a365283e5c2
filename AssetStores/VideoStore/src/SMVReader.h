// CSMVReader: the SMV files of portable media players. An optional WAV
// sound part ("RIFF" ... "WAVE", a 20-byte "fmt " chunk, further chunks up
// to and including "data") is followed by the video header, "SMV002000"
// and 24-bit fields (least significant byte first) at these offsets from
// its start: 9 width, 12 height, 15 header length L (above 11), 21 block
// size, 24 frame rate, 27 a frame count (not trusted: the count follows
// from the file size), 36 frames per block. The video data start 3 L + 6
// bytes after the header's start: blocks of `block size` bytes, each a
// JPEG image of width x (height x frames per block) pixels, the frames
// stacked top to bottom, padded to the block size. The reader recognises
// the format, reads its properties and makes a preview frame.

#ifndef VIDEO_STORE_SMV_READER_H
#define VIDEO_STORE_SMV_READER_H

#include <vector>

#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

struct tSMVJPEGInfo {
  // From the file's start.
  u64 dataStart = 0;
  u32 blockSize = 0;
  u32 frames = 0;
  u32 framesPerBlock = 0;
};

// The video header's fields.
struct tSMVVideoHeader {
  u32 width = 0, height = 0, blockSize = 0, frameRate = 0, framesPerBlock = 0;
  // The header's own frame count (offset 27).
  u32 frames = 0;
  // From the file's start.
  u64 dataStart = 0;
};

class CSMVReader {
 public:
  // Files above 2 GiB are refused.
  static constexpr u64 kLargestFile = u64(1) << 31;
  // The most bytes of RGB a block's image may decode to: JPEG data of a
  // flat picture are tiny, so a block's own size does not bound its image.
  static constexpr u64 kLargestBlockImage = u64(256) << 20;

  // A sound part of RIFF size S ("RIFF", S, "WAVE") in a file longer than
  // S + 12 bytes, and "SMV0" right after it, at 8 + S.
  static int isSMV(IDataStream* stream);
  static int isSMV(IAssetAccess* access);

  // The sound part's format, when the file begins with one (channels,
  // sample rate, audio bit rate = bytes per second x 8), then the video
  // header: width, height, the frame rate field, frames = ((file size -
  // data start + 3) div block size) x frames per block, duration = frames
  // / frame rate and, with both not 0, the bit rate of the file (only as
  // the video bit rate without sound; with sound the video bit rate is the
  // rest after the audio's). Fails for a block size of 0, a data start
  // beyond the file, a file above kLargestFile and a frame count above 32
  // bits. Outputs are written only when given; 1 or 0, with outputs written
  // before a failure left written.
  static int getSMVInfo(IAssetAccess* access, double* duration, double* frameRate, u32* width, u32* height,
                        u32* bitRate, u32* videoBitRate, u32* audioBitRate, u16* channels, u32* sampleRate,
                        tSMVJPEGInfo* info);
  // The video header at the stream's position: "SMV002000", a header
  // length above 11 and the fields. 1 or 0.
  static int readVideoHeader(IDataStream* stream, tSMVVideoHeader* header);
  // The blocks of a file of `fileSize` bytes under that header, its frames
  // counted from the size. Fails for a block size of 0, a data start beyond
  // the file, a file above kLargestFile and a frame count above 32 bits.
  static int jpegLayout(const tSMVVideoHeader& header, u64 fileSize, tSMVJPEGInfo* info);
  // Frame `index` (the last one for a later index) as width x height x 3
  // bytes of red, green and blue, top row first: the slice of its block's
  // JPEG image, which must be a colour image of width x height x frames
  // per block pixels, at most kLargestBlockImage bytes of them. 1 or 0
  // (error 1000 when memory runs out).
  static int readFrame(IDataStream* stream, u32 width, u32 height, const tSMVJPEGInfo& info, u64 index,
                       std::vector<u8>* rgb);
  // The frame `seconds` in (the last one for a later time) as a new video
  // pixmap: the slice of `height` rows of its block's JPEG image, which must
  // be a colour image of width x height x frames per block pixels, at most
  // kLargestBlockImage bytes of them. 1 or 0 (error 1000 when memory runs
  // out).
  static int getSMVPreview(IAssetAccess* access, IPixmap** out, double frameRate, u32 width, u32 height,
                           tSMVJPEGInfo info, u32 seconds);
};

#endif  // VIDEO_STORE_SMV_READER_H

// CMTVReader: the MTV ("AMV") and NXV ("NXV File") files of portable media
// players. Both hold a 512-byte header, then records of `blocks` x 512
// bytes of audio followed by one frame of width x height 16-bit pixels
// (first byte the high one): red 5, green 6 or 5 (with a lowest bit left
// unused), blue 5 bits. The reader recognises both, reads their properties
// and makes a preview frame. Numbers are least significant byte first.

#ifndef VIDEO_STORE_MTV_READER_H
#define VIDEO_STORE_MTV_READER_H

#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

inline constexpr char g_MTV_File_Identifier[] = "AMV";
inline constexpr char g_MTV_Actions_Identifier[] = "ACTIONS";
inline constexpr char g_MTV_MP3_Identifier[] = "MP3";
inline constexpr char g_NXV_File_Identifier[] = "NXV File";
inline constexpr char g_NXV_Supported_Version_Identifier[] = "1.0.0";

struct tMTVInfo {
  u8 redBits = 0, greenBits = 0, blueBits = 0;
  u16 blocksPerFrame = 0;
  // The number of records the file holds.
  u32 records = 0;
};

class CMTVReader {
 public:
  static constexpr u32 kHeaderSize = 512;
  static constexpr u32 kAudioBlockSize = 512;

  // At least 5 bytes beginning with "AMV".
  static int isMTV(IDataStream* stream);
  static int isMTV(IAssetAccess* access);
  // "NXV File" at 0 and "1.0.0" at 12.
  static int isNXV(IDataStream* stream);
  static int isNXV(IAssetAccess* access);

  // The header of a file of at least 512 bytes. Frame rate = (audio bit
  // rate div 4) div blocks per frame (whole numbers); 2 channels at 128
  // kbit/s, 1 at 64; 44100 Hz; the duration from the header, the bit rates
  // from the file size over it. The date is read (and must be valid) only
  // when `creationDate` is given. Outputs are written only when given; 1 or
  // 0, with outputs written before a failure left written.
  static int getMTVMetadata(IAssetAccess* access, double* duration, u32* bitRate, double* frameRate, u32* videoBitRate,
                            u32* width, u32* height, u16* channels, u32* sampleRate, u32* audioBitRate,
                            u32* creationDate, tMTVInfo* info);
  // The header and the WAV header at 512: frame rate = 32 / blocks per
  // frame, the duration from the number of records, the bit rates from the
  // file size over it; pixels R5 G6 B5.
  static int getNXVMetadata(IAssetAccess* access, double* duration, u32* bitRate, double* frameRate, u32* videoBitRate,
                            u32* width, u32* height, u16* channels, u32* sampleRate, u32* audioBitRate, tMTVInfo* info);
  // The frame `seconds` in (the last one for a later time) as a new video
  // pixmap, its rows bottom first when `bottomUp` is set. Needs width,
  // height and blocks per frame not 0, red and blue of 5 bits and green of
  // 5 or 6. 1 or 0 (error 1000 when the pixmap cannot be had).
  static int getMTVPreview(IAssetAccess* access, IPixmap** out, double frameRate, u32 width, u32 height, tMTVInfo info,
                           u32 seconds, int bottomUp);
  // The picture of an MTV or NXV file in `stream`, its header checked as
  // the metadata's are (for MTV up to the blocks per frame, for NXV with
  // its WAV header): width, height, frame rate (an MTV's may be 0) and the
  // pixel layout with the blocks per frame (and for NXV the records). All
  // outputs required; 1 or 0.
  static int readMTVPicture(IDataStream* stream, u32* width, u32* height, double* frameRate, tMTVInfo* info);
  static int readNXVPicture(IDataStream* stream, u32* width, u32* height, double* frameRate, tMTVInfo* info);
  // The records of a file of `fileSize` bytes of that layout.
  static u64 countRecords(u64 fileSize, u32 blocksPerFrame, u32 width, u32 height);
  // Frame `index` (the last one for a later index) as width x height x 3
  // bytes of red, green and blue into `rgb`, rows bottom first when
  // `bottomUp` is set; green of 6 bits when `info` says so, else of 5.
  // 1 or 0 (error 1000 when memory runs out).
  static int readFrame(IDataStream* stream, u32 width, u32 height, const tMTVInfo& info, u64 index, int bottomUp,
                       u8* rgb);
  // The date "YYYY/MM/DD/hh:mm:ss" and a 0 byte at the stream's position,
  // as seconds from 1970-01-01 00:00:00 (no time zone); years 1970 to 2099.
  static int readMTVCreationDate(IDataStream* stream, u32* seconds);
};

#endif  // VIDEO_STORE_MTV_READER_H

// CFlicReader: Autodesk FLI and FLC animations, recognised by their
// 128-byte header (its size field equal to the file's size, the FLI or FLC
// magic), whose frame count, size, speed and aspect give the values the
// caller has not yet set. Numbers are least significant byte first.

#ifndef VIDEO_STORE_FLIC_READER_H
#define VIDEO_STORE_FLIC_READER_H

#include "IAssetAccess.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

class CFlicReader {
 public:
  static constexpr u32 kHeaderSize = 128;

  // 1 when the stream holds a FLIC header that fits the stream's size.
  static int isFlic(IDataStream* stream);
  static int isFlic(IAssetAccess* access);
  // Fills each output that is still 0 (a double not above 0): width,
  // height, aspects; duration = frames / 1000 x speed seconds, frame rate =
  // 1000 / speed and bit rate = file size / frames x 8 / speed kilobits per
  // second, those three only with a speed and a frame count above 0.
  // 1 or 0.
  static int getFlicMetadata(IAssetAccess* access, u32* width, u32* height, u16* aspectX, u16* aspectY,
                             double* duration, double* frameRate, u32* bitRate);
};

#endif  // VIDEO_STORE_FLIC_READER_H

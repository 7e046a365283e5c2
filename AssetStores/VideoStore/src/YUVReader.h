// CYUVReader: raw YUV files, a sequence of planar YUV 4:2:0 frames with no
// header, whose width, height and frame rate are written in the file name
// ("<any>_<width>x<height>_<rate>[_<any>].yuv"). It checks the file size
// against them, gives duration and bit rate, and makes a preview frame.
//
// A frame is W x H luminance bytes, then (W / 2) x (H / 2) bytes of the
// blue-difference plane and as many of the red-difference plane:
// F = W x H / 2 x 3 bytes. Widths and heights above 16384 are refused, so
// that no frame size wraps and a small file cannot pass for a huge frame.

#ifndef VIDEO_STORE_YUV_READER_H
#define VIDEO_STORE_YUV_READER_H

#include <string>

#include "CInterfacePtr.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "OrvanTypes.h"

class CYUVReader {
 public:
  // The largest width and height a name may give.
  static constexpr u32 kMaxDimension = 16384;

  // Takes the asset's name and opens its data stream for reading.
  explicit CYUVReader(IAssetAccess* access);
  CYUVReader(const CYUVReader&) = delete;
  CYUVReader& operator=(const CYUVReader&) = delete;

  // The value of exactly `length` characters: an optional sign first,
  // decimal digits and at most one "," as decimal separator; 0 for any
  // other text.
  static double myAtof(const char* text, int length);
  // The width, height and frame rate a file name gives; false for a name
  // that does not follow the rules.
  static bool parseName(const std::string& name, u32* width, u32* height, double* frameRate);
  // The bytes of one frame.
  static u64 frameSize(u32 width, u32 height) { return u64(width) * height / 2 * 3; }

  // Parses the name and reads and keeps the file size, which must be a
  // multiple of the frame size. Outputs are written only when given;
  // 1 or 0.
  int getYUVInfo(double* duration, double* frameRate, u32* width, u32* height, u32* bitRate);
  // The frame shown `seconds` in (frame 0 when the file is shorter), as a
  // new video pixmap. REQUIRES: getYUVInfo succeeded. 1 or 0 (error 1000
  // when the pixmap cannot be had).
  int getYUVPreview(IPixmap** out, u32 width, u32 height, double frameRate, u32 seconds);

 private:
  std::string m_name;
  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
};

#endif  // VIDEO_STORE_YUV_READER_H

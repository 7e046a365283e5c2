// The image data of a Photoshop EPS and the plates of a DCS file, decoded
// row by row into a pixel sink (PixelSink.h).
//
// A "%ImageData:" comment describes the image that follows it: columns,
// rows, depth, image mode (1 bitmap or grey, 2 Lab, 3 RGB, 4 CMYK), pad
// channels, block size (1 for interleaved channels, else the distance
// between a pixel's channels), encoding (1 binary, 2 hex, 3 to 6 JPEG),
// and in quotes the PostScript line behind which the data start.
//
// Failures raise error 37 (data not where the comments promise, bad image
// parameters, undecodable JPEG data) or 1000 (out of memory, and images
// whose rows pass 2^28 bytes or whose pixels pass 2^28) and answer
// 0x80000008; the sink is left with whatever rows were shipped.

#ifndef EPS_IMAGE_DATA_H
#define EPS_IMAGE_DATA_H

#include "OrvanTypes.h"
#include "flt_EPS.h"

class CPixelSink;
class CPSData;

// Raises `error` and answers 0x80000008.
tResultCode epsRaise(int error);

// The numbers of a "%ImageData:" line, in its order.
struct PSImageRec {
  int32 columns = 0;
  int32 rows = 0;
  int32 depth = 0;
  int32 imageMode = 0;
  int32 padChannels = 0;
  int32 blockSize = 0;
  int32 encoding = 0;
};

enum : int32 { kepsEncodingBinary = 1, kepsEncodingHex = 2, kepsEncodingFirstJPEG = 3, kepsEncodingLastJPEG = 6 };

// The largest row in bytes and the most pixels an image may declare.
constexpr u64 kepsMaxImageRowBytes = u64(1) << 28;
constexpr u64 kepsMaxImagePixels = u64(1) << 28;

// Finds "%ImageData:" in the PostScript section and then the data's start
// line: 1 with the reader just behind that line and the numbers in
// *image (when given), else 0. A 21st line that is no comment before the
// "%ImageData:" line raises error 37.
int gotoImageDataStart(CPSData* reader, PSImageRec* image);
// `length` bytes from hexadecimal text, every other character skipped: 1,
// or 0 when the data end first.
int readHexBuffer(CPSData* reader, u8* buffer, u32 length);

// The `size` bytes of JPEG data at `data` into `sink`: grey, RGB or CMYK
// (255 = full ink) as the JPEG holds them.
tResultCode decodeJPEGData(const u8* data, u32 size, CPixelSink* sink);
// The Photoshop image data of the file the reader reads into `sink`.
tResultCode getPhotoshopPreview(CPSData* reader, CPixelSink* sink);
// The composite of the four plates of a DCS file (colour usage CMYK)
// into `sink` as CMYK. `reader` reads the main file.
tResultCode getPhotoshopPreviewDCS(epsInfoRec* info, CPSData* reader, CPixelSink* sink);
// Readers on the cyan, magenta, yellow and black plates, each standing at
// its image data, and the black plate's numbers in *image: the plates
// inside a DCS 2.0 file, else those of a DCS 1.0 set found by the DCS
// plate processor of the record's asset-store manager. 0, or 0x80000008
// with every plate reader closed.
tResultCode getDCSImageObjects(epsInfoRec* info, CPSData* reader, CPSData* plates[kepsPlateCount], PSImageRec* image);

#endif  // EPS_IMAGE_DATA_H

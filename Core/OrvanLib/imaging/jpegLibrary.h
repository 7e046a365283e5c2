// The base library's bridge to libjpeg (API 62): the error manager, the
// stream source, the row encoder and the decoder that the JPEG functions of
// the imaging code share. Not exported. libjpeg is loaded when the first
// image is encoded or decoded (platform/imaging/libjpegLibrary.h).
//
// libjpeg reports an error by calling the error exit, which must not return:
// it jumps (longjmp) back into jpegRunGuarded, past every frame in between,
// which are the step function handed to jpegRunGuarded, the library's own
// and the callbacks of the source and destination managers. Those are plain
// functions that hold no object with a destructor and throw nothing, so the
// jump skips nothing that needs cleaning up. Objects that do need it (scratch
// rows, locked pixels, the decoder object that destroys the library object)
// live in the frames above jpegRunGuarded, which the jump never leaves.

#ifndef JPEG_LIBRARY_H
#define JPEG_LIBRARY_H

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "OrvanTypes.h"

class IDataStream;
struct tJpegCalls;

// The error manager of every library object: the error exit ends the step
// that jpegRunGuarded runs; warnings and trace messages are dropped.
struct tjpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Fills `manager`; returns what the library object's `err` must point to
// before the object is created.
jpeg_error_mgr* jpegInitErrorManager(const tJpegCalls& jpeg, tjpegErrorManager* manager);

// Runs step(argument): 1 when the step returned, 0 when the library's error
// exit ended it. REQUIRES: the step, and everything the library calls back
// while it runs, hold no object with a destructor and throw nothing.
int jpegRunGuarded(tjpegErrorManager* manager, void (*step)(void*), void* argument);

// The reduction m (scale 1/m: 1, 2, 4 or 8) for an image of width x height
// that is to be at least maxWidth or maxHeight wide or high: m doubles while
// m < 8 and the image at 1/2m still reaches a given limit (0: no limit).
u32 jpegReduction(u32 width, u32 height, u32 maxWidth, u32 maxHeight);

// ---- Encoding

// Supplies row y (top row 0) of width x components samples; the row stays
// valid until the next call.
typedef const u8* (*tjpegRowSource)(void* context, u32 y);
// Takes `size` encoded bytes; 0 stops the encoder, which then fails.
typedef int (*tjpegBlockSink)(void* data, unsigned size, void* context);

// Largest block a destination hands to its sink.
constexpr u32 kjpegMaxBlockSize = 2048;

struct tjpegEncoding {
  u32 width;
  u32 height;
  int components;            // 1 to 4 samples per pixel
  J_COLOR_SPACE colorSpace;  // of the rows; JCS_UNKNOWN stores them without colour transform
  int quality;               // 1 to 100 (the library limits other values)
  tjpegRowSource rows;
  void* rowContext;
  tjpegBlockSink sink;
  void* sinkContext;
  u32 blockSize;  // bytes handed to the sink at a time, at most kjpegMaxBlockSize
};

// Encodes with the library defaults, the quality (without forcing baseline
// tables) and the accurate integer DCT; the last block goes to the sink when
// the image is complete. 0 when the library fails or the sink stops it, or
// (error 2000, naming it) when it cannot be loaded.
int jpegEncode(const tjpegEncoding& encoding);

// ---- Decoding

// The stream source: an 8192-byte buffer refilled from the stream.
struct tjpegStreamSource {
  jpeg_source_mgr pub;
  IDataStream* stream;
  JOCTET buffer[8192];
};

// One decompression. The data source ends with an end-of-image marker: data
// that stop early give a short image (the library fills the missing rows)
// or a failure, never a read past the end.
class CJPEGDecoder {
 public:
  CJPEGDecoder() = default;
  ~CJPEGDecoder();
  CJPEGDecoder(const CJPEGDecoder&) = delete;
  CJPEGDecoder& operator=(const CJPEGDecoder&) = delete;

  // Reads the header of `size` bytes of JPEG data, which must stay in place
  // until the decoder is destroyed. REQUIRES: no header read yet. Both
  // readers fail with error 2000, naming it, when libjpeg cannot be loaded.
  int readHeader(const void* data, u32 size);
  // Reads the header from the start (position 0) of the stream, which the
  // decoder then reads on. REQUIRES: no header read yet.
  int readHeader(IDataStream* stream);

  // What the header gave. REQUIRES: a header was read.
  const jpeg_decompress_struct& header() const { return info_; }
  // Whether an APP13 segment's payload begins with "Storm" (a payload
  // shorter than five bytes is compared over its own length).
  bool sawStormSegment() const;

  // Starts decompression at scale 1/reduction with the accurate integer DCT,
  // without fancy upsampling or block smoothing; the output size and colour
  // space are then in header(). REQUIRES: a header was read.
  int start(u32 reduction);
  // Reads every output row straight into rows of `rowBytes` bytes from
  // `base`. 0 when a read returns no rows. REQUIRES: started.
  int readRows(u8* base, u64 rowBytes);

 private:
  static void readHeaderStep(void* self) noexcept;
  static void startStep(void* self) noexcept;
  static void readRowsStep(void* self) noexcept;
  int readHeaderGuarded();

  const tJpegCalls* jpeg_ = nullptr;  // set by readHeader
  jpeg_decompress_struct info_{};
  tjpegErrorManager error_{};
  tjpegStreamSource streamSource_{};
  const void* data_ = nullptr;  // the data of readHeader(data, size), null for a stream
  u32 size_ = 0;
  bool created_ = false;
  u32 reduction_ = 1;
  u8* rowBase_ = nullptr;
  u64 rowBytes_ = 0;
  bool rowsComplete_ = false;
};

#endif  // JPEG_LIBRARY_H

// CRawDecoder: one raw file opened in LibRaw (libraw_r, the reentrant
// build) over the asset's data stream (RawDataStream.h), for what the
// filter reads of it: the camera's values LibRaw finds in the file's
// directories and maker notes, the embedded preview it chooses (the
// largest), and the picture developed from the sensor data.
//
// Opening reads the metadata only: the sensor data are read and developed
// on request, never for the fields or an embedded preview. LibRaw's
// object is the calling thread's: one per thread, made at its first use
// and kept for the thread's next files, so that no object is shared
// between threads and no state is global; a decoder opened while one is
// open on the thread gets an object of its own.
//
// Bounds, so that no file, damaged or made to harm, takes more than a
// raw file of a real camera would:
// - LibRaw refuses sensor data larger than kLargestRawMegabytes (its
//   max_raw_memory_mb), which lets through the 100-megapixel backs;
// - developing is refused beforehand when LibRaw's buffers for it would
//   exceed kLargestDevelopBytes (developBytes), which keeps a cataloging
//   process under 300 MB whatever sizes a file declares: a thumbnail is
//   developed, at half size, from sensors of up to about 49 megapixels,
//   a full picture from sensors of up to about 18; larger raws show
//   their embedded preview instead;
// - embedded previews above kLargestPreviewBytes are not unpacked;
// - the thread's stop request ends a development at LibRaw's next step.
// LibRaw's messages go to the file's problems (RawProblems.h), never to
// standard error.

#ifndef RAW_CAMERA_IMPORT_RAW_RAW_DECODER_H
#define RAW_CAMERA_IMPORT_RAW_RAW_DECODER_H

#include <libraw/libraw.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvanTypes.h"
#include "raw/RawDataStream.h"
#include "raw/RawProblems.h"

class IDataStream;

// An embedded preview as the file stores it: JPEG data, or RGB pixels of
// 8 bits a channel, rows top to bottom, as stored (not turned upright).
struct tRawPreview {
  enum class tKind { kJpeg, kPixels };
  tKind kind = tKind::kJpeg;
  u32 width = 0, height = 0;
  std::vector<u8> bytes;
};

// A developed picture: RGB pixels of 8 bits a channel, upright, in sRGB
// with the camera's white balance.
struct tRawPicture {
  u32 width = 0, height = 0;
  std::vector<u8> pixels;
};

class CRawDecoder {
 public:
  static constexpr unsigned kLargestRawMegabytes = 512;
  static constexpr u64 kLargestDevelopBytes = u64(224) << 20;
  static constexpr u64 kLargestPreviewBytes = u64(64) << 20;

  // Opens the data of `stream` (from its start), the file named `source`
  // in the log.
  CRawDecoder(IDataStream* stream, std::string source);
  CRawDecoder(const CRawDecoder&) = delete;
  CRawDecoder& operator=(const CRawDecoder&) = delete;
  // Frees what LibRaw holds of the file; the thread's object stays.
  ~CRawDecoder();

  // Whether LibRaw opened the data as a raw it reads.
  bool opened() const { return m_result == LIBRAW_SUCCESS; }
  // LibRaw's answer to the opening, LIBRAW_SUCCESS or its error code.
  int openResult() const { return m_result; }
  // What LibRaw read of the file. REQUIRES: opened().
  const libraw_data_t& data() const { return m_libraw->imgdata; }
  // The colour of the filter over sensor pixel (row, column), an index
  // into data().idata.cdesc.
  int colorAt(int row, int column) { return m_libraw->COLOR(row, column); }
  // Whether the flash fired, from the EXIF Flash tag; none without one.
  std::optional<bool> flashFired() const { return m_flash; }
  CRawProblems& problems() { return m_problems; }

  // The output size LibRaw gives the developed picture at full size,
  // upright. REQUIRES: opened().
  void outputSize(u32* width, u32* height) const;

  // The embedded preview LibRaw chooses; false when there is none it can
  // unpack, or none within kLargestPreviewBytes.
  bool unpackPreview(tRawPreview* out);
  // The bytes LibRaw's buffers take to develop the picture, at half size
  // (a pixel of each 2 x 2 block of the sensor, no interpolation) or full.
  u64 developBytes(bool halfSize) const;
  // Develops the sensor data; false when they are refused (developBytes),
  // cannot be read or the thread was asked to stop. A decoder develops
  // once.
  bool develop(bool halfSize, tRawPicture* out);

 private:
  // Opens the stream in LibRaw; LibRaw's answer, kept.
  int open();
  static void dataError(void* self, const char* file, int offset);
  static void memoryError(void* self, const char* file, const char* where);
  static void exifTag(void* self, int tag, int type, int count, unsigned order, void* stream, INT64 base);
  static int progress(void* self, enum LibRaw_progress stage, int iteration, int expected);
  // Runs a LibRaw call that must not throw out of the decoder.
  template <class tCall>
  int guarded(tCall call);

  CRawProblems m_problems;
  CRawDataStream m_stream;
  std::unique_ptr<LibRaw> m_own;  // when the thread's object is in use
  LibRaw* m_libraw = nullptr;
  int m_result = LIBRAW_UNSPECIFIED_ERROR;
  std::optional<bool> m_flash;
  bool m_developed = false;
};

#endif  // RAW_CAMERA_IMPORT_RAW_RAW_DECODER_H

// CTiffReader: a TIFF file read by libtiff through its client procedures
// on a data stream, so that a TIFF inside another file (an EPS preview, a
// CAD thumbnail, a camera raw image) is read through a sub-stream as a
// file is. It lists the file's pages from the byte-level structure
// (TiffStructure.h) and makes one directory at a time libtiff's current
// one, for the fields (TiffImageFields.h) and the pixels
// (TiffImageDecoder.h).
//
// libtiff never writes to standard error here: its errors and warnings go
// to per-file handlers. The first error since a page was chosen becomes
// the text of error 8000 (failure()); warnings go to the filter's log
// (TiffWarningLog.h) when the reader closes. libtiff allocates no single
// block above kLargestLibraryBlock, so that a directory declaring a huge
// strip or tile is refused instead of sized.
//
// A reader is used by one thread at a time; every call of the filter makes
// its own.

#ifndef TIFF_IMPORT_READER_TIFF_READER_H
#define TIFF_IMPORT_READER_TIFF_READER_H

#include <tiffio.h>

#include <memory>
#include <string>
#include <vector>

#include "IUnknown.h"
#include "OrvanTypes.h"
#include "reader/TiffStructure.h"
#include "reader/TiffWarningLog.h"

// An image of the file: the directory that holds it, its size as stored
// and its Orientation tag's value (1 when it has none).
struct tTiffImage {
  u64 directory = 0;
  u32 width = 0, height = 0;
  unsigned orientation = 1;
};

// One page: an image of the directory chain that is neither a
// reduced-resolution copy nor a transparency mask, with its
// reduced-resolution copies: the images its SubIFDs tag names and the
// reduced ones that follow it in the chain.
struct tTiffPage : tTiffImage {
  std::vector<tTiffImage> reduced;
};

// The plug-in's error for TIFF data that libtiff cannot read; libtiff's
// text is its parameter.
inline constexpr int kTiffErrorUnreadable = 8000;
// The plug-in's error for memory that runs out or a size above the limits.
inline constexpr int kTiffErrorNoMemory = 1000;

class CTiffReader {
 public:
  // Chains longer than this are read only this far.
  static constexpr u64 kMaxDirectories = 65536;
  // The largest block libtiff may allocate at once: a strip or tile
  // buffer, a tag's values.
  static constexpr u64 kLargestLibraryBlock = u64(64) << 20;
  // Files up to this size are read into memory once and handed to libtiff
  // as its map of the file: it then reads small tiles and values without
  // seeking.
  static constexpr u64 kLargestMappedFile = u64(32) << 20;

  CTiffReader(const CTiffReader&) = delete;
  CTiffReader& operator=(const CTiffReader&) = delete;
  ~CTiffReader();

  // Opens the TIFF data of `stream`, with the first page current. Fails
  // with no error when the stream holds no TIFF header, and with error
  // 8000 (libtiff's text) when the file holds no page libtiff can read.
  static tResultCode open(IDataStream* stream, std::unique_ptr<CTiffReader>* out);

  // Names the file in the log lines of its warnings.
  void setSourceName(std::string name) { m_sourceName = std::move(name); }

  TIFF* tiff() const { return m_tiff; }
  const CTiffStructure& structure() const { return m_structure; }
  const std::vector<tTiffPage>& pages() const { return m_pages; }

  // Makes the directory at `offset` the current one; 1, or 0 with error
  // 8000 when libtiff cannot read it.
  int select(u64 directory);
  // The directory libtiff reads now.
  u64 currentDirectory() const { return m_current; }
  // Raises error 8000 with libtiff's first error since the last select
  // (a general text when it gave none) and answers kcomFailure.
  tResultCode failure() const;
  // Keeps `text` as the error of the directory unless libtiff reported one
  // of its own since the last select.
  void noteError(const std::string& text);
  // noteError(text), then failure().
  tResultCode failWith(const std::string& text);
  // libtiff's first error since the last select, or the one noted; empty
  // when there was none.
  const std::string& errorText() const { return m_error; }

 private:
  CTiffReader() = default;
  static int keepError(TIFF*, void* user, const char* module, const char* format, va_list args);
  static int keepWarning(TIFF*, void* user, const char* module, const char* format, va_list args);
  // The pages of the chain, with their reduced copies.
  void listPages();
  bool openLibrary();

  friend struct tTiffClientProcedures;
  CTiffStructure m_structure;
  std::vector<u8> m_mapped;
  TIFF* m_tiff = nullptr;
  u64 m_current = 0;
  std::vector<tTiffPage> m_pages;
  std::string m_error;
  CTiffWarnings m_warnings;
  std::string m_sourceName = "TIFF data";
};

#endif  // TIFF_IMPORT_READER_TIFF_READER_H

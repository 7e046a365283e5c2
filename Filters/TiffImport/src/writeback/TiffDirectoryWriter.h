// The laying out of TIFF directories: a directory's entries and the
// values that do not fit in them, appended to a byte buffer that stands at
// a known offset of a file, in the file's form (classic or BigTIFF) and
// byte order. Used for the EXIF blocks cut out of a TIFF file
// (TiffMetadataBlocks.h) and for the directory a write-back appends to
// one (TiffDirectoryEdit.h).
//
// Entries are written in the order given, which must be ascending by tag
// as TIFF requires; directories and values start on even offsets.

#ifndef TIFF_IMPORT_WRITEBACK_TIFF_DIRECTORY_WRITER_H
#define TIFF_IMPORT_WRITEBACK_TIFF_DIRECTORY_WRITER_H

#include <vector>

#include "OrvanTypes.h"
#include "reader/TiffStructure.h"

// An entry to write: a new value, or an entry of the file copied as it is
// stored (its value, inline or where it lies in the file, untouched).
struct tTiffNewEntry {
  u16 tag = 0;
  u16 type = 0;
  u64 count = 0;
  // The value's bytes in the file's byte order (count x the type's size).
  std::vector<u8> value;
  // When set, the entry written is this one's stored bytes.
  const tTiffEntry* kept = nullptr;
};

class CTiffDirectoryWriter {
 public:
  // Bytes appended to `out`, whose first byte stands at `base` in the
  // file, laid out for `header`'s form and order.
  CTiffDirectoryWriter(const tTiffHeader& header, u64 base, std::vector<u8>* out)
      : m_header(header), m_base(base), m_out(out) {}

  // Appends the directory of `entries` and its values, followed by the
  // offset `next`; gives the directory's offset in the file. False, with
  // nothing appended, when an offset or count passes what the form can
  // hold (4 GiB for classic TIFF). REQUIRES: kept entries were read with
  // the writer's header.
  bool append(const std::vector<tTiffNewEntry>& entries, u64 next, u64* offset);

  // Puts `value` into the file's byte order at `at` (4 or 8 bytes, the
  // form's offset size).
  static void putOffset(const tTiffHeader& header, u64 value, u8* at);

 private:
  void alignToWord();
  u64 position() const { return m_base + m_out->size(); }

  const tTiffHeader m_header;
  const u64 m_base;
  std::vector<u8>* const m_out;
};

#endif  // TIFF_IMPORT_WRITEBACK_TIFF_DIRECTORY_WRITER_H

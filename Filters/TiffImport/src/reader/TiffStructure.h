// The byte-level structure of a TIFF file, classic or BigTIFF in either
// byte order: its header, its image file directories (IFDs) with their
// entries as stored, and the bytes of an entry's value, read from a data
// stream through the bounded reader (CByteReader.h). libtiff decodes the
// images (TiffReader.h); this unit serves what must stay as the file
// stores it: the page list, the metadata blocks handed to the sub-filters,
// the GeoTIFF tags and the entries a write-back copies byte for byte
// (TiffDirectoryEdit.h).
//
// Nothing read here is trusted: a directory or a value that lies outside
// the stream, a count that its bytes cannot hold, a type of unknown size
// or a value above the caller's limit gives false, never a read out of
// range. A structure reads its stream only between libtiff's calls: both
// move the same position.

#ifndef TIFF_IMPORT_READER_TIFF_STRUCTURE_H
#define TIFF_IMPORT_READER_TIFF_STRUCTURE_H

#include <array>
#include <cstddef>
#include <vector>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OrvanTypes.h"

// The field types of TIFF 6 and BigTIFF.
enum : u16 {
  kTiffByte = 1,
  kTiffAscii = 2,
  kTiffShort = 3,
  kTiffLong = 4,
  kTiffRational = 5,
  kTiffSByte = 6,
  kTiffUndefined = 7,
  kTiffSShort = 8,
  kTiffSLong = 9,
  kTiffSRational = 10,
  kTiffFloat = 11,
  kTiffDouble = 12,
  kTiffIFD = 13,
  kTiffLong8 = 16,
  kTiffSLong8 = 17,
  kTiffIFD8 = 18,
};

// The bytes of one value of a field type; 0 for a type TIFF does not know.
unsigned tiffTypeSize(u16 type);

struct tTiffHeader {
  bool bigEndian = false;
  bool bigTiff = false;
  u64 firstDirectory = 0;

  // The bytes of an offset, of a directory entry and of the entry count
  // that opens a directory.
  unsigned offsetBytes() const { return bigTiff ? 8 : 4; }
  unsigned entryBytes() const { return bigTiff ? 20 : 12; }
  unsigned countBytes() const { return bigTiff ? 8 : 2; }
};

// The most bytes a header takes (BigTIFF's 16).
inline constexpr size_t kTiffHeaderBytes = 16;

// Reads a header from the first bytes of a file: "II*\0" or "MM\0*" and a
// 32-bit offset, or "II+\0" or "MM\0+", offset size 8, 0, and a 64-bit
// offset. False for anything else, or when `size` is short of the form.
bool tiffParseHeader(const u8* bytes, size_t size, tTiffHeader* header);

// One directory entry as stored.
struct tTiffEntry {
  u16 tag = 0;
  u16 type = 0;
  u64 count = 0;
  // count x the type's size; 0 for an unknown type, and UINT64_MAX when
  // the product does not fit.
  u64 valueBytes = 0;
  // Whether the value lies in the entry itself (within its last 4 or 8
  // bytes), else at valueOffset in the file.
  bool isInline = false;
  u64 valueOffset = 0;
  // The entry's own bytes (its first entryBytes()), for a copy that keeps
  // it as it was.
  std::array<u8, 20> stored{};
};

class CTiffDirectory {
 public:
  // Directories hold a few dozen entries; more than this is refused
  // before any of them is read.
  static constexpr u64 kMaxEntries = 4096;

  u64 offset() const { return m_offset; }
  u64 nextOffset() const { return m_next; }
  // Entries in file order.
  const std::vector<tTiffEntry>& entries() const { return m_entries; }
  // The first entry of `tag`, or null.
  const tTiffEntry* find(u16 tag) const;

 private:
  friend class CTiffStructure;
  u64 m_offset = 0;
  u64 m_next = 0;
  std::vector<tTiffEntry> m_entries;
};

class CTiffStructure {
 public:
  // Small reads are served from a window of this many bytes of the
  // stream, read at once: directories and their values mostly lie
  // together.
  static constexpr u64 kWindowBytes = u64(64) << 10;

  // Reads the header from the start of `stream`, which the structure keeps
  // a reference to; false when the stream holds no TIFF header.
  bool open(IDataStream* stream);

  const tTiffHeader& header() const { return m_header; }
  u64 size() const { return m_size; }
  IDataStream* stream() const { return m_stream; }

  // The directory at `offset`; false when it lies outside the stream, is
  // cut, or declares more than kMaxEntries entries.
  bool readDirectory(u64 offset, CTiffDirectory* out) const;
  // The bytes of the entry's value as stored (byte order unchanged); false
  // for a type of unknown size, a value outside the stream, or one of more
  // than `maxBytes` bytes.
  bool readValue(const tTiffEntry& entry, u64 maxBytes, std::vector<u8>* out) const;
  // The value of `tag` in `directory`, as readValue reads it; false when
  // the directory has none.
  bool readTagValue(const CTiffDirectory& directory, u16 tag, u64 maxBytes, std::vector<u8>* out) const;
  // The unsigned integers of a value of type BYTE, SHORT, LONG, IFD, LONG8
  // or IFD8 in the file's byte order; empty for other types.
  std::vector<u64> integers(u16 type, const std::vector<u8>& value) const;

 private:
  bool readBytes(u64 offset, u64 count, u8* out) const;

  CInterfacePtr<IDataStream> m_stream;
  u64 m_size = 0;
  tTiffHeader m_header;
  mutable std::vector<u8> m_window;
  mutable u64 m_windowAt = 0;
};

#endif  // TIFF_IMPORT_READER_TIFF_STRUCTURE_H

// CTiffDirectoryEdit: a change of a TIFF file's first directory made by
// appending. The new values and a new first directory, whose entries are
// the old one's copied byte for byte but for those replaced or added, are
// laid out behind the file's end, and the header's offset of the first
// directory then points at it. The old directory (its bytes left unused),
// every other directory, every value not replaced and the pixel data stay
// where they are, byte for byte; the new directory keeps the old one's
// link to the next.
//
// So a file is whole at every moment of an edit but one, the rewrite of
// the header's offset, a single write of 4 or 8 bytes; the edit of a file
// on disk goes one step further and writes a new file beside it
// (ReplacedFile.h). The layout is described in doc/tiff_write_back.md.

#ifndef TIFF_IMPORT_WRITEBACK_TIFF_DIRECTORY_EDIT_H
#define TIFF_IMPORT_WRITEBACK_TIFF_DIRECTORY_EDIT_H

#include <map>
#include <vector>

#include "IUnknown.h"
#include "reader/TiffStructure.h"
#include "writeback/TiffDirectoryWriter.h"

class IDataStream;

// What an edit adds to the file: bytes appended at its old end, and the
// header's new offset of the first directory.
struct tTiffAppendix {
  u64 at = 0;
  std::vector<u8> bytes;
  u64 headerOffsetAt = 0;
  std::vector<u8> headerOffset;
};

class CTiffDirectoryEdit {
 public:
  // An edit of the first directory of `structure`, read as `first`; both
  // must outlive the edit.
  CTiffDirectoryEdit(const CTiffStructure& structure, const CTiffDirectory& first)
      : m_structure(structure), m_first(first) {}

  // Replaces the entry of `tag`, or adds one, with `count` values of `type`
  // whose bytes (in the file's byte order) are `value`.
  void set(u16 tag, u16 type, u64 count, std::vector<u8> value);
  bool empty() const { return m_changed.empty(); }

  // The appendix of the edit; false when an offset of the new layout
  // passes what the file's form can hold.
  bool layOut(tTiffAppendix* out) const;

  // Appends the appendix to `stream` (whose size is the structure's) and
  // then points the header at it; 1, or 0 with the stream cut back to its
  // old size and its header as it was when a write fails.
  static int applyToStream(const tTiffAppendix& appendix, IDataStream* stream);

 private:
  const CTiffStructure& m_structure;
  const CTiffDirectory& m_first;
  std::map<u16, tTiffNewEntry> m_changed;
};

#endif  // TIFF_IMPORT_WRITEBACK_TIFF_DIRECTORY_EDIT_H

// The TAR header block and the walk through an archive's blocks, on bytes
// alone (no streams), so that the store and the fuzz target read archives
// the same way. Layout of a header block (512 bytes; numbers are octal text,
// or base-256 big-endian binary when the first byte has its top bit set):
//
//   offset  size  field
//        0   100  name (NUL-ended unless it fills the field)
//      100     8  mode
//      124    12  size of the entry's data
//      136    12  modification time, seconds since 1970
//      148     8  checksum: the byte sum with these 8 bytes taken as blanks
//      156     1  type flag ('0' or NUL a file; 'L' a GNU long name for the
//                 next entry; 'x' a pax header for the next entry)
//      257     6  magic ("ustar" NUL for POSIX ustar, "ustar" blank for
//                 GNU, or "GNUtar")
//      345   155  prefix of the name (POSIX ustar only; GNU keeps access
//                 and change times there)
//
// An entry's data follow its header, padded to a multiple of 512 bytes.
// Every field is read through the bounded reader; paths that would leave
// the archive when used as file paths ("..", or "/" in front) are refused
// or made relative.

#ifndef TAR_STORE_TAR_HEADER_H
#define TAR_STORE_TAR_HEADER_H

#include <functional>
#include <string>

#include "OrvanTypes.h"

inline constexpr u32 kTarBlockSize = 512;
// The longest path a long-name or pax record may give; longer records end
// the walk rather than being read into memory.
inline constexpr u32 kTarMaxPathBytes = 65536;

struct tTarHeader {
  u8 bytes[kTarBlockSize];
};

// The octal text of a field: leading bytes up to a NUL or a digit 1 to 7
// skipped, then octal digits added up until a NUL, another byte or the
// field's end. A field beginning with a byte with its top bit set holds a
// big-endian binary number in its other bytes (GNU's large sizes). false
// for a binary number that is negative or wider than 63 bits, and for
// octal text that overflows 64 bits.
bool tarReadNumber(const u8* field, u32 width, u64* value);
// The checksum field against the byte sum of the block (taken once as
// unsigned and once as signed bytes).
bool tarChecksumMatches(const tTarHeader& header);
// The first block of an archive: a mode field with a NUL in its bytes 1 to
// 7 and only octal digits or blanks before the last one, a matching
// checksum, and the "ustar" or "GNUtar" magic or else a type flag outside
// '0' to '7'.
bool tarIsArchiveHeader(const tTarHeader& header);
// The path the header itself names: the POSIX ustar prefix, "/" and the
// name, or the name alone.
std::string tarPathFromHeader(const tTarHeader& header);
// `path` made relative ("/" and "./" in front taken away); false for a path
// with a ".." component, which would lead out of the archive's folder.
bool tarContainedPath(const std::string& path, std::string* relative);
// 1 and the modification time, or 0 when the field cannot be read.
bool tarModificationTime(const tTarHeader& header, u64* seconds);

// One regular file of an archive.
struct tTarEntry {
  tTarHeader header;
  std::string path;  // relative, from a long-name or pax record when one came before
  u64 dataOffset = 0;
  u64 size = 0;
};

// Reads `size` bytes at `offset` of the archive into `out`; false when
// they cannot all be read.
typedef std::function<bool(u64 offset, void* out, u32 size)> tTarBlockReader;

// The walk through an archive's regular files, forward only. Folders,
// links, hidden files (a path beginning with "."), names ending with "/"
// and empty blocks are passed over; a block with a wrong checksum, data
// running past the archive's end or a read that fails ends the walk.
class CTarWalker {
 public:
  CTarWalker(u64 archiveSize, tTarBlockReader read) : m_archiveSize(archiveSize), m_read(std::move(read)) {}
  CTarWalker(const CTarWalker&) = delete;
  CTarWalker& operator=(const CTarWalker&) = delete;

  // The next regular file; false at the end, and from then on.
  bool next(tTarEntry* entry);
  // Where the next header is looked for.
  u64 nextOffset() const { return m_next; }
  // Whether the walk ended before the archive's end: a block with a wrong
  // checksum or size, data or a header running past the end, a failed
  // read. The block it ended at is nextOffset().
  bool broken() const { return m_broken; }

 private:
  // The data of a long-name or pax record (bounded), or false.
  bool readRecordData(u64 offset, u64 size, std::string* data);

  u64 m_archiveSize;
  tTarBlockReader m_read;
  u64 m_next = 0;
  bool m_ended = false;
  bool m_broken = false;
  // The path that a GNU long-name or pax record gave for the next entry.
  std::string m_pendingPath;
  bool m_hasPendingPath = false;
};

#endif  // TAR_STORE_TAR_HEADER_H

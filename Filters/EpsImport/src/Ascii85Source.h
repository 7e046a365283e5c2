// CAscii85Source: the bytes of ASCII85 text read from the PostScript
// section of an EPS file, the JPEG data of a Photoshop EPS.
//
// Line ends, tabs and blanks are skipped; "!" to "u" are base-85 digits,
// five making four bytes, most significant first; "z" for a whole group
// stands for four zero bytes; "~" ends the data (the ">" after it is
// taken too), a final group of two to four digits then giving one to
// three bytes, its missing digits counting as "u". Any other character,
// and a group whose value passes 2^32 - 1, end the data; such a group
// gives no bytes.

#ifndef EPS_ASCII85_SOURCE_H
#define EPS_ASCII85_SOURCE_H

#include "OrvanTypes.h"
#include "PSByteSource.h"

class CAscii85Source {
 public:
  // The bytes each fill delivers at most.
  static constexpr u32 kFillSize = 4096;

  // Reads from the reader's position; the reader must outlive the source
  // and is not to be read from while the source lives.
  explicit CAscii85Source(CPSData* reader) : m_bytes(reader) {}
  CAscii85Source(const CAscii85Source&) = delete;
  CAscii85Source& operator=(const CAscii85Source&) = delete;

  // Up to `room` decoded bytes into `buffer`: their number, 0 once the
  // data have ended.
  u32 fill(u8* buffer, u32 room);
  // Skips `count` decoded bytes: 1, or 0 when the data end first.
  int skip(u64 count);

 private:
  // Decodes the next group into m_group: 0 at the end of the data.
  bool decodeGroup();
  // Turns `digits` digits (2 to 5) of m_digits into bytes.
  bool finishGroup(u32 digits);

  CPSByteSource m_bytes;
  bool m_ended = false;
  u8 m_digits[5] = {};
  u8 m_group[4] = {};
  u32 m_groupSize = 0;
  u32 m_groupAt = 0;
};

#endif  // EPS_ASCII85_SOURCE_H

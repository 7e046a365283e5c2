// CPSByteSource: the bytes of a PostScript section one at a time, for the
// decoders of hex and ASCII85 text. It hands out the bytes of the line
// reader's buffer through the bounded reader, a chunk at a time, instead
// of one read call per byte; the reader's position follows the bytes
// taken when the chunk is used up and when the source goes.

#ifndef EPS_PS_BYTE_SOURCE_H
#define EPS_PS_BYTE_SOURCE_H

#include "CByteReader.h"
#include "OrvanTypes.h"

class CPSData;

class CPSByteSource {
 public:
  // The bytes a chunk holds at most.
  static constexpr u32 kChunkSize = 4096;

  // Takes bytes from the reader's position; the reader must outlive the
  // source and is not to be read from while the source lives.
  explicit CPSByteSource(CPSData* reader) : m_reader(reader) {}
  ~CPSByteSource() { commit(); }
  CPSByteSource(const CPSByteSource&) = delete;
  CPSByteSource& operator=(const CPSByteSource&) = delete;

  // The next byte into *byte: false at the end of the data.
  bool next(u8* byte) {
    if (m_bytes.atEnd() && !refill()) return false;
    *byte = m_bytes.readU8();
    return true;
  }

 private:
  // Moves the reader past the bytes taken.
  void commit();
  bool refill();

  CPSData* m_reader;
  CByteReader m_bytes;
};

#endif  // EPS_PS_BYTE_SOURCE_H

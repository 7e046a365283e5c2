// The checksum that seals a redo file's commit (Core/VlDBEngine/doc/
// redo_journal.md): a commit writes its header and a checksum of its
// records and header, then forces the file to disk once. A crash during
// that one sync may leave any of its blocks old; the checksum tells a
// commit that reached the disk whole from one that did not.
//
// The value depends only on the bytes added, in order, not on how they
// were split between calls. It guards against torn writes, not against
// anyone forging a file: four lanes of 64-bit words, each step a multiply
// and a fold, fast enough to run over every byte a commit writes.

#ifndef REDO_CHECKSUM_H
#define REDO_CHECKSUM_H

#include <cstddef>

#include "ummBytes.h"

class CRedoChecksum {
 public:
  CRedoChecksum();
  void add(const void* bytes, size_t count);
  // The checksum of everything added so far; adding may go on.
  u64 value() const;

 private:
  static constexpr size_t kBlock = 32;
  void addBlock(const u8* block);

  u64 m_lanes[4];
  u8 m_tail[kBlock] = {};
  size_t m_tailLength = 0;
  u64 m_length = 0;
};

#endif  // REDO_CHECKSUM_H

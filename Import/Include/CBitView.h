// CBitView: the bits of a bounded reader's bytes, most significant bit of
// each byte first, as the code streams of LZW and of CCITT fax data pack
// them. Bits past the end read as zero, so a decoder peeks without
// checking and compares its position with bitCount() where its format
// ends.

#ifndef CBIT_VIEW_H
#define CBIT_VIEW_H

#include "CByteReader.h"
#include "OrvanTypes.h"
#include "ummBytes.h"

class CBitView {
 public:
  // Covers the bytes the reader has left; they must outlive the view.
  explicit CBitView(const CByteReader& reader) : m_bytes(reader.current()), m_size(reader.left()) {}
  u64 bitCount() const { return m_size * 8; }
  // The `count` bits at `position` as a number, first bit highest.
  // REQUIRES: 1 <= count <= 25.
  u32 peek(unsigned count, u64 position) const {
    const u64 byte = position >> 3;
    u32 word = 0;
    if (byte + 4 <= m_size) {
      word = ummReadBE32(m_bytes + byte);
    } else {
      for (u64 i = 0; i < 4; ++i) word = word << 8 | (byte + i < m_size ? m_bytes[byte + i] : 0);
    }
    return (word << (position & 7)) >> (32 - count);
  }

 private:
  const u8* m_bytes;
  u64 m_size;
};

#endif  // CBIT_VIEW_H

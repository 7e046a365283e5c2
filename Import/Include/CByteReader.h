// CByteReader: the bounded reader of outside bytes. It reads numbers in a
// given byte order, byte runs, skips and sub-ranges from a span (start,
// length) that it never leaves: a read past the end yields zeros and marks
// the reader failed, so a parser reads a whole record and checks failed()
// once at its end. Lengths and offsets taken from the bytes are compared
// with what is left before they are used. Built on the byte-order helpers
// of ummBytes.h; header-only.

#ifndef C_BYTE_READER_H
#define C_BYTE_READER_H

#include <cstring>

#include "OrvanTypes.h"
#include "ummBytes.h"

class CByteReader {
 public:
  CByteReader(const u8* bytes, u64 length) : m_bytes(bytes), m_length(bytes ? length : 0) {}

  bool failed() const { return m_failed; }
  u64 position() const { return m_position; }
  u64 left() const { return m_length - m_position; }

  u8 readU8() {
    const u8* at = take(1);
    return at ? *at : 0;
  }
  u16 readLE16() {
    const u8* at = take(2);
    return at ? ummReadLE16(at) : 0;
  }
  u32 readLE32() {
    const u8* at = take(4);
    return at ? ummReadLE32(at) : 0;
  }
  u64 readLE64() {
    const u8* at = take(8);
    return at ? ummReadLE64(at) : 0;
  }
  // Copies `count` bytes, or fills the buffer with zeros when fewer are left.
  void readBytes(void* buffer, u64 count) {
    const u8* at = take(count);
    if (at) {
      std::memcpy(buffer, at, count);
    } else if (count) {
      std::memset(buffer, 0, count);
    }
  }
  // The address of the next `count` bytes, which the reader passes; null
  // (and failed) when fewer are left.
  const u8* bytes(u64 count) { return take(count); }
  void skip(u64 count) { take(count); }
  // A reader over the next `count` bytes, which this one passes; an empty,
  // failed reader when fewer are left.
  CByteReader subReader(u64 count) {
    const u8* at = take(count);
    CByteReader sub(at, at ? count : 0);
    sub.m_failed = !at;
    return sub;
  }

 private:
  const u8* take(u64 count) {
    if (m_failed || count > left()) {
      m_failed = true;
      m_position = m_length;
      return nullptr;
    }
    const u8* at = m_bytes + m_position;
    m_position += count;
    return at;
  }

  const u8* m_bytes;
  u64 m_length;
  u64 m_position = 0;
  bool m_failed = false;
};

#endif  // C_BYTE_READER_H

// CByteReader: the one bounded reader of outside bytes. Every parser of a
// file, a packet, a record or a stream's bytes reads through it, new ones
// included, and keeps no byte-order helper of its own.
//
// A reader covers the bytes [start, end) and a position in them. A read
// that needs more bytes than are left reads nothing, answers 0 (a copy
// fills its destination with zeros), moves the position to the end and
// sets the failed mark, which stays: every later read fails alike. So a
// parser reads a whole record without checking each field, then checks
// failed() once and answers its format's error; nothing it does can touch
// memory outside the range. Lengths and offsets taken from the bytes are
// compared with left() before they size anything.
//
// A sub-reader covers the next `count` bytes (a chunk's body, a block of a
// stated length): it fails on its own, and the parent carries on after the
// chunk whatever the chunk's parser did with it.
//
// The integers are those of ummBytes.h (ummReadBE32 and its family), in
// either byte order. A reader does not own its bytes, which must outlive
// it. It is a value: copying one keeps a position to come back to.

#ifndef CBYTE_READER_H
#define CBYTE_READER_H

#include <cassert>
#include <cstring>

#include "OrvanTypes.h"
#include "ummBytes.h"

class CByteReader {
 public:
  // An empty reader, not failed.
  CByteReader() = default;
  // REQUIRES: start <= end, both in (or one past) the same buffer, or both
  // null.
  CByteReader(const void* start, const void* end)
      : m_start(static_cast<const u8*>(start)), m_at(m_start), m_end(static_cast<const u8*>(end)) {}
  CByteReader(const void* start, u64 size) : CByteReader(start, static_cast<const u8*>(start) + size) {}

  // ---- State
  bool failed() const { return m_failed; }
  bool ok() const { return !m_failed; }
  // Sets the failed mark, for a value the format does not allow; the
  // position goes to the end, as after a short read.
  void fail() {
    m_failed = true;
    m_at = m_end;
  }
  u64 size() const { return u64(m_end - m_start); }
  u64 left() const { return u64(m_end - m_at); }
  bool atEnd() const { return m_at == m_end; }
  // The position from the start.
  u64 offset() const { return u64(m_at - m_start); }
  // The bytes at the position (left() of them).
  const u8* current() const { return m_at; }

  // ---- Moving
  // Moves `count` bytes on; fails when fewer are left.
  void skip(u64 count) { (void)take(count); }
  // Moves to `offset` from the start; fails when it lies past the end.
  void seek(u64 offset) {
    if (offset > size()) return fail();
    m_at = m_start + offset;
  }

  // ---- Integers
  u8 readU8() {
    const u8* bytes = take(1);
    return bytes ? bytes[0] : 0;
  }
  u16 readBE16() { return read<u16, 2>(ummReadBE16); }
  u32 readBE24() {
    const u8* bytes = take(3);
    return bytes ? u32(bytes[0]) << 16 | u32(bytes[1]) << 8 | bytes[2] : 0;
  }
  u32 readBE32() { return read<u32, 4>(ummReadBE32); }
  u64 readBE64() { return read<u64, 8>(ummReadBE64); }
  // A big-endian number of `count` bytes, as formats with fields of a
  // stated width store them. REQUIRES: count <= 8.
  u64 readBEN(unsigned count) {
    assert(count <= 8);
    const u8* bytes = take(count);
    u64 value = 0;
    for (unsigned i = 0; bytes && i < count; ++i) value = value << 8 | bytes[i];
    return value;
  }
  u16 readLE16() { return read<u16, 2>(ummReadLE16); }
  u32 readLE32() { return read<u32, 4>(ummReadLE32); }
  u64 readLE64() { return read<u64, 8>(ummReadLE64); }
  // In the byte order a format's own mark chose.
  u16 read16(bool bigEndian) { return bigEndian ? readBE16() : readLE16(); }
  u32 read32(bool bigEndian) { return bigEndian ? readBE32() : readLE32(); }
  u64 read64(bool bigEndian) { return bigEndian ? readBE64() : readLE64(); }

  // ---- Bytes
  // The next `count` bytes, which stay in the range, and the position
  // after them; null (and failed) when fewer are left.
  const u8* readBytes(u64 count) { return take(count); }
  // Copies the next `count` bytes to `out`, or zeros when fewer are left.
  void copyBytes(void* out, u64 count) {
    const u8* bytes = take(count);
    if (bytes) {
      std::memcpy(out, bytes, size_t(count));
    } else if (count) {
      std::memset(out, 0, size_t(count));
    }
  }
  // Whether the next bytes are `count` bytes equal to `expected`; the
  // position stays and nothing fails.
  bool startsWith(const void* expected, u64 count) const {
    return count <= left() && std::memcmp(m_at, expected, size_t(count)) == 0;
  }
  // A reader over the next `count` bytes, and the position after them. When
  // fewer are left, both fail and the sub-reader is empty.
  CByteReader subReader(u64 count) {
    const u8* bytes = take(count);
    if (bytes) return CByteReader(bytes, count);
    CByteReader empty;
    empty.m_failed = true;
    return empty;
  }

 private:
  // The next `count` bytes, moving on; null and failed when fewer are left.
  const u8* take(u64 count) {
    if (count > left()) {
      fail();
      return nullptr;
    }
    const u8* bytes = m_at;
    m_at += count;
    return bytes;
  }
  template <class Value, u64 kSize>
  Value read(Value (*decode)(const u8*)) {
    const u8* bytes = take(kSize);
    return bytes ? decode(bytes) : 0;
  }

  const u8* m_start = nullptr;
  const u8* m_at = nullptr;
  const u8* m_end = nullptr;
  bool m_failed = false;
};

#endif  // CBYTE_READER_H

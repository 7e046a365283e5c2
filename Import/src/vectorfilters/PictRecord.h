// One record of a QuickDraw picture read through its input manager
// (MacPictPixmap.h) and decoded with the bounded reader: the renderer's
// parts read every fixed-size field group this way, so that a cut picture
// leaves a failed reader instead of stale bytes.

#ifndef PICT_RECORD_H
#define PICT_RECORD_H

#include <cassert>

#include "CByteReader.h"
#include "MacPictPixmap.h"

class CPictRecord {
 public:
  // The largest record: a pixel map's fields behind its row bytes.
  static constexpr u32 kMaxBytes = 96;

  // Reads `count` bytes; a failed read leaves the reader failed.
  CPictRecord(const tInputMgr& input, u32 count) {
    assert(count <= kMaxBytes);
    if (input.read(input.userData, m_bytes, count)) {
      m_reader = CByteReader(m_bytes, count);
    } else {
      m_reader.fail();
    }
  }
  CPictRecord(const CPictRecord&) = delete;
  CPictRecord& operator=(const CPictRecord&) = delete;

  CByteReader& reader() { return m_reader; }
  bool failed() const { return m_reader.failed(); }

  int16_t readS16() { return int16_t(m_reader.readBE16()); }
  tPictPoint readPoint() {
    tPictPoint point;
    point.v = readS16();
    point.h = readS16();
    return point;
  }
  tPictRect readRect() {
    tPictRect rect;
    rect.top = readS16();
    rect.left = readS16();
    rect.bottom = readS16();
    rect.right = readS16();
    return rect;
  }
  tPictRGBColor readColor() {
    tPictRGBColor color;
    color.red = m_reader.readBE16();
    color.green = m_reader.readBE16();
    color.blue = m_reader.readBE16();
    return color;
  }

 private:
  u8 m_bytes[kMaxBytes] = {};
  CByteReader m_reader;
};

// An empty rectangle: not top < bottom and left < right.
inline bool pictEmptyRect(const tPictRect& rect) { return rect.top >= rect.bottom || rect.left >= rect.right; }

#endif  // PICT_RECORD_H

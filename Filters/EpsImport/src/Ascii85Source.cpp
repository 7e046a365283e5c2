// The ASCII85 text of a Photoshop EPS's JPEG data (Ascii85Source.h), read
// through the file's line reader one byte at a time.

#include "Ascii85Source.h"


namespace {

bool isSkipped(u8 c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }
bool isDigit85(u8 c) { return c >= '!' && c <= 'u'; }

}  // namespace

bool CAscii85Source::finishGroup(u32 digits) {
  u64 value = 0;
  for (u32 at = 0; at < 5; ++at) value = value * 85 + (at < digits ? m_digits[at] - '!' : 'u' - '!');
  // Five digits reach 85^5 - 1; beyond 32 bits they are no group at all.
  if (value > 0xFFFFFFFFu) return false;
  for (u32 at = 0; at < 4; ++at) m_group[at] = u8(value >> (24 - 8 * at));
  m_groupSize = digits - 1;
  m_groupAt = 0;
  return true;
}

bool CAscii85Source::decodeGroup() {
  u32 digits = 0;
  while (!m_ended) {
    u8 c = 0;
    if (!m_bytes.next(&c)) break;
    if (isSkipped(c)) continue;
    if (c == 'z' && digits == 0) {
      m_group[0] = m_group[1] = m_group[2] = m_group[3] = 0;
      m_groupSize = 4;
      m_groupAt = 0;
      return true;
    }
    if (!isDigit85(c)) {
      u8 end = 0;
      if (c == '~') m_bytes.next(&end);
      break;
    }
    m_digits[digits++] = c;
    if (digits == 5) {
      if (finishGroup(5)) return true;
      m_ended = true;
      return false;
    }
  }
  m_ended = true;
  return digits >= 2 && finishGroup(digits);
}

u32 CAscii85Source::fill(u8* buffer, u32 room) {
  u32 filled = 0;
  while (filled < room) {
    if (m_groupAt == m_groupSize && !decodeGroup()) break;
    while (filled < room && m_groupAt < m_groupSize) buffer[filled++] = m_group[m_groupAt++];
  }
  return filled;
}

int CAscii85Source::skip(u64 count) {
  u8 discarded[kFillSize];
  while (count) {
    const u32 got = fill(discarded, count < kFillSize ? u32(count) : kFillSize);
    if (!got) return 0;
    count -= got;
  }
  return 1;
}

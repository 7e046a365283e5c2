// The checksum of a redo file's commit (RedoChecksum.h).

#include "storage/RedoChecksum.h"

#include <cstring>

namespace {

constexpr u64 kMultiplier = 0x9E3779B97F4A7C15ull;
constexpr u64 kSeeds[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                           0x082EFA98EC4E6C89ull};

// The word's bits spread over the lane, and the lane's high bits folded
// back so that every bit of a word reaches every bit of the value.
u64 mix(u64 lane, u64 word) {
  lane = (lane ^ word) * kMultiplier;
  return lane ^ (lane >> 29);
}

}  // namespace

CRedoChecksum::CRedoChecksum() { std::memcpy(m_lanes, kSeeds, sizeof m_lanes); }

void CRedoChecksum::addBlock(const u8* block) {
  for (int lane = 0; lane < 4; ++lane) m_lanes[lane] = mix(m_lanes[lane], ummReadLE64(block + 8 * lane));
}

void CRedoChecksum::add(const void* bytes, size_t count) {
  const u8* in = static_cast<const u8*>(bytes);
  m_length += count;
  if (m_tailLength > 0) {
    const size_t taken = count < kBlock - m_tailLength ? count : kBlock - m_tailLength;
    std::memcpy(m_tail + m_tailLength, in, taken);
    m_tailLength += taken;
    in += taken;
    count -= taken;
    if (m_tailLength < kBlock) return;
    addBlock(m_tail);
    m_tailLength = 0;
  }
  for (; count >= kBlock; in += kBlock, count -= kBlock) addBlock(in);
  std::memcpy(m_tail, in, count);
  m_tailLength = count;
}

u64 CRedoChecksum::value() const {
  // The tail padded with zeros and the length, so that bytes of zeros at
  // the end still count.
  u64 lanes[4];
  std::memcpy(lanes, m_lanes, sizeof lanes);
  u8 last[kBlock] = {};
  std::memcpy(last, m_tail, m_tailLength);
  for (int lane = 0; lane < 4; ++lane) lanes[lane] = mix(lanes[lane], ummReadLE64(last + 8 * lane));
  u64 value = mix(m_length, lanes[0]);
  for (int lane = 1; lane < 4; ++lane) value = mix(value, lanes[lane]);
  return value;
}

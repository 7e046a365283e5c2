// Bit strings (ummBits.h). Bit n lies in byte n / 8 under 0x80 >> (n % 8).

#include "ummBits.h"

#include <bit>
#include <cstdint>

namespace {

constexpr unsigned char maskOf(u64 bit) { return static_cast<unsigned char>(0x80u >> (bit & 7)); }

void putBit(unsigned char* bytes, u64 bit, bool value) {
  if (value) {
    bytes[bit >> 3] |= maskOf(bit);
  } else {
    bytes[bit >> 3] &= static_cast<unsigned char>(~maskOf(bit));
  }
}

// Sets (value true) or clears the run [first, first + count).
void fillBits(void* buffer, u32 first, u32 count, bool value) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  const u64 end = u64(first) + count;
  u64 bit = first;
  for (; bit < end && (bit & 7) != 0; ++bit) putBit(bytes, bit, value);
  for (; bit + 8 <= end; bit += 8) bytes[bit >> 3] = value ? 0xFF : 0x00;
  for (; bit < end; ++bit) putBit(bytes, bit, value);
}

// The first bit of the run whose value is `wanted`, or first + count.
u32 findBit(const void* buffer, u32 first, u32 count, bool wanted) {
  auto* bytes = static_cast<const unsigned char*>(buffer);
  const u64 end = u64(first) + count;
  u64 bit = first;
  while (bit < end) {
    if ((bit & 7) == 0 && bit + 8 <= end) {
      // Skip whole bytes that cannot hold the bit looked for.
      const unsigned char byte = bytes[bit >> 3];
      const unsigned char candidates = wanted ? byte : static_cast<unsigned char>(~byte);
      if (candidates == 0) {
        bit += 8;
        continue;
      }
      return u32(bit + std::countl_zero(candidates));
    }
    if (((bytes[bit >> 3] & maskOf(bit)) != 0) == wanted) return u32(bit);
    ++bit;
  }
  return u32(end);
}

}  // namespace

int ummTestBit(const void* buffer, u32 bit) {
  return (static_cast<const unsigned char*>(buffer)[bit >> 3] & maskOf(bit)) != 0;
}

void ummSetBit(void* buffer, u32 bit) { putBit(static_cast<unsigned char*>(buffer), bit, true); }

void ummClearBit(void* buffer, u32 bit) { putBit(static_cast<unsigned char*>(buffer), bit, false); }

void ummSetBits(void* buffer, u32 first, u32 count) { fillBits(buffer, first, count, true); }

void ummClearBits(void* buffer, u32 first, u32 count) { fillBits(buffer, first, count, false); }

u32 ummGetBits(const void* buffer, u32 first, u32 count) {
  if (count == 0) return 0;
  auto* bytes = static_cast<const unsigned char*>(buffer) + (first >> 3);
  const u32 offset = first & 7;
  const u32 byteCount = (offset + count + 7) / 8;  // at most 5
  u64 window = 0;
  for (u32 i = 0; i < byteCount; ++i) window = (window << 8) | bytes[i];
  const u32 unused = byteCount * 8 - offset - count;
  return u32((window >> unused) & ((u64(1) << count) - 1));
}

void ummPutBits(u32 value, void* buffer, u32 first, u32 count) {
  if (count == 0) return;
  auto* bytes = static_cast<unsigned char*>(buffer) + (first >> 3);
  const u32 offset = first & 7;
  const u32 byteCount = (offset + count + 7) / 8;
  const u32 unused = byteCount * 8 - offset - count;
  const u64 mask = ((u64(1) << count) - 1) << unused;
  const u64 bits = (u64(value) << unused) & mask;
  for (u32 i = 0; i < byteCount; ++i) {
    const u32 shift = 8 * (byteCount - 1 - i);
    const auto byteMask = static_cast<unsigned char>(mask >> shift);
    bytes[i] = static_cast<unsigned char>((bytes[i] & ~byteMask) | ((bits >> shift) & byteMask));
  }
}

u32 ummCountBits(const void* buffer, u32 first, u32 count) {
  auto* bytes = static_cast<const unsigned char*>(buffer);
  const u64 end = u64(first) + count;
  u32 total = 0;
  u64 bit = first;
  for (; bit < end && (bit & 7) != 0; ++bit) total += (bytes[bit >> 3] & maskOf(bit)) != 0;
  for (; bit + 8 <= end; bit += 8) total += std::popcount(bytes[bit >> 3]);
  for (; bit < end; ++bit) total += (bytes[bit >> 3] & maskOf(bit)) != 0;
  return total;
}

void ummCopyBits(const void* source, u32 sourceFirst, void* destination, u32 destinationFirst, u32 count) {
  auto* from = static_cast<const unsigned char*>(source) + (sourceFirst >> 3);
  auto* to = static_cast<unsigned char*>(destination) + (destinationFirst >> 3);
  const u32 fromBit = sourceFirst & 7;
  const u32 toBit = destinationFirst & 7;
  const u32 whole = count / 32;
  const u32 rest = count % 32;

  // A destination that lies before its source is copied from the start; one
  // that lies after it from the end, so an overlapping run is never read
  // after it was overwritten.
  const bool forward =
      reinterpret_cast<uintptr_t>(to) < reinterpret_cast<uintptr_t>(from) || (to == from && toBit < fromBit);
  if (forward) {
    for (u32 i = 0; i < whole; ++i) ummPutBits(ummGetBits(from, fromBit + 32 * i, 32), to, toBit + 32 * i, 32);
    ummPutBits(ummGetBits(from, fromBit + 32 * whole, rest), to, toBit + 32 * whole, rest);
  } else {
    for (u32 i = whole; i-- > 0;) {
      const u32 at = rest + 32 * i;
      ummPutBits(ummGetBits(from, fromBit + at, 32), to, toBit + at, 32);
    }
    ummPutBits(ummGetBits(from, fromBit, rest), to, toBit, rest);
  }
}

u32 ummFind0inBits(const void* buffer, u32 first, u32 count) { return findBit(buffer, first, count, false); }

u32 ummFind1inBits(const void* buffer, u32 first, u32 count) { return findBit(buffer, first, count, true); }

// The changed byte ranges of a redo file's page (RedoRanges.h).

#include "storage/RedoRanges.h"

#include <bit>
#include <cstring>

#include "CByteReader.h"

namespace {

// The bytes compared at a time while a page's bytes are unchanged.
constexpr unsigned kEqualStretch = 256;

// The bits that differ between the eight bytes at `a` and at `b`, the
// byte at the lower address in the lower bits.
u64 differingBits(const u8* a, const u8* b) {
  u64 x = 0, y = 0;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  const u64 bits = x ^ y;
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(bits);
  return bits;
}

// Whether the eight bytes at `a` and `b` are equal, in one load each.
bool sameWord(const u8* a, const u8* b) { return differingBits(a, b) == 0; }

void appendRange(const u8* after, unsigned start, unsigned end, std::vector<u8>* out) {
  u8 header[kRedoRangeHeader];
  ummWriteBE32(header, start);
  ummWriteBE32(header + 4, end - start);
  out->insert(out->end(), header, header + sizeof header);
  out->insert(out->end(), after + start, after + end);
}

// Whether each of the eight bytes at `a` differs from its byte at `b`.
bool allBytesDiffer(const u8* a, const u8* b) {
  constexpr u64 kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const u64 bits = differingBits(a, b);
  return ((bits - kLow) & ~bits & kHigh) == 0;
}

// Where a range that reaches `end` stops: before the first gap of a
// header's length of equal bytes, or at the page's end. A gap shorter than
// a header costs less inside the range than as the start of another. The
// words of a page whose bytes moved mostly differ in every byte, so no gap
// can begin in them, and they are passed in large steps; a word with an
// equal byte is passed up to its last changed one.
unsigned rangeEnd(const u8* before, const u8* after, unsigned end, unsigned size) {
  static_assert(kRedoRangeHeader == sizeof(u64));
  while (end + kRedoRangeHeader <= size) {
    if (end + 4 * kRedoRangeHeader <= size && allBytesDiffer(before + end, after + end) &&
        allBytesDiffer(before + end + 8, after + end + 8) && allBytesDiffer(before + end + 16, after + end + 16) &&
        allBytesDiffer(before + end + 24, after + end + 24)) {
      end += 4 * kRedoRangeHeader;
      continue;
    }
    const u64 bits = differingBits(before + end, after + end);
    if (bits == 0) return end;
    end += unsigned(std::bit_width(bits) + 7) / 8;
  }
  for (unsigned j = end; j < size; ++j) {
    if (before[j] != after[j]) end = j + 1;
  }
  return end;
}

}  // namespace

void encodeChangedRanges(const u8* before, const u8* after, unsigned size, std::vector<u8>* out) {
  unsigned i = 0;
  while (i < size) {
    // Most of a page a commit writes is as it was: the C library compares
    // long stretches faster than a loop of words.
    while (i + kEqualStretch <= size && std::memcmp(before + i, after + i, kEqualStretch) == 0) i += kEqualStretch;
    while (i + 8 <= size && sameWord(before + i, after + i)) i += 8;
    while (i < size && before[i] == after[i]) ++i;
    if (i == size) return;
    const unsigned start = i;
    const unsigned end = rangeEnd(before, after, i + 1, size);
    appendRange(after, start, end, out);
    i = end;
  }
}

int applyChangedRanges(const u8* body, u64 length, u8* page, unsigned size) {
  return visitChangedRanges(body, length, size, [page](unsigned offset, const u8* bytes, unsigned count) {
    if (page) std::memcpy(page + offset, bytes, count);
    return 1;
  });
}

int visitChangedRanges(const u8* body, u64 length, unsigned size, const tRangeVisitor& visit) {
  CByteReader ranges(body, length);
  while (!ranges.atEnd()) {
    const u32 offset = ranges.readBE32();
    const u32 count = ranges.readBE32();
    if (ranges.failed() || offset > size || count > size - offset || count > ranges.left()) return 0;
    if (!visit(offset, ranges.readBytes(count), count)) return 0;
  }
  return 1;
}

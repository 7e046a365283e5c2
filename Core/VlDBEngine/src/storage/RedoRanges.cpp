// The changed byte ranges of a redo file's page (RedoRanges.h).

#include "storage/RedoRanges.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bit k set when byte k of the 32 at `a` equals its byte at `b`. A leaf
// whose entries moved is one range from the move to its end: every byte of
// it passes here.
#if defined(__SSE2__)
u32 equalBytes16(const u8* a, const u8* b) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return u32(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
}

u32 equalBytes32(const u8* a, const u8* b) { return equalBytes16(a, b) | equalBytes16(a + 16, b + 16) << 16; }
#else
// The highest bit of each byte of a word, and the factor that gathers the
// lowest bits of its bytes into its top byte.
constexpr u64 kHighBits = 0x8080808080808080ull;
constexpr u64 kGatherBytes = 0x0102040810204080ull;

// Bit k set when byte k at `a` equals byte k at `b`.
unsigned equalBytes(const u8* a, const u8* b) {
  const u64 bits = differingBits(a, b);
  const u64 equal = ~(((bits & ~kHighBits) + ~kHighBits) | bits) & kHighBits;
  return unsigned((equal >> 7) * kGatherBytes >> 56) & 0xFFu;
}

u32 equalBytes32(const u8* a, const u8* b) {
  return u32(equalBytes(a, b)) | u32(equalBytes(a + 8, b + 8)) << 8 | u32(equalBytes(a + 16, b + 16)) << 16 |
         u32(equalBytes(a + 24, b + 24)) << 24;
}
#endif

// Where a range that reaches `end` stops: before the first gap of a
// header's length of equal bytes, or at the page's end. A gap shorter than
// a header costs less inside the range than as the start of another. The
// range is passed 32 bytes at a time, whatever its bytes: a gap is a run
// of eight set bits in their mask of equal bytes, the equal bytes that end
// one stretch counted in front of the next.
unsigned rangeEnd(const u8* before, const u8* after, unsigned end, unsigned size) {
  static_assert(kRedoRangeHeader == 8);
  constexpr unsigned kStretch = 32;
  unsigned run = 0;  // equal bytes just before `end`, after a changed one
  while (end + kStretch <= size) {
    // Bit i: byte end - run + i is equal.
    const u64 equal = u64(equalBytes32(before + end, after + end)) << run | ((u64(1) << run) - 1);
    u64 gaps = equal & equal >> 1;
    gaps &= gaps >> 2;
    gaps &= gaps >> 4;
    // A gap that begins in the last seven bytes may go on past them.
    gaps &= (u64(1) << (run + kStretch - kRedoRangeHeader + 1)) - 1;
    if (gaps) return end - run + unsigned(std::countr_zero(gaps));
    run = unsigned(std::countl_one(u32(equal >> run)));
    end += kStretch;
  }
  // Less than a stretch is left after the run.
  end -= run;
  for (unsigned j = end; j < size && j - end < kRedoRangeHeader; ++j) {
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

unsigned piecesOf(unsigned offset, unsigned count, unsigned size) {
  constexpr unsigned kAll = (1u << kPagePieces) - 1;
  if (count == 0 || size < kPagePieces) return count ? kAll : 0;
  const unsigned piece = size / kPagePieces;
  const unsigned first = std::min(offset / piece, kPagePieces - 1);
  const unsigned last = std::min((offset + count - 1) / piece, kPagePieces - 1);
  return (kAll >> (kPagePieces - 1 - last)) & (kAll << first);
}

unsigned changedPieces(const u8* body, u64 length, unsigned size) {
  unsigned pieces = 0;
  const int whole = visitChangedRanges(body, length, size, [&](unsigned offset, const u8*, unsigned count) {
    pieces |= piecesOf(offset, count, size);
    return 1;
  });
  return whole ? pieces : (1u << kPagePieces) - 1;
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

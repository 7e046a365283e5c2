// The changed byte ranges of a redo file's page (RedoRanges.h).

#include "storage/RedoRanges.h"

#include <cstring>

#include "CByteReader.h"

namespace {

// Whether the eight bytes at `a` and `b` are equal, in one load each.
bool sameWord(const u8* a, const u8* b) {
  u64 x = 0, y = 0;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

void appendRange(const u8* after, unsigned start, unsigned end, std::vector<u8>* out) {
  u8 header[kRedoRangeHeader];
  ummWriteBE32(header, start);
  ummWriteBE32(header + 4, end - start);
  out->insert(out->end(), header, header + sizeof header);
  out->insert(out->end(), after + start, after + end);
}

}  // namespace

void encodeChangedRanges(const u8* before, const u8* after, unsigned size, std::vector<u8>* out) {
  unsigned i = 0;
  while (i < size) {
    while (i + 8 <= size && sameWord(before + i, after + i)) i += 8;
    while (i < size && before[i] == after[i]) ++i;
    if (i == size) return;
    const unsigned start = i;
    unsigned end = i + 1;
    // A gap shorter than a header costs less inside the range than as the
    // start of another.
    for (unsigned j = end; j < size && j - end < kRedoRangeHeader; ++j) {
      if (before[j] != after[j]) end = j + 1;
    }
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

// The changed byte ranges of a redo file's page (RedoRanges.h).

#include "storage/RedoRanges.h"

#include <cstring>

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
  u64 at = 0;
  while (at < length) {
    if (length - at < kRedoRangeHeader) return 0;
    const u32 offset = ummReadBE32(body + at);
    const u32 count = ummReadBE32(body + at + 4);
    at += kRedoRangeHeader;
    if (offset > size || count > size - offset || count > length - at) return 0;
    if (page) std::memcpy(page + offset, body + at, count);
    at += count;
  }
  return 1;
}

// The LZW codec (ulzLZW.h).
//
// The encoder keeps its dictionary as a tree of sorted sibling lists in a
// fixed table, so a lookup walks only the children of the current prefix and
// stops at the first greater byte. The decoder stores no strings: each entry
// points into the output already produced.

#include "ulzLZW.h"

#include <climits>
#include <cstring>

#include "ommMemory.h"
#include "ummBits.h"

namespace {

constexpr u32 kClearCode = 256;
constexpr u32 kEndCode = 257;
constexpr u32 kFirstFreeCode = 258;
constexpr u32 kLastEntry = 4092;  // the table is cleared once this entry is in use
constexpr u32 kTableSize = 4096;
constexpr u32 kMinWidth = 9;
constexpr u16 kNone = 0xFFFF;

// Writes codes most significant bit first, keeping the bits of the last byte
// that no code covers.
class CodeWriter {
 public:
  explicit CodeWriter(unsigned char* out) : out_(out) {}

  void put(u32 code, u32 width) {
    ummPutBits(code, out_ + (bit_ >> 3), u32(bit_ & 7), width);
    bit_ += width;
  }

  // One past the last byte any code touched.
  unsigned char* end() const { return out_ + (bit_ + 7) / 8; }

 private:
  unsigned char* out_;
  u64 bit_ = 0;
};

// Reads codes most significant bit first. A bounded reader fails instead of
// reading a code that runs past its input.
class CodeReader {
 public:
  CodeReader(const unsigned char* in, u64 lengthInBits) : in_(in), limit_(lengthInBits) {}

  bool get(u32 width, u32* code) {
    if (bit_ + width > limit_) return false;
    *code = ummGetBits(in_ + (bit_ >> 3), u32(bit_ & 7), width);
    bit_ += width;
    return true;
  }

 private:
  const unsigned char* in_;
  u64 limit_;
  u64 bit_ = 0;
};

struct EncoderEntry {
  u16 byte;
  u16 sibling;
  u16 child;
};
static_assert(sizeof(EncoderEntry) == 6);

// Entries 0-255 are the single bytes, linked in ascending order as the
// children of the clear code, which serves as the root.
void resetEncoderTable(EncoderEntry* table) {
  for (u32 k = 0; k < 256; ++k) table[k] = {u16(k), u16(k == 255 ? kNone : k + 1), kNone};
  table[kClearCode] = {0, kNone, 0};
}

struct DecoderEntry {
  const unsigned char* start;
  u16 length;
};

struct ByteValues {
  unsigned char value[256];
  constexpr ByteValues() : value() {
    for (int i = 0; i < 256; ++i) value[i] = static_cast<unsigned char>(i);
  }
};
constexpr ByteValues kByteValues;

// Decodes into exactly `length` bytes, up to and including the end code. The
// rules on width, reset and the code that names the entry not yet complete
// mirror the encoder's, one entry later.
int decode(CodeReader& reader, unsigned char* destination, u32 length) {
  void* block;
  if (!ommNewPtr(kTableSize * sizeof(DecoderEntry), &block)) return 0;
  auto* table = static_cast<DecoderEntry*>(block);
  for (u32 k = 0; k < 256; ++k) table[k] = {&kByteValues.value[k], 1};

  unsigned char* out = destination;
  unsigned char* const end = destination + length;
  bool failed = false;
  // Copies as much of the string as fits; a string cut short fails.
  auto emit = [&](const unsigned char* start, u32 count) {
    const u32 room = u32(end - out);
    if (count > room) {
      count = room;
      failed = true;
    }
    if (count == 0) return;  // an empty destination may have no address
    std::memcpy(out, start, count);
    out += count;
  };

  u32 width = kMinWidth, limit = 512, nextFree = kFirstFreeCode;
  u32 code;
  const unsigned char* previousStart = nullptr;
  u32 previousLength = 0;
  if (!reader.get(width, &code) || code != kClearCode) failed = true;

  // A full destination still needs the end code (after a clear code, when
  // the encoder's table filled with the last string): a stream that goes on
  // or stops short of it is damaged.
  while (!failed && code != kEndCode) {
    const unsigned char* start = out;
    if (code == kClearCode) {
      width = kMinWidth;
      limit = 512;
      nextFree = kFirstFreeCode;
      if (!reader.get(width, &code)) {
        failed = true;
        break;
      }
      if (code == kEndCode) break;
      // Right after a clear only single bytes name an entry.
      if (code >= kClearCode) {
        failed = true;
        break;
      }
      emit(table[code].start, table[code].length);
    } else {
      if (code > nextFree) {
        failed = true;
        break;
      }
      if (code < nextFree) {
        emit(table[code].start, table[code].length);
        // The new entry is the previous string plus the first byte of this
        // one, which lies right behind it in the output.
        table[nextFree] = {previousStart, u16(previousLength + 1)};
      } else {
        emit(previousStart, previousLength);
        emit(previousStart, 1);
        table[nextFree] = {start, u16(previousLength + 1)};
      }
      if (++nextFree >= limit - 1) {
        ++width;
        limit *= 2;
        if (limit > kTableSize) failed = true;
      }
    }
    previousStart = start;
    previousLength = u32(out - start);
    if (failed) break;
    if (!reader.get(width, &code)) failed = true;
  }

  ommDisposePtr(table);
  return !failed && out == end;
}

}  // namespace

unsigned char* ulzCompressLZW(unsigned char** source, unsigned char** destination, int sourceLength) {
  void* block;
  if (!ommNewPtr(kTableSize * sizeof(EncoderEntry), &block)) return *destination;
  auto* table = static_cast<EncoderEntry*>(block);
  resetEncoderTable(table);

  CodeWriter writer(*destination);
  u32 width = kMinWidth, limit = 512, nextFree = kFirstFreeCode;
  writer.put(kClearCode, width);

  const unsigned char* in = *source;
  const unsigned char* const inEnd = in + (sourceLength > 0 ? sourceLength : 0);
  u32 omega = kClearCode;
  while (in < inEnd) {
    const unsigned char c = *in;
    u16* link = &table[omega].child;
    while (*link != kNone && table[*link].byte < c) link = &table[*link].sibling;
    if (*link != kNone && table[*link].byte == c) {
      omega = *link;
      ++in;
      continue;
    }
    writer.put(omega, width);
    table[nextFree] = {c, *link, kNone};
    *link = u16(nextFree);
    if (++nextFree == limit) {
      ++width;
      limit *= 2;
    } else if (nextFree > kLastEntry) {
      writer.put(kClearCode, width);
      resetEncoderTable(table);
      width = kMinWidth;
      limit = 512;
      nextFree = kFirstFreeCode;
    }
    omega = c;
    ++in;
  }

  if (omega != kClearCode) {
    writer.put(omega, width);
    // The end code's width follows the rule as if this last code had added
    // an entry, as the decoder sees it.
    if (nextFree + 1 >= limit) {
      ++width;
    } else if (nextFree + 1 > kLastEntry) {
      writer.put(kClearCode, width);
      width = kMinWidth;
    }
  }
  writer.put(kEndCode, width);

  ommDisposePtr(table);
  *source = const_cast<unsigned char*>(inEnd);
  *destination = writer.end();
  return *destination;
}

int ulzDecompressLZW(const unsigned char* source, unsigned char* destination, int destinationLength) {
  CodeReader reader(source, UINT64_MAX);
  return decode(reader, destination, destinationLength > 0 ? u32(destinationLength) : 0);
}

int ulzDecompressLZWBounded(const unsigned char* source, u32 sourceLength, unsigned char* destination,
                            int destinationLength) {
  CodeReader reader(source, u64(sourceLength) * 8);
  return decode(reader, destination, destinationLength > 0 ? u32(destinationLength) : 0);
}

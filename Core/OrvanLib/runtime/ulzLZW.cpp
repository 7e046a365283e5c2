// The LZW codec (ulzLZW.h).
//
// The encoder finds the extension of its current string in an open-address
// hash table keyed by (prefix code, byte), one probe in the common case; the
// table holds at most 3835 entries in 8192 slots. The decoder stores no
// strings: each entry points into the output already produced, and short
// strings are copied in one fixed-size move when the destination has room
// behind them. Both keep their codes in a 64-bit bit buffer. Neither changes
// what is written: the dictionary, the code widths and the resets are those
// of the format.

#include "ulzLZW.h"

#include <climits>
#include <cstring>

#include "ommMemory.h"

namespace {

constexpr u32 kClearCode = 256;
constexpr u32 kEndCode = 257;
constexpr u32 kFirstFreeCode = 258;
constexpr u32 kLastEntry = 4092;  // the table is cleared once this entry is in use
constexpr u32 kTableSize = 4096;
constexpr u32 kMinWidth = 9;

// Writes codes most significant bit first, keeping the bits of the last byte
// that no code covers.
class CodeWriter {
 public:
  explicit CodeWriter(unsigned char* out) : out_(out) {}

  void put(u32 code, u32 width) {
    pending_ = (pending_ << width) | code;
    count_ += width;
    while (count_ >= 8) {
      count_ -= 8;
      *out_++ = static_cast<unsigned char>(pending_ >> count_);
    }
  }

  // Writes the bits of a last byte that no code fills, and returns one past
  // the last byte any code touched.
  unsigned char* finish() {
    if (count_ == 0) return out_;
    const unsigned shift = 8 - count_;
    const auto covered = static_cast<unsigned char>(0xFF << shift);
    *out_ = static_cast<unsigned char>((*out_ & ~covered) | ((pending_ << shift) & covered));
    return out_ + 1;
  }

 private:
  unsigned char* out_;
  u64 pending_ = 0;  // the low count_ bits are still to be written
  u32 count_ = 0;
};

// Reads codes most significant bit first, touching only the bytes that hold
// the code's bits. A bounded reader fails instead of reading a code that
// runs past its input.
class CodeReader {
 public:
  CodeReader(const unsigned char* in, u64 lengthInBits) : in_(in), limit_(lengthInBits) {}

  bool get(u32 width, u32* code) {
    if (bit_ + width > limit_) return false;
    const unsigned char* const p = in_ + (bit_ >> 3);
    // A code of at most 12 bits spans two bytes, or three from a late offset.
    const u32 span = u32(bit_ & 7) + width;
    u32 window = (u32(p[0]) << 8) | p[1];
    u32 unused = 16 - span;
    if (span > 16) {
      window = (window << 8) | p[2];
      unused += 8;
    }
    *code = (window >> unused) & ((1u << width) - 1);
    bit_ += width;
    return true;
  }

 private:
  const unsigned char* in_;
  u64 limit_;
  u64 bit_ = 0;
};

// The encoder's dictionary: slot = key << 12 | code, with key = prefix code
// << 8 | byte (20 bits) and a code of 258 or more, so 0 is a free slot.
constexpr u32 kHashBits = 13;
constexpr u32 kHashSlots = 1u << kHashBits;

inline u32 hashSlot(u32 key) { return (key * 2654435761u) >> (32 - kHashBits); }

struct EncoderTable {
  u32* slots;

  void clear() { std::memset(slots, 0, kHashSlots * sizeof(u32)); }

  // The code of string `prefix` + `byte`, or 0 with *free at the slot where
  // it would go.
  u32 find(u32 key, u32** free) const {
    for (u32 at = hashSlot(key);; at = (at + 1) & (kHashSlots - 1)) {
      const u32 slot = slots[at];
      if (slot == 0) {
        *free = &slots[at];
        return 0;
      }
      if ((slot >> 12) == key) return slot & 0xFFF;
    }
  }
};

struct DecoderEntry {
  const unsigned char* start;
  u32 length;
};

// Strings this long or shorter are moved in one fixed-size copy.
constexpr u32 kShortString = 16;

// The single-byte strings, followed by room for a fixed-size copy.
struct ByteValues {
  unsigned char value[256 + kShortString];
  constexpr ByteValues() : value() {
    for (int i = 0; i < 256; ++i) value[i] = static_cast<unsigned char>(i);
  }
};
constexpr ByteValues kByteValues;

// Appends decoded strings to the destination, failing a string cut short.
class Output {
 public:
  Output(unsigned char* destination, u32 length) : out_(destination), end_(destination + length) {}

  // Copies as much of the string as fits; false when it did not fit whole.
  // The string lies wholly before the output position (in the output or the
  // single bytes), and the fixed-size copy reads at most kShortString bytes
  // from its start, which stay inside the destination or the single bytes.
  bool append(const unsigned char* start, u32 count) {
    const u32 room = u32(end_ - out_);
    if (count <= kShortString && room >= kShortString) {
      std::memmove(out_, start, kShortString);
      out_ += count;
      return true;
    }
    const bool whole = count <= room;
    if (!whole) count = room;
    if (count != 0) std::memcpy(out_, start, count);  // an empty destination may have no address
    out_ += count;
    return whole;
  }

  unsigned char* position() const { return out_; }
  bool full() const { return out_ == end_; }

 private:
  unsigned char* out_;
  unsigned char* const end_;
};

// Decodes into exactly `length` bytes, up to and including the end code. The
// rules on width, reset and the code that names the entry not yet complete
// mirror the encoder's, one entry later.
int decode(CodeReader& reader, unsigned char* destination, u32 length) {
  void* block;
  if (!ommNewPtr(kTableSize * sizeof(DecoderEntry), &block)) return 0;
  auto* table = static_cast<DecoderEntry*>(block);
  for (u32 k = 0; k < 256; ++k) table[k] = {&kByteValues.value[k], 1};

  Output out(destination, length);
  u32 width = kMinWidth, limit = 512, nextFree = kFirstFreeCode;
  u32 code;
  const unsigned char* previousStart = nullptr;
  u32 previousLength = 0;
  bool failed = !reader.get(width, &code) || code != kClearCode;

  // A full destination still needs the end code (after a clear code, when
  // the encoder's table filled with the last string): a stream that goes on
  // or stops short of it is damaged.
  while (!failed && code != kEndCode) {
    const unsigned char* const start = out.position();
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
      failed = !out.append(table[code].start, 1);
    } else {
      if (code > nextFree) {
        failed = true;
        break;
      }
      if (code < nextFree) {
        failed = !out.append(table[code].start, table[code].length);
        // The new entry is the previous string plus the first byte of this
        // one, which lies right behind it in the output.
        table[nextFree] = {previousStart, previousLength + 1};
      } else {
        failed = !out.append(previousStart, previousLength) || !out.append(previousStart, 1);
        table[nextFree] = {start, previousLength + 1};
      }
      if (++nextFree >= limit - 1) {
        ++width;
        limit *= 2;
        if (limit > kTableSize) failed = true;
      }
    }
    previousStart = start;
    previousLength = u32(out.position() - start);
    if (!failed && !reader.get(width, &code)) failed = true;
  }

  ommDisposePtr(table);
  return !failed && out.full();
}

}  // namespace

unsigned char* ulzCompressLZW(unsigned char** source, unsigned char** destination, int sourceLength) {
  void* block;
  if (!ommNewPtr(kHashSlots * sizeof(u32), &block)) return *destination;
  EncoderTable table{static_cast<u32*>(block)};
  table.clear();

  CodeWriter writer(*destination);
  u32 width = kMinWidth, limit = 512, nextFree = kFirstFreeCode;
  writer.put(kClearCode, width);

  const unsigned char* in = *source;
  const unsigned char* const inEnd = in + (sourceLength > 0 ? sourceLength : 0);
  if (in < inEnd) {
    // The pending string: its code, a single byte to begin with.
    u32 omega = *in++;
    while (in < inEnd) {
      const u32 key = (omega << 8) | *in;
      u32* free = nullptr;
      if (const u32 code = table.find(key, &free)) {
        omega = code;
        ++in;
        continue;
      }
      writer.put(omega, width);
      *free = (key << 12) | nextFree;
      if (++nextFree == limit) {
        ++width;
        limit *= 2;
      } else if (nextFree > kLastEntry) {
        writer.put(kClearCode, width);
        table.clear();
        width = kMinWidth;
        limit = 512;
        nextFree = kFirstFreeCode;
      }
      omega = *in++;
    }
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

  ommDisposePtr(block);
  *source = const_cast<unsigned char*>(inEnd);
  *destination = writer.finish();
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

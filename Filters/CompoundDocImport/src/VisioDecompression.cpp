// The decompression of Visio drawing streams (VisioDecompression.h).

#include "VisioDecompression.h"

#include <new>

#include "CByteReader.h"
#include "IDataStream.h"
#include "StreamBytes.h"
#include "uerErrors.h"

namespace {

constexpr unsigned kRingSize = 4096;
constexpr unsigned kRingMask = kRingSize - 1;
// A reference counts from 18 bytes before the ring's first write position.
constexpr unsigned kReferenceBias = 18;
constexpr unsigned kShortestCopy = 3;
constexpr unsigned kItemsPerFlag = 8;

// Output leaves through put, which appends each byte and also stores it in the ring, so the ring
// holds the last 4096 bytes put, with zeros where nothing was written yet. The vector is borrowed
// and must outlive the decoder.
class CRingDecoder {
 public:
  explicit CRingDecoder(std::vector<u8>* out) : m_out(out) {}

  void put(u8 byte) {
    m_out->push_back(byte);
    m_ring[m_write] = byte;
    m_write = (m_write + 1) & kRingMask;
  }

  // One byte at a time, so that a copy may repeat what it has just written.
  void copy(u8 b0, u8 b1) {
    // The high nibble of b1 gives bits 8 to 11 of the position: 0xEE, 0xF3 means 0xFEE, which plus
    // 18 wraps to ring index 0, and the low nibble 3 a length of 6.
    const unsigned position = b0 + (unsigned(b1 & 0xF0) << 4);
    const unsigned length = (b1 & 0x0F) + kShortestCopy;
    unsigned from = (position + kReferenceBias) & kRingMask;
    for (unsigned i = 0; i < length; ++i, from = (from + 1) & kRingMask) put(m_ring[from]);
  }

 private:
  std::vector<u8>* m_out;
  u8 m_ring[kRingSize] = {};
  unsigned m_write = 0;
};

void decode(CByteReader& reader, CRingDecoder& decoder) {
  while (!reader.atEnd()) {
    const u8 flags = reader.readU8();
    // The last flag byte may announce fewer than eight items, so the end is tested before each.
    for (unsigned bit = 0; bit < kItemsPerFlag && !reader.atEnd(); ++bit) {
      if (flags & (1u << bit)) {
        decoder.put(reader.readU8());
      } else if (reader.left() < 2) {
        return;
      } else {
        const u8 b0 = reader.readU8();
        decoder.copy(b0, reader.readU8());
      }
    }
  }
}

}  // namespace

bool uncompressBytes(const u8* data, u64 size, std::vector<u8>* out) {
  if (!data || !size || !out) return false;
  CByteReader reader(data, size);
  CRingDecoder decoder(out);
  try {
    decode(reader, decoder);
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  return true;
}

bool uncompressStream(IDataStream* in, IDataStream* out) {
  std::vector<u8> input, output;
  if (!in || !out || !readStreamBytes(in, &input) || !uncompressBytes(input.data(), input.size(), &output)) {
    return false;
  }
  // A lone flag byte decodes to nothing; the write is then skipped and flush alone decides.
  return (output.empty() || out->write(output.data(), output.size()) == kcomSuccess) && out->flush() == kcomSuccess;
}

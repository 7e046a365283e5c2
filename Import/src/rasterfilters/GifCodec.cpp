// The GIF LZW codec (GifCodec.h). The decoder follows a code's chain of
// prefixes onto a stack and pops the stack to the output, so that a string
// comes out in order; the encoder keeps the strings it has seen in a
// 5003-slot hash table probed with a secondary step, as the format's
// classic encoders do, so that its output is what decoders expect.

#include "GifCodec.h"

#include <cassert>
#include <new>

namespace {

constexpr u32 kHashSlots = 5003;
constexpr u32 kBlockBytes = 254;

}  // namespace

CGifCodecLZW::CGifCodecLZW(unsigned initialCodeSize)
    : m_initialCodeSize(u16(initialCodeSize)),
      m_clearCode(u16(1u << initialCodeSize)),
      m_endCode(u16((1u << initialCodeSize) + 1)) {
  assert(acceptsCodeSize(initialCodeSize));
  m_prefix.fill(0);
  m_suffix.fill(0);
  for (u16 i = 0; i < m_clearCode; ++i) {
    m_prefix[i] = kCodeLimit;
    m_suffix[i] = u8(i);
  }
  // A stream may begin without a clear code: it starts as after one.
  clear();
}

void CGifCodecLZW::clear() {
  m_codeSize = u16(m_initialCodeSize + 1);
  m_codeMask = u16((1u << m_codeSize) - 1);
  m_nextFreeCode = u16(m_clearCode + 2);
  m_previousCode = kCodeLimit;
  m_stackTop = 0;
}

bool CGifCodecLZW::decodeCode(u16 code) {
  if (code == m_endCode) {
    m_ended = true;
    return true;
  }
  if (code == m_clearCode) {
    clear();
    return true;
  }
  if (code > m_nextFreeCode) return false;
  if (m_previousCode == kCodeLimit) {
    // The first code of a stream or after a clear names a root.
    if (code == m_nextFreeCode) return false;
    m_lastCharacter = m_suffix[code];
    m_stack[m_stackTop++] = m_lastCharacter;
    m_previousCode = code;
    return true;
  }
  u16 chain = code;
  if (code == m_nextFreeCode) {
    // The string not yet in the table: the previous one and its first
    // character.
    m_stack[m_stackTop++] = m_lastCharacter;
    chain = m_previousCode;
  }
  while (chain >= m_clearCode) {
    if (m_stackTop >= kCodeLimit - 1) return false;
    m_stack[m_stackTop++] = m_suffix[chain];
    chain = m_prefix[chain];
  }
  m_lastCharacter = m_suffix[chain];
  m_stack[m_stackTop++] = m_lastCharacter;
  if (m_nextFreeCode < kCodeLimit) {
    m_prefix[m_nextFreeCode] = m_previousCode;
    m_suffix[m_nextFreeCode] = m_lastCharacter;
    ++m_nextFreeCode;
    if ((m_nextFreeCode & m_codeMask) == 0 && m_nextFreeCode < kCodeLimit) {
      ++m_codeSize;
      m_codeMask = u16(m_codeMask + m_nextFreeCode);
    }
  }
  m_previousCode = code;
  return true;
}

void CGifCodecLZW::popStack(u8* destination, u32 capacity, u32* written) {
  while (m_stackTop > 0 && *written < capacity) destination[(*written)++] = m_stack[--m_stackTop];
}

bool CGifCodecLZW::decodePart(const u8* data, u32* dataSize, u8* destination, u32* destinationSize, bool) {
  const u32 capacity = *destinationSize;
  u32 consumed = 0, written = 0;
  popStack(destination, capacity, &written);
  while (!m_ended && m_stackTop == 0) {
    // The codes the buffer holds, while the output takes their indices.
    while (!m_ended && m_stackTop == 0 && written < capacity && m_bitCount >= m_codeSize) {
      const u16 code = u16(m_bitBuffer & m_codeMask);
      m_bitBuffer >>= m_codeSize;
      m_bitCount = u16(m_bitCount - m_codeSize);
      if (!decodeCode(code)) return false;
      popStack(destination, capacity, &written);
    }
    if (m_ended || m_stackTop > 0 || written == capacity || consumed == *dataSize) break;
    m_bitBuffer |= u32(data[consumed++]) << m_bitCount;
    m_bitCount = u16(m_bitCount + 8);
  }
  *dataSize = consumed;
  *destinationSize = written;
  return true;
}

// One encoding run: codes packed into sub-blocks, and the string table.
class CGifCodecLZW::Encoder {
 public:
  Encoder(u16 initialCodeSize, tBytesOutput output, void* context)
      : m_initialCodeSize(initialCodeSize),
        m_clearCode(u16(1u << initialCodeSize)),
        m_output(output),
        m_context(context) {}

  bool ok() const { return m_ok; }

  void writeByte(u8 byte) { m_ok = m_ok && m_output(&byte, 1, m_context); }

  void start() {
    clearTable();
    resetCodeSize();
    putCode(m_clearCode);
  }

  // Adds pixel `c` to the current string, putting out the string's code
  // when the longer one is new.
  void addPixel(u8 c) {
    u32 slot = u32(c) * 16 + m_current;
    if (slot >= kHashSlots) slot -= kHashSlots;
    const u32 step = slot == 0 ? 1 : kHashSlots - slot;
    while (m_codes[slot] != 0) {
      if (m_prefixes[slot] == m_current && m_suffixes[slot] == c) {
        m_current = m_codes[slot];
        return;
      }
      slot = slot >= step ? slot - step : slot + kHashSlots - step;
    }
    putCode(m_current);
    if (m_nextFreeCode < kCodeLimit) {
      m_codes[slot] = m_nextFreeCode++;
      m_prefixes[slot] = m_current;
      m_suffixes[slot] = c;
    } else {
      // The table is full: start again after a clear code, written at the
      // size the codes have reached.
      clearTable();
      putCodeAtSize(m_clearCode);
      resetCodeSize();
    }
    m_current = c;
  }

  void startString(u8 c) { m_current = c; }

  // The current string and the end code, the last bits padded to a byte,
  // the last block and the zero-length block.
  void finish(bool anyPixel) {
    if (anyPixel) putCode(m_current);
    putCode(u16(m_clearCode + 1));
    if (m_bitCount > 0) putByte(u8(m_bitBuffer));
    flushBlock();
    writeByte(0);
  }

 private:
  void clearTable() {
    m_codes.fill(0);
    m_nextFreeCode = u16(m_clearCode + 2);
  }

  void resetCodeSize() {
    m_codeSize = u16(m_initialCodeSize + 1);
    m_maxCode = u16((1u << m_codeSize) - 1);
  }

  // Writes `code` at the current size, then widens the codes when the next
  // free code no longer fits.
  void putCode(u16 code) {
    putCodeAtSize(code);
    if (m_nextFreeCode > m_maxCode) {
      ++m_codeSize;
      m_maxCode = m_codeSize == 12 ? kCodeLimit : u16((1u << m_codeSize) - 1);
    }
  }

  void putCodeAtSize(u16 code) {
    m_bitBuffer |= u32(code) << m_bitCount;
    m_bitCount = u16(m_bitCount + m_codeSize);
    while (m_bitCount >= 8) {
      putByte(u8(m_bitBuffer));
      m_bitBuffer >>= 8;
      m_bitCount = u16(m_bitCount - 8);
    }
  }

  void putByte(u8 byte) {
    m_block[1 + m_blockCount++] = byte;
    if (m_blockCount == kBlockBytes) flushBlock();
  }

  void flushBlock() {
    if (m_blockCount == 0) return;
    m_block[0] = u8(m_blockCount);
    m_ok = m_ok && m_output(m_block.data(), m_blockCount + 1, m_context);
    m_blockCount = 0;
  }

  const u16 m_initialCodeSize;
  const u16 m_clearCode;
  const tBytesOutput m_output;
  void* const m_context;
  bool m_ok = true;
  u16 m_codeSize = 0;
  u16 m_maxCode = 0;
  u16 m_nextFreeCode = 0;
  u16 m_current = 0;
  u32 m_bitBuffer = 0;
  u16 m_bitCount = 0;
  std::array<u16, kHashSlots> m_codes{};  // 0: an empty slot
  std::array<u16, kHashSlots> m_prefixes{};
  std::array<u8, kHashSlots> m_suffixes{};
  std::array<u8, kBlockBytes + 2> m_block{};
  u32 m_blockCount = 0;
};

bool CGifCodecLZW::encodeImage(u32 rowBufferSize, u32 pixelsPerRow, u32 rows, tRowInput input, tBytesOutput output,
                               void* context) {
  if (pixelsPerRow > rowBufferSize) return false;
  const std::unique_ptr<u8[]> row(new (std::nothrow) u8[rowBufferSize ? rowBufferSize : 1]);
  const std::unique_ptr<Encoder> encoder(new (std::nothrow) Encoder(m_initialCodeSize, output, context));
  if (!row || !encoder) return false;
  encoder->writeByte(u8(m_initialCodeSize));
  encoder->start();
  bool anyPixel = false;
  for (u32 y = 0; y < rows && encoder->ok(); ++y) {
    if (!input(row.get(), rowBufferSize, context)) return false;
    for (u32 x = 0; x < pixelsPerRow; ++x) {
      // An index the code size cannot express would be taken for a
      // control code.
      if (row[x] >= m_clearCode) return false;
      if (anyPixel) {
        encoder->addPixel(row[x]);
      } else {
        encoder->startString(row[x]);
        anyPixel = true;
      }
    }
  }
  if (!encoder->ok()) return false;
  encoder->finish(anyPixel);
  return encoder->ok();
}

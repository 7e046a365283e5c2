// The MPEG reader's bit readers and start-code scans (MPEGBits.h). Bytes
// of the stream are decoded through the bounded reader; a short read of
// the stream fails the operation instead of yielding made-up bits.

#include "MPEGBits.h"

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "IDataStream.h"

namespace {

constexpr u32 kStartCodePrefix = 0x000001;
constexpr u32 kPictureCode = 0x100;

bool streamSize(IDataStream* stream, u64* size) { return stream->getSize(size) == kcomSuccess; }

bool equalsCode(u32 word, u32 code) { return word == code; }

// A picture, sequence end or group of pictures start code.
bool isPictureOrGroup(u32 word, u32) { return word == 0x100 || word == 0x1B7 || word == 0x1B8; }

// `n` bits of a 64-bit value whose first bit is bit 63, starting at bit
// `at` from the top. REQUIRES: 1 <= n <= 32, at + n <= 64.
u32 bitsOf(u64 value, unsigned at, unsigned n) { return u32((value << at) >> (64 - n)); }

// Passes over the reader's bytes before its next zero byte (all that are
// left when none is), with `rolling` taking them in as byte-wise reading
// would and `position` moved on; whether there were any. Behind a byte of
// 2 or more no start code's last byte comes before two zero bytes, so
// none can end in what is passed over.
bool passToZero(CByteReader* reader, u32* rolling, u64* position) {
  const void* zero = std::memchr(reader->current(), 0, reader->left());
  const u64 passed = zero ? u64(static_cast<const u8*>(zero) - reader->current()) : reader->left();
  const u8* const bytes = reader->readBytes(passed);
  if (!passed || !bytes) return false;
  for (u64 i = passed > 4 ? passed - 4 : 0; i < passed; ++i) *rolling = *rolling << 8 | bytes[i];
  *position += passed;
  return true;
}

}  // namespace

void CMPEGBits::setStream(IDataStream* stream) {
  m_stream = stream;
  m_registerValid = m_registerUsed = 0;
  m_fill = m_bitPosition = 0;
}

u32 CMPEGBits::readUpTo(IDataStream* stream, u8* out, u32 count) {
  u64 size = 0, position = 0;
  if (streamSize(stream, &size) && stream->getPos(&position) == kcomSuccess) {
    const u32 length = position >= size ? 0 : u32(std::min<u64>(count, size - position));
    return length && stream->read(out, length) == kcomSuccess ? length : 0;
  }
  // A stream that cannot tell its size: whole, else byte by byte.
  if (stream->read(out, count) == kcomSuccess) return count;
  u32 length = 0;
  while (length < count && stream->read(out + length, 1) == kcomSuccess) ++length;
  return length;
}

// ---- Header register

int CMPEGBits::getNextBits(u32* value, unsigned shift) {
  u8 bytes[4];
  if (!m_stream || shift > 31 || m_stream->read(bytes, 4) != kcomSuccess) return 0;
  if (m_stream->movePos(-4) != kcomSuccess) return 0;
  *value = CByteReader(bytes, 4).readBE32() >> shift;
  return 1;
}

int CMPEGBits::fillRegister() {
  u8 bytes[8] = {};
  const u32 count = m_stream ? readUpTo(m_stream, bytes, 8) : 0;
  if (!count) return 0;
  m_register = CByteReader(bytes, 8).readBE64();
  m_registerValid = count * 8;
  m_registerUsed = 0;
  return 1;
}

int CMPEGBits::registerBits(u32* value, unsigned n, bool take) {
  if (n < 1 || n > 32) return 0;
  const unsigned left = m_registerValid - m_registerUsed;
  if (n <= left) {
    *value = bitsOf(m_register, m_registerUsed, n);
    if (take) m_registerUsed += n;
    return 1;
  }
  // The field runs into the next 8 bytes; a look keeps the old register.
  const u64 oldRegister = m_register;
  const unsigned oldValid = m_registerValid, oldUsed = m_registerUsed;
  const u32 high = left ? bitsOf(m_register, m_registerUsed, left) : 0;
  const unsigned low = n - left;
  if (!fillRegister()) return 0;
  if (m_registerValid < low) {
    // The stream ends inside the field: nothing is taken.
    m_stream->movePos(-int64(m_registerValid / 8));
    m_register = oldRegister, m_registerValid = oldValid, m_registerUsed = oldUsed;
    return 0;
  }
  *value = u32((u64(high) << low) | bitsOf(m_register, 0, low));
  if (take) {
    m_registerUsed = low;
    return 1;
  }
  if (m_stream->movePos(-int64(m_registerValid / 8)) != kcomSuccess) return 0;
  m_register = oldRegister, m_registerValid = oldValid, m_registerUsed = oldUsed;
  return 1;
}

int CMPEGBits::readBits8(u8* value, unsigned n) {
  u32 bits = 0;
  if (n > 8 || !registerBits(&bits, n, true)) return 0;
  *value = u8(bits);
  return 1;
}

int CMPEGBits::readBits32(u32* value, unsigned n) { return registerBits(value, n, true); }

int CMPEGBits::getBits32(u32* value, unsigned n) { return registerBits(value, n, false); }

int CMPEGBits::releaseHeaderRegister() {
  const unsigned unread = (m_registerValid - m_registerUsed) / 8;
  m_registerValid = m_registerUsed = 0;
  return !unread || (m_stream && m_stream->movePos(-int64(unread)) == kcomSuccess);
}

// ---- Picture-data buffer

int CMPEGBits::prepareBufferedReading() {
  if (!m_stream || m_stream->getPos(&m_bufferStart) != kcomSuccess) return 0;
  m_fill = readUpTo(m_stream, m_buffer, kBufferSize);
  m_bitPosition = 0;
  return m_fill != 0;
}

int CMPEGBits::peekBitsAtEnd(u32* value, unsigned n, unsigned* available) {
  if (n < 1 || n > 32 || !m_stream) return 0;
  // Five bytes cover 32 bits at any bit offset.
  u8 bytes[5] = {};
  const u32 first = m_bitPosition / 8;
  u32 have = 0;
  while (have < 5 && first + have < m_fill) bytes[have] = m_buffer[first + have], ++have;
  const unsigned offset = m_bitPosition % 8;
  const u32 needed = (offset + n + 7) / 8;
  if (have < needed) {
    const u32 more = readUpTo(m_stream, bytes + have, needed - have);
    if (more && m_stream->movePos(-int64(more)) != kcomSuccess) return 0;
    have += more;
  }
  CByteReader reader(bytes, 5);
  const u64 window = reader.readBE32() * u64(256) + reader.readU8();
  *value = bitsOf(window << 24, offset, n);
  const u64 real = u64(have) * 8 - offset;
  *available = unsigned(std::min<u64>(real, n));
  return 1;
}

int CMPEGBits::getBufferedBits32(u32* value, unsigned n) {
  u32 bits = 0;
  unsigned available = 0;
  if (!peekBufferedBits(&bits, n, &available) || available < n) return 0;
  *value = bits;
  return 1;
}

int CMPEGBits::getBufferedBits8(u8* value, unsigned n) {
  u32 bits = 0;
  if (n > 8 || !getBufferedBits32(&bits, n)) return 0;
  *value = u8(bits);
  return 1;
}

int CMPEGBits::readBitsAtEnd(u32* value, unsigned n) {
  if (n < 1 || n > 32) return 0;
  u32 result = 0;
  unsigned needed = n;
  while (needed) {
    if (!bufferedBitsLeft() && (m_fill < kBufferSize || !prepareBufferedReading())) return 0;
    const unsigned take = unsigned(std::min<u32>({needed, bufferedBitsLeft(), 24}));
    u32 bits = 0;
    unsigned available = 0;
    if (!peekBufferedBits(&bits, take, &available) || available < take) return 0;
    result = u32((u64(result) << take) | bits);
    m_bitPosition += take;
    needed -= take;
  }
  *value = result;
  return 1;
}

int CMPEGBits::readBufferedBits8(u8* value, unsigned n) {
  u32 bits = 0;
  if (n > 8 || !readBufferedBits32(&bits, n)) return 0;
  *value = u8(bits);
  return 1;
}

// ---- Start codes

int CMPEGBits::scanCodes(IDataStream* stream, u64 earliest, u64 from, u64 to, tAccept accept, u32 context, u64* last,
                         u32* word, int* atEnd) {
  if (atEnd) *atEnd = 0;
  if (!stream) return 0;
  u64 size = 0;
  if (streamSize(stream, &size)) to = std::min(to, size);
  const u64 begin = std::max(earliest, from >= 3 ? from - 3 : 0);
  if (begin >= to || stream->setPos(begin) != kcomSuccess) {
    if (atEnd) *atEnd = 1;
    return 0;
  }
  u8 chunk[kBufferSize];
  u32 rolling = 0;
  u64 position = begin;  // of the next byte
  while (position < to) {
    const u32 count = readUpTo(stream, chunk, u32(std::min<u64>(kBufferSize, to - position)));
    if (!count) break;
    CByteReader reader(chunk, count);
    while (!reader.atEnd()) {
      if ((rolling & 0xFF) >= 2 && passToZero(&reader, &rolling, &position)) continue;
      rolling = rolling << 8 | reader.readU8();
      // Only start codes are offered, which spares the call at most bytes.
      if (rolling >> 8 == kStartCodePrefix && position >= from && position - begin >= 3 && accept(rolling, context)) {
        *last = position;
        *word = rolling;
        return 1;
      }
      ++position;
    }
  }
  if (atEnd) *atEnd = 1;
  return 0;
}

int CMPEGBits::findNextStartCode() {
  u32 prefix = 0;
  while (getNextBits(&prefix, 8)) {
    if (prefix == kStartCodePrefix) return 1;
    if (m_stream->movePos(1) != kcomSuccess) return 0;
  }
  return 0;
}

int CMPEGBits::findCodeValue(u32 code, u64 start, int limited) {
  const u64 to = limited ? start + kScanWindow : ~u64(0);
  u64 last = 0;
  u32 word = 0;
  if (!scanCodes(m_stream, 0, start, to, equalsCode, code, &last, &word, nullptr)) return 0;
  m_found = last;
  return m_stream->setPos(last + 1) == kcomSuccess;
}

int CMPEGBits::findPositionOfStartCode(u64 start, int* atEnd, u64* position, u32* code) {
  u64 last = 0;
  u32 word = 0;
  int reachedEnd = 0;
  const int found = scanCodes(m_stream, start, start + 3, ~u64(0), isPictureOrGroup, 0, &last, &word, &reachedEnd);
  *atEnd = reachedEnd;
  if (!found) return 0;
  *position = last + 1;
  *code = word;
  return 1;
}

int CMPEGBits::findNextPictureAndGetCode(u64* word) {
  u64 position = 0;
  if (!m_stream || m_stream->getPos(&position) != kcomSuccess) return 0;
  if (!findCodeValue(kPictureCode, position >= 4 ? position - 4 : 0, 0)) return 0;
  u8 bytes[8];
  if (m_stream->setPos(m_found - 3) != kcomSuccess || m_stream->read(bytes, 8) != kcomSuccess) return 0;
  *word = CByteReader(bytes, 8).readBE64();
  return 1;
}

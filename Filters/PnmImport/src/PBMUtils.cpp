// The portable-anymap parser (PBMUtils.h). The header and every raster
// byte are read through the bounded reader over a window of the stream.

#include "PBMUtils.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "ummBytes.h"

namespace {

// Decoding runs in two stages over one asset stream. initialize parses the magic and the header
// numbers, checks them against the stream's size and remembers where the raster starts;
// gotoImageData and then one readImageRow per row turn the raster into output bytes. Text is taken
// a byte at a time through peek and advance, binary rows in bulk through readBytes. Both share
// m_windowStart and m_window, and the window's start plus the reader's offset is the current
// position in the stream. Rows are sequential: going back means calling gotoImageData again and
// decoding from the first.
constexpr u32 kLargestMaximum = 65535;

bool isBlank(u8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool takesVariant(unsigned formatIndex, u8 variant) {
  switch (formatIndex) {
    case 0:
      return variant == '1' || variant == '4';
    case 1:
      return variant == '2' || variant == '5' || variant == 'f';
    case 2:
      return variant == '3' || variant == '6' || variant == 'F';
    default:
      return false;
  }
}

// Sets the position before every read, so callers need not care where an earlier read left the
// stream. They keep `count` within the stream's size themselves.
bool readAt(IDataStream* stream, u64 offset, void* out, u64 count) {
  return !comFailed(stream->setPos(offset)) && !comFailed(stream->read(out, count));
}

u8 floatSample(float f) {
  // NaN fails every comparison: it comes out 0 with the negative values.
  if (!(f > 0.0f)) return 0;
  // The cap comes before the cast because converting a double too large for u8 is undefined: 1.5
  // scales to 383 and gives 255, while 0.25 scales to 64.25 and gives 64.
  const double scaled = 255.0 * f + 0.5;
  return scaled >= 255.0 ? 255 : u8(scaled);
}

}  // namespace

// Judges the magic alone, so a file with a broken header passes here and is turned down later by
// initialize.
bool isPBMOfFormat(IDataStream* stream, unsigned formatIndex) {
  u64 size = 0;
  u8 magic[3];
  if (!stream || comFailed(stream->getSize(&size)) || size <= 3 || !readAt(stream, 0, magic, 3)) return false;
  return magic[0] == 'P' && takesVariant(formatIndex, magic[1]) && isBlank(magic[2]);
}

bool CPBMUtils::initialize(IAssetAccess* access) {
  if (!access || comFailed(access->getDataStream(0, &m_stream)) || comFailed(m_stream->getSize(&m_size))) return false;
  m_windowStart = 0;
  m_window = CByteReader();
  u8 magic[3] = {};
  for (u8& byte : magic) {
    if (!peek(&byte)) return false;
    advance();
  }
  if (magic[0] != 'P' || !isBlank(magic[2])) return false;
  // 'F' becomes 22 and 'f' 54, as in the enum; a character that names no variant, such as 7, ends
  // in the default below.
  m_type = tPBMType(magic[1] - '0');
  switch (m_type) {
    case kPBMAsciiBitmap:
    case kPBMBitmap:
      if (!readAsciiULong(&m_width) || !readAsciiULong(&m_height)) return false;
      break;
    case kPBMAsciiGrey:
    case kPBMAsciiPixel:
    case kPBMGrey:
    case kPBMPixel:
      if (!readAsciiULong(&m_width) || !readAsciiULong(&m_height) || !readAsciiULong(&m_maximum)) return false;
      break;
    case kPBMFloatPixel:
    case kPBMFloatGrey:
      if (!readAsciiULong(&m_width) || !readAsciiULong(&m_height) || !readAsciiFloat64(&m_scale)) return false;
      break;
    default:
      return false;
  }
  if (!m_width || !m_height || m_maximum > kLargestMaximum) return false;
  // A binary raster starts after the one blank that ends the header: its
  // first bytes may themselves be blanks or the character #.
  u8 next = 0;
  // Relies on the enum's values: the ASCII variants are 1 to 3, the binary ones 4 and above.
  if (m_type >= kPBMBitmap) {
    if (!peek(&next) || !isBlank(next)) return false;
    advance();
  } else {
    skipNonReadables();
  }
  m_rasterOffset = m_windowStart + m_window.offset();
  const u64 available = m_size - m_rasterOffset;
  if (m_type >= kPBMBitmap) {
    if (storedRowBytes() * m_height > available) return false;
    m_stored.reset(new (std::nothrow) u8[size_t(storedRowBytes())]);
    return m_stored != nullptr;
  }
  // ASCII samples: a bitmap's digits need no blank between them; numbers
  // do.
  const u64 samples = sampleCount() * m_height;
  // A lower bound of one digit a sample: 100 by 100 grey samples need 10000 digits and 9999
  // blanks. Passing it does not promise a decodable raster; readImageRow still finds bad or
  // missing numbers.
  return (m_type == kPBMAsciiBitmap ? samples : 2 * samples - 1) <= available;
}

unsigned CPBMUtils::outputBits() const {
  switch (m_type) {
    case kPBMAsciiBitmap:
    case kPBMBitmap:
      return 1;
    case kPBMAsciiPixel:
    case kPBMPixel:
    case kPBMFloatPixel:
      return 24;
    default:
      return 8;
  }
}

u64 CPBMUtils::sampleCount() const { return u64(m_width) * (outputBits() == 24 ? 3 : 1); }

// The width is widened before it is multiplied, since 12 bytes a pixel can take a row past 32
// bits. Ten P4 pixels take 2 bytes, one 16-bit P6 pixel takes 6. ASCII rows have no fixed length
// and give 0.
u64 CPBMUtils::storedRowBytes() const {
  switch (m_type) {
    case kPBMBitmap:
      return (u64(m_width) + 7) / 8;
    case kPBMGrey:
    case kPBMPixel:
      return sampleCount() * (m_maximum >= 256 ? 2 : 1);
    case kPBMFloatPixel:
    case kPBMFloatGrey:
      return sampleCount() * 4;
    default:
      return 0;
  }
}

bool CPBMUtils::peek(u8* byte) {
  if (m_window.atEnd()) {
    // The end of the used-up window is the next unread position; after gotoImageData the empty
    // reader adds 0 to the raster's offset.
    const u64 start = m_windowStart + m_window.offset();
    const u64 count = std::min<u64>(sizeof m_buffer, m_size - start);
    if (!count || !readAt(m_stream, start, m_buffer, count)) return false;
    m_windowStart = start;
    m_window = CByteReader(m_buffer, count);
  }
  *byte = *m_window.current();
  return true;
}

void CPBMUtils::skipNonReadables() {
  for (u8 c = 0; peek(&c);) {
    if (c == '#') {
      while (peek(&c) && c != '\n' && c != '\r') advance();
    } else if (!isBlank(c)) {
      return;
    }
    advance();
  }
}

bool CPBMUtils::readAsciiULong(u32* value) {
  skipNonReadables();
  u64 number = 0;
  unsigned digits = 0;
  for (u8 c = 0; peek(&c) && c >= '0' && c <= '9'; ++digits, advance()) {
    number = number * 10 + (c - '0');
    // Tested after each digit, so `number` fits 32 bits before the next multiplication and the u64
    // cannot wrap, however many digits follow.
    if (number > 0xFFFFFFFFu) return false;
  }
  *value = u32(number);
  return digits > 0;
}

// Takes no exponent and at most 63 characters. Whatever ends the number stays unread: 1e3 gives 1,
// and initialize then fails on the e, where it expects a blank.
bool CPBMUtils::readAsciiFloat64(double* value) {
  skipNonReadables();
  char text[64];
  size_t length = 0;
  bool digit = false, separator = false;
  u8 c = 0;
  if (peek(&c) && (c == '+' || c == '-')) {
    text[length++] = char(c);
    advance();
  }
  for (; peek(&c) && length + 1 < sizeof text; advance()) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
      c = '.';
    } else {
      break;
    }
    text[length++] = char(c);
  }
  text[length] = '\0';
  *value = std::strtod(text, nullptr);
  return digit;
}

void CPBMUtils::gotoImageData() {
  // The next peek loads the window at the raster.
  m_windowStart = m_rasterOffset;
  m_window = CByteReader();
}

// Empties the window first, then reads the rest straight into `out`, so a row longer than the
// window does not pass through m_buffer.
bool CPBMUtils::readBytes(u8* out, u64 count) {
  const u64 buffered = std::min(count, m_window.left());
  m_window.copyBytes(out, buffered);
  if (buffered == count) return true;
  const u64 start = m_windowStart + m_window.offset();
  if (count - buffered > m_size - start || !readAt(m_stream, start, out + buffered, count - buffered)) return false;
  // The window is empty and its end is where the read stopped.
  m_windowStart = start + count - buffered;
  m_window = CByteReader();
  return true;
}

u8 CPBMUtils::reduce(u32 value) const {
  // Clamping precedes the shift: with a maximum of 300, a sample of 512 becomes 300, whose high
  // byte is 1.
  value = std::min(value, m_maximum);
  return u8(m_maximum >= 256 ? value >> 8 : value);
}

bool CPBMUtils::readImageRow(u8* row) {
  const u64 samples = sampleCount();
  switch (m_type) {
    case kPBMAsciiBitmap: {
      // The loop only sets bits, so the row must start cleared; this also leaves the padding bits
      // after the last pixel 0.
      std::memset(row, 0, size_t(outputRowBytes()));
      for (u64 x = 0; x < samples; ++x) {
        skipNonReadables();
        u8 c = 0;
        if (!peek(&c) || (c != '0' && c != '1')) return false;
        advance();
        // The leftmost pixel takes the highest bit: x = 9 sets 0x40 in row[1].
        if (c == '1') row[x / 8] |= u8(0x80 >> (x % 8));
      }
      return true;
    }
    case kPBMAsciiGrey:
    case kPBMAsciiPixel:
      for (u64 i = 0; i < samples; ++i) {
        u32 value = 0;
        if (!readAsciiULong(&value)) return false;
        row[i] = m_type == kPBMAsciiGrey ? u8(~reduce(value)) : reduce(value);
      }
      return true;
    default:
      break;
  }
  u8* stored = m_stored.get();
  if (!readBytes(stored, storedRowBytes())) return false;
  CByteReader values(stored, storedRowBytes());
  switch (m_type) {
    case kPBMBitmap:
      // The stored and the output row have the same length here, the width divided by 8 and
      // rounded up.
      std::memcpy(row, stored, size_t(storedRowBytes()));
      return true;
    case kPBMPixel:
      // 16-bit samples leave this switch for the next one, which keeps their high bytes.
      if (m_maximum >= 256) break;
      std::memcpy(row, stored, size_t(samples));
      return true;
    default:
      break;
  }
  switch (m_type) {
    case kPBMGrey:
    case kPBMPixel: {
      const bool complement = m_type == kPBMGrey;
      for (u64 i = 0; i < samples; ++i) {
        const u8 sample = m_maximum >= 256 ? reduce(values.readBE16()) : values.readU8();
        row[i] = complement ? u8(~sample) : sample;
      }
      return true;
    }
    default: {
      // Only the sign of the scale matters, its size never changes a sample; a scale of 0 reads as
      // little-endian.
      const bool bigEndian = m_scale > 0.0, complement = m_type == kPBMFloatGrey;
      for (u64 i = 0; i < samples; ++i) {
        const u8 sample = floatSample(std::bit_cast<float>(values.read32(bigEndian)));
        row[i] = complement ? u8(~sample) : sample;
      }
      return true;
    }
  }
}

// The SGI image reader (SGIReader.h). The header and the row tables are
// read through the bounded reader (CByteReader.h); every row's place is
// checked against the stream before it is read.

#include "SGIReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CByteReader.h"
#include "uerErrors.h"

namespace {

// Turns stored channel rows into interleaved pixels on demand. initialize has to succeed first: it
// takes the stream, tests the header and settles the size that the other methods count with.
// readPixels then goes channel by channel: readRow fills the shared m_row, straight from the
// stream or through m_packed and expandRow, and readPixels spreads its samples over the output.
// The row tables of a run-length image wait for the first readPixels.
constexpr int kErrorOutOfMemory = 1000;
constexpr u64 kHeaderBytes = 512;
constexpr u16 kMagic = 474;
constexpr unsigned kLargestUsedChannels = 4;

bool readAt(IDataStream* stream, u64 offset, void* out, u64 count) {
  return !comFailed(stream->setPos(offset)) && !comFailed(stream->read(out, count));
}

// `values` holds `count` elements, or error 1000 is raised.
template <class T>
bool sized(std::vector<T>* values, u64 count) {
  try {
    values->resize(size_t(count));
    return true;
  } catch (const std::bad_alloc&) {
    return uerNoError(kErrorOutOfMemory);
  }
}

}  // namespace

// The fields are stored before they are tested, so a header refused for its values is still left
// in `header`.
bool isSGIImage(IDataStream* stream, tSGIHeader* header) {
  u64 size = 0;
  u8 bytes[12];
  if (!stream || comFailed(stream->getSize(&size)) || size <= kHeaderBytes || !readAt(stream, 0, bytes, sizeof bytes)) {
    return false;
  }
  CByteReader fields(bytes, sizeof bytes);
  header->magic = fields.readBE16();
  header->storage = fields.readU8();
  header->bytesPerSample = fields.readU8();
  header->dimension = fields.readBE16();
  header->width = fields.readBE16();
  header->height = fields.readBE16();
  header->channels = fields.readBE16();
  return header->magic == kMagic && header->storage <= 1 &&
         (header->bytesPerSample == 1 || header->bytesPerSample == 2);
}

CSGIReader* CSGIReader::newReader() {
  CSGIReader* reader = new (std::nothrow) CSGIReader;
  if (!reader) uerNoError(kErrorOutOfMemory);
  return reader;
}

int CSGIReader::initialize(IAssetAccess* access) {
  m_stream = nullptr;
  if (!access || comFailed(access->getDataStream(0, &m_stream)) || comFailed(m_stream->getSize(&m_size)) ||
      !isSGIImage(m_stream, &m_header)) {
    return 0;
  }
  // Comes before the zero test, so a dimension 1 file whose height and channel fields are 0 still
  // passes.
  if (m_header.dimension == 1) m_header.height = 1;
  if (m_header.dimension == 1 || m_header.dimension == 2) m_header.channels = 1;
  if (!m_header.channels || !m_header.width || !m_header.height) return 0;
  const unsigned used = usedChannels();
  describeImage(used == 2 ? 16 : 8 * used, m_header.width, m_header.height);
  return 1;
}

unsigned CSGIReader::usedChannels() const { return std::min<unsigned>(m_header.channels, kLargestUsedChannels); }

int CSGIReader::colorMode() const { return usedChannels() == 1 ? 1 : 2; }

bool CSGIReader::holdsPixelData() const {
  // Counts every stored channel, also those past the fourth. Three 16-bit factors and 2 bytes a
  // sample stay below 2^49, so u64 holds the product.
  const u64 rows = u64(m_header.height) * m_header.channels;
  const u64 bytes = m_header.storage ? 2 * 4 * rows : rows * rowBytes();
  return bytes <= m_size - kHeaderBytes;
}

bool CSGIReader::loadTables() {
  const u64 rows = u64(m_header.height) * m_header.channels;
  std::vector<u8> bytes;
  // holdsPixelData goes first: it bounds the tables by the stream's size before the header's
  // counts size a vector.
  if (!holdsPixelData() || !sized(&bytes, 2 * 4 * rows) || !sized(&m_starts, rows) || !sized(&m_lengths, rows) ||
      !readAt(m_stream, kHeaderBytes, bytes.data(), bytes.size())) {
    m_starts.clear();
    return false;
  }
  CByteReader tables(bytes.data(), bytes.size());
  // A row longer than the stream fails when it is read: it sizes nothing.
  u64 longest = 0;
  for (u32& start : m_starts) start = tables.readBE32();
  // m_lengths keeps the stored length for readRow to test; only the capped copy counts towards
  // m_packed.
  for (u32& length : m_lengths) longest = std::max(longest, std::min<u64>(length = tables.readBE32(), m_size));
  return sized(&m_packed, longest);
}

bool CSGIReader::readRow(unsigned channel, u64 row) {
  // Channels follow one another: with height 3, row 2 of channel 1 has index 5, and at 4 bytes a
  // row it starts at 512 + 20 = 532.
  const u64 index = u64(channel) * m_header.height + row;
  if (!m_header.storage) {
    const u64 offset = kHeaderBytes + index * rowBytes();
    // Comparing offset first keeps m_size - offset from wrapping.
    return offset <= m_size && rowBytes() <= m_size - offset && readAt(m_stream, offset, m_row.data(), rowBytes());
  }
  const u64 start = m_starts[index], length = m_lengths[index];
  if (start > m_size || length > m_size - start || !readAt(m_stream, start, m_packed.data(), length)) return false;
  expandRow(m_packed.data(), length);
  return true;
}

void CSGIReader::expandRow(const u8* packed, u64 size) {
  // Units are samples: a byte, or a big-endian word whose low byte is the
  // control byte.
  const unsigned unit = m_header.bytesPerSample;
  CByteReader in(packed, size);
  u8* out = m_row.data();
  u8* const end = out + m_row.size();
  // For a 4-byte row, 03 09 81 07 00 gives 9 9 9 7: a run of three, then one literal. The row is
  // then full and the final 00 stays unread.
  while (out < end && in.left() > unit) {
    const u8 control = in.readBytes(unit)[unit - 1];
    // A count that runs past the row's end is cut to the samples that still fit.
    const u64 count = std::min<u64>(control & 0x7F, u64(end - out) / unit);
    if (!(control & 0x7F)) break;
    if (control & 0x80) {
      const u64 literal = std::min(count * unit, in.left() / unit * unit);
      in.copyBytes(out, literal);
      out += literal;
    } else {
      const u8* value = in.readBytes(unit);
      if (!value) break;
      for (u64 i = 0; i < count; ++i, out += unit) std::memcpy(out, value, unit);
    }
  }
  // m_row is reused, so without this a short row would end in samples of the row read before it.
  std::memset(out, 0, size_t(end - out));
}

// The rectangle has to lie inside the image, or the row number below wraps. A failure part-way
// leaves `out` partly written.
tResultCode CSGIReader::readPixels(unsigned left, unsigned top, unsigned right, unsigned bottom, unsigned char* out) {
  if (!sized(&m_row, rowBytes()) || (m_header.storage && m_starts.empty() && !loadTables())) {
    uerNoError(kErrorPixmapNotReady);
    return kcomFailure;
  }
  const unsigned used = usedChannels(), unit = m_header.bytesPerSample;
  const u64 outRowBytes = u64(right - left) * used;
  // The high byte of a two-byte sample is its first.
  for (unsigned c = 0; c < used; ++c) {
    // Only grey is inverted, not its alpha: 0x30, 0x80 becomes 0xCF, 0x80.
    const bool complement = c == 0 && used <= 2;
    u8* outRow = out;
    for (unsigned y = top; y < bottom; ++y, outRow += outRowBytes) {
      if (!readRow(c, m_header.height - 1 - u64(y))) {
        uerNoError(kErrorPixmapNotReady);
        return kcomFailure;
      }
      const u8* sample = m_row.data() + u64(left) * unit;
      u8* pixel = outRow + c;
      for (unsigned x = left; x < right; ++x, sample += unit, pixel += used)
        *pixel = complement ? u8(~*sample) : *sample;
    }
  }
  return kcomSuccess;
}

// The byte-level TIFF structure (TiffStructure.h): every byte of the file
// is read through CByteReader, every offset and count checked against the
// stream's size in 64 bits before it sizes a read.

#include "reader/TiffStructure.h"

#include <algorithm>
#include <limits>

#include "CByteReader.h"

namespace {

// The version words of the two forms.
constexpr u16 kClassicVersion = 42;
constexpr u16 kBigTiffVersion = 43;

// Whether `count` values of `size` bytes hold more than 64 bits can count.
u64 saturatingProduct(u64 count, u64 size) {
  if (size != 0 && count > std::numeric_limits<u64>::max() / size) return std::numeric_limits<u64>::max();
  return count * size;
}

u64 readOffset(CByteReader& reader, const tTiffHeader& header) {
  return header.bigTiff ? reader.read64(header.bigEndian) : reader.read32(header.bigEndian);
}

// One entry from its stored bytes.
tTiffEntry parseEntry(const u8* bytes, const tTiffHeader& header) {
  tTiffEntry entry;
  std::copy(bytes, bytes + header.entryBytes(), entry.stored.begin());
  CByteReader reader(bytes, header.entryBytes());
  entry.tag = reader.read16(header.bigEndian);
  entry.type = reader.read16(header.bigEndian);
  entry.count = readOffset(reader, header);
  entry.valueBytes = tiffTypeSize(entry.type) ? saturatingProduct(entry.count, tiffTypeSize(entry.type)) : 0;
  entry.isInline = entry.valueBytes <= header.offsetBytes();
  entry.valueOffset = entry.isInline ? 0 : readOffset(reader, header);
  return entry;
}

}  // namespace

unsigned tiffTypeSize(u16 type) {
  switch (type) {
    case kTiffByte:
    case kTiffAscii:
    case kTiffSByte:
    case kTiffUndefined:
      return 1;
    case kTiffShort:
    case kTiffSShort:
      return 2;
    case kTiffLong:
    case kTiffSLong:
    case kTiffFloat:
    case kTiffIFD:
      return 4;
    case kTiffRational:
    case kTiffSRational:
    case kTiffDouble:
    case kTiffLong8:
    case kTiffSLong8:
    case kTiffIFD8:
      return 8;
    default:
      return 0;
  }
}

bool tiffParseHeader(const u8* bytes, size_t size, tTiffHeader* header) {
  CByteReader reader(bytes, size);
  const u8 first = reader.readU8(), second = reader.readU8();
  if (first != second || (first != 'I' && first != 'M')) return false;
  tTiffHeader parsed;
  parsed.bigEndian = first == 'M';
  const u16 version = reader.read16(parsed.bigEndian);
  if (version == kClassicVersion) {
    parsed.firstDirectory = reader.read32(parsed.bigEndian);
  } else if (version == kBigTiffVersion) {
    parsed.bigTiff = true;
    const u16 offsetSize = reader.read16(parsed.bigEndian), reserved = reader.read16(parsed.bigEndian);
    if (offsetSize != 8 || reserved != 0) return false;
    parsed.firstDirectory = reader.read64(parsed.bigEndian);
  } else {
    return false;
  }
  if (reader.failed()) return false;
  *header = parsed;
  return true;
}

const tTiffEntry* CTiffDirectory::find(u16 tag) const {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const tTiffEntry& e) { return e.tag == tag; });
  return found == m_entries.end() ? nullptr : &*found;
}

bool CTiffStructure::open(IDataStream* stream) {
  u8 bytes[kTiffHeaderBytes] = {};
  m_stream = stream;
  if (!stream || stream->getSize(&m_size) != kcomSuccess) return false;
  const u64 available = std::min<u64>(m_size, sizeof bytes);
  return readBytes(0, available, bytes) && tiffParseHeader(bytes, size_t(available), &m_header);
}

bool CTiffStructure::readBytes(u64 offset, u64 count, u8* out) const {
  if (offset > m_size || count > m_size - offset) return false;
  if (count == 0) return true;
  if (count > kWindowBytes) return m_stream->setPos(offset) == kcomSuccess && m_stream->read(out, count) == kcomSuccess;
  if (offset < m_windowAt || offset + count > m_windowAt + m_window.size()) {
    m_window.resize(size_t(std::min(kWindowBytes, m_size - offset)));
    m_windowAt = offset;
    if (m_stream->setPos(offset) != kcomSuccess || m_stream->read(m_window.data(), m_window.size()) != kcomSuccess) {
      m_window.clear();
      return false;
    }
  }
  std::copy_n(m_window.begin() + (offset - m_windowAt), count, out);
  return true;
}

bool CTiffStructure::readDirectory(u64 offset, CTiffDirectory* out) const {
  u8 countField[8] = {};
  if (offset == 0 || !readBytes(offset, m_header.countBytes(), countField)) return false;
  CByteReader counter(countField, m_header.countBytes());
  const u64 count = m_header.bigTiff ? counter.read64(m_header.bigEndian) : counter.read16(m_header.bigEndian);
  if (count > CTiffDirectory::kMaxEntries) return false;
  std::vector<u8> body(size_t(count * m_header.entryBytes() + m_header.offsetBytes()));
  if (!readBytes(offset + m_header.countBytes(), body.size(), body.data())) return false;
  CByteReader reader(body.data(), body.size());
  out->m_offset = offset;
  out->m_entries.clear();
  out->m_entries.reserve(size_t(count));
  for (u64 i = 0; i < count; ++i) {
    const u8* stored = reader.readBytes(m_header.entryBytes());
    if (!stored) return false;
    out->m_entries.push_back(parseEntry(stored, m_header));
  }
  out->m_next = readOffset(reader, m_header);
  return reader.ok();
}

bool CTiffStructure::readValue(const tTiffEntry& entry, u64 maxBytes, std::vector<u8>* out) const {
  if (tiffTypeSize(entry.type) == 0 || entry.valueBytes > maxBytes) return false;
  out->resize(size_t(entry.valueBytes));
  if (entry.isInline) {
    const unsigned valueAt = m_header.bigTiff ? 12 : 8;
    std::copy_n(entry.stored.begin() + valueAt, out->size(), out->begin());
    return true;
  }
  return readBytes(entry.valueOffset, entry.valueBytes, out->data());
}

bool CTiffStructure::readTagValue(const CTiffDirectory& directory, u16 tag, u64 maxBytes,
                                  std::vector<u8>* out) const {
  const tTiffEntry* entry = directory.find(tag);
  return entry && readValue(*entry, maxBytes, out);
}

std::vector<u64> CTiffStructure::integers(u16 type, const std::vector<u8>& value) const {
  std::vector<u64> numbers;
  const unsigned size = tiffTypeSize(type);
  const bool integral = type == kTiffByte || type == kTiffShort || type == kTiffLong || type == kTiffIFD ||
                        type == kTiffLong8 || type == kTiffIFD8;
  if (!integral) return numbers;
  numbers.reserve(value.size() / size);
  for (CByteReader reader(value.data(), value.size()); reader.left() >= size;) {
    switch (size) {
      case 1:
        numbers.push_back(reader.readU8());
        break;
      case 2:
        numbers.push_back(reader.read16(m_header.bigEndian));
        break;
      case 4:
        numbers.push_back(reader.read32(m_header.bigEndian));
        break;
      default:
        numbers.push_back(reader.read64(m_header.bigEndian));
        break;
    }
  }
  return numbers;
}

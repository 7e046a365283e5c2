// Reading TAR header blocks and walking an archive's blocks (TarHeader.h).

#include "TarHeader.h"

#include <cstring>

#include "CByteReader.h"

namespace {

constexpr u32 kNameOffset = 0, kNameWidth = 100;
constexpr u32 kModeOffset = 100, kModeWidth = 8;
constexpr u32 kSizeOffset = 124, kSizeWidth = 12;
constexpr u32 kTimeOffset = 136, kTimeWidth = 12;
constexpr u32 kChecksumOffset = 148, kChecksumWidth = 8;
constexpr u32 kTypeOffset = 156;
constexpr u32 kMagicOffset = 257;
constexpr u32 kPrefixOffset = 345, kPrefixWidth = 155;
constexpr u64 kMaxRecordData = kTarMaxPathBytes;

CByteReader fieldReader(const tTarHeader& header, u32 offset, u32 width) {
  CByteReader block(header.bytes, kTarBlockSize);
  block.seek(offset);
  return block.subReader(width);
}

// The NUL-ended text of a field.
std::string fieldText(const tTarHeader& header, u32 offset, u32 width) {
  CByteReader field = fieldReader(header, offset, width);
  std::string text;
  while (!field.atEnd()) {
    const u8 c = field.readU8();
    if (c == 0) break;
    text += char(c);
  }
  return text;
}

bool isOctalDigit(u8 c) { return c >= '0' && c <= '7'; }

bool readOctal(CByteReader field, u64* value) {
  while (!field.atEnd() && !field.startsWith("\0", 1) && !(field.current()[0] >= '1' && field.current()[0] <= '7'))
    field.skip(1);
  u64 sum = 0;
  while (!field.atEnd() && isOctalDigit(field.current()[0])) {
    if (sum >> 61) return false;
    sum = sum * 8 + u64(field.readU8() - '0');
  }
  *value = sum;
  return true;
}

bool readBase256(CByteReader field, u64* value) {
  const u8 first = field.readU8();
  // A set sign bit (0xFF in front) is a negative number: no size or time.
  if (first & 0x40) return false;
  u64 sum = first & 0x3F;
  while (!field.atEnd()) {
    if (sum >> 55) return false;
    sum = sum << 8 | field.readU8();
  }
  *value = sum;
  return true;
}

bool hasMagic(const tTarHeader& header, const char* magic, u32 length) {
  return fieldReader(header, kMagicOffset, length).startsWith(magic, length);
}

char typeFlag(const tTarHeader& header) { return char(header.bytes[kTypeOffset]); }

bool isZeroBlock(const tTarHeader& header) {
  for (u8 c : header.bytes)
    if (c) return false;
  return true;
}

bool endsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

// The "path" value of pax records ("<length> <key>=<value>\n" each), or
// false when the records hold none or are malformed.
bool paxPath(const std::string& records, std::string* path) {
  CByteReader reader(records.data(), records.size());
  bool found = false;
  while (!reader.atEnd()) {
    const u64 recordStart = reader.offset();
    u64 length = 0;
    while (!reader.atEnd() && reader.current()[0] >= '0' && reader.current()[0] <= '9') {
      if (length > kMaxRecordData) return found;
      length = length * 10 + u64(reader.readU8() - '0');
    }
    const u64 used = reader.offset() - recordStart;
    if (reader.readU8() != ' ' || length <= used + 1) return found;
    CByteReader record = reader.subReader(length - used - 1);
    if (reader.failed() || record.size() == 0) return found;
    const std::string text(reinterpret_cast<const char*>(record.current()), size_t(record.size()) - 1);
    if (record.current()[record.size() - 1] != '\n') return found;
    const size_t equals = text.find('=');
    if (equals != std::string::npos && text.compare(0, equals, "path") == 0) {
      *path = text.substr(equals + 1);
      found = true;
    }
  }
  return found;
}

u64 paddedSize(u64 size) { return (size + kTarBlockSize - 1) / kTarBlockSize * kTarBlockSize; }

}  // namespace

bool tarReadNumber(const u8* field, u32 width, u64* value) {
  CByteReader reader(field, width);
  if (width == 0) return false;
  return field[0] & 0x80 ? readBase256(reader, value) : readOctal(reader, value);
}

bool tarChecksumMatches(const tTarHeader& header) {
  u64 stored = 0;
  if (!tarReadNumber(header.bytes + kChecksumOffset, kChecksumWidth, &stored)) return false;
  int64 unsignedSum = 256, signedSum = 256;
  for (u32 i = 0; i < kTarBlockSize; ++i) {
    if (i >= kChecksumOffset && i < kChecksumOffset + kChecksumWidth) continue;
    unsignedSum += header.bytes[i];
    signedSum += static_cast<signed char>(header.bytes[i]);
  }
  return int64(stored) == unsignedSum || int64(stored) == signedSum;
}

bool tarIsArchiveHeader(const tTarHeader& header) {
  CByteReader mode = fieldReader(header, kModeOffset, kModeWidth);
  int lastNul = -1;
  for (int i = 1; i < int(kModeWidth); ++i)
    if (mode.current()[i] == 0) lastNul = i;
  if (lastNul < 0) return false;
  for (int i = 0; i < lastNul; ++i) {
    const u8 c = mode.current()[i];
    if (!isOctalDigit(c) && c != ' ' && c != 0) return false;
  }
  if (!tarChecksumMatches(header)) return false;
  if (hasMagic(header, "ustar", 5) || hasMagic(header, "GNUtar", 6)) return true;
  const char type = typeFlag(header);
  return !(type >= '0' && type <= '7');
}

std::string tarPathFromHeader(const tTarHeader& header) {
  const std::string name = fieldText(header, kNameOffset, kNameWidth);
  // GNU's magic ("ustar" and a blank) keeps access and change times where
  // POSIX ustar ("ustar" and NUL) keeps the prefix.
  if (!hasMagic(header, "ustar\0", 6)) return name;
  const std::string prefix = fieldText(header, kPrefixOffset, kPrefixWidth);
  return prefix.empty() ? name : prefix + "/" + name;
}

bool tarContainedPath(const std::string& path, std::string* relative) {
  size_t start = 0;
  for (;;) {
    if (path.compare(start, 1, "/") == 0) {
      ++start;
    } else if (path.compare(start, 2, "./") == 0) {
      start += 2;
    } else {
      break;
    }
  }
  const std::string rest = path.substr(start);
  for (size_t at = 0; at <= rest.size();) {
    const size_t end = std::min(rest.find('/', at), rest.size());
    if (rest.compare(at, end - at, "..") == 0 && end - at == 2) return false;
    at = end + 1;
  }
  *relative = rest;
  return true;
}

bool tarModificationTime(const tTarHeader& header, u64* seconds) {
  return tarReadNumber(header.bytes + kTimeOffset, kTimeWidth, seconds);
}

bool CTarWalker::readRecordData(u64 offset, u64 size, std::string* data) {
  if (size > kMaxRecordData) return false;
  data->assign(size_t(size), '\0');
  return size == 0 || m_read(offset, data->data(), u32(size));
}

bool CTarWalker::next(tTarEntry* entry) {
  while (!m_ended) {
    tTarHeader header;
    u64 size = 0;
    if (m_next >= m_archiveSize) break;
    if (m_archiveSize - m_next < kTarBlockSize || !m_read(m_next, header.bytes, kTarBlockSize)) {
      m_broken = true;
      break;
    }
    const u64 at = m_next;
    if (isZeroBlock(header)) {
      m_next += kTarBlockSize;
      continue;
    }
    if (!tarChecksumMatches(header) || !tarReadNumber(header.bytes + kSizeOffset, kSizeWidth, &size)) {
      m_broken = true;
      break;
    }
    const u64 dataOffset = at + kTarBlockSize;
    if (size > m_archiveSize - dataOffset) {
      m_broken = true;
      break;
    }
    m_next = dataOffset + std::min(paddedSize(size), m_archiveSize - dataOffset);
    const char type = typeFlag(header);
    if (type == 'L' || type == 'x') {
      std::string data;
      if (!readRecordData(dataOffset, size, &data)) {
        m_broken = true;
        break;
      }
      if (type == 'L') {
        m_pendingPath = std::string(data.c_str());
        m_hasPendingPath = true;
      } else if (paxPath(data, &m_pendingPath)) {
        m_hasPendingPath = true;
      }
      continue;
    }
    const std::string named = m_hasPendingPath ? m_pendingPath : tarPathFromHeader(header);
    m_hasPendingPath = false;
    m_pendingPath.clear();
    std::string path;
    if ((type != '0' && type != '\0') || !tarContainedPath(named, &path) || path.empty() || path[0] == '.' ||
        endsWith(path, '/')) {
      continue;
    }
    std::memcpy(entry->header.bytes, header.bytes, kTarBlockSize);
    entry->path = path;
    entry->dataOffset = dataOffset;
    entry->size = size;
    return true;
  }
  m_ended = true;
  return false;
}

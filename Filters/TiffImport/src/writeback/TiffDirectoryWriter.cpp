// The laying out of TIFF directories (TiffDirectoryWriter.h).

#include "writeback/TiffDirectoryWriter.h"

#include <algorithm>
#include <limits>

#include "ummBytes.h"

namespace {

// Appends `value` as `bytes` bytes in the byte order `bigEndian`.
void appendInteger(std::vector<u8>* out, u64 value, unsigned bytes, bool bigEndian) {
  for (unsigned i = 0; i < bytes; ++i) {
    const unsigned shift = 8 * (bigEndian ? bytes - 1 - i : i);
    out->push_back(u8(value >> shift));
  }
}

}  // namespace

void CTiffDirectoryWriter::putOffset(const tTiffHeader& header, u64 value, u8* at) {
  if (header.bigTiff) {
    header.bigEndian ? ummWriteBE64(at, value) : ummWriteLE64(at, value);
  } else {
    header.bigEndian ? ummWriteBE32(at, u32(value)) : ummWriteLE32(at, u32(value));
  }
}

void CTiffDirectoryWriter::alignToWord() {
  if (position() % 2) m_out->push_back(0);
}

bool CTiffDirectoryWriter::append(const std::vector<tTiffNewEntry>& entries, u64 next, u64* offset) {
  const u64 limit = m_header.bigTiff ? std::numeric_limits<u64>::max() : std::numeric_limits<u32>::max();
  const unsigned offsetBytes = m_header.offsetBytes();
  const size_t sizeBefore = m_out->size();
  alignToWord();
  *offset = position();
  const u64 directoryBytes = m_header.countBytes() + u64(entries.size()) * m_header.entryBytes() + offsetBytes;
  // The values follow the directory.
  std::vector<u8> values;
  std::vector<u8> directory;
  appendInteger(&directory, entries.size(), m_header.countBytes(), m_header.bigEndian);
  for (const tTiffNewEntry& entry : entries) {
    if (entry.kept) {
      directory.insert(directory.end(), entry.kept->stored.begin(), entry.kept->stored.begin() + m_header.entryBytes());
      continue;
    }
    if (entry.count > limit) {
      m_out->resize(sizeBefore);
      return false;
    }
    appendInteger(&directory, entry.tag, 2, m_header.bigEndian);
    appendInteger(&directory, entry.type, 2, m_header.bigEndian);
    appendInteger(&directory, entry.count, offsetBytes, m_header.bigEndian);
    if (entry.value.size() <= offsetBytes) {
      directory.insert(directory.end(), entry.value.begin(), entry.value.end());
      directory.insert(directory.end(), offsetBytes - entry.value.size(), 0);
      continue;
    }
    if (values.size() % 2) values.push_back(0);
    appendInteger(&directory, *offset + directoryBytes + values.size(), offsetBytes, m_header.bigEndian);
    values.insert(values.end(), entry.value.begin(), entry.value.end());
  }
  appendInteger(&directory, next, offsetBytes, m_header.bigEndian);
  if (*offset + directoryBytes + values.size() > limit) {
    m_out->resize(sizeBefore);
    return false;
  }
  m_out->insert(m_out->end(), directory.begin(), directory.end());
  m_out->insert(m_out->end(), values.begin(), values.end());
  return true;
}

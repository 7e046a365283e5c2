// The video readers' text table and user data (MetadataStrings.h), in the
// base library's pointer blocks.

#include "MetadataStrings.h"

#include <cstring>

#include "ommMemory.h"

CMetadataStrings::CMetadataStrings(u32 count, int wide) {
  void* rows = nullptr;
  if (count == 0 || u64(count) * sizeof(void*) > kommMaxPtrSize || !ommNewPtr(u32(count * sizeof(void*)), &rows)) {
    return;
  }
  m_rows = static_cast<void**>(rows);
  m_count = count;
  m_width = wide ? 2 : 1;
}

CMetadataStrings::~CMetadataStrings() {
  for (u32 row = 0; row < m_count; ++row) {
    if (m_rows[row]) ommDisposePtr(m_rows[row]);
  }
  if (m_rows) ommDisposePtr(m_rows);
}

int CMetadataStrings::allocIndStringPtr(u32 row, u32 length, void** out) {
  if (row >= m_count || !out) return 0;
  if (m_rows[row]) ommDisposePtr(m_rows[row]);
  m_rows[row] = nullptr;
  const u64 bytes = (u64(length) + 1) * m_width;
  void* buffer = nullptr;
  if (bytes > kommMaxPtrSize || !ommNewPtr(u32(bytes), &buffer)) return 0;
  // Pointer blocks come zero-filled, so the terminator at `length` is
  // already in place.
  m_rows[row] = buffer;
  *out = buffer;
  return 1;
}

int CMetadataStrings::getIndStringPtr(u32 row, void** out) const {
  if (row >= m_count || !m_rows[row] || !out) return 0;
  *out = m_rows[row];
  return 1;
}

int CUserData::append(char c) {
  if (m_length >= m_capacity) {
    if (u64(m_capacity) + kGrowth > kommMaxPtrSize) return 0;
    void* grown = nullptr;
    if (!ommNewPtr(m_capacity + kGrowth, &grown)) return 0;
    if (m_buffer) {
      std::memcpy(grown, m_buffer, m_length);
      ommDisposePtr(m_buffer);
    }
    m_buffer = static_cast<char*>(grown);
    m_capacity += kGrowth;
  }
  m_buffer[m_length] = c;
  if (c != 0) ++m_length;
  return 1;
}

int CUserData::getStringPtr(const char** out) {
  if (!out || !append(0)) return 0;
  *out = m_buffer;
  return 1;
}

void CUserData::reset() {
  if (m_buffer) ommDisposePtr(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  m_length = 0;
}

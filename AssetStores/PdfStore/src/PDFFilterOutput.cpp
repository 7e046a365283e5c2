// The filters' bounded output (see PDFFilterOutput.h).

#include "PDFFilterOutput.h"

#include <algorithm>
#include <cstring>

#include "PDFFilters.h"
#include "ommMemory.h"

bool CPDFFilterOutput::grow(u64 count) {
  const u64 limit = pdfFilterOutputLimit();
  if (count > limit || m_written > limit - count) return false;
  const u64 wanted = std::min(limit, std::max(m_written + count, m_capacity + m_step));
  if (!ommResizeHdl(m_handle, u32(wanted))) return false;
  m_capacity = wanted;
  return true;
}

bool CPDFFilterOutput::append(const u8* bytes, u64 count) {
  if (!reserve(count)) return false;
  if (count) std::memcpy(*m_handle + m_written, bytes, count);
  m_written += count;
  return true;
}

bool CPDFFilterOutput::fill(u8 byte, u64 count) {
  if (!reserve(count)) return false;
  std::memset(*m_handle + m_written, byte, count);
  m_written += count;
  return true;
}

bool CPDFFilterOutput::repeat(u64 offset, u64 count) {
  if (!reserve(count)) return false;
  std::memcpy(*m_handle + m_written, *m_handle + offset, count);
  m_written += count;
  return true;
}

bool CPDFFilterOutput::finish() {
  if (ommGetHdlSize(m_handle) == m_written) return true;
  return ommResizeHdl(m_handle, u32(m_written)) != 0;
}

// Unique numbers (CUniqueNumbers.h): a memory handle of one byte per number
// from the base upward, 1 free and 0 in use.

#include "CUniqueNumbers.h"

#include <cstring>

#include "ommMemory.h"

CUniqueNumbers::CUniqueNumbers(u32 base) : m_base(base) {}

CUniqueNumbers::~CUniqueNumbers() {
  if (m_table) ommDisposeHdl(m_table);
}

u32 CUniqueNumbers::GetFreeNumber() {
  const u32 size = m_table ? ommGetHdlSize(m_table) : 0;
  if (size > 0) {
    const void* const free = std::memchr(*m_table, kFree, size);
    if (free) {
      const u32 index = u32(static_cast<const unsigned char*>(free) - *m_table);
      (*m_table)[index] = kInUse;
      return m_base + index;
    }
  }
  // The numbers must not run past the top of the 32-bit range.
  if (u64(m_base) + size + kGrowth > 0xFFFFFFFFull) return 0;
  if (!m_table ? !ommNewHdl(kGrowth, 0, &m_table) : !ommResizeHdl(m_table, size + kGrowth)) return 0;
  std::memset(*m_table + size + 1, kFree, kGrowth - 1);
  (*m_table)[size] = kInUse;
  return m_base + size;
}

void CUniqueNumbers::ReleaseNumber(u32 number) {
  if (!m_table || number < m_base || number - m_base >= ommGetHdlSize(m_table)) return;
  (*m_table)[number - m_base] = kFree;
}

// File specifications.

#include "FileSpec.h"

CXString CPDFDocEntry::getName(bool strip) const {
  const u32 length = m_name.length();
  if (!strip || length == 0 || m_name.charAt(0) != '<') return m_name;
  u32 i = 1;
  while (i < length && m_name.charAt(i) >= '0' && m_name.charAt(i) <= '9') ++i;
  if (i >= length || m_name.charAt(i) != '>') return m_name;
  return m_name.substring(i + 1, length - i - 1);
}

// The chunked byte source over the line reader's buffer (PSByteSource.h).

#include "PSByteSource.h"

#include <algorithm>

#include "flt_PostScript.h"

void CPSByteSource::commit() {
  if (m_bytes.offset()) m_reader->skipBytes(m_bytes.offset());
  m_bytes = CByteReader();
}

bool CPSByteSource::refill() {
  commit();
  unsigned long long size = 0;
  if (!m_reader->getSize(&size)) return false;
  const u64 pos = m_reader->getPos();
  const u32 chunk = u32(std::min<u64>(size > pos ? size - pos : 0, kChunkSize));
  u8* at = nullptr;
  if (chunk == 0 || !m_reader->loadData(chunk) || !m_reader->getDataPtr(&at)) return false;
  m_bytes = CByteReader(at, chunk);
  return true;
}

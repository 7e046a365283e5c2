// The description of an extracted temporary file (TempFileInfo.h).

#include "TempFileInfo.h"

int CTempFileInfo::getHashCode(u32* code) const {
  if (!code || m_hashCode == 0) return 0;
  *code = m_hashCode;
  return 1;
}

int CTempFileInfo::getDataLength(u64* length) const {
  if (!length || m_dataLength == 0) return 0;
  *length = m_dataLength;
  return 1;
}

int CTempFileInfo::getTempFileAssetAccess(IAssetAccess** out) const {
  if (!out || !m_access) return 0;
  m_access->AddRef();
  *out = m_access;
  return 1;
}

void CTempFileInfo::reset() {
  m_access = nullptr;
  m_hashCode = 0;
  m_dataLength = 0;
}

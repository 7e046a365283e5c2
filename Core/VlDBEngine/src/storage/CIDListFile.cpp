// The shared part of the stored record-ID lists (CIDListFile.h).

#include "storage/CIDListFile.h"

#include "ModuleIdentity.h"

// Keeps a record-ID list's header in memory and lets nothing use it until it is known to be good.
// initialWrite and initialRead set m_hasHeader, requireHeader tests it for countIDs and getIDs,
// and the entry work itself is done by m_header. OnFinalRelease removes the logical file if that
// was asked for.
CIDListFile::CIDListFile(u32 magic, bool otherOrder) : m_header(magic), m_magic(magic), m_otherOrder(otherOrder) {
  increaseModuleUsage(__FILE__, __LINE__);
}

CIDListFile::~CIDListFile() { decreaseModuleUsage(__FILE__, __LINE__); }

void CIDListFile::OnFinalRelease() {
  // Removal has to come before unbind, while the list is still attached to its file and manager.
  if (m_removeOnRelease && !m_removed && m_manager) remove();
  unbind();
  COrvanTarget::OnFinalRelease();
}

int CIDListFile::removeOnRelease() {
  m_removeOnRelease = 1;
  return 1;
}

int CIDListFile::initialWrite() {
  if (!m_logicalFile) return uerNoError(kdbeErrNoLogicalFile);
  m_header = CIDListFileHeader(m_magic);
  m_hasHeader = 1;
  return m_header.write(m_logicalFile);
}

int CIDListFile::initialRead() {
  // Read into a local header, so that a failed read leaves m_header untouched and m_hasHeader at
  // 0.
  CIDListFileHeader header(m_magic);
  m_hasHeader = 0;
  if (!header.read(m_logicalFile, m_otherOrder)) return 0;
  m_header = header;
  m_hasHeader = 1;
  return 1;
}

int CIDListFile::requireHeader() const { return m_logicalFile && m_hasHeader ? 1 : uerNoError(kdbeErrNoLogicalFile); }

int CIDListFile::countIDs(int* count) {
  if (!requireHeader()) return 0;
  *count = int(m_header.count());
  return 1;
}

int CIDListFile::getIDs(int start, int maxCount, int* ids, int* gotCount) {
  *gotCount = 0;
  return requireHeader() && m_header.readIDs(m_logicalFile, start, maxCount, ids, gotCount);
}

// Temporary files of the OPI-server tools (ToolOutputFile.h), made through
// the file-reference component.

#include "ToolOutputFile.h"

#include "comsComponentsFactory.h"
#include "uerErrors.h"

CToolOutputFile::~CToolOutputFile() {
  if (!m_file) return;
  CuerSilentScope silent;
  m_file->deleteFile();
}

bool CToolOutputFile::create() {
  const CXString prefix("ImageServerImport");
  if (createFileRefInstance(&m_file) != kcomSuccess || !m_file) return false;
  if (m_file->createAsTempFile(&prefix) != kcomSuccess) {
    // Otherwise the destructor would call deleteFile for a file that was never made.
    m_file = nullptr;
    return false;
  }
  // If this fails m_file stays set, so the destructor still removes the file.
  return m_file->resolveNativeFileSpec(&m_path) == kcomSuccess;
}

bool CToolOutputFile::open(IDataStream** stream) {
  *stream = nullptr;
  if (!m_file || m_file->openFile(kFileAccessRead, stream) != kcomSuccess || !*stream) return false;
  // The caller owns a reference only on true; a failed rewind gives it back below.
  if ((*stream)->setPos(0) == kcomSuccess) return true;
  (*stream)->Release();
  *stream = nullptr;
  return false;
}

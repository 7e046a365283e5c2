// The packer's temporary files (TempFileStream.h).

#include "TempFileStream.h"

#include "CXString.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

bool failed(int32 result) { return comFailed(result); }

}  // namespace

CTempFileStream::~CTempFileStream() {
  m_stream = nullptr;
  if (m_file) m_file->deleteFile();
}

int CTempFileStream::create() {
  CXString path;
  if (failed(createFileRefInstance(&m_file)) || failed(m_file->createAsTempFile(nullptr)) ||
      failed(m_file->getNativePath(&path))) {
    return 0;
  }
  osFileSpec file(path);
  return !failed(createFileStreamInstance(&file, 0, 1, &m_stream)) && m_stream;
}

// The new form of a document beside it (InddReplacementFile.h).

#include "InddReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "CXString.h"
#include "comsComponentsFactory.h"
#include "ofiFiles.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

// Gives the new file `fd` the access of the document: its owner and group
// where the process may set them (else the group alone, else neither),
// then its mode, which a change of owner may have cut.
void takeAccessOf(int fd, const struct stat& document) {
  const bool taken = fchown(fd, document.st_uid, document.st_gid) == 0 || fchown(fd, uid_t(-1), document.st_gid) == 0;
  (void)taken;  // keeping the writer's own ownership is the fallback, not a failure
  fchmod(fd, document.st_mode & 07777);
}

}  // namespace

CInddReplacementFile::~CInddReplacementFile() {
  m_stream = nullptr;
  if (!m_temporary.empty()) unlink(m_temporary.c_str());
}

bool CInddReplacementFile::create(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return false;
  m_document = resolved;
  struct stat document;
  if (stat(m_document.c_str(), &document) != 0 || !S_ISREG(document.st_mode)) return false;
  const size_t nameStart = m_document.rfind('/') + 1;
  std::string temporary = m_document.substr(0, nameStart) + "." + m_document.substr(nameStart) + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  m_temporary = temporary;
  takeAccessOf(fd, document);
  close(fd);
  osFileSpec file(CXString(m_temporary.c_str()));
  return createFileStreamInstance(&file, 0, 1, &m_stream) == kcomSuccess && m_stream;
}

bool CInddReplacementFile::commit() {
  const bool onDisk = m_stream->flush() == kcomSuccess;
  m_stream = nullptr;
  if (!onDisk || rename(m_temporary.c_str(), m_document.c_str()) != 0) return false;
  m_temporary.clear();
  // The document is replaced whatever this answers: a folder that cannot
  // be forced to disk leaves the rename to the system's own schedule.
  CuerSilentScope silent;
  ofiSyncFolderOf(CXString(m_document.c_str()));
  return true;
}

// The system log's log file and its rotation (oslLogFile.h).

#include "oslLogFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "ofiFiles.h"

void COslLogFile::adopt(FILE* stream) {
  m_stream = stream;
  m_path.clear();
  m_maxBytes = 0;
  m_kept = 0;
  m_written = 0;
}

void COslLogFile::setRotation(const std::string& path, unsigned long long maxBytes, unsigned kept) {
  m_path = path;
  m_maxBytes = path.empty() ? 0 : maxBytes;
  m_kept = kept;
  struct stat status = {};
  m_written = m_stream && fstat(fileno(m_stream), &status) == 0 ? (unsigned long long)status.st_size : 0;
}

void COslLogFile::writeLine(const std::string& line) {
  if (!m_stream) return;
  // One buffer flushed at once: a line of any length reaches the file whole.
  const std::string whole = line + "\n";
  fwrite(whole.data(), 1, whole.size(), m_stream);
  fflush(m_stream);
  m_written += whole.size();
  if (m_maxBytes > 0 && m_written >= m_maxBytes) rotate();
}

std::string COslLogFile::numbered(unsigned number) const { return m_path + "." + std::to_string(number); }

void COslLogFile::rotate() {
  m_written = 0;
  for (unsigned number = m_kept; number > 1; --number) rename(numbered(number - 1).c_str(), numbered(number).c_str());
  if (m_kept > 0) {
    rename(m_path.c_str(), numbered(1).c_str());
  } else {
    unlink(m_path.c_str());
  }
  const int descriptor = ofiOpenLogDescriptor(m_path.c_str(), 0, 0);
  FILE* const fresh = descriptor >= 0 ? fdopen(descriptor, "a") : nullptr;
  if (!fresh) {
    if (descriptor >= 0) close(descriptor);
    return;
  }
  fclose(m_stream);
  m_stream = fresh;
}

// CLogger: category-filtered trace lines appended to a file.

#include "CLogger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "ofiFiles.h"
#include "oiuTime.h"

namespace {

// Appends formatted or raw text to a log file, opening and closing it for every write, so no file
// stays open between calls. initialize sets the path and the mask, and trace and dump then write
// through append while holding m_lock.
constexpr size_t kTraceSize = 256;

}  // namespace

void CLogger::initialize(unsigned mask, const char* path) {
  m_path = path ? path : "";
  m_mask = mask;
  m_startTime = oiuCurrentPreciseTime();
  if (!m_lock.lock()) return;
  if (FILE* file = ofiOpenLogFile(m_path.c_str(), 1)) fclose(file);
  m_lock.unlock();
}

void CLogger::trace(unsigned category, const char* format, ...) {
  if (!m_lock.lock()) return;
  char text[kTraceSize];
  va_list arguments;
  va_start(arguments, format);
  const int length = vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // vsnprintf returns the length the whole text would have had, so a 300-character line is cut to
  // the 255 characters in the buffer. A negative result, a formatting error, writes nothing.
  if (length > 0 && enabled(category)) append(text, std::min(size_t(length), sizeof text - 1));
  m_lock.unlock();
}

void CLogger::dump(unsigned category, const char* data, unsigned length) {
  if (!enabled(category) || length == 0) return;
  if (!m_lock.lock()) return;
  append(data, length);
  m_lock.unlock();
}

void CLogger::append(const char* data, size_t length) {
  FILE* file = ofiOpenLogFile(m_path.c_str(), 0);
  if (!file) return;
  fwrite(data, 1, length, file);
  fclose(file);
}

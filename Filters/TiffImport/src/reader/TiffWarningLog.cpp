// A filter's log of a library's warnings (TiffWarningLog.h). Lines of
// several threads stay whole: one lock serialises the appends of every
// reader of the process.

#include "reader/TiffWarningLog.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "ofiFiles.h"
#include "ospAppFolders.h"

namespace {

std::mutex g_logLock;

std::string timestamp() {
  const time_t now = time(nullptr);
  struct tm local = {};
  char text[32] = {};
  if (localtime_r(&now, &local)) strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace

void CTiffWarnings::add(std::string text) {
  if (m_kept.size() < kKeptWarnings) {
    m_kept.push_back(std::move(text));
  } else {
    ++m_dropped;
  }
}

void CTiffWarnings::flush(const std::string& source) {
  if (m_kept.empty()) return;
  const std::string logPath = std::string(ospGetLogsDir()) + "/" + m_logName;
  const std::string when = timestamp();
  {
    const std::lock_guard<std::mutex> locked(g_logLock);
    if (FILE* log = ofiOpenLogFile(logPath.c_str(), 0)) {
      for (const std::string& text : m_kept) fprintf(log, "%s %s: %s\n", when.c_str(), source.c_str(), text.c_str());
      if (m_dropped) fprintf(log, "%s %s: %zu more warnings\n", when.c_str(), source.c_str(), m_dropped);
      fclose(log);
    }
  }
  m_kept.clear();
  m_dropped = 0;
}

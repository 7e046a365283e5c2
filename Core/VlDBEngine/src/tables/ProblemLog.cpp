// Logs of operations that ran out of time (ProblemLog.h).

#include "tables/ProblemLog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CInterfacePtr.h"
#include "CStringUtils.h"
#include "IUserInfo.h"
#include "common/EngineEvents.h"
#include "ofiFiles.h"
#include "oiuTime.h"
#include "ospAppFolders.h"
#include "scSessionContext.h"

namespace {

CXString escapedField(const CXString& text) {
  CXString escaped = text;
  escaped.replaceAllSubstrings("\t", "\\t");
  escaped.replaceAllSubstrings("\r", "\\r");
  escaped.replaceAllSubstrings("\n", "\\n");
  return escaped;
}

// The login name of the thread's user, with "@" and the client's address
// when it has one; empty without a user.
CXString userText() {
  CInterfacePtr<IUserInfo> user;
  if (!scGetCurrentUserInfo(&user) || !user) return CXString();
  CXString login, address;
  user->getLoginName(&login);
  if (!comFailed(user->getAddressString(&address)) && !address.isEmpty()) login = login + "@" + address;
  return login;
}

}  // namespace

CProblemLog::CProblemLog(const char* fileName, const char* folder) : fileName_(fileName) {
  if (folder) {
    folder_ = folder;
    path_ = folder_ + "/" + fileName;
  }
}

CXString CProblemLog::line(double start, std::initializer_list<CXString> fields) {
  const double now = oiuCurrentPreciseTime();
  CXString time;
  CStringUtils::formatDateTime(nullptr, oiuCurrentTime(), &time);
  const long long milliseconds = static_cast<long long>((now - start) * 1000);
  CXString text = escapedField(time) + "\t" + escapedField(userText()) + "\t" + CXString(milliseconds) + " ms";
  for (const CXString& field : fields) text += CXString("\t") + escapedField(field);
  return text;
}

void CProblemLog::append(const CXString& text) {
  if (!lock_.lock()) return;
  if (path_.empty()) {
    // The application-data folder (var) is made when asked for; the logs
    // folder in it is made below.
    ospGetAppDataDir();
    folder_ = ospGetLogsDir();
    path_ = folder_ + "/" + fileName_;
  }
  FILE* file = ofiOpenLogFile(path_.c_str(), 0);
  if (!file && errno == ENOENT && !folder_.empty()) {
    // The logs may name users and queries: only the server's own user
    // reads them.
    mkdir(folder_.c_str(), 0700);
    file = ofiOpenLogFile(path_.c_str(), 0);
  }
  int written = 0;
  int error = errno;
  if (file) {
    const char* bytes = text.getCharBuf();
    written = std::fprintf(file, "%s\n", bytes ? bytes : "") >= 0;
    error = errno;
    written = std::fclose(file) == 0 && written;
    if (!written && !error) error = errno;
  }
  if (!written && !reported_) {
    reported_ = true;
    const std::string why = "Cannot write the log " + path_ + ": " + std::strerror(error);
    dbeReportFailedWrite(CXString(why.c_str()));
  }
  lock_.unlock();
}

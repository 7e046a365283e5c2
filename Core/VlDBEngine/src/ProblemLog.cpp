// Logs of operations that ran out of time (ProblemLog.h).

#include "ProblemLog.h"

#include <cstdio>

#include "CInterfacePtr.h"
#include "CStringUtils.h"
#include "IUserInfo.h"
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
  if (folder) path_ = std::string(folder) + "/" + fileName;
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
  if (path_.empty()) path_ = std::string(ospGetLogsDir()) + "/" + fileName_;
  if (FILE* file = std::fopen(path_.c_str(), "a+e")) {
    const char* bytes = text.getCharBuf();
    std::fprintf(file, "%s\n", bytes ? bytes : "");
    std::fclose(file);
  }
  lock_.unlock();
}

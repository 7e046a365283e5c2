// The security log (SecurityLog.h).

#include "transport/SecurityLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "oslSystemLog.h"
#include "ospAppFolders.h"

namespace {

constexpr char kLogFileName[] = "/security.log";
constexpr int kLogEventText = 284;  // "%s"

// The login name as the line quotes it.
std::string quoted(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (const unsigned char byte : text) {
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += char(byte);
    } else {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    }
  }
  return out + "\"";
}

std::string utcNow() {
  const time_t now = time(nullptr);
  tm parts = {};
  gmtime_r(&now, &parts);
  char text[32] = {};
  strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

void reportUnwritableLog(const std::string& file) {
  static std::atomic<bool> reported{false};
  if (reported.exchange(true)) return;
  CXString line(("The security log " + file + " cannot be written: " + std::strerror(errno)).c_str());
  oslReportEvent(koslError, kLogEventText, &line, nullptr);
}

}  // namespace

std::string securityLogFile() { return std::string(ospGetLogsDir()) + kLogFileName; }

void securityLogLine(const char* event, const CXString& login, const CXString& address, const std::string& detail) {
  std::string line =
      utcNow() + " " + event + " login=" + quoted(login.getUTF8String()) + " address=" + address.getUTF8String();
  if (!detail.empty()) line += " " + detail;
  line += "\n";
  const std::string file = securityLogFile();
  // The log folder is made as the base library makes var: for the operator.
  ospGetAppDataDir();
  mkdir(ospGetLogsDir(), 0750);
  const int log = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (log < 0) {
    reportUnwritableLog(file);
    return;
  }
  ssize_t written;
  do {
    written = write(log, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written != ssize_t(line.size())) reportUnwritableLog(file);
  close(log);
}

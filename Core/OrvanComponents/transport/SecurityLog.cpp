// The security log (SecurityLog.h).

#include "transport/SecurityLog.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "ofiFiles.h"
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

// Whether the log's failure has been told: once, until a line is written
// again.
std::atomic<bool>& failureTold() {
  static std::atomic<bool> told{false};
  return told;
}

void reportUnwritableLog(const std::string& file, int error) {
  if (failureTold().exchange(true)) return;
  const std::string text = "The security log " + file + " cannot be written: " + std::strerror(error);
  std::fprintf(stderr, "%s\n", text.c_str());
  CXString line(text.c_str());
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
  // A link or a file that is not the server's own in the log's place is
  // refused, and told of, by the opening itself.
  const int log = ofiOpenLogDescriptor(file.c_str(), 0, failureTold() ? 0 : 1);
  if (log < 0) {
    const int error = errno;
    if (error == ELOOP || error == EPERM) failureTold() = true;
    reportUnwritableLog(file, error);
    return;
  }
  ssize_t written;
  do {
    written = write(log, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written != ssize_t(line.size())) {
    reportUnwritableLog(file, errno);
  } else {
    failureTold() = false;
  }
  close(log);
}

// The system log: the severity and event tables and the one destination,
// the system log or a log file (oslLogFile.h), behind a simple lock, with
// the repeats of a flood folded into counts (oslRepeatFolding.h).

#include "oslSystemLog.h"

#include <syslog.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CCthSimpleLock.h"
#include "CXString.h"
#include "oslLogFile.h"
#include "oslRepeatFolding.h"
#include "oslSystemLogCalls.h"

namespace {

struct tSeverity {
  const char* text;
  int level;
  unsigned long notificationClass;
};

// Index = severity; severities outside 1 to 9 are reported as information.
constexpr tSeverity kSeverities[] = {
    {"Info", LOG_INFO, 0},        {"Emergency", LOG_EMERG, 2},   {"Alert", LOG_ALERT, 2},   {"Critical", LOG_CRIT, 2},
    {"Error", LOG_ERR, 2},        {"Warning", LOG_WARNING, 1},   {"Notice", LOG_NOTICE, 0}, {"Info", LOG_INFO, 0},
    {"Debug Info", LOG_DEBUG, 0}, {"Start Info", LOG_NOTICE, 0},
};

struct tEvent {
  int16_t number;
  const char* format;  // at most two "%s", filled with the parameters in order
};

constexpr tEvent gEventList[] = {
    {256, "Velmora server started"},
    {261, "Velmora shutdown process started"},
    {262, "Velmora server shutdown complete"},
    {264, "Database %s opened"},
    {265, "Could not open database %s"},
    {266, "Could not successfully read config file"},
    {267, "Cannot start socket interface"},
    {268, "Cannot create socket"},
    {269, "Socket error, closing socket %s"},
    {270, "Cannot bind socket to port %s"},
    {271, "Listen to port %s"},
    {272, "Cannot listen to port %s"},
    {273, "Protocol %s available"},
    {274, "Channel %s connected"},
    {275, "Channel %s disconnected"},
    {276, "Cannot close socket %s"},
    {277, "Socket %s closed"},
    {278, "Error writing to channel %s"},
    {279, "Error reading from channel %s"},
    {280, "Unknown error"},
    {281, "Timeout on channel %s, closing channel"},
    {282, "Uncomplete message received"},
    {283, "Unknown message %s received"},
    {284, "%s"},
    {285, "Cannot fork child process"},
    {286, "%s"},
    {287, "CoInitialize failed"},
    {288, "%s"},
    {289, "Backup of %s successfully completed"},
    {290, "Backup of %s failed: %s"},
};

constexpr const char* kIdentity = "velmora";

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const tOslSystemLogCalls kSystemCalls = {openlog, syslog, closelog, steadySeconds};
tOslSystemLogCalls gCalls = kSystemCalls;

COslLogFile gLogFile;  // no stream: the system log
tOslNotificationSender g_pNotificationMessageSenderProc = nullptr;
COslRepeatFolding gRepeats;
std::string gPathBase;  // "<folder>/", or empty

CCthSimpleLock& logLock() {
  static CCthSimpleLock lock;
  return lock;
}

void openSystemLog() { gCalls.openLog(kIdentity, LOG_CONS, LOG_USER); }

const tSeverity& severityOf(unsigned severity) {
  const unsigned index = severity & 0xFF;
  return index < std::size(kSeverities) ? kSeverities[index] : kSeverities[0];
}

const char* formatOf(int event) {
  for (const tEvent& row : gEventList) {
    if (row.number == int16_t(event)) return row.format;
  }
  return nullptr;
}

// The parameter's whole UTF-8 text; empty when missing.
std::string paramText(CXString* param) {
  const char* const text = param ? param->getCharBuf() : nullptr;
  return text ? text : "";
}

// The row's format with its "%s" filled by the parameters in order.
std::string formatEvent(const char* format, const std::string& first, const std::string& second) {
  std::string message;
  int filled = 0;
  for (const char* at = format; *at; ++at) {
    if (at[0] == '%' && at[1] == 's') {
      message += filled++ == 0 ? first : second;
      ++at;
    } else {
      message += *at;
    }
  }
  return message;
}

// The table's text for `event` with its parameters filled in.
std::string eventText(int event, CXString* param1, CXString* param2) {
  const char* const format = formatOf(event);
  return format ? formatEvent(format, paramText(param1), paramText(param2)) : "Unknown Event";
}

// Paths inside the folder of gPathBase written relative to it.
void relativeToPathBase(std::string* message) {
  if (gPathBase.empty()) return;
  for (size_t at = message->find(gPathBase); at != std::string::npos; at = message->find(gPathBase, at)) {
    message->erase(at, gPathBase.size());
  }
}

double now() { return gCalls.now ? gCalls.now() : steadySeconds(); }

// One line to the notification procedure and the destination.
void deliver(unsigned severity, const std::string& message) {
  const tSeverity& level = severityOf(severity);
  if (g_pNotificationMessageSenderProc) {
    const CXString text(message.c_str());
    g_pNotificationMessageSenderProc(level.notificationClass, &text);
  }
  if (gLogFile.stream()) {
    gLogFile.writeLine(std::string(level.text) + ": " + message);
  } else {
    const std::string line = std::string("Velmora ") + level.text + ": " + message;
    gCalls.log(level.level, "%s", line.c_str());
  }
}

void deliverAll(const std::vector<COslRepeatFolding::tLine>& lines) {
  for (const COslRepeatFolding::tLine& line : lines) deliver(line.severity, line.text);
}

// The counts of repeats not yet written, to the current destination.
void flushRepeats() {
  std::vector<COslRepeatFolding::tLine> due;
  gRepeats.flush(&due);
  deliverAll(due);
}

}  // namespace

void oslSetSystemLogCalls(const tOslSystemLogCalls* calls) { gCalls = calls ? *calls : kSystemCalls; }

int oslInit(tOslNotificationSender sender) {
  if (!logLock().lock()) return 0;
  g_pNotificationMessageSenderProc = sender;
  if (!gLogFile.stream()) openSystemLog();
  logLock().unlock();
  return 1;
}

int oslExit() {
  if (!logLock().lock()) return 0;
  flushRepeats();
  if (!gLogFile.stream()) gCalls.closeLog();
  logLock().unlock();
  return 1;
}

int oslLogToFileDes(unsigned fd) {
  if (!logLock().lock()) return 0;
  // The counts held back belong to the lines of the old destination.
  flushRepeats();
  FILE* stream = fdopen(int(fd & 0xFFFF), "a");
  if (stream) {
    if (!gLogFile.stream()) gCalls.closeLog();
    gLogFile.adopt(stream);
  } else if (gLogFile.stream()) {
    gLogFile.adopt(nullptr);
    openSystemLog();
  }
  logLock().unlock();
  return stream ? 1 : 0;
}

int oslSetLogFileRotation(const char* path, unsigned long long maxBytes, unsigned keptFiles) {
  if (!path || !logLock().lock()) return 0;
  const int set = gLogFile.stream() != nullptr;
  if (set) gLogFile.setRotation(path, maxBytes, keptFiles);
  logLock().unlock();
  return set;
}

int oslSetRepeatLimit(unsigned perSecond) {
  if (!logLock().lock()) return 0;
  flushRepeats();
  gRepeats.setLimit(perSecond);
  logLock().unlock();
  return 1;
}

int oslSetLogPathBase(const char* folder) {
  if (!logLock().lock()) return 0;
  gPathBase = folder && *folder ? std::string(folder) + "/" : std::string();
  logLock().unlock();
  return 1;
}

int oslFormatEvent(int event, CXString* param1, CXString* param2, CXString* text) {
  if (!text) return 0;
  *text = CXString(eventText(event, param1, param2).c_str());
  return 1;
}

int oslReportEvent(unsigned severity, int event, CXString* param1, CXString* param2) {
  if (!logLock().lock()) return 0;
  std::string message = eventText(event, param1, param2);
  relativeToPathBase(&message);
  std::vector<COslRepeatFolding::tLine> due;
  const bool write = gRepeats.admit({severity & 0xFF, message}, now(), &due);
  deliverAll(due);
  if (write) deliver(severity, message);
  logLock().unlock();
  return 1;
}

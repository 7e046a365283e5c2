// The system log: the severity and event tables and the one destination,
// the system log or a log file, behind a simple lock.

#include "oslSystemLog.h"

#include <syslog.h>

#include <cstdint>
#include <cstdio>

#include "CCthSimpleLock.h"
#include "CXString.h"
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
constexpr size_t kParamSize = 256;
constexpr size_t kMessageSize = 1024;

const tOslSystemLogCalls kSystemCalls = {openlog, syslog, closelog};
tOslSystemLogCalls gCalls = kSystemCalls;

FILE* gLogFile = nullptr;  // null: the system log
tOslNotificationSender g_pNotificationMessageSenderProc = nullptr;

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

void copyParam(const CXString* param, char (&out)[kParamSize]) {
  out[0] = '\0';
  if (param) param->getChars(out, kParamSize);
}

}  // namespace

void oslSetSystemLogCalls(const tOslSystemLogCalls* calls) { gCalls = calls ? *calls : kSystemCalls; }

int oslInit(tOslNotificationSender sender) {
  if (!logLock().lock()) return 0;
  g_pNotificationMessageSenderProc = sender;
  if (!gLogFile) openSystemLog();
  logLock().unlock();
  return 1;
}

int oslExit() {
  if (!logLock().lock()) return 0;
  if (!gLogFile) gCalls.closeLog();
  logLock().unlock();
  return 1;
}

int oslLogToFileDes(unsigned fd) {
  if (!logLock().lock()) return 0;
  FILE* stream = fdopen(int(fd & 0xFFFF), "a");
  if (stream) {
    if (!gLogFile) gCalls.closeLog();
    gLogFile = stream;  // an earlier stream stays open: its descriptor may be this one
  } else if (gLogFile) {
    gLogFile = nullptr;
    openSystemLog();
  }
  logLock().unlock();
  return stream ? 1 : 0;
}

int oslReportEvent(unsigned severity, int event, CXString* param1, CXString* param2) {
  if (!logLock().lock()) return 0;
  char first[kParamSize], second[kParamSize];
  copyParam(param1, first);
  copyParam(param2, second);
  const tSeverity& level = severityOf(severity);

  char message[kMessageSize] = "Unknown Event";
  if (const char* format = formatOf(event)) snprintf(message, sizeof message, format, first, second);

  if (g_pNotificationMessageSenderProc) {
    const CXString text(message);
    g_pNotificationMessageSenderProc(level.notificationClass, &text);
  }
  if (gLogFile) {
    fprintf(gLogFile, "%s: %s\n", level.text, message);
    fflush(gLogFile);
  } else {
    char line[kMessageSize + 64];
    snprintf(line, sizeof line, "Velmora %s: %s", level.text, message);
    gCalls.log(level.level, "%s", line);
  }
  logLock().unlock();
  return 1;
}

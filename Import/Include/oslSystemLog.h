// The system log: operational events (server start and shutdown, catalogs,
// sockets, channels, worker processes, backups) as one line each, with a
// severity and a text from the base library's event table, sent to the
// operating system's log or, once set, to a log file.
//
// To the system log a line goes as "Velmora <severity>: <text>" at the
// severity's level (identity "velmora", facility LOG_USER); to a log file as
// "<severity>: <text>" and a line feed. Event texts are passed to the system
// log as data, never as a format. Every call is serialised, so lines stay
// whole when several threads report.

#ifndef OSL_SYSTEM_LOG_H
#define OSL_SYSTEM_LOG_H

class CXString;

// Severities (low byte of oslReportEvent's first argument).
enum tOslSeverity : unsigned {
  koslEmergency = 1,
  koslAlert = 2,
  koslCritical = 3,
  koslError = 4,
  koslWarning = 5,
  koslNotice = 6,
  koslInfo = 7,
  koslDebugInfo = 8,
  koslStartInfo = 9,
};

// Receives every reported event: the notification class (2 for severities
// 1 to 4, 1 for warnings, 0 otherwise) and the event's text.
typedef void (*tOslNotificationSender)(unsigned long notificationClass, const CXString* text);

extern "C" {

// Stores the notification procedure (may be null) and, unless a log file is
// set, opens the system log. Returns 1.
int oslInit(tOslNotificationSender sender);
// Closes the system log unless a log file is set. Returns 1.
int oslExit();
// Makes the descriptor `fd` (taken as a 16-bit number) the destination,
// appending. When it cannot be opened as a stream and a file was set, the
// events go back to the system log. Returns 1 when the stream was opened.
int oslLogToFileDes(unsigned fd);
// Writes one event: the table's text for `event` (compared as a signed
// 16-bit number; "Unknown Event" for numbers the table lacks), with each
// "%s" filled by the parameters in order, each cut to 255 UTF-8 bytes.
// Either parameter may be null (empty). Returns 1 when the lock was taken.
int oslReportEvent(unsigned severity, int event, CXString* param1, CXString* param2);

}  // extern "C"

#endif  // OSL_SYSTEM_LOG_H

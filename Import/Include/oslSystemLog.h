// The system log: operational events (server start and shutdown, catalogs,
// sockets, channels, worker processes, backups) as one line each, with a
// severity and a text from the base library's event table, sent to the
// operating system's log or, once set, to a log file.
//
// To the system log a line goes as "Velmora <severity>: <text>" at the
// severity's level (identity "velmora", facility LOG_USER); to a log file as
// "<severity>: <text>" and a line feed. Event texts are passed to the system
// log as data, never as a format. Every call is serialised, so lines stay
// whole when several threads report, and a line is written whole whatever
// its length.
//
// A process that may meet floods of one event (the server) bounds what they
// cost: the repeats of a line beyond a number per second are written as one
// line with their count (oslSetRepeatLimit), and the log file is rotated at
// a size (oslSetLogFileRotation).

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
// appending, without rotation. When it cannot be opened as a stream and a
// file was set, the events go back to the system log. Returns 1 when the
// stream was opened.
int oslLogToFileDes(unsigned fd);
// Bounds the log file set last, which is the file at `path`: once it holds
// `maxBytes` (0: never) it becomes "<path>.1", each "<path>.<n>" before it
// "<path>.<n + 1>" up to `keptFiles` of them (the oldest dropped; 0 keeps
// none), and a new file is opened at the path as every log of the
// application folder is (ofiOpenLogDescriptor: private, never through a
// link). When the new file cannot be opened the old one goes on. Returns
// 1, or 0 without a log file.
int oslSetLogFileRotation(const char* path, unsigned long long maxBytes, unsigned keptFiles);
// Folds repeats: a line (severity and text; texts that differ only in their
// numbers count as the same) written `perSecond` times within a second is
// not written again while it keeps coming; its repeats are counted and
// written as the line followed by " (repeated N times in the last S s)"
// once they pause for a second, every minute while they go on, at oslExit
// and when the destination changes. 0 (the default) folds nothing. Returns
// 1.
int oslSetRepeatLimit(unsigned perSecond);
// Paths inside `folder` are written relative to it: every "<folder>/" of a
// line is left out. Null or empty: lines as they are (the default).
// Returns 1.
int oslSetLogPathBase(const char* folder);
// Writes one event: the table's text for `event` (compared as a signed
// 16-bit number; "Unknown Event" for numbers the table lacks), with each
// "%s" filled by the parameters' whole texts in order. Either parameter
// may be null (empty). Returns 1 when the lock was taken.
int oslReportEvent(unsigned severity, int event, CXString* param1, CXString* param2);
// The text oslReportEvent writes for `event` and its parameters, before
// paths are made relative, into *text: for a caller that also tells the
// user what the log says. Returns 0 for a null `text`, else 1.
int oslFormatEvent(int event, CXString* param1, CXString* param2, CXString* text);

}  // extern "C"

#endif  // OSL_SYSTEM_LOG_H

// The engine's entries in the system log: event 286 (severity error), whose
// format is "%s", for writes that failed and journals that cannot be used;
// event 288 (severity info, format "%s") for records that cannot be read.

#ifndef ENGINE_EVENTS_H
#define ENGINE_EVENTS_H

class CXString;

// Event 286 with `text` as it stands.
void dbeReportFailedWrite(const CXString& text);
// Event 286 with the full message of the calling thread's current error,
// which stays the thread's error; nothing when it has none.
void dbeReportCurrentError();
// Event 288 with `text` as it stands.
void dbeReportUnreadableRecord(const CXString& text);

#endif  // ENGINE_EVENTS_H

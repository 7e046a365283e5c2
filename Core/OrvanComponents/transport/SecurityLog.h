// The security log of a server: a line for every login it refused, every
// login it made wait (LoginThrottle.h) and every connection it dropped
// before the peer's user had logged in, in "security.log" of the
// application folder's log folder (var/logs, its user's alone), readable
// by the server's user only (mode 0600). A line reads
//
//   2024-05-01T12:00:00Z refused login="ann" address=192.168.1.7:51234 error=86
//
// the time in UTC, the event, then the login name (quoted, with every
// character outside printable ASCII, a quote and a backslash written as
// \xHH), the peer's address and what else the event tells. A password
// never goes into it. Lines are appended whole, one write each, so that
// the lines of several threads and processes never mix. The log is opened
// for each line as every log of the application folder is (ofiFiles.h): a
// symbolic link in its place, or a file that is not the server's user's
// own private regular file, is never written. A log that cannot be written
// loses the line and says so on the standard error and in the system log,
// once until a line is written again.

#ifndef SECURITY_LOG_H
#define SECURITY_LOG_H

#include <string>

#include "CXString.h"

// Appends the line of `event` ("refused", "throttled", "dropped") for
// `login` (may be empty) at `address`; `detail` follows as it is.
void securityLogLine(const char* event, const CXString& login, const CXString& address, const std::string& detail);

// The file the lines go to.
std::string securityLogFile();

#endif  // SECURITY_LOG_H

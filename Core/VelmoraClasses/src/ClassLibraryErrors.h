// The base library's error numbers that the class library raises itself
// (with uerNoError, uerErrors.h).

#ifndef CLASS_LIBRARY_ERRORS_H
#define CLASS_LIBRARY_ERRORS_H

// The class library has not been started: no connection manager yet.
constexpr int kNotStarted = 37;
// An object used after its reset: its session, server or other member is
// gone.
constexpr int kMissingMember = 54;
// Memory ran out.
constexpr int kOutOfMemory = 1000;

#endif  // CLASS_LIBRARY_ERRORS_H

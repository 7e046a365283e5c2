// The error numbers of the catalog engine (8000 to 8068), raised with
// uerNoError (uerErrors.h) under this module's name; their texts are the
// module's string resources. The base library's numbers (1000 and up) that
// the engine raises itself are named here as well.

#ifndef VLDB_ENGINE_ERRORS_H
#define VLDB_ENGINE_ERRORS_H

// A lock of the engine could not be taken or released.
constexpr int kdbeErrLockFailed = 8017;

// The base library's numbers: no object (a paged file without a file
// reference, or without an open file), an index outside its range (a page
// that a journal transaction does not hold), exhausted memory and a full
// disk.
constexpr int kdbeErrNoObject = 9;
constexpr int kdbeErrIndexOutOfRange = 6;
constexpr int kdbeErrOutOfMemory = 1000;
constexpr int kdbeErrInvalidArgument = 1003;
constexpr int kdbeErrDiskFull = 2017;

#endif  // VLDB_ENGINE_ERRORS_H

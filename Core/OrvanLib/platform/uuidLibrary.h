// The system's UUID generator (libuuid), loaded when the first GUID is made
// rather than linked (libraryOnFirstUse.h): a process that makes none never
// maps it. It is opened by the file name that Debian 12 ships, libuuid.so.1.
#ifndef UUID_LIBRARY_H
#define UUID_LIBRARY_H

#include <uuid/uuid.h>

#include "platform/libraryOnFirstUse.h"

// The calls the component framework makes.
#define UUID_CALLS(CALL) CALL(uuid, uuid_generate)

// Pointers to the calls, typed as the headers declare them.
struct tUuidCalls {
  UUID_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tUuidCalls* uuidCalls(CXString* message);

#endif  // UUID_LIBRARY_H

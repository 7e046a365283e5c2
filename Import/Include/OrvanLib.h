// Start and stop of the base library. Every process starts it once, before
// it uses anything else of it, and stops it at the end; it may start it
// again after that.
//
// The start sets the C library's locale to the system's language in UTF-8,
// starts ICU, records the library's own path (ModuleIdentity.h), then starts
// threads, memory handles, files, the language and locale service, update
// messages, the system log, the text resources, the registry file and the
// component framework, in that order, stopping at the first that fails.
// Both run on the host's start-up and shut-down thread and take no lock.

#ifndef ORVAN_LIB_H
#define ORVAN_LIB_H

extern "C" {

// Starts the library: 1 when every service started, else 0 with the
// failing service's error pending on the calling thread. `appPath` is the
// path of a file in the folder beside the library folder (lib) or in it,
// usually the program's own path; the library's path is taken as that
// folder followed by "/../lib/libOrvanLib.so", resolved when it exists. A
// null `appPath`, or one whose folder does not fit a path of 1024 bytes,
// fails with error 2001 before any service starts.
//
// A failed start still counts as a start: the services started before the
// failing one keep running, and every later call returns 1 at once, without
// work, until OrvanLib_exit.
int OrvanLib_init(const char* appPath);
// Stops every service, also those whose start failed or never came, when
// the library counts as started; otherwise does nothing.
void OrvanLib_exit();

}  // extern "C"

#endif  // ORVAN_LIB_H

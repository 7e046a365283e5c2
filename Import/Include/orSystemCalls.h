// Forms of system calls for use from several threads. Those whose results
// live in static storage of the C library are serialised: each has a lock
// of its own, so two different functions may run at the same time, the
// same one never. or_realpath writes only into the caller's buffer and runs
// on any number of threads at once. Records are copied shallowly: strings and arrays that a copied
// record points to still belong to the system and may change at the next
// call of the same system function. No function records an error; failure
// is a null result (0 for or_getpwnam).

#ifndef OR_SYSTEM_CALLS_H
#define OR_SYSTEM_CALLS_H

#include <dirent.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/types.h>

extern "C" {

// realpath into `resolved` (at least PATH_MAX bytes); `resolved` or null.
char* or_realpath(const char* path, char* resolved);
// Copies the password field of the user's entry into `out` (at most `size`
// bytes, always terminated when `size` is positive); 1 when the user exists
// and has the field.
int or_getpwnam(const char* name, char* out, int size);
// Each fills `out` with a copy of the system's record and returns it, or
// returns null.
struct passwd* or_getpwuid(uid_t uid, struct passwd* out);
struct hostent* or_gethostbyname(const char* name, struct hostent* out);
struct hostent* or_gethostbyaddr(const void* address, int length, int type, struct hostent* out);
struct dirent* or_readdir(DIR* dir, struct dirent* out);

}  // extern "C"

#endif  // OR_SYSTEM_CALLS_H

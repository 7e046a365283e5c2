// libxcrypt's crypt and salt maker, loaded when the first password of an
// account of the operating system or of the administrator is checked or
// stored rather than linked (libraryOnFirstUse.h): a
// process that checks none never maps it. It is opened by the file name
// that Debian 12 ships, libcrypt.so.1.
#ifndef CRYPT_LIBRARY_H
#define CRYPT_LIBRARY_H

#include <crypt.h>

#include "platform/libraryOnFirstUse.h"

// The calls the password check and store make.
#define CRYPT_CALLS(CALL) CALL(crypt, crypt_r) CALL(crypt, crypt_gensalt_rn)

// Pointers to the calls, typed as the headers declare them.
struct tCryptCalls {
  CRYPT_CALLS(LIBRARY_CALL_POINTER)
};

// The calls, loaded on the first call and then kept; null when the library
// or one of its calls cannot be had, every time, with a message that names
// what is missing in *message (when not null). Safe on any thread.
const tCryptCalls* cryptCalls(CXString* message);

#endif  // CRYPT_LIBRARY_H

// The authenticator's session identifier: a GUID drawn once per server run
// from the system's random source, whose text form is the password of the
// internal login for that run. Since it is a password, it comes from the
// random source alone (never a time-based GUID) and is compared in
// constant time.

#ifndef SESSION_IDENTIFIER_H
#define SESSION_IDENTIFIER_H

#include "CXString.h"
#include "OrvanGUID.h"

// A new random GUID (version 4, RFC 4122 variant) from getrandom(2): 1, or
// 0 with the error recorded when the source fails.
int createSessionIdentifier(_GUID* identifier);

// Whether `password` is exactly the identifier's 38-character lower-case
// text form; the time taken does not depend on where they differ.
bool isSessionPassword(const _GUID& identifier, const CXString& password);

#endif  // SESSION_IDENTIFIER_H

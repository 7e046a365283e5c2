// The class library's session (CVelmoraSession.h).

#include "CVelmoraSession.h"

// No local session is made yet, so there is none to release.
void CVelmoraSession::releaseLocalVelmoraSession() {}

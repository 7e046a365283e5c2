// The user context of a session (CUserContext.h).

#include "CUserContext.h"

#include "IUnknown.h"
#include "uerErrors.h"

// Sessions do not exist yet, so no user context can answer.
int CUserContext::getUniqueUserID(CXString*) { return uerNoError(int(kcomNotImplemented)); }

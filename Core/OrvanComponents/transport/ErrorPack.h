// Errors carried in packs: a request that fails on the side handling it
// answers with an error pack ('cMID' 'erri'), and the calling side raises
// that error again in its own thread as if it had happened there. The
// error fields use the keys of the base library's error packs
// (Core/OrvanLib/doc/error_packs.md); the transport adds 'cMID', 'cPID'
// (the 16-bit product ID of the process that made the pack) and, on a
// reply, 'Ser#' (Core/OrvanComponents/doc/transport_messages.md). The
// source file an error names ('erFN') goes to the peer without its
// folders: where this program was built is no business of the peer's.

#ifndef ERROR_PACK_H
#define ERROR_PACK_H

#include "CXString.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"

// The error pack of `error` in *pack, with one reference. Success flag;
// *pack is null only when no pack could be made at all.
int createErrorInfoPack(IOrvanErrorInfo* error, IPack** pack);
// The pack of a failure that left no error object: error 77 with this
// module's text for it and the place where the pack was made. Success
// flag.
int createUnknownErrorPack(IPack** pack);
// Raises the pack's error as the calling thread's current error; nothing
// when the thread's errors are silent. Items are read in the pack's field
// order until one cannot be read; what was read stays. With `exclude`,
// `address` goes on the exclude list (ExcludeList.h) when the pack names no
// product, or carries the version check's refusal (3015 raised in the
// connection manager). Always kcomFailure, for callers to return.
tResultCode setErrorFromPack(IPack* pack, const CXString& address, int exclude);

#endif  // ERROR_PACK_H

// The remote preview objects (RemoteStreams.h), not available yet.

#include "assetstoremgr/RemoteStreams.h"

#include "IUnknown.h"
#include "uerErrors.h"

namespace {

// Gives both preview classes one way to refuse: the output is cleared and the error recorded, so
// callers find null beside the 0.
template <class Out>
int notProvided(Out** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

}  // namespace

int CPixmapClient::newObject(unsigned int, ITarget*, IPack*, IUnknown** pixmap) { return notProvided(pixmap); }

// notProvided clears one slot, so the reply is cleared here.
int CPixmapServerMessageSink::newObject(IAssetAccess*, const _GUID&, ITarget*, IPack** reply, IUnknown** newObject) {
  *reply = nullptr;
  return notProvided(newObject);
}

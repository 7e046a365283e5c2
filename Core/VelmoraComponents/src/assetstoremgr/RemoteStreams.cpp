// The remote stream and preview objects (RemoteStreams.h), not available
// yet.

#include "assetstoremgr/RemoteStreams.h"

#include "IUnknown.h"
#include "uerErrors.h"

namespace {

template <class Out>
int notProvided(Out** out) {
  *out = nullptr;
  return uerNoError(int(kcomNotImplemented));
}

}  // namespace

int CDataStreamServer::newObject(IDataStream*, ITarget*, IPack** reply, IUnknown** newObject) {
  *reply = nullptr;
  return notProvided(newObject);
}

int CDataStreamClient::newObject(unsigned int, ITarget*, IPack*, int, IDataStream** stream) {
  return notProvided(stream);
}

int CPixmapClient::newObject(unsigned int, ITarget*, IPack*, IUnknown** pixmap) { return notProvided(pixmap); }

int CPixmapServerMessageSink::newObject(IAssetAccess*, const _GUID&, ITarget*, IPack** reply, IUnknown** newObject) {
  *reply = nullptr;
  return notProvided(newObject);
}

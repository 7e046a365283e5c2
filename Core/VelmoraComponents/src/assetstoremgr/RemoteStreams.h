// The objects that carry previews of assets between hosts: a server
// object over a preview, and the proxy that opens it on the other side.
// Not available yet: each newObject records 0x80000001 and returns 0, so
// that a remote preview is reported as not provided rather than as empty.
// The data streams are DataStreamClient.h and DataStreamServer.h.

#ifndef ASSET_STORE_MGR_REMOTE_STREAMS_H
#define ASSET_STORE_MGR_REMOTE_STREAMS_H

#include "OrvanGUID.h"

class IAssetAccess;
class IPack;
class ITarget;
class IUnknown;

class CPixmapClient {
 public:
  // The preview that `target` makes for `code` with `request`.
  static int newObject(unsigned int code, ITarget* target, IPack* request, IUnknown** pixmap);
};

class CPixmapServerMessageSink {
 public:
  // The preview of kind `previewID` of `access` served as a new server
  // object for `caller`.
  static int newObject(IAssetAccess* access, const _GUID& previewID, ITarget* caller, IPack** reply,
                       IUnknown** newObject);
};

#endif  // ASSET_STORE_MGR_REMOTE_STREAMS_H

// The objects that carry data streams and previews of assets between
// hosts: a server object over a stream or a preview, and the proxies that
// open them on the other side. Not available yet: each newObject records
// 0x80000001 and returns 0, so that a remote stream or preview is reported
// as not provided rather than as empty.

#ifndef ASSET_STORE_MGR_REMOTE_STREAMS_H
#define ASSET_STORE_MGR_REMOTE_STREAMS_H

#include "OrvanGUID.h"

class IAssetAccess;
class IDataStream;
class IPack;
class ITarget;
class IUnknown;

class CDataStreamServer {
 public:
  // `stream` served as a new server object for `caller`, handed out in
  // *newObject with its creation pack in *reply.
  static int newObject(IDataStream* stream, ITarget* caller, IPack** reply, IUnknown** newObject);
};

class CDataStreamClient {
 public:
  // The stream that `target` opens for `code` with `request`.
  static int newObject(unsigned int code, ITarget* target, IPack* request, int write, IDataStream** stream);
};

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

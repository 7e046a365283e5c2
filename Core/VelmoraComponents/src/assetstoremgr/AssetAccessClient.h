// CAssetAccessClient: the proxy of an asset access served by another
// host's asset-store manager. Not available yet: making one fails as not
// implemented, so that a remote asset action that succeeded on the server
// reports that its result cannot be used here.

#ifndef ASSET_STORE_MGR_ASSET_ACCESS_CLIENT_H
#define ASSET_STORE_MGR_ASSET_ACCESS_CLIENT_H

class IAssetAccess;
class IOptions;
class IPack;
class ITarget;

class CAssetAccessClient {
 public:
  // A proxy of the server object behind `target`, answering from its
  // creation pack. Records 0x80000001 and returns 0.
  static int newObject(IOptions* options, IPack* creationPack, ITarget* target, IAssetAccess** access);
};

#endif  // ASSET_STORE_MGR_ASSET_ACCESS_CLIENT_H

// CAssetServerPixmap: the class-library asset (CAsset.h) of an asset
// access that a server-side asset access serves, made on the process's
// local session, through which the access becomes the path or reference
// text that a worker renders a preview from (PixmapServer.h).

#ifndef ASSET_STORE_MGR_ASSET_SERVER_PIXMAP_H
#define ASSET_STORE_MGR_ASSET_SERVER_PIXMAP_H

class CAsset;
class IAssetAccess;

class CAssetServerPixmap {
 public:
  // A new asset over `access` with one reference for the caller. 1, or 0
  // with the error recorded (6 for a null access).
  static int newObject(IAssetAccess* access, CAsset** out);

  CAssetServerPixmap() = delete;
};

#endif  // ASSET_STORE_MGR_ASSET_SERVER_PIXMAP_H

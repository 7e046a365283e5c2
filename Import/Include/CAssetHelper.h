// CAssetHelper: the asset operations that work on asset accesses and the
// side-car files that go with them. They come with the asset helpers; until
// then each operation declared here fails as not implemented (error
// 0x80000001).

#ifndef C_ASSET_HELPER_H
#define C_ASSET_HELPER_H

class CAppEnv;
class IAssetAccess;

class CAssetHelper {
 public:
  CAssetHelper() = delete;

  // Deletes the side-car files of `asset` that the environment's stores
  // and metadata bridges know; 1 on success.
  static int deleteSideCars(CAppEnv* appEnv, IAssetAccess* asset);
};

#endif  // C_ASSET_HELPER_H

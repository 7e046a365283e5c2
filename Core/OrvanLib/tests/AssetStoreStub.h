// An asset store that provides nothing, as AssetAccessStub.h is an access
// that provides nothing: the answers of IAssetStore (IAssetStore.h) for a
// store without relations, browsing, temporary assets, collections,
// references or information of its own. Test stores derive their
// IAssetStore from it and answer the operations their test calls.

#ifndef ORVANLIB_TESTS_ASSET_STORE_STUB_H
#define ORVANLIB_TESTS_ASSET_STORE_STUB_H

#include "IAssetStore.h"

#define ASSET_STORE_STUB_ANSWER \
  { return kcomNotImplemented; }

class CAssetStoreStub : public IAssetStore {
 public:
  tResultCode countSupportedRelations(unsigned int*) override ASSET_STORE_STUB_ANSWER;
  tResultCode getIndSupportedRelation(unsigned int, _GUID*) override ASSET_STORE_STUB_ANSWER;
  tResultCode getRelationNames(_GUID, unsigned int, unsigned short**,
                               unsigned short**) override ASSET_STORE_STUB_ANSWER;
  // Adds nothing, which does not end the manager's walk.
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation*) override { return kcomSuccess; }
  tResultCode createAssetRef(IAssetAccess*, IAssetRef**) override ASSET_STORE_STUB_ANSWER;
  tResultCode createAssetRefFromStream(IDataStream*, IAssetRef**) override ASSET_STORE_STUB_ANSWER;
  tResultCode createAssetAccess(_GUID, unsigned int, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode browseForAsset(unsigned int, unsigned short*, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode browseForMultipleAssets(unsigned int, unsigned short*,
                                      IAssetAccessCollection**) override ASSET_STORE_STUB_ANSWER;
  tResultCode canBrowseForAsset(unsigned int) override { return 1; }
  tResultCode canBrowseForMultipleAssets(unsigned int) override { return 1; }
  tResultCode createTempAssetAccess(IAssetAccess*, _GUID, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode canCreateAssetRef() override { return 1; }
  tResultCode canConvertToAssetAccessCollection(IUnknown*, int* can) override {
    *can = 0;
    return kcomSuccess;
  }
  tResultCode convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) override ASSET_STORE_STUB_ANSWER;
  tResultCode writeAssetInformation(IAssetInformation*, IAssetAccess*) override ASSET_STORE_STUB_ANSWER;
};

#undef ASSET_STORE_STUB_ANSWER

#endif  // ORVANLIB_TESTS_ASSET_STORE_STUB_H

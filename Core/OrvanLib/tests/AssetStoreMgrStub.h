// An asset-store manager that provides nothing: every operation of
// IAssetStoreMgr answers 0x80000001. Test doubles derive from it, add the
// reference counting they need and answer the operations their test calls.

#ifndef ORVANLIB_TESTS_ASSET_STORE_MGR_STUB_H
#define ORVANLIB_TESTS_ASSET_STORE_MGR_STUB_H

#include "IAssetStoreMgr.h"

#define ASSET_STORE_STUB_ANSWER \
  { return kcomNotImplemented; }

class CAssetStoreMgrStub : public IAssetStoreMgr {
 public:
  tResultCode initialize(IFilterMgr*, IOptions*, IConnectionManager*, IUserInfo*) override ASSET_STORE_STUB_ANSWER;
  tResultCode countModules(unsigned int*) override ASSET_STORE_STUB_ANSWER;
  tResultCode getIndModuleClassID(unsigned int, _GUID*) override ASSET_STORE_STUB_ANSWER;
  tResultCode getModule(const _GUID&, IPlugInModule**) override ASSET_STORE_STUB_ANSWER;
  tResultCode getActiveModule(const _GUID&, tASMModuleType, IPlugInModule**) override ASSET_STORE_STUB_ANSWER;
  tResultCode browseForAsset(unsigned int, unsigned short*, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode browseForMultipleAssets(unsigned int, unsigned short*,
                                      IAssetAccessCollection**) override ASSET_STORE_STUB_ANSWER;
  tResultCode createNativeFileAssetAccess(osFileSpec*, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode createAsset(IAsset**) override ASSET_STORE_STUB_ANSWER;
  tResultCode readAssetInformation(IAssetAccess*, IAssetInformation*) override ASSET_STORE_STUB_ANSWER;
  tResultCode createTempAssetAccessCopy(IAssetAccess*, const _GUID&, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode createTempAssetAccessFromData(unsigned short**, IDataStream*, IDataStream*, unsigned short**,
                                            unsigned short**, unsigned short**, unsigned int*, unsigned int*,
                                            IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode close() override ASSET_STORE_STUB_ANSWER;
  tResultCode canConvertToAssetAccessCollection(IUnknown*, int*) override ASSET_STORE_STUB_ANSWER;
  tResultCode convertToAssetAccessCollection(IUnknown*, IAssetAccessCollection**) override ASSET_STORE_STUB_ANSWER;
  tResultCode isModuleActive(const _GUID&, tASMModuleType, int*) override ASSET_STORE_STUB_ANSWER;
  tResultCode setModuleActive(const _GUID&, tASMModuleType, int) override ASSET_STORE_STUB_ANSWER;
  tResultCode moduleSupportsVersioning(const _GUID&, int*, int*) override ASSET_STORE_STUB_ANSWER;
  tResultCode readAssetInformationFromMetadata(IAssetAccess*, void*, unsigned int, int,
                                               IAssetInformation*) override ASSET_STORE_STUB_ANSWER;
  tResultCode readCategoryInformationFromMetadata(void*, unsigned int, int,
                                                  ICategoryInformation*) override ASSET_STORE_STUB_ANSWER;
  tResultCode writeAssetInformationToMetadata(void*, unsigned int, int, IAssetInformation*,
                                              IAssetAccess*) override ASSET_STORE_STUB_ANSWER;
  tResultCode writeCategoryInformationToMetadata(void*, unsigned int, int,
                                                 ICategoryInformation*) override ASSET_STORE_STUB_ANSWER;
  tResultCode removeRecordReference(void*, unsigned int, int, IAssetInformation*,
                                    IAssetAccess*) override ASSET_STORE_STUB_ANSWER;
  tResultCode removeCategoryReference(void*, unsigned int, int, ICategoryInformation*) override ASSET_STORE_STUB_ANSWER;
  tResultCode writeAssetInformation(IAssetInformation*, IAssetAccess*) override ASSET_STORE_STUB_ANSWER;
  tResultCode convertAsset(IAssetAccess*, int, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode doIdle() override ASSET_STORE_STUB_ANSWER;
  tResultCode hasAssetParser(IAssetAccess*, int*) override ASSET_STORE_STUB_ANSWER;
  tResultCode openAssetParser(IAssetAccess*, IAssetParser**) override ASSET_STORE_STUB_ANSWER;
  tResultCode setPreferredServer(const CXString&, const CXString&) override ASSET_STORE_STUB_ANSWER;
  tResultCode getRemoteAssetStoreListPack(IPack**) override ASSET_STORE_STUB_ANSWER;
  tResultCode setRemoteAssetStoreListPack(IPack*) override ASSET_STORE_STUB_ANSWER;
  tResultCode getUserInfo(IUserInfo**) override ASSET_STORE_STUB_ANSWER;
  tResultCode browseForAsset(unsigned int, unsigned short*, int*, IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
  tResultCode createTempContainerAssetAccess(unsigned short**, unsigned int*, unsigned int*,
                                             IAssetAccess**) override ASSET_STORE_STUB_ANSWER;
};

#undef ASSET_STORE_STUB_ANSWER

#endif  // ORVANLIB_TESTS_ASSET_STORE_MGR_STUB_H

// An asset access that provides nothing: every operation of IAssetAccess
// but hasDataStream answers 0x80000001 and hands out nothing. Test doubles
// derive from it, add the reference counting they need, say whether they
// have a data stream and answer the operations their test calls.

#ifndef ORVANLIB_TESTS_ASSET_ACCESS_STUB_H
#define ORVANLIB_TESTS_ASSET_ACCESS_STUB_H

#include "IAssetAccess.h"

#define ASSET_ACCESS_STUB_ANSWER \
  { return kcomNotImplemented; }

class CAssetAccessStub : public IAssetAccess {
 public:
  tResultCode getNameInContainer(unsigned short**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode getMacFileInfo(unsigned short**, unsigned short**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode getFileNameExtension(unsigned short**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode deleteAsset() override ASSET_ACCESS_STUB_ANSWER;
  tResultCode getContainer(IAssetAccess**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode getDataStream(int, IDataStream**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode openAssetParser(IAssetParser**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode isSameAsset(IAssetAccess*, int*) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode copyFrom(IAssetAccess*) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode getRsrcStream(int, IDataStream**) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode getAssetDates(unsigned int*, unsigned int*) override ASSET_ACCESS_STUB_ANSWER;
  tResultCode showInContainer() override ASSET_ACCESS_STUB_ANSWER;
  tResultCode findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                     IAssetAccess**) override ASSET_ACCESS_STUB_ANSWER;
};

#undef ASSET_ACCESS_STUB_ANSWER

#endif  // ORVANLIB_TESTS_ASSET_ACCESS_STUB_H

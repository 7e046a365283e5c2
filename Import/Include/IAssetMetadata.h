// The metadata bridges' interfaces: IAssetMetadata and IAssetMetadata2,
// answered by the asset-store modules that read and write an asset's
// catalog information in its own metadata, and IExternalMetadata, answered
// by a bridge that keeps an asset's metadata in a side-car asset beside it.
// The asset-store manager (IAssetStoreMgr.h) treats a module that answers
// IAssetMetadata as a bridge; IAssetMetadata2 adds category information and
// the removal of record and category references.
//
// The slot order is the contract with plug-ins built apart. Every operation
// returns a result code (0 success, 0x80000001 not implemented); `context`
// and `length` are the catalog's reference bytes, `mode` the record's ID.
// Texts as in IAssetAccess.h.

#ifndef I_ASSET_METADATA_H
#define I_ASSET_METADATA_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;
class IAssetInformation;
class ICategoryInformation;
class IPack;

// {CB0A5710-37A6-11D3-9EEB-0080AD783050}
inline constexpr _GUID IID_IAssetMetadata = {
    0xCB0A5710, 0x37A6, 0x11D3, {0x9E, 0xEB, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {A7DED4A2-20F2-11D4-BB8B-000502BBDBCD}
inline constexpr _GUID IID_IAssetMetadata2 = {
    0xA7DED4A2, 0x20F2, 0x11D4, {0xBB, 0x8B, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};
// {52A6F0FD-BEA2-44B3-87E4-C3A3C2E2117A}
inline constexpr _GUID IID_IExternalMetadata = {
    0x52A6F0FD, 0xBEA2, 0x44B3, {0x87, 0xE4, 0xC3, 0xA3, 0xC2, 0xE2, 0x11, 0x7A}};

class IAssetMetadata : public IUnknown {
 public:
  // Any failure ends the manager's walk over the bridges.
  virtual tResultCode readAssetInformation(IAssetAccess* access, void* context, unsigned int length, int mode,
                                           IAssetInformation* info) = 0;
  // 0x80000001: nothing to write.
  virtual tResultCode writeAssetInformation(void* context, unsigned int length, int mode, IAssetInformation* info,
                                            IAssetAccess* access) = 0;

 protected:
  ~IAssetMetadata() = default;
};

class IAssetMetadata2 : public IUnknown {
 public:
  virtual tResultCode getRecordReferences(IAssetAccess* access, IPack** references) = 0;
  // Any failure ends the manager's walk over the bridges.
  virtual tResultCode readCategoryInformation(void* context, unsigned int length, int mode,
                                              ICategoryInformation* category) = 0;
  // This and the removals below: 0x80000001 is accepted as nothing to do.
  virtual tResultCode writeCategoryInformation(void* context, unsigned int length, int mode,
                                               ICategoryInformation* category) = 0;
  virtual tResultCode writeCategoryInformationTo(void* context, unsigned int length, int mode,
                                                 ICategoryInformation* category, IAssetAccess* access) = 0;
  virtual tResultCode removeRecordReference(void* context, unsigned int length, int mode, IAssetInformation* info,
                                            IAssetAccess* access) = 0;
  virtual tResultCode removeCategoryReference(void* context, unsigned int length, int mode,
                                              ICategoryInformation* category) = 0;

 protected:
  ~IAssetMetadata2() = default;
};

class IExternalMetadata : public IUnknown {
 public:
  // *is non-zero when `asset` is itself a side-car of this bridge.
  virtual tResultCode isExternalMetadata(IAssetAccess* asset, int* is) = 0;
  // The side-car of `asset`; `create` non-zero makes it when it is missing.
  virtual tResultCode getExternalMetadata(IAssetAccess* asset, int create, IAssetAccess** sideCar) = 0;

 protected:
  ~IExternalMetadata() = default;
};

#endif  // I_ASSET_METADATA_H

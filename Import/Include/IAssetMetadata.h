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

// The metadata bridges whose side-cars the class library asks for by name.
// {0E8A86B0-3795-11D3-9EEB-0080AD783050}
inline constexpr _GUID CLSID_TagMetaBridge = {
    0x0E8A86B0, 0x3795, 0x11D3, {0x9E, 0xEB, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x50}};
// {8A631A62-0248-11D5-B509-0050BAEBA6C7}
inline constexpr _GUID CLSID_XmlMetaBridge = {
    0x8A631A62, 0x0248, 0x11D5, {0xB5, 0x09, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
// {C40E2F40-FDA7-4DB7-8EED-C8A20C7E0B74}
inline constexpr _GUID CLSID_ThmMetaBridge = {
    0xC40E2F40, 0xFDA7, 0x4DB7, {0x8E, 0xED, 0xC8, 0xA2, 0x0C, 0x7E, 0x0B, 0x74}};
// {D912C72A-662C-4757-A444-1AF016B971D9}
inline constexpr _GUID CLSID_XmpSidecarBridge = {
    0xD912C72A, 0x662C, 0x4757, {0xA4, 0x44, 0x1A, 0xF0, 0x16, 0xB9, 0x71, 0xD9}};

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

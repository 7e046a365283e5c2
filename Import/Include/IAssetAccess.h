// IAssetAccess: an asset as an asset store serves it (a file, a folder, an
// entry of a container), as far as the base library uses it. The asset
// stores implement it; the full interface belongs to the asset-store
// subsystem, which extends this declaration behind the operations below
// without changing their slots.

#ifndef I_ASSET_ACCESS_H
#define I_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IDataStream;

// The relation of a folder or container to the assets inside it.
// {7C41D1B0-4650-11D2-8F00-0000C0E166DC}
inline constexpr _GUID ID_AssetRelationContains = {
    0x7C41D1B0, 0x4650, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// The relation of an asset to the assets it references (links, placed
// images). {7C41D1B1-4650-11D2-8F00-0000C0E166DC}
inline constexpr _GUID ID_AssetRelationReferences = {
    0x7C41D1B1, 0x4650, 0x11D2, {0x8F, 0x00, 0x00, 0x00, 0xC0, 0xE1, 0x66, 0xDC}};
// The relation of an asset to its variants.
// {6FE3B22C-390E-44B3-99E5-DF25DE94893B}
inline constexpr _GUID ID_AssetRelationHasVariant = {
    0x6FE3B22C, 0x390E, 0x44B3, {0x99, 0xE5, 0xDF, 0x25, 0xDE, 0x94, 0x89, 0x3B}};
// The relation of an asset to its alternates.
// {9ED0887F-40E8-4091-A91C-DE356C869251}
inline constexpr _GUID ID_AssetRelationHasAlternate = {
    0x9ED0887F, 0x40E8, 0x4091, {0xA9, 0x1C, 0xDE, 0x35, 0x6C, 0x86, 0x92, 0x51}};

// The relations that record filters follow besides those of assets: the
// records of a sub-table or super-table, the selected items themselves, and
// the records assigned to one, or to all, of the selected records'
// categories.
// {541160FA-E9D5-4426-8EA0-FDA73B65828D}
inline constexpr _GUID ID_RecordRelationIsSubTableContents = {
    0x541160FA, 0xE9D5, 0x4426, {0x8E, 0xA0, 0xFD, 0xA7, 0x3B, 0x65, 0x82, 0x8D}};
// {5B855C73-EE64-41F5-A20B-FE119AAD64D0}
inline constexpr _GUID ID_AssetRelationIsSelected = {
    0x5B855C73, 0xEE64, 0x41F5, {0xA2, 0x0B, 0xFE, 0x11, 0x9A, 0xAD, 0x64, 0xD0}};
// {5B855C74-EE64-41F5-A20B-FE119AAD64D0}
inline constexpr _GUID ID_AssetRelationMatchesOneAssignedCategory = {
    0x5B855C74, 0xEE64, 0x41F5, {0xA2, 0x0B, 0xFE, 0x11, 0x9A, 0xAD, 0x64, 0xD0}};
// {5B855C75-EE64-41F5-A20B-FE119AAD64D0}
inline constexpr _GUID ID_AssetRelationMatchesAllAssignedCategories = {
    0x5B855C75, 0xEE64, 0x41F5, {0xA2, 0x0B, 0xFE, 0x11, 0x9A, 0xAD, 0x64, 0xD0}};

class IAssetAccess : public IUnknown {
 public:
  // Non-zero or 0. The file stores answer non-zero for folders.
  virtual int hasDataStream() = 0;
  // The file-name extension as a new UTF-16 text in *out, freed by the
  // caller with uStringDispose (uStringUtils.h).
  virtual tResultCode getFileNameExtension(unsigned short** out) = 0;
  // The asset related by `relation` with the NUL-terminated UTF-16 `name`
  // (with ID_AssetRelationContains: the child of a folder or container),
  // with one reference for the caller; a failure result when there is none.
  // `hint` may be null.
  virtual tResultCode findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                             IAssetAccess** out) = 0;
  // The asset's data stream with one reference for the caller; a failure
  // result when the asset has none.
  virtual tResultCode getDataStream(int flags, IDataStream** out) = 0;
  // Deletes the asset itself (a temporary copy that is no longer wanted).
  virtual tResultCode deleteAsset() = 0;

 protected:
  ~IAssetAccess() = default;
};

// Answered by an asset that stands for a local file of a native file
// system. Declared as far as the base library uses it.
// {7033663F-B264-4802-BD9A-E1772A56BB6E}
inline constexpr _GUID IID_INativeFileAssetAccess = {
    0x7033663F, 0xB264, 0x4802, {0xBD, 0x9A, 0xE1, 0x77, 0x2A, 0x56, 0xBB, 0x6E}};

class INativeFileAssetAccess : public IUnknown {
 public:
  // The access to the local file behind the asset, with one reference for
  // the caller; a failure result when the asset is not a local file.
  virtual tResultCode getFileAssetAccess(IAssetAccess** out) = 0;

 protected:
  ~INativeFileAssetAccess() = default;
};

// Answered by the accesses of the POSIX file store.
// {8EC3648E-526F-11D4-B04F-000502BBDBCD}
inline constexpr _GUID IID_IUnixFileAssetAccess = {
    0x8EC3648E, 0x526F, 0x11D4, {0xB0, 0x4F, 0x00, 0x05, 0x02, 0xBB, 0xDB, 0xCD}};

class IUnixFileAssetAccess : public IUnknown {
 public:
  // The file's POSIX path as a new NUL-terminated UTF-16 text, freed by the
  // caller with uStringDispose (uStringUtils.h).
  virtual tResultCode getPathname(unsigned short** path) = 0;
  virtual tResultCode setPathname(unsigned short* path) = 0;

 protected:
  ~IUnixFileAssetAccess() = default;
};

// Answered by an asset inside another (a page of a document, a shot of a
// movie).
// {2D1946B1-DB80-11D6-B6BF-0050BAEBA6C7}
inline constexpr _GUID IID_IAssetAccessInAsset = {
    0x2D1946B1, 0xDB80, 0x11D6, {0xB6, 0xBF, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

class IAssetAccessInAsset : public IUnknown {
 public:
  // The access to the asset that holds this one, with one reference for the
  // caller.
  virtual tResultCode getHostAssetAccess(IAssetAccess** out) = 0;

 protected:
  ~IAssetAccessInAsset() = default;
};

#endif  // I_ASSET_ACCESS_H

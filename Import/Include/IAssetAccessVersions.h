// IAssetAccessVersions and its kin: answered by the accesses of stores that
// keep versions of an asset (a vault, a WebDAV resource). The access works
// on its version in use, which useVersion selects; 0 names the newest. Result codes, texts and references as
// in IAssetAccess.h.

#ifndef I_ASSET_ACCESS_VERSIONS_H
#define I_ASSET_ACCESS_VERSIONS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IAssetAccess;

// {3E237904-4887-4429-9DDC-40EDAD2E636D}
inline constexpr _GUID IID_IAssetAccessVersions = {
    0x3E237904, 0x4887, 0x4429, {0x9D, 0xDC, 0x40, 0xED, 0xAD, 0x2E, 0x63, 0x6D}};
// {1A6382DD-14D7-465D-870A-D0DBEA484DAC}
inline constexpr _GUID IID_IAssetAccessVersions2 = {
    0x1A6382DD, 0x14D7, 0x465D, {0x87, 0x0A, 0xD0, 0xDB, 0xEA, 0x48, 0x4D, 0xAC}};
// {47323191-A753-4B72-BEB9-8D0F31B0F586}
inline constexpr _GUID IID_IAssetAccessVersions3 = {
    0x47323191, 0xA753, 0x4B72, {0xBE, 0xB9, 0x8D, 0x0F, 0x31, 0xB0, 0xF5, 0x86}};
// {8F1C3A52-6B7D-4E29-A0C4-5D3E9B71F2A6}
inline constexpr _GUID IID_IAssetAccessVersions4 = {
    0x8F1C3A52, 0x6B7D, 0x4E29, {0xA0, 0xC4, 0x5D, 0x3E, 0x9B, 0x71, 0xF2, 0xA6}};

class IAssetAccessVersions : public IUnknown {
 public:
  virtual tResultCode countVersions(u32* count) = 0;
  // The number of the version at `index`, from 0 (the oldest) to
  // countVersions - 1 (the newest).
  virtual tResultCode getIndVersion(u32 index, u32* version) = 0;
  virtual tResultCode useVersion(u32 version) = 0;
  // The version in use.
  virtual tResultCode getVersion(u32* version) = 0;
  // The check-in date, user and comment of the version in use.
  virtual tResultCode getVersionInfo(u32* date, unsigned short** user, unsigned short** comment) = 0;
  virtual tResultCode setVersionInfo(u32 date, unsigned short* user, unsigned short* comment) = 0;
  // Copies the version in use into `workingCopy`.
  virtual tResultCode checkOut(IAssetAccess* workingCopy) = 0;
  virtual tResultCode undoCheckOut() = 0;
  // Stores `workingCopy` as a new version.
  virtual tResultCode checkIn(IAssetAccess* workingCopy, u32 version, unsigned short* user,
                              unsigned short* comment) = 0;

 protected:
  ~IAssetAccessVersions() = default;
};

// Answered by a versioned container, whose new assets record their creator.
class IAssetAccessVersions2 : public IUnknown {
 public:
  // IAssetAccess::createRelatedAsset with the login name of the creator.
  virtual tResultCode createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model, unsigned short* user,
                                         IAssetAccess** created) = 0;

 protected:
  ~IAssetAccessVersions2() = default;
};

// The thumbnails that versions keep from their check-in, as raw bytes.
class IAssetAccessVersions3 : public IUnknown {
 public:
  virtual tResultCode getThumbnailDataSize(u32 version, u32* size) = 0;
  // Copies at most `bufferSize` bytes; *size receives the thumbnail's size.
  virtual tResultCode getThumbnailData(u32 version, void* buffer, u32 bufferSize, u32* size) = 0;
  virtual tResultCode setThumbnailData(u32 version, void* data, u32 size) = 0;

 protected:
  ~IAssetAccessVersions3() = default;
};

// Answered by stores that can bring an earlier version back.
class IAssetAccessVersions4 : public IUnknown {
 public:
  // Makes `version` the newest version again, as a new version; `userName`
  // is the login name of the user asking.
  virtual tResultCode rollback(unsigned short* userName, u32 version) = 0;

 protected:
  ~IAssetAccessVersions4() = default;
};

#endif  // I_ASSET_ACCESS_VERSIONS_H

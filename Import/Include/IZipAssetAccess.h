// IZipAssetAccess and IZipAssetAccess2: what an entry of a ZIP archive
// answers beside IAssetAccess. Stores and filters of other deliverables
// recognise a member of a ZIP archive by IZipAssetAccess and read its stored
// path and sizes through these. Every operation answers 0, or 0x80000008;
// texts are handed out new (uStringDispose), interfaces with one reference.

#ifndef I_ZIP_ASSET_ACCESS_H
#define I_ZIP_ASSET_ACCESS_H

#include "IUnknown.h"
#include "OrvanGUID.h"
#include "OrvanTypes.h"

class IAssetAccess;

// {601E58A1-E7A1-11D4-8400-0080AD78309D}
inline constexpr _GUID IID_IZipAssetAccess = {
    0x601E58A1, 0xE7A1, 0x11D4, {0x84, 0x00, 0x00, 0x80, 0xAD, 0x78, 0x30, 0x9D}};

class IZipAssetAccess : public IUnknown {
 public:
  // 1 when the entry is encrypted, else 0.
  virtual tResultCode isCrypted(int* crypted) = 0;
  // The stored bytes (behind any encryption header) and the decoded size.
  virtual tResultCode getSizes(u64* compressed, u64* uncompressed) = 0;
  // The whole stored path, decoded.
  virtual tResultCode getPathname(u16** path) = 0;
  virtual tResultCode getComment(u16** comment) = 0;
  // The asset that holds the archive.
  virtual tResultCode getHostAsset(IAssetAccess** host) = 0;

 protected:
  ~IZipAssetAccess() = default;
};

// {C72793A7-7F57-4F90-A36F-2C9D5CFDA483}
inline constexpr _GUID IID_IZipAssetAccess2 = {
    0xC72793A7, 0x7F57, 0x4F90, {0xA3, 0x6F, 0x2C, 0x9D, 0x5C, 0xFD, 0xA4, 0x83}};

class IZipAssetAccess2 : public IUnknown {
 public:
  // The stored path's length in bytes.
  virtual tResultCode getPathnameLength(unsigned* length) = 0;
  // The stored path's bytes, at most `size` of them, the rest of the buffer
  // zero; without a terminator when the path has `size` bytes or more.
  virtual tResultCode getPathname(void* buffer, unsigned size) = 0;

 protected:
  ~IZipAssetAccess2() = default;
};

#endif  // I_ZIP_ASSET_ACCESS_H

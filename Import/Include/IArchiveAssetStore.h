// IArchiveAssetStore: named members of a ZIP-based package, as the ZIP
// store serves them to the package stores and filters of other
// deliverables (Office Open XML, iWork, SCORM). The host is the package: an
// asset whose data stream holds the ZIP file. Every call reads the host's
// central directory anew; a caller that reads several members keeps the
// archive object of getArchiveAccess instead.
//
// Every operation answers 0 with one reference for the caller, or
// 0x80000008 when the host is not a readable ZIP archive or the member is
// not there.

#ifndef I_ARCHIVE_ASSET_STORE_H
#define I_ARCHIVE_ASSET_STORE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class IAssetAccess;

// {FEEAB49A-07FA-4298-8D6C-7324B797729F}
inline constexpr _GUID IID_IArchiveAssetStore = {
    0xFEEAB49A, 0x07FA, 0x4298, {0x8D, 0x6C, 0x73, 0x24, 0xB7, 0x97, 0x72, 0x9F}};

class IArchiveAssetStore : public IUnknown {
 public:
  // The member whose stored path, read as UTF-8, equals `name` exactly; it
  // is not decrypted.
  virtual tResultCode getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** member) = 0;
  // The archive object itself, which also answers IArchive (IArchive.h).
  virtual tResultCode getArchiveAccess(IAssetAccess* host, IAssetAccess** archive) = 0;

 protected:
  ~IArchiveAssetStore() = default;
};

#endif  // I_ARCHIVE_ASSET_STORE_H

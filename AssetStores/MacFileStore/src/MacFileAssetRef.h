// CMacFileAssetRef: a reference of the Mac OS file-reference store, which
// names a file the way a Macintosh client of this machine's file server
// sees it (MacFileRefPack.h). It resolves through the file-sharing
// information's volumes, else through an alias record it carries.

#ifndef MAC_FILE_ASSET_REF_H
#define MAC_FILE_ASSET_REF_H

#include "CFileRefAssetRef.h"

class CMacFileAssetRef : public CFileRefAssetRef {
 public:
  using CFileRefAssetRef::CFileRefAssetRef;

  // The pack of the file behind the access, with the user ""; 0x80000008
  // when it cannot be made.
  tResultCode setFromAccess(IAssetAccess* access) override;

 protected:
  const _GUID& storeClassID() const override;
  // The non-empty values of zone, server, volume, folder and file, joined
  // with ":".
  bool displayText(CXString* text) const override;
  // Server and volume, tried with the alternate address when the server is
  // unknown; then the alias record.
  tResultCode resolve(IAssetAccess** out) override;

 private:
  // The POSIX path of the server, volume, folder and file of the pack.
  bool locationPath(char* path) const;
  // The POSIX path of the pack's alias record.
  bool aliasPath(char* path) const;
};

#endif  // MAC_FILE_ASSET_REF_H

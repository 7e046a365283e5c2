// CWinFileAssetRef: a reference of the Windows file-reference store, which
// names a file by the UNC path under which Windows clients of this
// machine's file server reach it. Its pack (the layout is in
// AssetStores/PosixFileStore/doc/mac_companions.md) holds the UNC path as
// 'UNCP'; a local path 'LocP' of packs made elsewhere is shown, never
// written and never resolved.

#ifndef WIN_FILE_ASSET_REF_H
#define WIN_FILE_ASSET_REF_H

#include "CFileRefAssetRef.h"

class CWinFileAssetRef : public CFileRefAssetRef {
 public:
  using CFileRefAssetRef::CFileRefAssetRef;

  // The POSIX path of an access of IUnixFileAssetAccess2; a failing query
  // or path passes its code on, a path in no share gives 0x80000008.
  tResultCode setFromAccess(IAssetAccess* access) override;

 protected:
  const _GUID& storeClassID() const override;
  // 'UNCP', else 'LocP'.
  bool displayText(CXString* text) const override;
  // The POSIX file access of the 'UNCP' path.
  tResultCode resolve(IAssetAccess** out) override;
};

// A new pack {'UNCP': the UNC path of `path`}; 0 when the path lies in no
// share.
int createWinRefPack(CFileSharingInfo* sharing, const char* path, unsigned char*** out);

#endif  // WIN_FILE_ASSET_REF_H

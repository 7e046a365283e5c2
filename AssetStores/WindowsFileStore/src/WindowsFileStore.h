// CWindowsFileStore: the asset store whose references name a file by the
// UNC path under which Windows clients of this machine's file server reach
// it (CWinFileAssetRef). It is the store behind the Windows part of a
// multi-platform reference, and answers clients that ask the server for
// the UNC path of a file they know by a Macintosh location or a local path.

#ifndef WINDOWS_FILE_STORE_H
#define WINDOWS_FILE_STORE_H

#include "CFileRefStore.h"
#include "COrvanObjectFactory.h"

class CWindowsFileStore : public CFileRefStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CWindowsFileStore)

 public:
  CWindowsFileStore();

  ORVAN_BEGIN_INTERFACE_PART(IAssetStore2, IAssetStore2)
  tResultCode browseForAsset(unsigned int flags, unsigned short* prompt, int* argument, IAssetAccess** access) override;
  ORVAN_END_INTERFACE_PART(IAssetStore2)

 protected:
  CFileRefAssetRef* newAssetRef() override;
  // {'mSrv', 'mLcP' "volume:path"} through the Macintosh volume, else the
  // local path 'ULcP' or 'uLcP': the reference pack of that file.
  int answerRequest(unsigned char** request, unsigned char*** reply) override;
};

#endif  // WINDOWS_FILE_STORE_H

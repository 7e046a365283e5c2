// CMacFileStore: the asset store whose references name a file the way a
// Macintosh client of this machine's file server sees it
// (CMacFileAssetRef). It is the store behind the Macintosh part of a
// multi-platform reference, and answers clients that ask the server for
// the Macintosh reference of a file they know by a UNC path or a local
// path.

#ifndef MAC_FILE_STORE_H
#define MAC_FILE_STORE_H

#include "CFileRefStore.h"
#include "COrvanObjectFactory.h"
#include "IRemoteModule.h"

class CMacFileStore : public CFileRefStore {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CMacFileStore)

 public:
  CMacFileStore();
  void OnFinalRelease() override;

  // Binds the store to the manager and the remote module that `host`
  // answers; 0x80000008 when it lacks either.
  tResultCode initialize(IUnknown* host) override;

 protected:
  CFileRefAssetRef* newAssetRef() override;
  // {'UNC ', 'USER'}: the reference of that file for the user; else the
  // local path 'ULcP' or 'uLcP' with 'USER' or "".
  int answerRequest(unsigned char** request, unsigned char*** reply) override;

 private:
  // The reference of the file of the UNC path, made from the manager's
  // access of it.
  int answerShareRequest(unsigned char** request, unsigned char*** reply);

  CInterfacePtr<IRemoteModule> m_remoteModule;
};

#endif  // MAC_FILE_STORE_H

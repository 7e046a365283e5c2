// CFTPConnector: the FTP side of the URL store's connector (CURLConnector.h)
// over a pool of FTP sessions, with the logins it has learnt (its base
// CFTPAuthCache). Declared here with the operations the URL connector
// forwards; the sessions and their pool are not built yet, so each
// operation fails (0) and getFileType knows no type, until they are.
// Operations are virtual so that the URL connector can be given another
// implementation.

#ifndef C_FTP_CONNECTOR_H
#define C_FTP_CONNECTOR_H

#include "CAtomicRefCounted.h"
#include "CFTPAuthCache.h"
#include "CFileInfo.h"
#include "CFileInfoCache.h"
#include "IDataStream.h"

class CFTPConnector : public CAtomicRefCounted, public CFTPAuthCache {
 public:
  CFTPConnector() = default;

  // Reads the information of a file, or lists a folder into its related
  // assets.
  virtual int open(PtrReference<CFileInfo>& info);
  virtual int existsURL(PtrReference<CFileInfo>& info);
  virtual int downloadFile(PtrReference<CFileInfo>& info, IDataStream* into);
  // `useTempName`: upload under a temporary name, then rename.
  virtual int uploadFile(IDataStream* from, PtrReference<CFileInfo>& info, int useTempName);
  virtual int deleteFile(PtrReference<CURL>& url);
  virtual int authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth);
  virtual int cacheAuthentication(const PtrReference<CAuthInfo>& auth);
  virtual int getFileType(PtrReference<CURL>& url, tFileType* type);
  // Closes the session pool.
  virtual void exit();

  // The information of files listed lately, which the sessions consult.
  CFileInfoCache& getFileInfoCache() { return m_fileInfoCache; }

 private:
  CFileInfoCache m_fileInfoCache;
};

#endif  // C_FTP_CONNECTOR_H

// CHTTPConnector: the HTTP and WebDAV side of the URL store's connector
// (CURLConnector.h): redirects, authentication challenges and the
// credential cache over a pool of HTTP sessions. Declared here with the
// operations the URL connector forwards; the sessions and their pool are
// not built yet, so each operation fails (0) until they are. Operations
// are virtual so that the URL connector can be given another
// implementation.

#ifndef C_HTTP_CONNECTOR_H
#define C_HTTP_CONNECTOR_H

#include "CAtomicRefCounted.h"
#include "CFileInfo.h"
#include "IDataStream.h"

class CHTTPConnector : public CAtomicRefCounted {
 public:
  CHTTPConnector() = default;

  virtual int open(PtrReference<CFileInfo>& info);
  virtual int existsURL(PtrReference<CFileInfo>& info);
  virtual int downloadFile(PtrReference<CFileInfo>& info, IDataStream* into);
  virtual int uploadFile(IDataStream* from, PtrReference<CFileInfo>& info);
  virtual int deleteFile(PtrReference<CURL>& url);
  virtual int authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth);
  // WebDAV LOCK and UNLOCK.
  virtual int lock(PtrReference<CFileInfo>& info);
  virtual int unlock(PtrReference<CFileInfo>& info);
  virtual void exit();
};

#endif  // C_HTTP_CONNECTOR_H

// CHTTPConnector: the HTTP and WebDAV side of the URL store's connector
// (CURLConnector.h). Every operation runs one request loop that takes a
// newly opened session (CHTTPSessionPool.h) for each request, follows up
// to five redirects, answers authentication challenges with credentials
// from its cache (CHTTPAuthCache.h) or from the user, and caches the
// credentials that worked.
//
// Credentials the server rejects are not sent again: cached ones leave the
// cache and the loop tries once more with what the cache or the user then
// gives; any others (the URL's own, or the user's) end the operation with
// the server's refusal.
//
// Several threads may run operations on one connector at once. Operations
// are virtual so that the URL connector can be given another
// implementation.

#ifndef C_HTTP_CONNECTOR_H
#define C_HTTP_CONNECTOR_H

#include "CAtomicRefCounted.h"
#include "CFileInfo.h"
#include "CHTTPAuthCache.h"
#include "CHTTPSessionPool.h"
#include "IDataStream.h"

class CHTTPConnector : public CAtomicRefCounted, public CHTTPSessionPool {
 public:
  // This module's error for a URL that does not exist.
  static constexpr int kErrorNoSuchURL = 9;
  // The most redirects one operation follows.
  static constexpr unsigned kMostRedirects = 5;

  // The request loop's operations.
  enum tOperation : unsigned {
    kOperationInformation = 1,  // OPTIONS, then PROPFIND, else a header-only GET
    kOperationHead = 2,
    kOperationExamine = 3,  // the flags of the last request
    kOperationLock = 4,
    kOperationDownload = 5,
    kOperationUpload = 6,
    kOperationDelete = 7,
    kOperationUnlock = 8,
  };

  CHTTPConnector() = default;

  // The information of the URL by its file type: a folder, or a file (an
  // unknown type is read as a file); a link records error 51012.
  virtual int open(PtrReference<CFileInfo>& info);
  virtual int head(PtrReference<CFileInfo>& info);
  // A header-only GET, silent; error 9 with the URL's path when it fails.
  virtual int existsURL(PtrReference<CFileInfo>& info);
  virtual int downloadFile(PtrReference<CFileInfo>& info, IDataStream* into);
  virtual int uploadFile(IDataStream* from, PtrReference<CFileInfo>& info);
  virtual int deleteFile(PtrReference<CURL>& url);
  // Before an asset reference opens: a URL with a user name gets the
  // password of the cache, or the user's; `auth` becomes the URL's record.
  virtual int authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth);
  // WebDAV LOCK and UNLOCK.
  virtual int lock(PtrReference<CFileInfo>& info);
  virtual int unlock(PtrReference<CFileInfo>& info);
  virtual void exit();

  // Completes the challenge a 401 left in the file information with the
  // cache's credentials or the user's.
  int authenticateURL(PtrReference<CFileInfo>& info);
  int cacheAuthentication(const PtrReference<CAuthInfo>& auth) { return m_authCache.addEntry(auth); }
  int removeAuthentication(PtrReference<CAuthInfo>& auth) { return m_authCache.removeEntry(auth); }
  CHTTPAuthCache& getAuthCache() { return m_authCache; }

  int mainLoop(unsigned operation, PtrReference<CFileInfo>& info, IDataStream* stream);

 private:
  // Runs the session operation of `operation` on a new session in
  // `session`; the session stays with the caller.
  int runRequest(unsigned operation, PtrReference<CFileInfo>& info, IDataStream* stream,
                 PtrReference<CHTTPSession>& session);
  // OPTIONS then PROPFIND, silent; 1 when the PROPFIND was made.
  int askInformation(PtrReference<CFileInfo>& info, PtrReference<CHTTPSession>& session);
  // A login record of `type` made from the URL (error 1000 when not).
  static int recordOfURL(tAuthType type, const PtrReference<CURL>& url, PtrReference<CAuthInfo>& out);

  CHTTPAuthCache m_authCache;
};

#endif  // C_HTTP_CONNECTOR_H

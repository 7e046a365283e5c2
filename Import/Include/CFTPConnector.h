// CFTPConnector: the FTP side of the URL store's connector (CURLConnector.h).
// It decides whether a URL names a file or a folder, resolves links, lists,
// downloads, uploads and deletes, each time on a session taken from its pool
// and given back afterwards, and keeps the logins it has learnt (its base
// CFTPAuthCache) and the information of files listed lately.
//
// Any number of threads may call one connector. Probing steps (the CWD
// tests, the first listing of open) run with error recording off so that
// the error that explains the result is the one the caller sees. The owner
// calls exit() before it drops the connector; the sessions close at the
// latest when the connector goes. Operations are virtual so that the URL
// connector can be given another implementation.

#ifndef C_FTP_CONNECTOR_H
#define C_FTP_CONNECTOR_H

#include "CAtomicRefCounted.h"
#include "CFTPAuthCache.h"
#include "CFTPSessionPool.h"
#include "CFileInfo.h"
#include "CFileInfoCache.h"
#include "IDataStream.h"

class CFTPConnector : public CAtomicRefCounted, public CFTPAuthCache {
 public:
  // `clock` and `maker` are the sessions' (null: the base library's clock
  // and the framework's progress dialog).
  explicit CFTPConnector(CURLProgress::tClock clock = nullptr, CURLProgress::tProgressMaker maker = nullptr);

  static int isProtocolSupported(tURLProtocol protocol) { return protocol == kURLProtocolFTP; }
  int getSession(PtrReference<CURL>& url, PtrReference<CFTPSession>& out) { return m_pool.getSession(url, out); }
  int releaseSession(PtrReference<CFTPSession>& session) { return m_pool.releaseSession(session); }

  // Reads the information of a file, or lists a folder into its related
  // assets: LIST with the path, and a bare LIST in the folder when that
  // fails; a link is resolved first; a URL of unknown type gives 0.
  virtual int open(PtrReference<CFileInfo>& info);
  // Whether the URL's file or folder exists (error 9 with the path when
  // not). A path found only under the login's home folder becomes that
  // longer path; a URL of unknown type that is a folder becomes one.
  virtual int existsURL(PtrReference<CFileInfo>& info);
  virtual int downloadFile(PtrReference<CFileInfo>& info, IDataStream* into);
  // `useTempName`: upload under a temporary name, then rename.
  virtual int uploadFile(IDataStream* from, PtrReference<CFileInfo>& info, int useTempName);
  virtual int deleteFile(PtrReference<CURL>& url);
  // In a process with a user interface that is no server, and for a user
  // other than "anonymous": the login cached for the URL's server, or the
  // URL's own, asked of the user when it lacks a part or its password is
  // masked (a refusal gives 0), becomes the information's login. Otherwise
  // 1 and nothing changes.
  virtual int authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth);
  // Stores a login that is neither anonymous nor cached already.
  virtual int cacheAuthentication(const PtrReference<CAuthInfo>& auth);
  // The URL's type; one not known yet is found with a CWD (success: a
  // folder), which leaves the URL unchanged.
  virtual int getFileType(PtrReference<CURL>& url, tFileType* type);
  // The real path of a link. Its target is the information's link name
  // (the listing's "-> target"), relative to the link's own folder unless
  // it starts with "/", or without one the URL's path: a target that a CWD
  // enters is a folder whose path PWD gives; any other is a file.
  virtual int resolveLink(PtrReference<CFileInfo>& info);
  virtual int list(PtrReference<CFileInfo>& info);
  // A bare LIST inside the URL's folder, for servers that refuse LIST with
  // a path.
  virtual int listBug(PtrReference<CFileInfo>& info);
  // Closes the session pool.
  virtual void exit();

  // The information of files listed lately, which the sessions consult.
  CFileInfoCache& getFileInfoCache() { return m_fileInfoCache; }
  u32 getSessionCount() { return m_pool.getSessionCount(); }

 private:
  // CWD "/" after a probe; a session where it fails is closed, so that the
  // pool drops it.
  int backToRoot(PtrReference<CFTPSession>& session);

  CFileInfoCache m_fileInfoCache;
  CFTPSessionPool m_pool;
};

#endif  // C_FTP_CONNECTOR_H

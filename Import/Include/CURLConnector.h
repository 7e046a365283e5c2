// CURLConnector: sends every remote operation of the URL store's objects
// to the connector of the URL's protocol, FTP or HTTP. The store component
// makes one and shares it with every access, reference, parser and
// collection it makes; it keeps no state per URL, so one connector serves
// FTP and HTTP URLs side by side, on any number of threads (the protocol
// connectors guard their own pools and caches).
//
// A URL of another protocol gets 0 and no recorded error; every other
// failure is the protocol connector's.

#ifndef C_URL_CONNECTOR_H
#define C_URL_CONNECTOR_H

#include "CAtomicRefCounted.h"
#include "CFTPConnector.h"
#include "CHTTPConnector.h"
#include "CFileInfo.h"
#include "IDataStream.h"
#include "PtrReference.h"

class CURLConnector : public CAtomicRefCounted {
 public:
  // Makes the FTP connector and, when that worked, the HTTP connector; one
  // that cannot be made records error 1000 and stays empty.
  CURLConnector();
  // Serves the URLs through the given connectors (either may be null).
  CURLConnector(const PtrReference<CFTPConnector>& ftp, const PtrReference<CHTTPConnector>& http);
  CURLConnector(const CURLConnector&) = delete;
  CURLConnector& operator=(const CURLConnector&) = delete;

  const PtrReference<CFTPConnector>& getFTPConnector() const { return m_ftp; }
  const PtrReference<CHTTPConnector>& getHTTPConnector() const { return m_http; }

  // Reads the information of a file, or lists a folder into its related
  // assets.
  int open(PtrReference<CFileInfo>& info);
  int existsURL(PtrReference<CFileInfo>& info);
  int downloadFile(PtrReference<CFileInfo>& info, IDataStream* into);
  // `useTempName` is passed on to FTP only.
  int uploadFile(IDataStream* from, PtrReference<CFileInfo>& info, int useTempName);
  int deleteFile(PtrReference<CURL>& url);
  int authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth);
  // WebDAV LOCK and UNLOCK: 0 for FTP URLs, nothing sent.
  int lock(PtrReference<CFileInfo>& info);
  int unlock(PtrReference<CFileInfo>& info);
  // FTP keeps the login (refreshed from the URL); HTTP caches after a
  // request succeeded, so 1 without caching.
  int cacheAuthentication(const PtrReference<CFileInfo>& info);
  // FTP asks its connector; any other URL answers its own file type and 1.
  int getFileType(PtrReference<CURL>& url, tFileType* type);
  // Closes both protocol connectors' pools; called when the store
  // component is finally released.
  void exit();

 private:
  PtrReference<CFTPConnector> m_ftp;
  PtrReference<CHTTPConnector> m_http;
};

#endif  // C_URL_CONNECTOR_H

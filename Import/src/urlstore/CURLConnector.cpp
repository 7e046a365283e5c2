// The URL connector (CURLConnector.h): the choice of protocol connector,
// made anew on every call from the URL's protocol, which the call holds
// for its length.

#include "CURLConnector.h"

#include <new>

#include "uerErrors.h"

namespace {

// Runs `ftp` or `http` with the connector of the URL's protocol; 0 for
// another protocol or a connector that could not be made.
template <class Ftp, class Http>
int forward(const PtrReference<CURL>& url, const PtrReference<CFTPConnector>& ftpConnector,
            const PtrReference<CHTTPConnector>& httpConnector, Ftp ftp, Http http) {
  const tURLProtocol protocol = url ? url->getProtocolType() : kURLProtocolNone;
  if (protocol == kURLProtocolFTP) return ftpConnector ? ftp(*ftpConnector) : 0;
  if (protocol == kURLProtocolHTTP) return httpConnector ? http(*httpConnector) : 0;
  return 0;
}

PtrReference<CURL> urlOf(const PtrReference<CFileInfo>& info) {
  return info ? info->getURL() : PtrReference<CURL>();
}

}  // namespace

CURLConnector::CURLConnector() {
  m_ftp = new (std::nothrow) CFTPConnector;
  if (!m_ftp) {
    uerNoError(1000);
    return;
  }
  m_http = new (std::nothrow) CHTTPConnector;
  if (!m_http) uerNoError(1000);
}

CURLConnector::CURLConnector(const PtrReference<CFTPConnector>& ftp, const PtrReference<CHTTPConnector>& http)
    : m_ftp(ftp), m_http(http) {}

int CURLConnector::open(PtrReference<CFileInfo>& info) {
  return forward(
      urlOf(info), m_ftp, m_http, [&](CFTPConnector& c) { return c.open(info); },
      [&](CHTTPConnector& c) { return c.open(info); });
}

int CURLConnector::existsURL(PtrReference<CFileInfo>& info) {
  return forward(
      urlOf(info), m_ftp, m_http, [&](CFTPConnector& c) { return c.existsURL(info); },
      [&](CHTTPConnector& c) { return c.existsURL(info); });
}

int CURLConnector::downloadFile(PtrReference<CFileInfo>& info, IDataStream* into) {
  return forward(
      urlOf(info), m_ftp, m_http, [&](CFTPConnector& c) { return c.downloadFile(info, into); },
      [&](CHTTPConnector& c) { return c.downloadFile(info, into); });
}

int CURLConnector::uploadFile(IDataStream* from, PtrReference<CFileInfo>& info, int useTempName) {
  return forward(
      urlOf(info), m_ftp, m_http, [&](CFTPConnector& c) { return c.uploadFile(from, info, useTempName); },
      [&](CHTTPConnector& c) { return c.uploadFile(from, info); });
}

int CURLConnector::deleteFile(PtrReference<CURL>& url) {
  const PtrReference<CURL> held = url;
  return forward(
      held, m_ftp, m_http, [&](CFTPConnector& c) { return c.deleteFile(url); },
      [&](CHTTPConnector& c) { return c.deleteFile(url); });
}

int CURLConnector::authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth) {
  return forward(
      urlOf(info), m_ftp, m_http, [&](CFTPConnector& c) { return c.authenticateURLAssetRef(info, auth); },
      [&](CHTTPConnector& c) { return c.authenticateURLAssetRef(info, auth); });
}

int CURLConnector::lock(PtrReference<CFileInfo>& info) {
  return forward(
      urlOf(info), m_ftp, m_http, [](CFTPConnector&) { return 0; },
      [&](CHTTPConnector& c) { return c.lock(info); });
}

int CURLConnector::unlock(PtrReference<CFileInfo>& info) {
  return forward(
      urlOf(info), m_ftp, m_http, [](CFTPConnector&) { return 0; },
      [&](CHTTPConnector& c) { return c.unlock(info); });
}

int CURLConnector::cacheAuthentication(const PtrReference<CFileInfo>& info) {
  return forward(
      urlOf(info), m_ftp, m_http, [&](CFTPConnector& c) { return c.cacheAuthentication(info->getAuthInfo()); },
      [](CHTTPConnector&) { return 1; });
}

int CURLConnector::getFileType(PtrReference<CURL>& url, tFileType* type) {
  const PtrReference<CURL> held = url;
  if (held && held->getProtocolType() == kURLProtocolFTP) return m_ftp ? m_ftp->getFileType(url, type) : 0;
  *type = held ? held->getFileType() : kFileTypeUnknown;
  return 1;
}

void CURLConnector::exit() {
  if (m_ftp) m_ftp->exit();
  if (m_http) m_http->exit();
}

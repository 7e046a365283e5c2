// The HTTP connector's request loop, its credentials and its operations
// (CHTTPConnector.h).

#include "CHTTPConnector.h"

#include <new>

#include "CURLProgress.h"
#include "uerErrors.h"

namespace {

// The error a refused request of `operation` records with the server's
// status line.
int errorOf(unsigned operation) {
  switch (operation) {
    case CHTTPConnector::kOperationHead:
      return kHTTPErrHead;
    case CHTTPConnector::kOperationDownload:
      return kHTTPErrDownload;
    case CHTTPConnector::kOperationUpload:
      return kHTTPErrUpload;
    case CHTTPConnector::kOperationDelete:
      return kHTTPErrDelete;
    case CHTTPConnector::kOperationLock:
    case CHTTPConnector::kOperationUnlock:
      return kHTTPErrLock;
    default:
      return kHTTPErrOptions;
  }
}

int refused(unsigned operation, const PtrReference<CHTTPSession>& session) {
  CXString line = session->getStatusLine();
  return uerNoErrorParam(errorOf(operation), &line);
}

}  // namespace

int CHTTPConnector::recordOfURL(tAuthType type, const PtrReference<CURL>& url, PtrReference<CAuthInfo>& out) {
  CAuthInfo* const made = new (std::nothrow) CAuthInfo(type, url);
  if (!made) return uerNoError(1000);
  out = made;
  return 1;
}

int CHTTPConnector::runRequest(unsigned operation, PtrReference<CFileInfo>& info, IDataStream* stream,
                               PtrReference<CHTTPSession>& session) {
  PtrReference<CURL> url = info->getURL();
  if (operation == kOperationHead) url->setFileType(kFileTypeFile);
  if (!getSession(url, session)) return 0;
  switch (operation) {
    case kOperationHead:
      return session->head(info);
    case kOperationLock:
      return session->lock(info);
    case kOperationDownload:
      return session->download(info, stream);
    case kOperationUpload:
      return session->upload(stream, info);
    case kOperationDelete:
      return session->remove(info);
    case kOperationUnlock:
      return session->unlock(info);
    default:
      return uerNoError(kURLErrBadParameter);
  }
}

int CHTTPConnector::askInformation(PtrReference<CFileInfo>& info, PtrReference<CHTTPSession>& session) {
  // A server without WebDAV refuses these: the header-only GET that
  // follows then leaves no error behind from them.
  CuerSilentScope silent;
  PtrReference<CURL> url = info->getURL();
  if (!getSession(url, session)) return 0;
  const int allowed = session->supportOption(info, kHTTPCommandPropFind);
  releaseSession(session);
  if (!allowed) return 0;
  url = info->getURL();
  if (!getSession(url, session) || !session->propFind(info)) return 0;
  if (!session->isRedirected() && !session->isAuthenticationRequired()) info->setVersioning(1);
  return 1;
}

int CHTTPConnector::mainLoop(unsigned operation, PtrReference<CFileInfo>& info, IDataStream* stream) {
  unsigned current = operation;
  unsigned repeat = operation;
  unsigned redirects = 0;
  PtrReference<CAuthInfo> lastUsed;  // the credentials sent after a 401
  PtrReference<CHTTPSession> session;
  for (;;) {
    if (current == kOperationInformation) {
      if (askInformation(info, session)) {
        current = kOperationExamine;
      } else {
        releaseSession(session);
        current = repeat = kOperationHead;
      }
      continue;
    }
    if (current != kOperationExamine) {
      const int done = runRequest(current, info, stream, session);
      releaseSession(session);
      if (!done) return 0;
      current = kOperationExamine;
      continue;
    }
    releaseSession(session);
    if (session->isRedirected()) {
      if (++redirects > kMostRedirects) return refused(repeat, session);
      current = repeat;
      continue;
    }
    if (session->isAuthenticationRequired()) {
      if (lastUsed) {
        // Credentials the server refused are not offered again.
        if (!lastUsed->isCached()) return refused(repeat, session);
        removeAuthentication(lastUsed);
        info->getURL()->clearPassword();
      }
      if (!authenticateURL(info)) return 0;
      lastUsed = info->getAuthInfo();
      current = repeat;
      continue;
    }
    const PtrReference<CAuthInfo> worked = info->getAuthInfo();
    return worked ? cacheAuthentication(worked) : 1;
  }
}

int CHTTPConnector::authenticateURL(PtrReference<CFileInfo>& info) {
  PtrReference<CURL> url = info->getURL();
  const PtrReference<CAuthInfo> challenge = info->getAuthInfo();
  CXString user;
  CXString password;
  tAuthType type = kAuthBasic;
  if (challenge) {
    PtrReference<CAuthInfo> cached;
    if (m_authCache.getRealmPathEntry(challenge, cached)) return info->setAuthInfo(cached);
    user = challenge->getUsername();
    password = challenge->getPassword();
    type = challenge->getAuthType();
  }
  if (user.isEmpty() || password.isEmpty() || CURLProgress::isHiddenPassword(password)) {
    const CXString realm = challenge ? challenge->getRealm() : CXString();
    if (!CURLProgress::askLogin(url, realm, type, &user, &password)) return 0;
  }
  if (!url->setLogin(user, password)) return 0;
  PtrReference<CAuthInfo> record;
  if (!recordOfURL(type, url, record)) return 0;
  if (challenge) {
    record->setRealm(challenge->getRealm());
    record->setNonce(challenge->getNonce());
    record->setOpaque(challenge->getOpaque());
    record->setQop(challenge->getQop());
  }
  return info->setAuthInfo(record);
}

int CHTTPConnector::authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth) {
  PtrReference<CURL> url = info->getURL();
  if (!url->hasUsername()) return 1;
  if (!recordOfURL(kAuthBasic, url, auth)) return 0;
  PtrReference<CAuthInfo> cached;
  if (m_authCache.getUserPathEntry(auth, cached)) {
    info->setAuthInfo(cached);
    return 1;
  }
  CXString user = url->getUsername();
  CXString password = url->getPassword();
  if (user.isEmpty() || password.isEmpty() || CURLProgress::isHiddenPassword(password)) {
    if (!CURLProgress::askLogin(url, CXString(), kAuthBasic, &user, &password)) return 0;
  }
  return url->setLogin(user, password);
}

int CHTTPConnector::open(PtrReference<CFileInfo>& info) {
  const PtrReference<CURL>& url = info->getURL();
  switch (url->getFileType()) {
    case kFileTypeUnknown:
      url->setFileType(kFileTypeFile);
      break;
    case kFileTypeFolder:
    case kFileTypeFile:
      break;
    default:
      return uerNoError(kURLErrBadParameter);
  }
  return mainLoop(kOperationInformation, info, nullptr);
}

int CHTTPConnector::head(PtrReference<CFileInfo>& info) { return mainLoop(kOperationInformation, info, nullptr); }

int CHTTPConnector::existsURL(PtrReference<CFileInfo>& info) {
  int exists = 0;
  {
    CuerSilentScope silent;
    exists = mainLoop(kOperationHead, info, nullptr);
  }
  if (exists) return 1;
  CXString path = info->getURL()->getPath();
  return uerNoErrorParam(kErrorNoSuchURL, &path);
}

int CHTTPConnector::downloadFile(PtrReference<CFileInfo>& info, IDataStream* into) {
  return mainLoop(kOperationDownload, info, into);
}

int CHTTPConnector::uploadFile(IDataStream* from, PtrReference<CFileInfo>& info) {
  return mainLoop(kOperationUpload, info, from);
}

int CHTTPConnector::deleteFile(PtrReference<CURL>& url) {
  CFileInfo* const made = new (std::nothrow) CFileInfo(url);
  if (!made) return uerNoError(1000);
  PtrReference<CFileInfo> info(made);
  return mainLoop(kOperationDelete, info, nullptr);
}

int CHTTPConnector::lock(PtrReference<CFileInfo>& info) { return mainLoop(kOperationLock, info, nullptr); }

int CHTTPConnector::unlock(PtrReference<CFileInfo>& info) { return mainLoop(kOperationUnlock, info, nullptr); }

void CHTTPConnector::exit() {}

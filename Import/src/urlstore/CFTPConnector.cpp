// The FTP connector (CFTPConnector.h): each request on a pooled session,
// with the probing CWDs that tell files from folders.

#include "CFTPConnector.h"

#include <new>

#include "CURLProgress.h"
#include "UrlStackErrors.h"
#include "updProductInfo.h"

namespace {

const char kAnonymous[] = "anonymous";
const CXString kRoot("/");

// Gives the session back to the pool for the length of a scope.
class CSessionLease {
 public:
  CSessionLease(CFTPConnector& connector, PtrReference<CURL>& url) : m_connector(connector) {
    m_connector.getSession(url, m_session);
  }
  ~CSessionLease() {
    if (m_session) m_connector.releaseSession(m_session);
  }
  CSessionLease(const CSessionLease&) = delete;
  CSessionLease& operator=(const CSessionLease&) = delete;

  PtrReference<CFTPSession>& session() { return m_session; }
  explicit operator bool() const { return m_session != nullptr; }

 private:
  CFTPConnector& m_connector;
  PtrReference<CFTPSession> m_session;
};

bool processMayAskUser() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  return info && info->hasUI && !info->isServer;
}

int recordMissing(const PtrReference<CURL>& url) {
  CXString path = url->getPath();
  return uerNoErrorParam(kFTPErrEmptyListing, &path);
}

}  // namespace

CFTPConnector::CFTPConnector(CURLProgress::tClock clock, CURLProgress::tProgressMaker maker)
    : m_pool(this, clock, maker) {}

void CFTPConnector::exit() { m_pool.exit(); }

int CFTPConnector::backToRoot(PtrReference<CFTPSession>& session) {
  if (session->cd(kRoot)) return 1;
  session->close();
  return 0;
}

int CFTPConnector::cacheAuthentication(const PtrReference<CAuthInfo>& auth) {
  if (!auth || auth->getUsername() == CXString(kAnonymous) || auth->isCached()) return 1;
  return addEntry(auth);
}

int CFTPConnector::authenticateURLAssetRef(PtrReference<CFileInfo>& info, PtrReference<CAuthInfo>& auth) {
  PtrReference<CURL> url = info->getURL();
  if (!processMayAskUser() || !url || url->getUsername() == CXString(kAnonymous)) return 1;
  PtrReference<CAuthInfo> key(new (std::nothrow) CAuthInfo(kAuthNone, url));
  if (!key) return uerNoError(kurlBaseErrOutOfMemory);
  PtrReference<CAuthInfo> found;
  if (getUserEntry(key, found)) {
    info->setAuthInfo(found);
    auth = found;
    return 1;
  }
  CXString user = url->getUsername(), password = url->getPassword();
  if (user.isEmpty() || password.isEmpty() || CURLProgress::isHiddenPassword(password)) {
    if (!CURLProgress::askLogin(url, CXString(), kAuthNone, &user, &password)) return 0;
  }
  url->setLogin(user, password);
  key->setUsername(user);
  key->setPassword(password);
  info->setAuthInfo(key);
  auth = key;
  return 1;
}

int CFTPConnector::getFileType(PtrReference<CURL>& url, tFileType* type) {
  *type = url->getFileType();
  if (*type != kFileTypeUnknown) return 1;
  CSessionLease lease(*this, url);
  if (!lease) return 0;
  {
    const CuerSilentScope quiet;
    *type = lease.session()->cd(url->getPath()) ? kFileTypeFolder : kFileTypeFile;
  }
  return backToRoot(lease.session());
}

int CFTPConnector::existsURL(PtrReference<CFileInfo>& info) {
  PtrReference<CURL> url = info->getURL();
  bool found = false;
  int atRoot = 0;
  {
    CSessionLease lease(*this, url);
    if (!lease) return 0;
    PtrReference<CFTPSession>& session = lease.session();
    {
      const CuerSilentScope quiet;
      const CXString path = url->getPath();
      found = session->cd(path);
      const CXString& home = session->getHomeDirectory();
      if (!found && !home.isEmpty() && !path.startsWith(home, kStringCompareExact)) {
        const CXString longer = (home.endsWith(kRoot, kStringCompareExact) && path.startsWith(kRoot, kStringCompareExact)
                                     ? home.substring(0, home.length() - 1)
                                     : home) +
                                path;
        found = session->cd(longer);
        if (found) url->setPath(longer);
      }
    }
    atRoot = backToRoot(session);
  }
  const tFileType type = url->getFileType();
  if (type == kFileTypeFolder) return found ? atRoot : recordMissing(url);
  if (type == kFileTypeUnknown && found) return url->setFileType(kFileTypeFolder);
  if (atRoot) {
    url->setFileType(kFileTypeFile);
    const CuerSilentScope quiet;
    if (open(info) && info->getURL()->getFilename() == url->getFilename()) return 1;
  }
  return recordMissing(url);
}

int CFTPConnector::open(PtrReference<CFileInfo>& info) {
  switch (info->getURL()->getFileType()) {
    case kFileTypeFile:
    case kFileTypeFolder: {
      int listed = 0;
      {
        const CuerSilentScope quiet;
        listed = list(info);
      }
      return listed || listBug(info);
    }
    case kFileTypeLink:
      return resolveLink(info) && list(info);
    default:
      return 0;
  }
}

int CFTPConnector::list(PtrReference<CFileInfo>& info) {
  PtrReference<CURL> url = info->getURL();
  CSessionLease lease(*this, url);
  return lease && lease.session()->list(info);
}

int CFTPConnector::listBug(PtrReference<CFileInfo>& info) {
  PtrReference<CURL> url = info->getURL();
  CSessionLease lease(*this, url);
  if (!lease) return 0;
  // The folders joined by "/" without a leading one: relative to the
  // session's working folder, which is "/" between requests.
  CXString folders;
  url->getSubPath(0, folders, 0);
  const int inFolder = folders.isEmpty() || lease.session()->cd(folders);
  const int listed = inFolder && lease.session()->listBug(info);
  backToRoot(lease.session());
  return listed;
}

int CFTPConnector::resolveLink(PtrReference<CFileInfo>& info) {
  PtrReference<CURL> url = info->getURL();
  // The listing's name of a link holds its target as well ("name ->
  // target"), which no server knows by that name: the target is probed
  // where the listing gave one. A relative target lies beside the link.
  CXString target;
  int relative = 0;
  if (!info->getLinkName(target, &relative) || target.isEmpty()) {
    target = url->getPath();
  } else if (relative) {
    target = url->getRootPath() + target;
  }
  CSessionLease lease(*this, url);
  if (!lease) return 0;
  PtrReference<CFTPSession>& session = lease.session();
  int isFolder = 0;
  {
    const CuerSilentScope quiet;
    isFolder = session->cd(target);
  }
  if (!isFolder) return url->setPath(target) && url->setFileType(kFileTypeFile);
  CXString real;
  const int found = session->pwd(real);
  backToRoot(session);
  if (!found) return 0;
  return url->setPath(real.endsWith(kRoot, kStringCompareExact) ? real : real + "/") &&
         url->setFileType(kFileTypeFolder);
}

int CFTPConnector::downloadFile(PtrReference<CFileInfo>& info, IDataStream* into) {
  PtrReference<CURL> url = info->getURL();
  CSessionLease lease(*this, url);
  return lease && lease.session()->download(info, into);
}

int CFTPConnector::uploadFile(IDataStream* from, PtrReference<CFileInfo>& info, int useTempName) {
  PtrReference<CURL> url = info->getURL();
  CSessionLease lease(*this, url);
  return lease && lease.session()->upload(from, info, useTempName);
}

int CFTPConnector::deleteFile(PtrReference<CURL>& url) {
  CSessionLease lease(*this, url);
  return lease && lease.session()->remove(url);
}

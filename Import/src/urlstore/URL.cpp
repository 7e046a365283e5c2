// The URL model (CURL.h): construction, copies, the texts it writes back
// and the changes that rebuild it. The parse itself is CURLParser's.

#include "CURL.h"

#include <new>
#include <string>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CURLParser.h"
#include "URLCommonUtils.h"
#include "uerErrors.h"

namespace {

CCthSimpleLock& anonymousPasswordLock() {
  static CCthSimpleLock lock;
  return lock;
}

CXString& anonymousPassword() {
  static CXString password("anonymous@example.com");
  return password;
}

}  // namespace

CXString CURL::getAnonymousPassword() {
  CCthLockGuard<CCthSimpleLock> guard(anonymousPasswordLock());
  return anonymousPassword();
}

void CURL::setAnonymousPassword(const CXString& password) {
  CCthLockGuard<CCthSimpleLock> guard(anonymousPasswordLock());
  anonymousPassword() = password;
}

CURL::CURL() { resetURL(); }

CURL::CURL(IOptions* options, const CXString& url, tMultiByteEncoding encoding) {
  resetURL();
  m_valid = parseURL(url);
  m_encoding = encoding;
  m_options = options;
}

CURL::CURL(const CURL& other) : CAtomicRefCounted() { copyFrom(other); }

CURL& CURL::operator=(const CURL& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

CURL& CURL::operator=(const CXString& url) {
  resetURL();
  parseURL(url);
  return *this;
}

void CURL::copyFrom(const CURL& other) {
  m_url = other.m_url;
  m_user = other.m_user;
  m_hasUser = other.m_hasUser;
  m_password = other.m_password;
  m_hasPassword = other.m_hasPassword;
  m_host = other.m_host;
  m_port = other.m_port;
  m_fileName = other.m_fileName;
  m_hasFileName = other.m_hasFileName;
  m_fullPath = other.m_fullPath;
  m_protocol = other.m_protocol;
  m_protocolType = other.m_protocolType;
  m_valid = other.m_valid;
  m_error = other.m_error;
  m_fileType = other.m_fileType;
  m_folders.removeAll();
  for (u32 i = 0; i < other.m_folders.count; ++i) {
    if (!m_folders.append(other.m_folders.elements[i])) uerNoError(1000);
  }
  m_encoding = other.m_encoding;
  m_query = other.m_query;
  m_fragment = other.m_fragment;
  m_options = other.m_options;
}

int CURL::parseURL(const CXString& url) {
  CURLParser parser(*this);
  m_valid = parser.parse(url);
  return m_valid;
}

int CURL::dup(PtrReference<CURL>& out) const {
  CURL* const copy = new (std::nothrow) CURL(*this);
  if (!copy) return uerNoError(1000);
  out = copy;
  return 1;
}

void CURL::resetURL() {
  m_url = CXString();
  m_protocol = CXString();
  m_user = CXString();
  m_password = CXString();
  m_host = CXString();
  m_fileName = CXString();
  m_fullPath = CXString();
  m_folders.removeAll();
  m_query = CXString();
  m_fragment = CXString();
  m_hasUser = 0;
  m_hasPassword = 0;
  m_hasFileName = 0;
  m_port = 0;
  m_valid = 0;
  m_protocolType = kURLProtocolNone;
  m_error = kURLErrorNotParsed;
  m_fileType = kFileTypeUnknown;
  m_encoding = kURLDefaultEncoding;
}

int CURL::setEncoding(tMultiByteEncoding encoding) {
  m_encoding = encoding;
  return 1;
}

const CXString& CURL::getHostname(int) const { return m_host; }
const CXString& CURL::getFilename(int) const { return m_fileName; }
const CXString& CURL::getPath(int) const { return m_fullPath; }

CXString CURL::getLogin(int masked) const {
  CXString login = m_protocol + "://";
  const bool writesPassword = m_hasPassword && !m_password.isEmpty();
  if (m_hasUser) login += m_user;
  if (writesPassword) login += CXString(":") + (masked ? CXString("*****") : m_password);
  if (m_hasUser || writesPassword) login += CXString("@");
  login += m_host;
  login += CXString(":") + CXString(int(m_port));
  return login;
}

CXString CURL::getURL(int masked, int, int withQuery) const {
  CXString url = getLogin(masked) + (m_protocolType == kURLProtocolHTTP ? getEncodedPath() : m_fullPath);
  if (withQuery) {
    if (!m_query.isEmpty()) url += CXString("?") + m_query;
    if (!m_fragment.isEmpty()) url += CXString("#") + m_fragment;
  }
  return url;
}

CXString CURL::getEncodedPath() const { return CURLParser::encode(m_fullPath); }

u32 CURL::getCRC32() const {
  const std::string bytes = getURL(1, 0, 0).getUTF8String();
  return CRC32(bytes.data(), unsigned(bytes.size()));
}

u32 CURL::getNbSubPath(int withRoot) const { return m_folders.count + (withRoot ? 2 : 0); }

int CURL::getFolder(u32 index, CXString& out, int withRoot, int) const {
  if (index >= getNbSubPath(withRoot)) return 0;
  if (withRoot) {
    if (index == 0) {
      out = m_protocol + "://";
      return 1;
    }
    if (index == 1) {
      out = m_host;
      return 1;
    }
    index -= 2;
  }
  out = m_folders.elements[index];
  return 1;
}

CXString CURL::joinFolders(u32 count) const {
  CXString joined;
  for (u32 i = 0; i < count; ++i) {
    if (i) joined += CXString("/");
    joined += m_folders.elements[i];
  }
  return joined;
}

int CURL::getSubPath(u32 index, CXString& out, int withRoot, int) const {
  const u32 folders = m_folders.count;
  if (!withRoot && folders == 0) {
    out = CXString();
    return 1;
  }
  if (index >= getNbSubPath(withRoot)) return 0;
  if (!withRoot) {
    out = joinFolders(folders - index);
    return 1;
  }
  out = m_protocol + "://";
  if (index <= folders) {
    out += m_host;
    if (index < folders) out += CXString("/") + joinFolders(folders - index);
  }
  return 1;
}

CXString CURL::getRootPath(int) const {
  CXString path = CXString("/") + joinFolders(m_folders.count);
  if (path.charAt(path.length() - 1) != '/') path += CXString("/");
  return path;
}

int CURL::getError() const {
  switch (m_error) {
    case kURLErrorNoScheme:
      return uerNoError(kURLErrNoScheme);
    case kURLErrorUnsupportedScheme:
      return uerNoError(kURLErrUnsupportedScheme);
    case kURLErrorNoHost:
      return uerNoError(kURLErrNoHost);
    default:
      return uerNoError(kURLErrInvalid);
  }
}

int CURL::getIOptions(IOptions** out) const {
  *out = nullptr;
  if (!m_options) return 0;
  m_options->AddRef();
  *out = m_options;
  return 1;
}

bool operator==(const CURL& a, const CURL& b) {
  return a.m_fullPath == b.m_fullPath && a.m_host == b.m_host && a.m_port == b.m_port && a.m_user == b.m_user;
}

int CURL::setPath(const CXString& path) {
  m_folders.removeAll();
  CURLParser parser(*this);
  return parser.parsePath(path);
}

int CURL::append(const CXString& name, tFileType type, int) {
  if (type != kFileTypeFolder && type != kFileTypeFile && type != kFileTypeLink && type != kFileTypeUnknown) {
    return uerNoError(kURLErrBadParameter);
  }
  if (m_hasFileName) {
    if (!m_folders.append(m_fileName)) return uerNoError(1000);
    m_hasFileName = 0;
    m_fileName = CXString();
  }
  if (type == kFileTypeFolder) {
    if (!m_folders.append(name)) return uerNoError(1000);
  } else {
    m_fileName = name;
    m_hasFileName = 1;
  }
  m_fileType = type;
  return rebuildURL();
}

int CURL::setFileType(tFileType type) {
  if (type == m_fileType) return 1;
  if (m_fileType == kFileTypeUnknown && type == kFileTypeFolder) {
    if (m_hasFileName && !m_folders.append(m_fileName)) return uerNoError(1000);
    m_hasFileName = 0;
    m_fileType = type;
    return rebuildURL();
  }
  m_fileType = type;
  return 1;
}

int CURL::removeFileName() {
  m_hasFileName = 0;
  m_fileName = CXString();
  m_fileType = kFileTypeFolder;
  return rebuildURL();
}

int CURL::setUsername(const CXString& user) {
  m_user = user;
  m_hasUser = 1;
  return rebuildURL();
}

int CURL::setPassword(const CXString& password) {
  m_password = password;
  m_hasPassword = 1;
  return rebuildURL();
}

int CURL::setLogin(const CXString& user, const CXString& password) {
  m_user = user;
  m_password = password;
  m_hasUser = 1;
  m_hasPassword = 1;
  return rebuildURL();
}

int CURL::clearPassword() {
  m_password = CXString();
  m_hasPassword = 0;
  return rebuildURL();
}

void CURL::setError(tURLError error) {
  m_error = error;
  m_valid = 0;
}

int CURL::rebuildURL() {
  m_fullPath = CXString("/");
  for (u32 i = 0; i < m_folders.count; ++i) m_fullPath += m_folders.elements[i] + "/";
  if (m_hasFileName) m_fullPath += m_fileName;
  m_url = getLogin(0) + m_fullPath;
  return 1;
}

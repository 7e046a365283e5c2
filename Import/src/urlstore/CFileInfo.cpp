// The remote file information (CFileInfo.h): construction with the login
// of its URL, deep copies, and the accessors that derive what they give.

#include "CFileInfo.h"

#include <cctype>
#include <cstdio>
#include <new>
#include <string>

#include "oiuTime.h"
#include "uerErrors.h"

CFileInfo::CFileInfo(const PtrReference<CURL>& url)
    : m_url(url), m_modificationDate(oiuCurrentTime()), m_creationDate(m_modificationDate) {
  takeLoginOfURL();
}

CFileInfo::CFileInfo(const CFileInfo& other)
    : CAtomicRefCounted(),
      m_modificationID(other.m_modificationID),
      m_linkName(other.m_linkName),
      m_modificationDate(other.m_modificationDate),
      m_expirationDate(other.m_expirationDate),
      m_creationDate(other.m_creationDate),
      m_dataSize(other.m_dataSize),
      m_contentType(other.m_contentType),
      m_contentEncoding(other.m_contentEncoding),
      m_contentLanguage(other.m_contentLanguage),
      m_contentMD5(other.m_contentMD5),
      m_dataComplete(other.m_dataComplete),
      m_versioning(other.m_versioning),
      m_version(other.m_version),
      m_userName(other.m_userName),
      m_comment(other.m_comment) {
  if (other.m_url) other.m_url->dup(m_url);
  if (other.m_authInfo) other.m_authInfo->dup(m_authInfo);
  for (u32 i = 0; i < other.m_related.count; ++i) {
    const PtrReference<CFileInfo> entry(new (std::nothrow) CFileInfo(*other.m_related.elements[i]));
    if (!entry || !m_related.append(entry)) uerNoError(1000);
  }
}

int CFileInfo::takeLoginOfURL() {
  m_authInfo = nullptr;
  if (!m_url || !m_url->hasUsername()) return 1;
  CAuthInfo* const login = new (std::nothrow) CAuthInfo(kAuthFromURL, m_url);
  if (!login) return uerNoError(1000);
  m_authInfo = login;
  return 1;
}

int CFileInfo::setURL(const PtrReference<CURL>& url) {
  m_url = url;
  return takeLoginOfURL();
}

int CFileInfo::setSize(const u64& size) {
  m_dataSize = size;
  return 1;
}

int CFileInfo::setModificationDate(u32 date) {
  m_modificationDate = date;
  return 1;
}

int CFileInfo::setCreationDate(u32 date) {
  m_creationDate = date;
  return 1;
}

int CFileInfo::setExpirationDate(u32 date) {
  m_expirationDate = date;
  return 1;
}

int CFileInfo::setModificationID(u32 id) {
  char text[13] = {};
  std::snprintf(text, sizeof text, "%d", int32(id));
  m_modificationID = text;
  return 1;
}

int CFileInfo::setContentType(const CXString& value) {
  m_contentType = value;
  return 1;
}

int CFileInfo::setContentEncoding(const CXString& value) {
  m_contentEncoding = value;
  return 1;
}

int CFileInfo::setContentLanguage(const CXString& value) {
  m_contentLanguage = value;
  return 1;
}

int CFileInfo::setContentMD5(const CXString& value) {
  m_contentMD5 = value;
  return 1;
}

int CFileInfo::setUsername(const CXString& user) {
  m_userName = user;
  return 1;
}

int CFileInfo::setComment(const CXString& comment) {
  m_comment = comment;
  return 1;
}

int CFileInfo::setVersion(u32 version) {
  m_version = version;
  return 1;
}

int CFileInfo::setDataComplete(int complete) {
  m_dataComplete = complete ? 1 : 0;
  return 1;
}

int CFileInfo::setVersioning(int versioning) {
  m_versioning = versioning ? 1 : 0;
  return 1;
}

int CFileInfo::getLinkName(CXString& out, int* relative) const {
  out = m_linkName;
  if (relative) *relative = m_linkName.isEmpty() || m_linkName.charAt(0) != '/' ? 1 : 0;
  return 1;
}

int CFileInfo::setLinkName(const CXString& name) {
  m_linkName = name;
  return 1;
}

const CXString& CFileInfo::getFileName(int display) const {
  static const CXString kNone;
  return m_url ? m_url->getFilename(display) : kNone;
}

CXString CFileInfo::getFileNameExtension(int display) const {
  CXString name = getFileName(display);
  name.toLower();
  const std::string bytes = name.getUTF8String().substr(0, 1023);
  const size_t dot = bytes.rfind('.');
  if (dot == std::string::npos) return CXString();
  size_t end = dot + 1;
  while (end < bytes.size() && std::isalnum(static_cast<unsigned char>(bytes[end]))) ++end;
  return CXString(bytes.substr(dot + 1, end - dot - 1).c_str());
}

PtrReference<CAuthInfo> CFileInfo::getAuthInfo() {
  if (m_authInfo && m_url) {
    m_authInfo->setUsername(m_url->getUsername());
    m_authInfo->setPassword(m_url->getPassword());
  }
  return m_authInfo;
}

int CFileInfo::setAuthInfo(const PtrReference<CAuthInfo>& auth) {
  m_authInfo = auth;
  if (!auth || !m_url) return 0;
  return m_url->setLogin(auth->getUsername(), auth->getPassword());
}

int CFileInfo::getNbRelatedAssets(u32* count) const {
  *count = m_related.count;
  return 1;
}

int CFileInfo::getIndFileInfo(u32 index, PtrReference<CFileInfo>& out) const { return m_related.get(index, &out); }

int CFileInfo::addRelatedAsset(const PtrReference<CFileInfo>& entry) {
  return m_related.append(entry) ? 1 : uerNoError(1000);
}

int CFileInfo::removeIndFileInfo(u32 index) { return m_related.remove(index); }

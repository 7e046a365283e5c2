// The authentication record (CAuthInfo.h): its identifiers in the HTTP
// cache and the Basic and Digest values of the Authorization header, MD5
// and Base64 coming from the text utilities (URLCommonUtils.h).

#include "CAuthInfo.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <random>
#include <string>

#include "CStdVector.h"
#include "URLCommonUtils.h"
#include "uerErrors.h"

namespace {

std::atomic<u32> g_cachedIDCount{0};

// A quoted-string of HTTP: the text between double quotes, each '"' and
// '\' escaped with '\', so that a name or realm holding them keeps the
// header's syntax (the server unescapes before hashing).
CXString quoted(const CXString& text) {
  std::string out = "\"";
  for (const char c : text.getUTF8String()) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return CXString(out.c_str());
}

// 16 random bytes as 32 hexadecimal digits.
CXString newClientNonce() {
  std::random_device source;
  char bytes[16];
  for (char& byte : bytes) byte = char(source() & 0xFF);
  char digits[33];
  toHex(bytes, digits);
  return CXString(digits);
}

}  // namespace

CAuthInfo::CAuthInfo() = default;

CAuthInfo::CAuthInfo(const CAuthInfo& other)
    : CAtomicRefCounted(),
      m_cachedID(other.m_cachedID),
      m_type(other.m_type),
      m_realm(other.m_realm),
      m_nonce(other.m_nonce),
      m_password(other.m_password),
      m_user(other.m_user),
      m_host(other.m_host),
      m_port(other.m_port),
      m_path(other.m_path),
      m_opaque(other.m_opaque),
      m_qop(other.m_qop),
      m_nonceCount(other.m_nonceCount) {}

CAuthInfo::CAuthInfo(tAuthType type, const PtrReference<CURL>& url)
    : m_type(type),
      m_password(url->getPassword()),
      m_user(url->getUsername()),
      m_host(url->getHostname()),
      m_port(url->getPort()),
      m_path(url->getRootPath()) {}

int CAuthInfo::dup(PtrReference<CAuthInfo>& out) const {
  CAuthInfo* const copy = new (std::nothrow) CAuthInfo(*this);
  if (!copy) return uerNoError(1000);
  out = copy;
  return 1;
}

bool CAuthInfo::isSameServer(const CAuthInfo& other) const {
  return m_port == other.m_port && m_host.equals(other.m_host, kStringCompareIgnoreCase);
}

int CAuthInfo::setRealm(const CXString& realm) {
  m_realm = realm;
  return 1;
}

int CAuthInfo::setNonce(const CXString& nonce) {
  m_nonce = nonce;
  m_nonceCount = 0;
  return 1;
}

int CAuthInfo::setUsername(const CXString& user) {
  m_user = user;
  return 1;
}

int CAuthInfo::setPassword(const CXString& password) {
  m_password = password;
  return 1;
}

int CAuthInfo::setOpaque(const CXString& opaque) {
  m_opaque = opaque;
  return 1;
}

int CAuthInfo::setQop(const CXString& qop) {
  m_qop = qop;
  return 1;
}

int CAuthInfo::setCached() {
  if (m_cachedID == 0) m_cachedID = getNextOID();
  return 1;
}

u32 CAuthInfo::getNextOID() { return g_cachedIDCount.fetch_add(1, std::memory_order_relaxed) + 1; }

bool CAuthInfo::offersQopAuth() const {
  CXString offer = m_qop;
  offer.toLower();
  CStdVector<CXString> tokens;
  offer.getTokens(CXString(", \t"), &tokens);
  CXString token;
  // Reading past the end would record an error: the answer's caller must
  // not find one pending.
  for (unsigned i = 0; i < tokens.size() && tokens.get(i, &token); ++i) {
    if (token == CXString("auth")) return true;
  }
  return false;
}

CXString CAuthInfo::getAuthorization(const char* method, const char* uri) {
  return getAuthorization(method, uri, m_type == kAuthDigest && offersQopAuth() ? newClientNonce() : CXString());
}

CXString CAuthInfo::getAuthorization(const char* method, const char* uri, const CXString& clientNonce) {
  if (m_type == kAuthDigest) return digestAuthorization(method, uri, clientNonce);
  const std::string login = (m_user + ":" + m_password).getUTF8String();
  return CXString("Basic ") + base64_encode(login.c_str());
}

CXString CAuthInfo::digestAuthorization(const char* method, const char* uri, const CXString& clientNonce) {
  const CXString ha1 = MD5(m_user + ":" + m_realm + ":" + m_password);
  const CXString ha2 = MD5(CXString(method) + ":" + uri);
  CXString value = CXString("Digest username=") + quoted(m_user) + ", realm=" + quoted(m_realm) +
                   ", nonce=" + quoted(m_nonce) + ", uri=" + quoted(CXString(uri));
  if (offersQopAuth()) {
    char count[9];
    std::snprintf(count, sizeof count, "%08x", ++m_nonceCount);
    const CXString response = MD5(ha1 + ":" + m_nonce + ":" + count + ":" + clientNonce + ":auth:" + ha2);
    value += CXString(", qop=auth, nc=") + count + ", cnonce=" + quoted(clientNonce) + ", response=" +
             quoted(response);
  } else {
    value += CXString(", response=") + quoted(MD5(ha1 + ":" + m_nonce + ":" + ha2));
  }
  if (!m_opaque.isEmpty()) value += CXString(", opaque=") + quoted(m_opaque);
  return value;
}

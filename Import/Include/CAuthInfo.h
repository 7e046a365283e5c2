// CAuthInfo: the credentials of one server for the URL store: the scheme,
// the realm, nonce, opaque value and quality-of-protection offer of the
// server's challenge, user name and password, and the host, port and folder
// path the credentials were made for. The response header parser makes one
// from each WWW-Authenticate challenge, the HTTP connector completes it
// with a login and caches it (CHTTPAuthCache.h), and the HTTP session turns
// it into the value of the Authorization header.
//
// Shared through PtrReference; a record itself is used by one thread at a
// time (the caches hand out copies, never their own records).

#ifndef C_AUTH_INFO_H
#define C_AUTH_INFO_H

#include "CAtomicRefCounted.h"
#include "CURL.h"
#include "CXString.h"
#include "PtrReference.h"

enum tAuthType : int32 {
  kAuthNone = 0,     // no HTTP scheme: the records of FTP logins
  kAuthBasic = 1,
  kAuthDigest = 2,
  kAuthFromURL = 3,  // a login taken from a URL that carries a user name
};

class CAuthInfo : public CAtomicRefCounted {
 public:
  // Empty texts, type kAuthNone, never cached.
  CAuthInfo();
  // A copy of every field, the cached identifier included, with a count of
  // its own.
  CAuthInfo(const CAuthInfo& other);
  // The URL's login, host, port and folder path (CURL::getRootPath); empty
  // realm and nonce, never cached.
  CAuthInfo(tAuthType type, const PtrReference<CURL>& url);
  CAuthInfo& operator=(const CAuthInfo&) = delete;

  // A new copy in `out`; records error 1000 and returns 0 when memory runs
  // out.
  int dup(PtrReference<CAuthInfo>& out) const;
  // Whether `other` is for the same host (ignoring case) and port.
  bool isSameServer(const CAuthInfo& other) const;

  tAuthType getAuthType() const { return m_type; }
  const CXString& getRealm() const { return m_realm; }
  const CXString& getNonce() const { return m_nonce; }
  const CXString& getUsername() const { return m_user; }
  const CXString& getPassword() const { return m_password; }
  const CXString& getHostname() const { return m_host; }
  u16 getPort() const { return m_port; }
  const CXString& getPath() const { return m_path; }
  // The challenge's opaque value, returned to the server unchanged.
  const CXString& getOpaque() const { return m_opaque; }
  // The challenge's qop offer as it stood ("auth", "auth,auth-int", ...).
  const CXString& getQop() const { return m_qop; }
  int setRealm(const CXString& realm);
  // A new nonce starts its count of requests again.
  int setNonce(const CXString& nonce);
  int setUsername(const CXString& user);
  int setPassword(const CXString& password);
  int setOpaque(const CXString& opaque);
  int setQop(const CXString& qop);

  // Whether the record has ever been stored in an HTTP cache.
  int isCached() const { return m_cachedID != 0; }
  u32 getCachedID() const { return m_cachedID; }
  // Gives a record never cached the next identifier; returns 1.
  int setCached();
  // The next identifier of the process (the first is 1); safe on any
  // thread.
  static u32 getNextOID();

  // The value of the Authorization header for a request of `method` on
  // `uri` (the request line's percent-encoded path). Digest records answer
  // in the form of RFC 2069, or, when the challenge offered qop "auth", in
  // that of RFC 2617 with a fresh client nonce and the next request count
  // of the nonce; every other type in the Basic form.
  CXString getAuthorization(const char* method, const char* uri);
  // The same with the client nonce given (what the tests and the worked
  // examples of the RFCs use).
  CXString getAuthorization(const char* method, const char* uri, const CXString& clientNonce);

 private:
  CXString digestAuthorization(const char* method, const char* uri, const CXString& clientNonce);
  bool offersQopAuth() const;

  u32 m_cachedID = 0;
  tAuthType m_type = kAuthNone;
  CXString m_realm;
  CXString m_nonce;
  CXString m_password;
  CXString m_user;
  CXString m_host;
  u16 m_port = 0;
  CXString m_path;
  CXString m_opaque;
  CXString m_qop;
  u32 m_nonceCount = 0;  // requests made with the nonce
};

#endif  // C_AUTH_INFO_H

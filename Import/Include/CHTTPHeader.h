// CHTTPHeader: the response header of one HTTP or WebDAV request, as the
// response parser (CHTTPParser.h) read it: status, content information,
// transfer encoding, redirect target, the PROPFIND permission of an
// OPTIONS answer and the last authentication challenge. The HTTP session
// makes one for each request, with the request URL, and drops it with the
// request. Shared through PtrReference; used by one thread at a time.

#ifndef C_HTTP_HEADER_H
#define C_HTTP_HEADER_H

#include "CAtomicRefCounted.h"
#include "CAuthInfo.h"
#include "CURL.h"
#include "CXString.h"
#include "PtrReference.h"

enum tHTTPVersion : int32 { kHTTPVersion09 = 0, kHTTPVersion10 = 1, kHTTPVersion11 = 2 };

enum tEncodingType : int32 {
  kEncodingChunked = 0,
  // The body runs to the end of the stream (or the content length).
  kEncodingToTheEnd = 1,
};

class CHTTPHeader : public CAtomicRefCounted {
 public:
  // HTTP/1.0, no content, last modified now, reading to the end.
  explicit CHTTPHeader(const PtrReference<CURL>& url);

  tHTTPVersion getVersion() const { return m_version; }
  void setVersion(tHTTPVersion version) { m_version = version; }
  u16 getStatusCode() const { return m_statusCode; }
  void setStatusCode(u16 code) { m_statusCode = code; }
  // The whole first line, the parameter text of the session's errors.
  const CXString& getStatusLine() const { return m_statusLine; }
  void setStatusLine(const CXString& line) { m_statusLine = line; }

  u64 getContentLength() const { return m_contentLength; }
  void setContentLength(u64 length) { m_contentLength = length; }
  u32 getLastModified() const { return m_lastModified; }
  void setLastModified(u32 time) { m_lastModified = time; }
  u32 getExpires() const { return m_expires; }
  void setExpires(u32 time) { m_expires = time; }
  const CXString& getContentType() const { return m_contentType; }
  void setContentType(const CXString& value) { m_contentType = value; }
  const CXString& getContentLanguage() const { return m_contentLanguage; }
  void setContentLanguage(const CXString& value) { m_contentLanguage = value; }
  const CXString& getContentMD5() const { return m_contentMD5; }
  void setContentMD5(const CXString& value) { m_contentMD5 = value; }
  const CXString& getContentLocation() const { return m_contentLocation; }
  void setContentLocation(const CXString& value) { m_contentLocation = value; }
  const CXString& getContentEncoding() const { return m_contentEncoding; }
  void setContentEncoding(const CXString& value) { m_contentEncoding = value; }
  tEncodingType getTransferEncoding() const { return m_transferEncoding; }
  void setTransferEncoding(tEncodingType encoding) { m_transferEncoding = encoding; }
  // The target of a redirect.
  const CXString& getLocation() const { return m_location; }
  void setLocation(const CXString& value) { m_location = value; }

  const PtrReference<CAuthInfo>& getChallenge() const { return m_challenge; }
  void setChallenge(const PtrReference<CAuthInfo>& challenge) { m_challenge = challenge; }
  int isPropFindAllowed() const { return m_propFindAllowed; }
  void setPropFindAllowed(int allowed) { m_propFindAllowed = allowed ? 1 : 0; }

  const PtrReference<CURL>& getURL() const { return m_url; }

 private:
  tHTTPVersion m_version = kHTTPVersion10;
  u64 m_contentLength = 0;
  u32 m_lastModified;
  u32 m_expires = 0;
  CXString m_contentType;
  CXString m_contentLanguage;
  CXString m_contentMD5;
  CXString m_contentLocation;
  CXString m_contentEncoding;
  tEncodingType m_transferEncoding = kEncodingToTheEnd;
  CXString m_location;
  u16 m_statusCode = 0;
  CXString m_statusLine;
  PtrReference<CAuthInfo> m_challenge;
  int32 m_propFindAllowed = 0;
  PtrReference<CURL> m_url;
};

#endif  // C_HTTP_HEADER_H

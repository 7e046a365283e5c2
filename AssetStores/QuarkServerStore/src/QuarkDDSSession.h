// CQuarkDDSSession: the connection that carries one request to a
// QuarkXPress document server: the URL stack's HTTP session with the
// request line and header of this server's exchange (three fixed fields,
// and a fourth numeric one for uploads) and the reply's header parsed into
// a header record.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_SESSION_H
#define QUARK_SERVER_STORE_QUARK_DDS_SESSION_H

#include "CHTTPHeader.h"
#include "CHTTPSession.h"
#include "CURL.h"
#include "PtrReference.h"

class CQuarkDDSSession : public CHTTPSession {
 public:
  explicit CQuarkDDSSession(PtrReference<CURL>& url) : CHTTPSession(url) {}

  using CHTTPSession::sendHeader;
  // The request line is `requestFormat` with `path` in place of its one
  // "%s"; then the three fields in the order given and the empty line. 1,
  // or 0 with the URL stack's error.
  int sendHeader(const char* requestFormat, const char* path, const char* name1, const char* value1,
                 const char* name2, const char* value2, const char* name3, const char* value3);
  // The same with a fourth field whose value is the decimal text of
  // `value4`.
  int sendHeader(const char* requestFormat, const char* path, const char* name1, const char* value1,
                 const char* name2, const char* value2, const char* name3, const char* value3, const char* name4,
                 unsigned long long value4);
  // The header just read (readHTTPHeader) into `header`: status code and
  // line, protocol version and fields.
  int parseHTTPHeaderReply(PtrReference<CHTTPHeader>& header);
};

#endif  // QUARK_SERVER_STORE_QUARK_DDS_SESSION_H

// CHTTPParser: the reader of what an HTTP or WebDAV server answers: the
// status line, the header lines, WWW-Authenticate challenges and the size
// lines of a chunked body. It only reads; lines end in "\r\n" and tokens
// are split at spaces and tabs unless an operation says otherwise. Header
// names are compared ignoring ASCII case.
//
// A header is unreadable (the parse answers 0) when its empty line is
// missing, a line has no name and colon, or its Transfer-Encoding is not
// chunked. Lines of other names, and values that do not have the form their
// name requires, are ignored; so are header lines continued from the one
// before (starting with a blank), a form servers no longer send.
//
// The parser records no error but error 1000 when a challenge record cannot
// be allocated.

#ifndef C_HTTP_PARSER_H
#define C_HTTP_PARSER_H

#include <optional>

#include "CAuthInfo.h"
#include "CHTTPHeader.h"
#include "CStringParser.h"
#include "PtrReference.h"
#include "ommMemory.h"

class CHTTPParser : public CStringParser {
 public:
  // A NUL-terminated text.
  explicit CHTTPParser(const char* text);
  // The token of another parser, as the current line.
  explicit CHTTPParser(CToken& token);
  // The bytes of a memory handle (its whole size), locked while the parser
  // lives.
  explicit CHTTPParser(unsigned char** handle);

  // The status line of the handle's text into the header's status code,
  // status line and version, then the header lines.
  static int parseHTTPHeader(unsigned char** handle, PtrReference<CHTTPHeader>& header);
  // The same status line check without keeping the version.
  static int parseStatusLine(unsigned char** handle, unsigned short* status, CXString& statusLine);
  // The first line of the handle's text as a chunk size: at most 8
  // hexadecimal digits, which a chunk extension (";" ...) may follow.
  static int parseChunkHeader(unsigned char** handle, unsigned* size);

  // The header lines from the current position up to the empty line.
  int parseHTTPHeader(PtrReference<CHTTPHeader>& header);
  // The next line as "HTTP/0.9", "HTTP/1.0" or "HTTP/1.1" and a status code
  // of 1 to 15 digits; the whole line becomes `statusLine`.
  int parseStatusLine(unsigned short* status, CXString& statusLine, tHTTPVersion* version);
  // A WWW-Authenticate line: a Basic or Digest challenge replaces the
  // header's; any other scheme is passed over, for the next line may offer
  // one of those.
  int parseWWWAuthenticate(CToken& line, PtrReference<CHTTPHeader> header);
  // Applies one header line.
  int setProperty(CToken& name, CToken& value, PtrReference<CHTTPHeader>& header);
  // Sets the PROPFIND permission when the Allow list names the method
  // (exact case); 1 either way.
  int allowPropFind(PtrReference<CHTTPHeader>& header, CToken& value);

  // "Name: value": the name, and the value up to the first ";" without its
  // leading blanks (an empty value is the empty token).
  int isHTTPProperty(CToken& line, CToken& name, CToken& value);
  // "Basic" or "Digest", ignoring case.
  static int isAnAuthType(CToken& token, tAuthType* type);
  // name=value, split at the first "=".
  static int isAParameter(CToken& token, CToken& name, CToken& value);
  // At least two bytes between double quotes; `inner` between them.
  static int isAQuotedString(CToken& token, CToken& inner);

 private:
  // Gives the header line's parts to setProperty.
  int parseHeaderLine(CToken& line, PtrReference<CHTTPHeader>& header);

  // The lock of the handle read, when the parser reads one.
  std::optional<CommHdlLock> m_handleLock;
};

// "HTTP/0.9", "HTTP/1.0" or "HTTP/1.1" (exact case).
int getHTTPVersion(CToken& token, tHTTPVersion* version);

#endif  // C_HTTP_PARSER_H

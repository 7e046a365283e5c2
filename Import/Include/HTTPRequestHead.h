// CHTTPRequestHead: the head of one HTTP/1.x request as a server reads it
// (RFC 9112): the request line, then header lines, each ending in CR LF,
// then the empty line. The server port's frame reader reads with it how
// long a request's body is, and the web service what the request asks; both
// read the same bytes the same way.
//
// Reading is strict where leniency lets two readers disagree about where a
// request ends: no line folding, no blank before a header's colon, no bare
// LF, no second Content-Length of another value, and a Transfer-Encoding
// is never guessed at (bodyLength refuses it). A head holds at most
// kMostHeaderLines header lines, each at most kLongestLine bytes. Every
// byte is read through the tree's bounded reader (CByteReader.h).

#ifndef HTTP_REQUEST_HEAD_H
#define HTTP_REQUEST_HEAD_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OrvanTypes.h"

class CHTTPRequestHead {
 public:
  static constexpr unsigned kMostHeaderLines = 100;
  static constexpr unsigned kLongestLine = 8192;
  // The longest body the server port reads of a request.
  static constexpr u64 kLongestBody = 64 * 1024;

  // How reading a head ended.
  enum tOutcome {
    kRead,
    kMalformed,       // not the grammar of a request head
    kTooManyHeaders,  // more than kMostHeaderLines header lines
    kLineTooLong,     // a line of more than kLongestLine bytes
  };

  // Reads `length` bytes at `bytes`, which hold the head through its empty
  // line and maybe more (a body): kRead, with headLength() telling where
  // the head ends, or why it is no head. A reader that failed knows
  // nothing of the request.
  tOutcome read(const unsigned char* bytes, u64 length);

  // The bytes of the head, through its empty line.
  u64 headLength() const { return m_headLength; }
  const std::string& method() const { return m_method; }
  // The request target as it came ("/api/v1/catalogs?x=1").
  const std::string& target() const { return m_target; }
  // The x of "HTTP/1.x".
  int minorVersion() const { return m_minorVersion; }
  // Whether the head has the header `name` (any letter case); its value in
  // *value (may be null), the blanks around it taken off, several lines of
  // the name joined by ", " as RFC 9110 joins them.
  bool header(std::string_view name, std::string* value) const;
  size_t headerCount() const { return m_headers.size(); }

  // How many bytes of body follow the head (Content-Length, 0 without):
  // false for a Transfer-Encoding, which this reader does not frame, and
  // for a Content-Length that is no decimal number, overflows, or is given
  // twice with different values.
  bool bodyLength(u64* length) const;
  // Whether the client keeps the connection open after the answer:
  // HTTP/1.1 unless "Connection: close", HTTP/1.0 only with
  // "Connection: keep-alive".
  bool keepsAlive() const;

  // Whether `text` holds `token` among its comma-separated elements, in
  // any letter case ("Connection: keep-alive, Upgrade").
  static bool listHas(const std::string& text, std::string_view token);

 private:
  // Each a success flag.
  bool readRequestLine(const std::string& line);
  bool readHeaderLine(const std::string& line);

  u64 m_headLength = 0;
  std::string m_method;
  std::string m_target;
  int m_minorVersion = 0;
  // (name in lower case, value) in the order of the lines.
  std::vector<std::pair<std::string, std::string>> m_headers;
};

#endif  // HTTP_REQUEST_HEAD_H

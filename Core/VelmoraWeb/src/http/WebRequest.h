// CWebRequest: one HTTP request as the web service reads it: the head
// (HTTPRequestHead.h), the path of its target as decoded segments, the
// parameters of its query, its cookies and its body. Nothing of it ever
// names a file: a segment is a name or a number to look up, whatever bytes
// it decodes to.

#ifndef VELMORA_WEB_WEB_REQUEST_H
#define VELMORA_WEB_WEB_REQUEST_H

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "HTTPRequestHead.h"
#include "OrvanTypes.h"

class CWebRequest {
 public:
  // Reads the request's `length` bytes: 0, or the HTTP status that
  // refuses it (400 no request of this grammar, 411 a Transfer-Encoding,
  // 413 a body or line too long, 431 too many header lines), with the
  // module's error recorded.
  int read(const unsigned char* bytes, u64 length);

  const std::string& method() const { return m_head.method(); }
  // The segments of the path, percent-decoded: "/api/v1/catalogs" gives
  // {"api", "v1", "catalogs"}, "/" none.
  const std::vector<std::string>& path() const { return m_path; }
  // The first value of the query parameter `name`, decoded; false when
  // the query has none.
  bool parameter(std::string_view name, std::string* value) const;
  bool header(std::string_view name, std::string* value) const { return m_head.header(name, value); }
  // The value of the cookie `name`; false when the request has none.
  bool cookie(std::string_view name, std::string* value) const;
  const std::string& body() const { return m_body; }
  bool keepsAlive() const { return m_head.keepsAlive(); }

  // `text` with its %XX escapes decoded, and with `plusIsBlank` each '+'
  // as a blank (a query's form): false for an escape that is none.
  static bool decode(std::string_view text, bool plusIsBlank, std::string* decoded);

 private:
  // Each a success flag.
  bool readTarget(const std::string& target);

  CHTTPRequestHead m_head;
  std::vector<std::string> m_path;
  std::vector<std::pair<std::string, std::string>> m_parameters;
  std::string m_body;
};

#endif  // VELMORA_WEB_WEB_REQUEST_H

// CWebAnswer: one answer of the web service: a status, headers and a body,
// sent through the request's exchange (IHTTPService.h) with the headers
// every answer carries: a Content-Security-Policy that lets the page load
// nothing but its own origin's, X-Content-Type-Options, Referrer-Policy and
// framing denied. A JSON answer is never cached; an error answer is JSON
// {"error": {"number", "module", "text"}}, the system's error number, the
// module that raised it and its English text.

#ifndef VELMORA_WEB_WEB_ANSWER_H
#define VELMORA_WEB_WEB_ANSWER_H

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "OrvanTypes.h"

class IHTTPExchange;

class CWebAnswer {
 public:
  explicit CWebAnswer(int status) : m_status(status) {}

  // A JSON answer of `value`, not cached.
  static CWebAnswer json(int status, const nlohmann::json& value);
  // The error answer of the thread's current error (which it takes): with
  // 403 for a missing right, whatever the module, the status of each of the
  // module's own errors, else `status`; an error with no text says the
  // module's error 19.
  static CWebAnswer threadError(int status);
  // The error answer of the module's error `number` with `parameter`.
  static CWebAnswer error(int status, int number, const std::string& parameter = std::string());
  // The strong entity tag of `length` bytes (the quoted MD5 of them): the
  // same bytes, the same tag.
  static std::string entityTag(const void* bytes, size_t length);

  int status() const { return m_status; }
  void header(const std::string& name, const std::string& value);
  void body(std::string bytes, const std::string& contentType);
  const std::string& body() const { return m_body; }

  // The status line and headers for a body of `length` bytes, with the
  // connection kept open or closed.
  std::string head(u64 length, bool keepAlive) const;
  // Sends the whole answer as the exchange's last bytes. Success flag.
  int send(IHTTPExchange* exchange, bool keepAlive) const;

 private:
  int m_status;
  std::vector<std::pair<std::string, std::string>> m_headers;
  std::string m_body;
};

#endif  // VELMORA_WEB_WEB_ANSWER_H

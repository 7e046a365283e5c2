// The answers of the web service (WebAnswer.h).

#include "http/WebAnswer.h"

#include <nlohmann/json.hpp>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IHTTPService.h"
#include "IOrvanErrorInfo.h"
#include "uisString.h"
#include "MD5.h"
#include "ModuleIdentity.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

namespace {

// The numbers of errors that say a right is missing: the class library's
// (22, naming the right), the server components' (17 a category and 76 a
// catalog the user may not see, 27) and the catalog engine's (3006).
struct tRightError {
  // Compared together with the number, since modules number their errors independently: 22 counts
  // as a missing right from VelmoraClasses, but not from VelmoraComponents.
  const char* module;
  unsigned number;
};
constexpr tRightError kRightErrors[] = {
    {"VelmoraClasses", 22},
    {"VelmoraComponents", 17},
    {"VelmoraComponents", 27},
    {"VelmoraComponents", 76},
    {"VlDBEngine", 3006},
};

// The statuses of the module's own errors.
struct tOwnError {
  int number;
  int status;
};
// An own error without an entry here, such as kwebErrFailed, keeps the status its caller passed.
constexpr tOwnError kOwnErrors[] = {
    {kwebErrMalformedRequest, 400}, {kwebErrNoSession, 401},     {kwebErrNoCsrfToken, 403},
    {kwebErrNoSuchPath, 404},       {kwebErrMethodNotAllowed, 405}, {kwebErrNotJSON, 415},
    {kwebErrBadBody, 400},          {kwebErrBadParameter, 400},  {kwebErrNoSuchCatalog, 404},
    {kwebErrNoSuchRecord, 404},     {kwebErrNoSuchField, 400},   {kwebErrNoPicture, 404},
    {kwebErrNoAssetRight, 403},     {kwebErrBadRange, 416},      {kwebErrThrottled, 429},
    {kwebErrTooLarge, 413},         {kwebErrLengthRequired, 411}, {kwebErrBadValue, 400},
};

// A status without a case gets the text of 500, so a new status needs its case here too.
const char* reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
  }
}

std::string utf8Of(const uisString255& text) { return CXString(&text).getUTF8String(); }

// Number 0 with empty texts stands for no error; threadError tests for that.
struct tThreadError {
  unsigned number = 0;
  std::string module;
  std::string text;
};

// The thread's current error, taken; none when it has none.
tThreadError takeThreadError() {
  tThreadError taken;
  CInterfacePtr<IOrvanErrorInfo> info;
  COrvanCOM* const framework = comGetFramework();
  // Without a framework or an error object the defaults go back and nothing is reset.
  if (!framework || comFailed(framework->GetErrorInfo(&info)) || !info) return taken;
  uisString255 module = {};
  CXString text;
  info->getNumber(&taken.number);
  info->getModuleName(&module, sizeof module);
  info->getErrorMessageString(&text, nullptr);
  taken.module = utf8Of(module);
  taken.text = text.getUTF8String();
  // Dropped only after number, module and text are copied, so that a later call on this thread
  // does not report this error again.
  info->ignoreError();
  uerResetError();
  return taken;
}

// The status of `error` when `status` is what the call answers its
// failures with.
int statusOf(const tThreadError& error, int status) {
  // Tested before the module check below, because these errors come from other modules;
  // VelmoraClasses 22 in a call that fails with 500 is answered with 403.
  for (const tRightError& right : kRightErrors) {
    if (right.number == error.number && error.module == right.module) return 403;
  }
  // The numbers of kOwnErrors hold for this module alone; another module's error with an equal
  // number keeps the caller's status.
  if (error.module != getModuleName()) return status;
  for (const tOwnError& own : kOwnErrors) {
    if (own.number == int(error.number)) return own.status;
  }
  return status;
}

CWebAnswer errorAnswer(int status, const tThreadError& error) {
  nlohmann::json body;
  body["error"] = {{"number", error.number}, {"module", error.module}, {"text", error.text}};
  return CWebAnswer::json(status, body);
}

}  // namespace

CWebAnswer CWebAnswer::json(int status, const nlohmann::json& value) {
  CWebAnswer answer(status);
  answer.header("Cache-Control", "no-store");
  // Written without indentation. Bytes that are not valid UTF-8 become the replacement character;
  // the library's default handler would throw on them.
  answer.body(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
              "application/json; charset=utf-8");
  return answer;
}

CWebAnswer CWebAnswer::threadError(int status) {
  tThreadError error = takeThreadError();
  if (error.number == 0 || error.text.empty()) {
    // Raised and taken back at once, so that this answer gets its number, module and text the same
    // way as every other error.
    uerNoError(kwebErrFailed);
    error = takeThreadError();
  }
  return errorAnswer(statusOf(error, status), error);
}

CWebAnswer CWebAnswer::error(int status, int number, const std::string& parameter) {
  // Clears what an earlier step left, so that the error taken below is the one raised here. The
  // status goes out as given, without statusOf.
  uerResetError();
  if (parameter.empty()) {
    uerNoError(number);
  } else {
    CXString text(parameter.c_str());
    uerNoErrorParam(number, &text);
  }
  return errorAnswer(status, takeThreadError());
}


std::string CWebAnswer::entityTag(const void* bytes, size_t length) {
  // 32 hexadecimal digits and the terminating null.
  char digest[33] = {};
  MD5String(digest, bytes, int(length));
  return std::string("\"") + digest + "\"";
}

// Appends and never replaces: the same name set twice is sent as two lines.
void CWebAnswer::header(const std::string& name, const std::string& value) { m_headers.emplace_back(name, value); }

void CWebAnswer::body(std::string bytes, const std::string& contentType) {
  m_body = std::move(bytes);
  header("Content-Type", contentType);
}

// The length is passed in, not read from m_body, so the head can also announce a body that this
// object does not hold.
std::string CWebAnswer::head(u64 length, bool keepAlive) const {
  std::string text = "HTTP/1.1 " + std::to_string(m_status) + " " + reasonOf(m_status) + "\r\n";
  // The page's own origin alone, for everything it loads; no frame of it
  // anywhere.
  text +=
      "Content-Security-Policy: default-src 'self'; img-src 'self'; object-src 'none'; base-uri 'none'; "
      "form-action 'self'; frame-ancestors 'none'\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Referrer-Policy: no-referrer\r\n"
      "X-Frame-Options: DENY\r\n";
  for (const auto& [name, value] : m_headers) text += name + ": " + value + "\r\n";
  // Answers with 304 and 204 have no body, so no length is stated.
  if (m_status != 304 && m_status != 204) text += "Content-Length: " + std::to_string(length) + "\r\n";
  text += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return text;
}

int CWebAnswer::send(IHTTPExchange* exchange, bool keepAlive) const {
  const std::string bytes = head(m_body.size(), keepAlive) + m_body;
  // The last argument is the reverse of keepAlive and must agree with the Connection header that
  // head wrote from the same flag.
  return !comFailed(exchange->send(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size()), 1,
                                   keepAlive ? 0 : 1));
}

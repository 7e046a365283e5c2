// The calls of the sessions (WebCall.h): log in, log out, and who the
// session is.

#include <nlohmann/json.hpp>

#include "CServer.h"
#include "CXString.h"
#include "IHTTPService.h"
#include "api/ApiSupport.h"
#include "api/WebCall.h"
#include "secRandomText.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

namespace {

using nlohmann::json;

constexpr unsigned kCsrfTokenBytes = 16;
// The port's answer to a login it refuses (the transport's error 86), which
// tells nobody what was wrong.
constexpr unsigned kLoginRefusedError = 86;

// The cookie of the session `token`: sent over HTTPS only, to this server
// only, never to a script, and never with a request another site makes.
std::string cookieOf(const std::string& token, bool ended) {
  return std::string(kWebSessionCookie) + "=" + token + "; Path=/; Secure; HttpOnly; SameSite=Strict" +
         (ended ? "; Max-Age=0" : "");
}

// The user's login into a new session of `call`'s service.
tWebOutcome openSession(const tWebCall& call, const CXString& login, const CXString& ticket) {
  CXString own;
  CInterfacePtr<CServer> server;
  std::string csrf, token;
  if (comFailed(call.port->getOwnAddress(&own)) || !CServer::openConnectionWithTicket(own, login, ticket, &server) ||
      !secRandomText(kCsrfTokenBytes, &csrf)) {
    return failedCall(500);
  }
  const std::string user = login.getUTF8String();
  if (!call.sessions->add(std::make_shared<CWebSession>(server, user, csrf), &token)) return failedCall(500);
  CWebAnswer answer = CWebAnswer::json(
      200, {{"user", user}, {"token", token}, {"csrfToken", csrf}, {"idleTimeout", call.settings.sessionIdleSeconds}});
  answer.header("Set-Cookie", cookieOf(token, false));
  return tWebOutcome::of(std::move(answer));
}

}  // namespace

tWebOutcome apiLogin(const tWebCall& call) {
  json body;
  if (!jsonBody(call, &body)) return failedCall(400);
  const json& user = body["user"];
  const json& password = body["password"];
  if (!user.is_string() || !password.is_string() || user.get<std::string>().empty()) {
    CXString what("\"user\" and \"password\" texts");
    uerNoErrorParam(kwebErrBadBody, &what);
    return failedCall(400);
  }
  const CXString login(user.get<std::string>().c_str());
  int32 outcome = kHTTPLoginRefused;
  double wait = 0;
  CXString ticket;
  if (comFailed(call.exchange->checkLogin(login, CXString(password.get<std::string>().c_str()), &outcome, &wait,
                                          &ticket))) {
    unsigned refusal = 0;
    uerGetError(&refusal);
    return failedCall(refusal == kLoginRefusedError ? 401 : 500);
  }
  if (outcome == kHTTPLoginWait) {
    tWebOutcome held;
    held.retryAfter = wait;
    return held;
  }
  return openSession(call, login, ticket);
}

tWebOutcome apiLogout(const tWebCall& call) {
  call.sessions->remove(call.token);
  CWebAnswer answer = CWebAnswer::json(200, {{"loggedOut", true}});
  answer.header("Set-Cookie", cookieOf(std::string(), true));
  return tWebOutcome::of(std::move(answer));
}

tWebOutcome apiSession(const tWebCall& call) {
  return tWebOutcome::of(CWebAnswer::json(200, {{"user", call.session->login()},
                                                {"csrfToken", call.session->csrfToken()},
                                                {"idleTimeout", call.settings.sessionIdleSeconds}}));
}

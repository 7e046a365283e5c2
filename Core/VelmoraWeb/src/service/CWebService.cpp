// The web service of a catalog server (CWebService.h).

#include "service/CWebService.h"

#include <cmath>

#include "CVelmora.h"
#include "CXString.h"
#include "IConnectionManager.h"
#include "ModuleIdentity.h"
#include "WebService.h"
#include "ospAppFolders.h"
#include "service/WebErrors.h"
#include "uerErrors.h"

// Takes requests from the transport, queues them for worker threads and answers each with a static
// page or an API call. serveRequest parses on the caller's thread and submits a job; serve then
// runs on a worker, gets an outcome from answer, and either sends it or asks to be run again
// later. answerCall finds the route and checks session and CSRF token before the handler runs.
// Runs of one request share a tRequest, while the count of held logins per host is shared by all
// workers and guarded by m_holdsLock.
ORVAN_IMPLEMENT_CREATABLE(CWebService, CLSID_CWebService, "Orvan.web.WebService.1", "Velmora Web Service")

ORVAN_BEGIN_INTERFACE_MAP(CWebService, COrvanTarget)
ORVAN_INTERFACE_PART(CWebService, IID_IHTTPService, IHTTPService)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CWebService, IHTTPService)

namespace {

// The error of each status that reading a request answers.
int readErrorOf(int status) {
  // read reports its error inside a silent scope on the transport's thread, so the worker derives
  // the number again from the status alone. Both 413 and 431 come from kwebErrTooLarge.
  switch (status) {
    case 411:
      return kwebErrLengthRequired;
    case 413:
    case 431:
      return kwebErrTooLarge;
    default:
      return kwebErrMalformedRequest;
  }
}

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(const std::string& given, const std::string& own) {
  // Equal lengths are needed before the loop, which indexes both texts by the size of `own`.
  if (given.size() != own.size()) return false;
  unsigned char differs = 0;
  for (size_t index = 0; index < own.size(); ++index) differs |= u8(given[index] ^ own[index]);
  // An empty secret matches nothing, not even an empty header value.
  return differs == 0 && !own.empty();
}

// The session token a request brings: from its cookie, or from its
// "Authorization: Bearer" header (*fromCookie then false).
std::string tokenOf(const CWebRequest& request, bool* fromCookie) {
  std::string token, authorization;
  constexpr std::string_view kBearer = "Bearer ";
  *fromCookie = false;
  // A bearer header wins over the cookie. Without one, *fromCookie is true even if no cookie is
  // found; the token is then empty and answerCall refuses with 401.
  if (request.header("authorization", &authorization) && authorization.compare(0, kBearer.size(), kBearer) == 0) {
    return authorization.substr(kBearer.size());
  }
  *fromCookie = request.cookie(kWebSessionCookie, &token);
  return token;
}

std::string hostOf(const CXString& address) {
  const std::string text = address.getUTF8String();
  return text.substr(0, text.rfind(':'));
}

}  // namespace

// Returns success once the job is queued, not once it is answered. A refused request is queued
// like the others, so that its answer too is sent by a worker in its connection's turn.
tResultCode CWebService::XIHTTPService::serveRequest(IHTTPExchange* exchange) {
  ORVAN_METHOD_PROLOGUE(CWebService, IHTTPService);
  if (!exchange) return kcomFailure;
  auto request = std::make_shared<tRequest>();
  request->exchange = exchange;
  const unsigned char* bytes = nullptr;
  unsigned length = 0, connection = 0, sequence = 0;
  CXString peer;
  if (comFailed(exchange->getRequest(&bytes, &length)) || comFailed(exchange->getPlace(&connection, &sequence)) ||
      comFailed(exchange->getPeerAddress(&peer))) {
    return kcomFailure;
  }
  // Read here only to know whether the request streams: the transport's
  // thread keeps no error of it, and the worker tells it.
  {
    CuerSilentScope toldByTheWorker;
    request->refusal = request->request.read(bytes, length);
  }
  request->host = hostOf(peer);
  bool streams = false;
  const std::vector<std::string>& path = request->request.path();
  // The path is looked at only after a successful read, since a refused request may hold just part
  // of it. The route found here only tells whether the job streams; answerCall looks it up again
  // and reports a failure.
  if (request->refusal == 0 && path.size() > 2 && path[0] == "api" && path[1] == "v1") {
    int status = 0;
    const tWebRoute* route =
        findWebRoute(request->request.method(), std::vector<std::string>(path.begin() + 2, path.end()), &status);
    streams = route && route->streams;
  }
  // The job holds a plain pointer to the service but shares ownership of the request, which keeps
  // the exchange alive through later runs.
  pThis->m_workers->submit(connection, sequence, streams, [pThis, request] { return pThis->serve(request); });
  return kcomSuccess;
}

// Half the threads may stream, at least one: 8 threads give 4, and the least setting of 2 gives 1.
// Without a transport m_port stays null, so pages are still served while API calls get 503.
CWebService::CWebService()
    : m_settings(tWebSettings::read()),
      m_pages(std::string(ospGetLibDir()) + "/web"),
      m_sessions({double(m_settings.sessionIdleSeconds), m_settings.sessionsPerUser, m_settings.sessions}),
      m_workers(new CWebWorkers(m_settings.threads, std::max(1u, m_settings.threads / 2))) {
  increaseModuleUsage(__FILE__, __LINE__);
  IConnectionManager* const transport = CVelmora::g_pIConnectionManager;
  if (transport) transport->QueryInterface(IID_IHTTPServices, reinterpret_cast<void**>(&m_port));
}

CWebService::~CWebService() {
  // The workers go first because their jobs use the other members through a plain pointer.
  m_workers.reset();
  decreaseModuleUsage(__FILE__, __LINE__);
}

// One run of a request. A retryAfter of zero or more means the login must wait: 2.5 returns a time
// 2500 milliseconds ahead and the same job again, leaving the thread free meanwhile. hold may turn
// that outcome into a final 429, hence the second test.
CWebWorkers::tAgain CWebService::serve(const std::shared_ptr<tRequest>& request) {
  uerResetError();
  tWebOutcome outcome = answer(*request);
  if (outcome.retryAfter >= 0) outcome = hold(*request, std::move(outcome));
  if (outcome.retryAfter >= 0) {
    const auto at = CWebWorkers::tClock::now() + std::chrono::milliseconds(long(outcome.retryAfter * 1000));
    return {at, [this, request] { return serve(request); }};
  }
  // The host's place is given back before sending, so a slow client does not keep it occupied.
  release(*request);
  if (!outcome.sent) {
    const bool keepAlive = request->refusal == 0 && request->request.keepsAlive();
    CuerSilentScope aGoneClientIsNoError;
    CWebAnswer& answer = outcome.answer;
    // HEAD gets the head with the size the body would have, but none of the body's bytes.
    if (request->request.method() == "HEAD") {
      const std::string head = answer.head(answer.body().size(), keepAlive);
      request->exchange->send(reinterpret_cast<const unsigned char*>(head.data()), unsigned(head.size()), 1,
                              keepAlive ? 0 : 1);
    } else {
      answer.send(request->exchange, keepAlive);
    }
  }
  uerResetError();
  return {};
}

tWebOutcome CWebService::hold(tRequest& request, tWebOutcome outcome) {
  // A login that is already counted keeps its place through further waits, so each request counts
  // once.
  if (request.held) return outcome;
  std::lock_guard<std::mutex> guard(m_holdsLock);
  unsigned& held = m_heldLogins[request.host];
  if (held < m_settings.loginsPerAddress) {
    ++held;
    request.held = true;
    return outcome;
  }
  // Rounded up so that the client does not come back too early: 2.3 seconds become "3".
  const std::string seconds = std::to_string(long(std::ceil(outcome.retryAfter)));
  tWebOutcome refused = tWebOutcome::of(CWebAnswer::error(429, kwebErrThrottled, seconds));
  refused.answer.header("Retry-After", seconds);
  if (held == 0) m_heldLogins.erase(request.host);
  return refused;
}

void CWebService::release(tRequest& request) {
  if (!request.held) return;
  std::lock_guard<std::mutex> guard(m_holdsLock);
  const auto found = m_heldLogins.find(request.host);
  // The entry is erased at zero, so the map holds only hosts with waiting logins.
  if (found != m_heldLogins.end() && --found->second == 0) m_heldLogins.erase(found);
  request.held = false;
}

tWebOutcome CWebService::answer(tRequest& request) {
  if (request.refusal) return tWebOutcome::of(CWebAnswer::error(request.refusal, readErrorOf(request.refusal)));
  const std::vector<std::string>& path = request.request.path();
  const std::string& method = request.request.method();
  if (!path.empty() && path[0] == "api") return answerCall(request);
  // Pages have at most one segment; "/" is looked up as "/" and "/app.js" as "/app.js". Deeper
  // paths are 404 without a lookup.
  const CStaticPages::tPage* page = path.size() <= 1 ? m_pages.find("/" + (path.empty() ? "" : path[0])) : nullptr;
  if (!page) return tWebOutcome::of(CWebAnswer::error(404, kwebErrNoSuchPath));
  if (method != "GET" && method != "HEAD") {
    tWebOutcome refused = tWebOutcome::of(CWebAnswer::error(405, kwebErrMethodNotAllowed));
    refused.answer.header("Allow", "GET, HEAD");
    return refused;
  }
  std::string ifNoneMatch;
  request.request.header("if-none-match", &ifNoneMatch);
  return tWebOutcome::of(CStaticPages::answerOf(*page, ifNoneMatch));
}

tWebOutcome CWebService::answerCall(tRequest& request) {
  const std::vector<std::string>& path = request.request.path();
  if (path.size() < 2 || path[1] != "v1") return tWebOutcome::of(CWebAnswer::error(404, kwebErrNoSuchPath));
  tWebCall call{request.exchange, request.request, std::vector<std::string>(path.begin() + 2, path.end()),
                &m_sessions, m_port, m_settings, nullptr, std::string()};
  call.head = request.request.method() == "HEAD";
  call.pictures = &m_pictures;
  int status = 0;
  const tWebRoute* route = findWebRoute(request.request.method(), call.path, &status);
  // The route is settled before the session, so an unknown address answers 404 or 405 even to a
  // client without a login.
  if (!route) {
    return tWebOutcome::of(CWebAnswer::error(status, status == 405 ? kwebErrMethodNotAllowed : kwebErrNoSuchPath));
  }
  if (!m_port) return tWebOutcome::of(CWebAnswer::error(503, kwebErrFailed));
  if (route->needsSession) {
    bool fromCookie = false;
    call.token = tokenOf(request.request, &fromCookie);
    call.session = call.token.empty() ? nullptr : m_sessions.find(call.token);
    if (!call.session) {
      tWebOutcome refused = tWebOutcome::of(CWebAnswer::error(401, kwebErrNoSession));
      refused.answer.header("WWW-Authenticate", "Bearer realm=\"Velmora\"");
      return refused;
    }
    std::string csrf;
    // Only a token from the cookie needs the CSRF check, as browsers attach cookies by themselves
    // but not a bearer header.
    if (route->changes && fromCookie &&
        (!request.request.header("x-csrf-token", &csrf) || !sameSecret(csrf, call.session->csrfToken()))) {
      return tWebOutcome::of(CWebAnswer::error(403, kwebErrNoCsrfToken));
    }
  }
  return route->handler(call);
}

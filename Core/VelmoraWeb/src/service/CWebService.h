// CWebService: the web service of a catalog server (WebService.h,
// CLSID_CWebService, "Orvan.web.WebService.1"): the HTTP service
// (IHTTPService.h) of the server port's HTTPS requests. It answers the web
// page's files (StaticPages.h) and the calls of the JSON API under
// "/api/v1" (WebRoutes.h, api/WebCall.h) on threads of its own
// (WebWorkers.h), in the order each connection sent them.
//
// A call that needs a session takes it from the session cookie, or from an
// "Authorization: Bearer" token; a call that changes something and came
// with the cookie must bring the session's CSRF token in "X-CSRF-Token" as
// well (a page of another site can send the cookie, where SameSite lets
// it, but not read the token). A login that the port's throttle holds waits
// without a thread; more of one client address held at once than the
// setting allows are answered 429.
//
// The service reaches the catalogs only as its users: each session is a
// login to the server's own port (WebSession.h). It lives while its host
// registers it; the sessions end with it.

#ifndef VELMORA_WEB_CWEB_SERVICE_H
#define VELMORA_WEB_CWEB_SERVICE_H

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "IHTTPService.h"
#include "api/WebCall.h"
#include "service/PictureCache.h"
#include "service/StaticPages.h"
#include "service/WebRoutes.h"
#include "service/WebSettings.h"
#include "service/WebWorkers.h"
#include "sessions/WebSessions.h"

class CWebService : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CWebService)
 public:
  // The bytes of thumbnail images the service keeps.
  static constexpr size_t kPictureCacheBytes = 32 << 20;

  CWebService();
  ~CWebService() override;

  ORVAN_BEGIN_INTERFACE_PART(IHTTPService, IHTTPService)
  tResultCode serveRequest(IHTTPExchange* exchange) override;
  ORVAN_END_INTERFACE_PART(IHTTPService)

 private:
  // One request and what its runs share.
  struct tRequest {
    CInterfacePtr<IHTTPExchange> exchange;
    CWebRequest request;
    // 0, or the status that refuses what was read.
    int refusal = 0;
    std::string host;
    // The throttle holds the login: counted for the host.
    bool held = false;
  };

  CWebWorkers::tAgain serve(const std::shared_ptr<tRequest>& request);
  tWebOutcome answer(tRequest& request);
  tWebOutcome answerCall(tRequest& request);
  // The outcome of a login the throttle holds: run again, unless the host
  // holds as many as it may (429).
  tWebOutcome hold(tRequest& request, tWebOutcome outcome);
  void release(tRequest& request);

  const tWebSettings m_settings;
  const CStaticPages m_pages;
  CWebSessions m_sessions;
  CPictureCache m_pictures{kPictureCacheBytes};
  CInterfacePtr<IHTTPServices> m_port;
  std::mutex m_holdsLock;
  std::map<std::string, unsigned> m_heldLogins;
  // Last, so that it goes first: no job runs while the rest goes.
  std::unique_ptr<CWebWorkers> m_workers;
};

#endif  // VELMORA_WEB_CWEB_SERVICE_H

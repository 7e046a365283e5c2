// What a call of the web service's JSON API (README.md, "Using Velmora from a web browser")
// is given and answers: the request and its exchange, the session of a call
// that needs one, and the address segments after "/api/v1". A call answers
// with its outcome: the answer to send, or that it sent its answer itself
// (a stream), or that it is to run again after a while (a login that the
// port's throttle holds), with nothing sent yet.
//
// The families of calls, each in a source of its own: the sessions
// (ApiSessions.cpp), the catalogs, their fields and categories
// (ApiCatalogs.cpp), the records (ApiRecords.cpp), their pictures
// (ApiPictures.cpp) and their assets (ApiAssets.cpp).

#ifndef VELMORA_WEB_WEB_CALL_H
#define VELMORA_WEB_WEB_CALL_H

#include <memory>
#include <string>
#include <vector>

#include "http/WebAnswer.h"
#include "http/WebRequest.h"
#include "service/WebSettings.h"
#include "sessions/WebSessions.h"

class CPictureCache;
class IHTTPExchange;
class IHTTPServices;

struct tWebCall {
  IHTTPExchange* exchange;
  const CWebRequest& request;
  // The segments after "/api/v1".
  std::vector<std::string> path;
  CWebSessions* sessions;
  IHTTPServices* port;
  const tWebSettings& settings;
  // The session of a call that needs one, and its token.
  std::shared_ptr<CWebSession> session;
  std::string token;
  // A HEAD request: the answer goes without its body.
  bool head = false;
  // The service's thumbnail images, by the tags of their stored bytes.
  CPictureCache* pictures = nullptr;
};

struct tWebOutcome {
  CWebAnswer answer{500};
  // The call sent its answer itself.
  bool sent = false;
  // Not negative: the call runs again after this many seconds.
  double retryAfter = -1;

  static tWebOutcome of(CWebAnswer answer) {
    tWebOutcome outcome;
    outcome.answer = std::move(answer);
    return outcome;
  }
};

typedef tWebOutcome (*tWebCallHandler)(const tWebCall& call);

// The session cookie's name.
inline constexpr char kWebSessionCookie[] = "velmora_session";

// ---- Sessions (ApiSessions.cpp)
// POST login {"user", "password"}: the session's token in a cookie and in
// the body, with its CSRF token.
tWebOutcome apiLogin(const tWebCall& call);
// POST logout: the session ends.
tWebOutcome apiLogout(const tWebCall& call);
// GET session: the session's user and CSRF token.
tWebOutcome apiSession(const tWebCall& call);

// ---- Catalogs (ApiCatalogs.cpp)
// GET catalogs: the catalogs the server shows the user.
tWebOutcome apiCatalogs(const tWebCall& call);
// GET catalogs/{name}/fields: the fields the user is shown.
tWebOutcome apiFields(const tWebCall& call);
// GET catalogs/{name}/categories?parent=: the categories below one.
tWebOutcome apiCategories(const tWebCall& call);

// ---- Records (ApiRecords.cpp)
// GET catalogs/{name}/records?q=|words=|category=&fields=&sort=&order=&offset=&limit=
tWebOutcome apiRecords(const tWebCall& call);
// GET catalogs/{name}/records/{id}: every field the user is shown.
tWebOutcome apiRecord(const tWebCall& call);
// PATCH catalogs/{name}/records/{id} {"field": value, ...}
tWebOutcome apiChangeRecord(const tWebCall& call);

// ---- Pictures (ApiPictures.cpp)
// GET catalogs/{name}/records/{id}/thumbnail: the stored thumbnail.
tWebOutcome apiThumbnail(const tWebCall& call);
// GET catalogs/{name}/records/{id}/preview?size=: a preview of the asset.
tWebOutcome apiPreview(const tWebCall& call);

// ---- Assets (ApiAssets.cpp)
// GET catalogs/{name}/records/{id}/asset: the asset's bytes, streamed.
tWebOutcome apiAsset(const tWebCall& call);

#endif  // VELMORA_WEB_WEB_CALL_H

// The HTTP requests of a server's port beyond "/ping" and "/hail": the
// transport reads each request that comes over an encrypted connection
// (HTTPS) and hands it to the HTTP service that the server registered with
// its connection manager (IHTTPServices), as an exchange through which the
// service answers it, at once or later, from any thread. Without a service
// such a request is answered "404 Not Found" as before; a request in the
// clear is never handed over.
//
// The connections of HTTP clients stay under the bounds of connections
// whose peers have not logged in to the port (the transport's pre-login
// connections): at most so many in all and from one address, each request
// due within the login time-out of the connection's hand-shake or of the
// previous answer's end; no time runs while a request is being served.
//
// Every operation returns 0 on success and kcomFailure on failure, with the
// error (OrvanComponents' numbers) recorded.

#ifndef I_HTTP_SERVICE_H
#define I_HTTP_SERVICE_H

#include "IUnknown.h"
#include "OrvanGUID.h"

class CXString;

// {14988DE0-A211-4B28-B926-D214787ED7FA}
inline constexpr _GUID IID_IHTTPExchange = {
    0x14988DE0, 0xA211, 0x4B28, {0xB9, 0x26, 0xD2, 0x14, 0x78, 0x7E, 0xD7, 0xFA}};
// {4B9E8D73-8C87-4EA6-8304-27FDAB732452}
inline constexpr _GUID IID_IHTTPService = {
    0x4B9E8D73, 0x8C87, 0x4EA6, {0x83, 0x04, 0x27, 0xFD, 0xAB, 0x73, 0x24, 0x52}};
// {FEEEBD52-6D77-4565-9F4E-9824E8E809D1}
inline constexpr _GUID IID_IHTTPServices = {
    0xFEEEBD52, 0x6D77, 0x4565, {0x9F, 0x4E, 0x98, 0x24, 0xE8, 0xE8, 0x09, 0xD1}};

// The outcomes of IHTTPExchange::checkLogin.
enum tHTTPLogin : int32 {
  kHTTPLoginAccepted = 0,
  kHTTPLoginRefused = 1,
  kHTTPLoginWait = 2,
};

// How long a login ticket is good for, in seconds.
inline constexpr double kHTTPLoginTicketSeconds = 30;

// One request and its answer.
class IHTTPExchange : public IUnknown {
 public:
  // The request as its connection read it: its head through the empty line
  // and its body (CHTTPRequestHead tells where the head ends). The bytes
  // live as long as the exchange.
  virtual tResultCode getRequest(const unsigned char** bytes, unsigned* length) = 0;
  // The client's address, "host:port", as its connection gave it.
  virtual tResultCode getPeerAddress(CXString* address) = 0;
  // The connection's number, the same for all its requests and different
  // from that of every other connection of the process, and the request's
  // place among them, from 1: the answers must go out in that order.
  virtual tResultCode getPlace(unsigned* connection, unsigned* sequence) = 0;
  // Queues `length` bytes of the answer. `last`: they end it, and the
  // connection reads its next request, or closes once they have left with
  // `close`. After the last bytes every send fails (error 11).
  virtual tResultCode send(const unsigned char* bytes, unsigned length, int last, int close) = 0;
  // Writes what is queued on the calling thread, waiting at most `ms` in
  // all for the client to take it: the pace of a long answer. Fails (error
  // 84) when the connection has gone or the client took no more in time.
  virtual tResultCode flush(unsigned ms) = 0;
  // Checks `login` with `password` as the port checks the logins of its
  // clients: the same authentication, the same throttle of failed logins
  // (for this client's address), the same lines in the security log.
  // *outcome kHTTPLoginWait: the throttle holds the attempt for
  // *waitSeconds, after which it has its turn, and this exchange's next
  // check is made at once. kHTTPLoginRefused: error 86 recorded.
  // kHTTPLoginAccepted: *ticket logs the same user in, once, for this
  // client's address, when this process logs in to its own port with it in
  // place of the password (kuiCommandTicketLogin, IUserInfo.h) within
  // kHTTPLoginTicketSeconds. A password is never logged.
  virtual tResultCode checkLogin(const CXString& login, const CXString& password, int32* outcome,
                                 double* waitSeconds, CXString* ticket) = 0;

 protected:
  ~IHTTPExchange() = default;
};

// What serves the requests.
class IHTTPService : public IUnknown {
 public:
  // Takes the request, which it answers through the exchange, now or
  // later. Called on the transport's threads: it must not wait.
  virtual tResultCode serveRequest(IHTTPExchange* exchange) = 0;

 protected:
  ~IHTTPService() = default;
};

// The connection manager's side (IConnectionManager.h).
class IHTTPServices : public IUnknown {
 public:
  // The service of the port's HTTPS requests, with a reference; null
  // removes it.
  virtual tResultCode setHTTPService(IHTTPService* service) = 0;
  // The address at which this process reaches its own port: the loopback
  // address when the port listens there, else its first listening
  // address; error 21 for a process that serves no port.
  virtual tResultCode getOwnAddress(CXString* address) = 0;

 protected:
  ~IHTTPServices() = default;
};

#endif  // I_HTTP_SERVICE_H

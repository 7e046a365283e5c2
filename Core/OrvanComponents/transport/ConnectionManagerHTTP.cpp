// HTTP on the server port (ConnectionManager.h): a channel that began with
// an HTTP method hands each request over as 'HTRQ'. "/ping" answers that
// the server is there and "/hail" names the product, each closing the
// connection once it has left; every other request that came encrypted
// goes to the registered HTTP service as an exchange, and one in the
// clear, or without a service, answers 404 and closes. The exchanges'
// answers and the logins of HTTP clients are sent and checked here too.

#include <sys/socket.h>

#include <string>
#include <vector>

#include "CXString.h"
#include "IAddress.h"
#include "IServer.h"
#include "IServerDatabases.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManager.h"
#include "transport/HTTPExchange.h"
#include "transport/IChannelTransport.h"
#include "transport/IServerSocket.h"
#include "transport/MessageCodes.h"
#include "transport/SecurityLog.h"
#include "transport/SocketAddress.h"
#include "transport/TransportClock.h"
#include "transport/UserInfo.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr char kNotFound[] = "HTTP/1.1 404 Not Found";
constexpr char kPingReply[] = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";

// The product's name and version; a process that does not know its
// product is the server of no particular version.
std::string productName() {
  tProductInfo* info = nullptr;
  int isSet = 0;
  updGetInfo(&info, &isSet);
  if (!isSet || !info || !info->productName[0]) return std::string("Velmora ") + "Server";
  std::string name(info->productName);
  CXString version;
  {
    CuerSilentScope noVersionIsNoError;
    updGetProductVersionString(1, &version);
  }
  char text[256] = {};
  if (version.length() && version.getAsUTF8(text, int(sizeof text))) name += std::string(", Version ") + text;
  return name;
}

std::string hailReply() {
  const std::string name = productName();
  return "HTTP/1.1 200 OK\r\nServer: " + name +
         "\r\nConnection: close\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nPraise the " + name + "\r\n\r\n";
}

// The request's bytes; empty when the pack has none.
std::string requestHead(IPack* request) {
  unsigned type = 0, size = 0;
  CuerSilentScope answeredWith404;
  if (!request || comFailed(request->getItemInfo(kmsgHTTPTextKey, &type, &size)) || type != kmsgHTTPTextType) {
    return std::string();
  }
  std::vector<unsigned char> bytes(size);
  if (comFailed(request->getItemPtr(kmsgHTTPTextKey, &type, bytes.data(), &size))) return std::string();
  return std::string(bytes.begin(), bytes.begin() + size);
}

// The path of a request line that begins "GET ", up to the blank after
// it; empty for any other line.
std::string getPathOf(const std::string& head) {
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::string method = "GET ";
  if (line.compare(0, method.size(), method) != 0) return std::string();
  const size_t blank = line.find(' ', method.size());
  if (blank == std::string::npos) return std::string();
  return line.substr(method.size(), blank - method.size());
}

// The port's own answer of `path`: /ping and /hail; empty for every other.
std::string ownReplyOf(const std::string& path) {
  if (path == "/ping") return kPingReply;
  if (path == "/hail") return hailReply();
  return std::string();
}

CXString channelPeer(IChannel* channel) {
  CInterfacePtr<IAddress> address;
  CXString peer;
  if (!comFailed(channel->getAddress(&address)) && address) address->getAsString(&peer);
  return peer;
}

// The address without its port: the client's host, whose failed logins
// count together.
CXString clientHostOf(const CXString& address) {
  const int32 colon = address.lastIndexOf(':');
  return colon < 0 ? address : address.substring(0, u32(colon));
}

CInterfacePtr<IChannelTransport> channelTransportOf(IChannel* channel) {
  CInterfacePtr<IChannelTransport> transport;
  if (comFailed(channel->QueryInterface(IID_IChannelTransport, reinterpret_cast<void**>(&transport)))) {
    transport = nullptr;
  }
  return transport;
}

}  // namespace

tResultCode CConnectionManager::XIHTTPServices::setHTTPService(IHTTPService* service) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IHTTPServices);
  std::lock_guard<std::mutex> guard(pThis->m_httpServiceLock);
  pThis->m_httpService = service;
  return kcomSuccess;
}

tResultCode CConnectionManager::XIHTTPServices::getOwnAddress(CXString* address) {
  ORVAN_METHOD_PROLOGUE(CConnectionManager, IHTTPServices);
  if (!address) return comResultOf(uerNoError(kcomsErrInvalidArgument));
  CInterfacePtr<IServerSocket> server;
  std::vector<CTCP_Socket> sockets;
  {
    CCthLockGuard<CCthSimpleLock> guard(pThis->m_serverLock);
    if (pThis->m_listeningServer) {
      pThis->m_listeningServer->QueryInterface(IID_IServerSocket, reinterpret_cast<void**>(&server));
    }
  }
  if (!server || comFailed(server->getSockets(&sockets)) || sockets.empty()) {
    return comResultOf(uerNoError(kcomsErrNotInitialised));
  }
  // The loopback where the port listens on it (or on every interface),
  // else the first address it listens on.
  const CXString loopback("127.0.0.1");
  CXString chosen;
  for (const CTCP_Socket& socket : sockets) {
    tSocketAddress own = {};
    socklen_t size = sizeof own;
    if (getsockname(socket.getUnixOrWinSocket(), reinterpret_cast<sockaddr*>(&own), &size) != 0) continue;
    CXString host;
    u16 port = 0;
    parseAddrString(getAddressString(own), &host, &port, 1);
    const bool reachesLoopback = host == CXString("0.0.0.0") || host == loopback;
    const CXString text((std::string(reachesLoopback ? "127.0.0.1" : host.getUTF8String().c_str()) + ":" +
                         std::to_string(port))
                            .c_str());
    if (reachesLoopback) {
      *address = text;
      return kcomSuccess;
    }
    if (chosen.isEmpty()) chosen = text;
  }
  if (chosen.isEmpty()) return comResultOf(uerNoErrorNative(kcomsErrSocketFailed, errno));
  *address = chosen;
  return kcomSuccess;
}

CInterfacePtr<IHTTPService> CConnectionManager::httpServiceFor(IChannel* channel) {
  const CInterfacePtr<IChannelTransport> transport = channelTransportOf(channel);
  if (!transport || transport->isEncrypted() != kcomSuccess) return CInterfacePtr<IHTTPService>();
  std::lock_guard<std::mutex> guard(m_httpServiceLock);
  return m_httpService;
}

int CConnectionManager::handleHTTPRequest(IPack* request, IChannel* channel) {
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  // Only a channel that read an HTTP request answers one: a peer of
  // packs that sends an 'HTRQ' of its own is sent nothing.
  CInterfacePtr<IChannel2> modes;
  if (comFailed(channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&modes))) || !modes ||
      modes->isHTTP() != kcomSuccess) {
    return uerNoError(kcomsErrUnknownMessageKind);
  }
  std::string reply = ownReplyOf(getPathOf(requestHead(request)));
  if (reply.empty()) {
    const CInterfacePtr<IHTTPService> service = httpServiceFor(channel);
    CInterfacePtr<IHTTPExchange> exchange;
    if (service) return CHTTPExchange::newExchange(request, channel, this, &exchange) &&
                        !comFailed(service->serveRequest(exchange));
    reply = kNotFound;
  }
  return sendHTTPAnswer(channel, reinterpret_cast<const unsigned char*>(reply.data()), u32(reply.size()), 1, 1);
}

int CConnectionManager::sendHTTPAnswer(IChannel* channel, const unsigned char* bytes, u32 length, int last,
                                       int close) {
  CInterfacePtr<IPack> answer;
  // No bytes to end an answer with: only its end is told.
  if (length && (comFailed(createRecPackInstance(&answer)) ||
                 comFailed(answer->putItemPtr(kmsgHTTPTextKey, kmsgHTTPTextType, bytes, length)) ||
                 comFailed(channel->queuePackForWrite(answer, last && close)))) {
    return 0;
  }
  if (last && close) {
    // An HTTP client that was told the connection closes reads the answer
    // until it does: the channel goes as soon as its answer has left, not
    // at the next time-out sweep, seconds later.
    CuerSilentScope leftToTheSweep;
    if (writeQueuedAtOnce(channel)) removeChannel(channel);
    return 1;
  }
  if (last) m_preLogin.requestAnswered(channel, transportClockNow());
  writeWithoutWaiting(channel);
  return 1;
}

int CConnectionManager::flushHTTPAnswer(IChannel* channel, u32 ms) {
  const CInterfacePtr<IChannelTransport> transport = channelTransportOf(channel);
  return transport ? !comFailed(transport->writeAll(ms)) : uerNoError(kcomsErrNoInterface);
}

int CConnectionManager::checkHTTPLogin(IChannel* channel, const CXString& login, const CXString& password,
                                       bool turnTaken, int32* outcome, double* waitSeconds, CXString* ticket) {
  *outcome = kHTTPLoginRefused;
  *waitSeconds = 0;
  const CXString address = channelPeer(channel);
  const std::string host = clientHostOf(address).getUTF8String();
  const double now = transportClockNow();
  if (!turnTaken) {
    const double turn = m_loginThrottle.admit(login.getUTF8String(), host, now);
    if (turn > now) {
      securityLogLine("throttled", login, address, "wait=" + std::to_string(int(turn - now + 0.5)) + "s");
      *outcome = kHTTPLoginWait;
      *waitSeconds = turn - now;
      return 1;
    }
  }
  CInterfacePtr<IMessageSink> sink;
  if (!findServerObjectSink(CLSID_CDBManagerServer, &sink)) return uerNoError(kcomsErrNoServerObject);
  COrvanTarget* const made = CUserInfo::CreateObject();
  if (!made) return uerNoError(kcomsErrOutOfMemory);
  CUserInfo* const user = static_cast<CUserInfo*>(made);
  // `info` holds the object; its reference of creation goes.
  const CInterfacePtr<IUserInfo> info(&user->m_xIUserInfo);
  user->m_xIUserInfo.Release();
  info->setLoginName(login);
  info->setPassword(password);
  info->setAddressString(address);
  int writeAccess = 1;
  if (!authenticate(sink, CLSID_CDBManagerServer, user, &writeAccess, nullptr)) {
    unsigned refusal = 0;
    uerGetError(&refusal);
    m_loginThrottle.failed(login.getUTF8String(), host, transportClockNow());
    securityLogLine("refused", login, address, "error=" + std::to_string(refusal));
    return 0;
  }
  m_loginThrottle.succeeded(login.getUTF8String(), host);
  int known = 0, administrator = 0;
  info->getLoggedIn(&known, &administrator);
  CLoginTickets::tTicket what;
  what.login = login.getUTF8String();
  what.address = address.getUTF8String();
  what.administrator = administrator;
  std::string text;
  if (!m_loginTickets.issue(what, transportClockNow(), &text)) return 0;
  *ticket = CXString(text.c_str());
  *outcome = kHTTPLoginAccepted;
  return 1;
}

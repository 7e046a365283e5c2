// HTTP on the server port (ConnectionManager.h): a channel that began with
// "GET " hands its request head over as 'HTRQ'; "/ping" answers that the
// server is there and "/hail" names the product, every other request
// answers 404. Each answer closes the connection once it has left.

#include <string>
#include <vector>

#include "CXString.h"
#include "OrvanComponentsErrors.h"
#include "comsComponentsFactory.h"
#include "transport/ConnectionManager.h"
#include "transport/MessageCodes.h"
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

// The request head's bytes; empty when the pack has none.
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

// The reply to the request head: its request line up to the first CR LF,
// "GET ", an exact path and a blank after it.
std::string httpReplyOf(const std::string& head) {
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::string method = "GET ";
  if (line.compare(0, method.size(), method) != 0) return kNotFound;
  const size_t blank = line.find(' ', method.size());
  if (blank == std::string::npos) return kNotFound;
  const std::string path = line.substr(method.size(), blank - method.size());
  if (path == "/ping") return kPingReply;
  if (path == "/hail") return hailReply();
  return kNotFound;
}

}  // namespace

int CConnectionManager::handleHTTPRequest(IPack* request, IChannel* channel) {
  if (!channel) return uerNoError(kcomsErrInvalidArgument);
  // Only a channel that read an HTTP request head answers one: a peer of
  // packs that sends an 'HTRQ' of its own is sent nothing.
  CInterfacePtr<IChannel2> modes;
  if (comFailed(channel->QueryInterface(IID_IChannel2, reinterpret_cast<void**>(&modes))) || !modes ||
      modes->isHTTP() != kcomSuccess) {
    return uerNoError(kcomsErrUnknownMessageKind);
  }
  const std::string reply = httpReplyOf(requestHead(request));
  CInterfacePtr<IPack> answer;
  if (comFailed(createRecPackInstance(&answer)) ||
      comFailed(answer->putItemPtr(kmsgHTTPTextKey, kmsgHTTPTextType,
                                   reinterpret_cast<const unsigned char*>(reply.data()), u32(reply.size()))) ||
      comFailed(channel->queuePackForWrite(answer, 1))) {
    return 0;
  }
  // An HTTP client reads the answer until the connection closes: the
  // channel goes as soon as its answer has left, not at the next time-out
  // sweep, seconds later.
  CuerSilentScope leftToTheSweep;
  if (writeQueuedAtOnce(channel)) removeChannel(channel);
  return 1;
}

// Arbitrary bytes as what an HTTP server sends back to one request of the
// URL store's HTTP session: the first byte picks the request (a download
// into a memory stream (the tests' own), PROPFIND, LOCK or a header-only GET), the rest is
// the reply, written whole to the server's end of a loopback connection
// before the session reads it, so that one thread runs both ends. Besides
// running clean, it checks that a download that succeeded without a
// redirect has the stream's size as its data size, and that every request
// closes its connection.
//
// The session is compiled in (UrlStack); WebDAV answers are read on the
// DOM of the base library's tests (XML_FUZZER_DOM_MODULE).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CHTTPSession.h"
#include "FuzzCheck.h"
#include "FuzzDOMSupport.h"
#include "TestStreams.h"
#include "uerErrors.h"

namespace {

// The listener every input's connection is made to.
int g_listener = -1;
unsigned short g_port = 0;

bool start() {
  fuzzCheck(startFrameworkWithFuzzDOM());
  uerSetShow(kuerShowNever);  // quiet sessions: blocking sockets, no display
  g_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof bound;
  fuzzCheck(::bind(g_listener, reinterpret_cast<sockaddr*>(&bound), length) == 0);
  fuzzCheck(::getsockname(g_listener, reinterpret_cast<sockaddr*>(&bound), &length) == 0);
  fuzzCheck(::listen(g_listener, 4) == 0);
  g_port = ntohs(bound.sin_port);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  // What fits the loopback buffers, so that the server's write never waits.
  if (size == 0 || size > 65536) return 0;
  const std::string url = "http://127.0.0.1:" + std::to_string(g_port) + "/dav/a.txt";
  PtrReference<CURL> held(new CURL(nullptr, CXString(url.c_str())));
  PtrReference<CFileInfo> info(new CFileInfo(held));
  PtrReference<CHTTPSession> session(new CHTTPSession(held));
  fuzzCheck(session->open() == 1);
  const int server = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
  fuzzCheck(server >= 0);
  const size_t replySize = size - 1;
  fuzzCheck(::send(server, data + 1, replySize, MSG_NOSIGNAL) == ssize_t(replySize));
  ::shutdown(server, SHUT_WR);

  MemoryStream stream;
  int result = 0;
  switch (data[0] % 4) {
    case 0:
      result = session->download(info, &stream);
      if (result && !session->isRedirected()) fuzzCheck(stream.bytes.size() == info->getDataSize());
      break;
    case 1:
      result = session->propFind(info);
      break;
    case 2:
      result = session->lock(info);
      break;
    default:
      result = session->head(info);
      break;
  }
  (void)result;
  fuzzCheck(session->isConnected() == 0);
  ::close(server);
  uerResetError();
  return 0;
}

// Arbitrary bytes as what an HTTP server sends back to one request of the
// URL store's HTTP session: the first byte picks the request (a download
// into a memory stream (the tests' own), PROPFIND, LOCK or a header-only
// GET) by its remainder by 4, and with its bit 2 set the reply goes on past
// the header's limit as copies of its last byte; the rest is the reply. A
// thread of the harness writes it to the server's end of a loopback
// connection while the session reads it. Besides running clean, it checks
// that a download that succeeded without a redirect has the stream's size
// as its data size, that every request closes its connection, that a
// reply whose header passes its limit fails with the request's own error
// and "reply too long", that such an error always carries the request's
// number, and that the session never holds more of a reply than its
// limit.
//
// The session is compiled in (UrlStack); WebDAV answers are read on the
// DOM of the base library's tests (XML_FUZZER_DOM_MODULE), and errors are
// objects of the built OrvanComponents (URL_FUZZER_COMPONENTS_MODULE).

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "CHTTPSession.h"
#include "FuzzCheck.h"
#include "FuzzDOMSupport.h"
#include "FuzzListener.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "comRegistry.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// The listener every input's connection is made to.
int g_listener = -1;
unsigned short g_port = 0;

bool start() {
  fuzzCheck(startFrameworkWithFuzzDOM());
  const osFileSpec components(URL_FUZZER_COMPONENTS_MODULE);
  fuzzCheck(comregRegisterModule(&components) == 1);
  uerSetShow(kuerShowNever);  // quiet sessions: blocking sockets, no display
  g_listener = fuzzLoopbackListener(&g_port);
  return true;
}

// Whether the session must refuse `reply` for its header: its empty line
// ends past the limit, or none comes while the limit's bytes do (the line
// would then be longer still).
bool headerPassesLimit(const std::string& reply) {
  const size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? reply.size() >= kReplyLimitHTTPHeader : end + 4 > kReplyLimitHTTPHeader;
}

// The error of each request, in the order the first byte picks them.
constexpr unsigned kRequestErrors[] = {kHTTPErrDownload, kHTTPErrOptions, kHTTPErrLock, kHTTPErrHead};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = start();
  (void)started;
  // Longer replies reach nothing that the extension past the header's
  // limit does not.
  if (size == 0 || size > 65536) return 0;
  const std::string url = "http://127.0.0.1:" + std::to_string(g_port) + "/dav/a.txt";
  PtrReference<CURL> held(new CURL(nullptr, CXString(url.c_str())));
  PtrReference<CFileInfo> info(new CFileInfo(held));
  PtrReference<CHTTPSession> session(new CHTTPSession(held));
  fuzzCheck(session->open() == 1);
  const int server = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
  fuzzCheck(server >= 0);
  std::string reply(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 4) && !reply.empty()) reply.append(kReplyLimitHTTPHeader + 1, reply.back());
  // The session may stop reading early; the writer then sees the
  // connection closed and ends.
  std::thread writer([&] {
    for (size_t sent = 0; sent < reply.size();) {
      const ssize_t took = ::send(server, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (took <= 0) break;
      sent += size_t(took);
    }
    ::shutdown(server, SHUT_WR);
  });

  MemoryStream stream;
  int result = 0;
  const unsigned request = data[0] % 4;
  uerSetMode(kuerModeRecord);
  switch (request) {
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
  fuzzCheck(session->isConnected() == 0);
  writer.join();
  ::close(server);
  const std::string param = pendingErrorParam();
  unsigned error = 0;
  uerGetError(&error);
  if (headerPassesLimit(reply)) fuzzCheck(result == 0 && param == kReplyTooLongText);
  if (param == kReplyTooLongText) fuzzCheck(result == 0 && error == kRequestErrors[request]);
  fuzzCheck(ommGetHdlSize(session->getBuffer()) <= kReplyLimitBody);
  uerResetError();
  uerSetMode(kuerModeSilent);
  return 0;
}

// The test hooks (dbgTestHooks.h): one connection to the test's socket per
// hook passed, the line out and the answer back.

#include "dbgTestHooks.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The socket's path, read once; empty when the hooks are off.
const std::string& hooksSocket() {
  static const std::string path = [] {
    const char* const named = std::getenv(kdbgTestHooksVariable);
    return std::string(named && std::strlen(named) < sizeof(sockaddr_un::sun_path) ? named : "");
  }();
  return path;
}

bool sendAll(int socket, const std::string& text) {
  for (size_t sent = 0; sent < text.size();) {
    const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

// Waits for the answer: everything up to a line feed, or the end.
void awaitAnswer(int socket) {
  char byte = 0;
  for (;;) {
    const ssize_t n = ::recv(socket, &byte, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == '\n') return;
  }
}

}  // namespace

int dbgTestHooksOn() { return hooksSocket().empty() ? 0 : 1; }

void dbgTestHook(const char* point, const char* detail) {
  const std::string& path = hooksSocket();
  if (path.empty()) return;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      sendAll(socket, std::string(point) + "\t" + (detail ? detail : "") + "\n")) {
    awaitAnswer(socket);
  }
  ::close(socket);
}

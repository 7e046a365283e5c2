// Local stream sockets named by key (CIPCSocket.h) over the POSIX socket
// calls: owner-only socket files through the file-mode mask at bind time,
// the peer's user checked with SO_PEERCRED at accept time, writes with
// MSG_NOSIGNAL. A socket removes only the file its own bind made: the
// file's device and inode, taken right after the bind, must still be what
// the path names when it goes.

#include "CIPCSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "cataloging/IPCSupport.h"

namespace {

constexpr int kListeningAttempts = 100;
constexpr unsigned kRetryPauseMs = 20;

// The file-mode mask is the process's, so binds change it one at a time.
std::mutex g_bindMaskLock;

// Runs `attempt` until it succeeds or `timeoutMs` (whole seconds) has passed
// since `start` (ipcNow), calling `pause(kRetryPauseMs)` between attempts
// unless the attempt asks to retry at once. The attempt runs at least once.
template <class Attempt, class Pause>
int retryUntil(double start, unsigned timeoutMs, Attempt attempt, Pause pause) {
  for (;;) {
    bool retryAtOnce = false;
    if (attempt(&retryAtOnce)) return 1;
    if (ipcWholeSecondsPassed(start, timeoutMs)) return 0;
    if (!retryAtOnce) pause(kRetryPauseMs);
  }
}

// A connect that failed has nothing to wait for but time.
void sleepBetweenAttempts(unsigned ms) { ipcSleep(ms); }

bool peerIsOwnUser(int descriptor) {
  ucred peer = {};
  socklen_t size = sizeof peer;
  if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
  return peer.uid == geteuid();
}

int transferResult(ssize_t result, unsigned length, unsigned* done) {
  *done = 0;
  if (result < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 1 : 0;
  if (size_t(result) > length) return 0;
  *done = unsigned(result);
  return 1;
}

}  // namespace

// ---- CIPCSocketUnixAddress

CIPCSocketUnixAddress::CIPCSocketUnixAddress() { memset(&m_address, 0, sizeof m_address); }

int CIPCSocketUnixAddress::initialize(int key) {
  char path[sizeof m_address.sun_path];
  return ipcFormatName(path, sizeof path, kIPCSocketPathPrefix, u32(key)) && initialize(path);
}

int CIPCSocketUnixAddress::initialize(const char* path) {
  if (!path || strlen(path) >= sizeof m_address.sun_path) return 0;
  memset(&m_address, 0, sizeof m_address);
  m_address.sun_family = AF_UNIX;
  strcpy(m_address.sun_path, path);
  return 1;
}

int CIPCSocketUnixAddress::initialize(const sockaddr_un* address) {
  if (!address) return 0;
  m_address = *address;
  // A copy always ends within its path, whatever the original held.
  m_address.sun_path[sizeof m_address.sun_path - 1] = '\0';
  return 1;
}

const sockaddr* CIPCSocketUnixAddress::getAddress() const { return reinterpret_cast<const sockaddr*>(&m_address); }

socklen_t CIPCSocketUnixAddress::getSize() const {
  return socklen_t(offsetof(sockaddr_un, sun_path) + strlen(m_address.sun_path));
}

const char* CIPCSocketUnixAddress::getPath() const { return m_address.sun_path; }

int CIPCSocketUnixAddress::getFamily() const { return m_address.sun_family; }

void CIPCSocketUnixAddress::print() const {
  printf("UnixAddress [Path:%s-Family:%d-Size:%d]\n", getPath(), getFamily(), int(getSize()));
}

// ---- CIPCSocket

CIPCSocket::CIPCSocket() = default;

CIPCSocket::~CIPCSocket() { destroy(); }

int CIPCSocket::initialize() {
  for (int attempt = 0; attempt < kListeningAttempts; ++attempt) {
    createKey();
    if (!create()) return 0;
    if (bind()) return setBlockingMode(0);
    // The path belongs to another socket: only the own descriptor goes.
    m_key = 0;
    close();
  }
  return 0;
}

int CIPCSocket::initialize(int key) {
  m_key = u32(key);
  return create() && setBlockingMode(0);
}

int CIPCSocket::initialize(int descriptor, const sockaddr_un* address) {
  if (descriptor == -1) return 0;
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags == -1) return 0;
  m_descriptor = descriptor;
  m_blocking = (flags & O_NONBLOCK) ? 0 : 1;
  return address ? m_address.initialize(address) : 1;
}

int CIPCSocket::create() {
  m_descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
  return m_descriptor == -1 ? 0 : 1;
}

int CIPCSocket::createKey() {
  m_key = ipcNewKey();
  return 1;
}

int CIPCSocket::bind() {
  if (!m_address.initialize(int(m_key))) return 0;
  int result = 0;
  {
    // The file is created owner-only, so there is no moment in which
    // another user could connect.
    std::lock_guard<std::mutex> guard(g_bindMaskLock);
    const mode_t previousMask = umask(0177);
    result = ::bind(m_descriptor, m_address.getAddress(), m_address.getSize());
    umask(previousMask);
  }
  if (result != 0) return 0;
  struct stat bound = {};
  if (lstat(m_address.getPath(), &bound) == 0) m_boundFile = tBoundFile{bound.st_dev, bound.st_ino, true};
  return 1;
}

void CIPCSocket::removeBoundFile() {
  if (!m_boundFile.made) return;
  m_boundFile.made = false;
  // Someone may have replaced the file since: only the one bound here goes.
  struct stat now = {};
  if (lstat(m_address.getPath(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_dev == m_boundFile.device &&
      now.st_ino == m_boundFile.inode) {
    unlink(m_address.getPath());
  }
}

int CIPCSocket::setBlockingMode(int blocking) {
  if (m_descriptor == -1) return 0;
  const int flags = fcntl(m_descriptor, F_GETFL);
  if (flags == -1) return 0;
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  if (fcntl(m_descriptor, F_SETFL, wanted) == -1) return 0;
  m_blocking = blocking ? 1 : 0;
  return 1;
}

int CIPCSocket::connectOnce(const CIPCSocketUnixAddress& address, bool* retryAtOnce) {
  if (::connect(m_descriptor, address.getAddress(), address.getSize()) == 0) return 1;
  *retryAtOnce = errno == EINTR || errno == EAGAIN;
  return 0;
}

int CIPCSocket::connect(int key, unsigned timeoutMs) {
  CIPCSocketUnixAddress address;
  if (m_descriptor == -1 || !address.initialize(key)) return 0;
  bool retryAtOnce = false;
  if (m_blocking) return connectOnce(address, &retryAtOnce);
  return retryUntil(
      ipcNow(), timeoutMs, [&](bool* atOnce) { return connectOnce(address, atOnce); }, sleepBetweenAttempts);
}

int CIPCSocket::acceptOnce(CIPCSocket* connection, bool* retryAtOnce) {
  sockaddr_un peer = {};
  socklen_t size = sizeof peer;
  const int descriptor =
      accept4(m_descriptor, reinterpret_cast<sockaddr*>(&peer), &size, m_blocking ? 0 : SOCK_NONBLOCK);
  if (descriptor == -1) {
    *retryAtOnce = errno == EINTR;
    return 0;
  }
  // Another user's peer is turned away; the wait for the own one goes on.
  const bool ownUser = peerIsOwnUser(descriptor);
  if (ownUser && connection && connection->initialize(descriptor, &peer)) return 1;
  ::close(descriptor);
  return ownUser && !connection ? 1 : 0;
}

int CIPCSocket::accept(CIPCSocket* connection, unsigned timeoutMs) {
  if (m_descriptor == -1) return 0;
  const double start = ipcNow();
  if (!retryUntil(
          start, timeoutMs, [&](bool*) { return ::listen(m_descriptor, 1) == 0 ? 1 : 0; }, sleepBetweenAttempts)) {
    return 0;
  }
  bool retryAtOnce = false;
  if (m_blocking) return acceptOnce(connection, &retryAtOnce);
  // A connecting peer makes the listening socket readable: the wait ends
  // with its arrival, not at the pause's end.
  return retryUntil(
      start, timeoutMs, [&](bool* atOnce) { return acceptOnce(connection, atOnce); },
      [&](unsigned ms) { ipcWaitForDescriptor(m_descriptor, POLLIN, ms); });
}

int CIPCSocket::write(const void* buffer, unsigned length, unsigned* written) {
  return transferResult(send(m_descriptor, buffer, length, MSG_NOSIGNAL), length, written);
}

int CIPCSocket::read(void* buffer, unsigned length, unsigned* done) {
  return transferResult(::read(m_descriptor, buffer, length), length, done);
}

int CIPCSocket::destroy() {
  if (m_descriptor != -1) {
    ::close(m_descriptor);
    m_descriptor = -1;
  }
  removeBoundFile();
  m_key = 0;
  return 1;
}

int CIPCSocket::close() { return destroy(); }

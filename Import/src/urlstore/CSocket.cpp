// The IPv4 stream socket of the URL store's clients over the POSIX calls,
// with the waits of a blocking socket bounded by poll.

#include "CSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "CSockInAddr.h"
#include "CXString.h"
#include "UrlStackErrors.h"

int CSocket::m_bInited = 1;

namespace {

// Whether a failed call only would have blocked.
bool wouldHaveBlocked(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

int recordConnectError(int error) {
  CXString number(error);
  return uerNoErrorParam(CSocket::kErrorConnect, &number);
}

}  // namespace

int CSocket::openDescriptor(tSocketFamily family, tSocketType type, tSocketProtocol protocol) {
  return ::socket(family, int(type) | int(SOCK_CLOEXEC), protocol);
}

int CSocket::failAllocation(int descriptor) {
  ::close(descriptor);
  return urlBaseError(kurlBaseErrOutOfMemory);
}

int CSocket::createSocket(tSocketFamily family, tSocketType type, tSocketProtocol protocol,
                          PtrReference<CSocket>& out) {
  return createWrapped(family, type, protocol, out);
}

CSocket::CSocket(int descriptor, tSocketFamily family, tSocketType type, tSocketProtocol protocol)
    : m_descriptor(descriptor), m_family(family), m_type(type), m_protocol(protocol) {}

CSocket::~CSocket() { close(); }

int CSocket::waitReady(short events) {
  if (m_nonBlocking) return 1;
  pollfd waiting = {m_descriptor, events, 0};
  for (;;) {
    const int ready = ::poll(&waiting, 1, int(m_timeLimitMs));
    if (ready > 0) return 1;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return 0;
    }
    if (errno != EINTR) return 0;
  }
}

int CSocket::connect(CSockInAddr& address, int* wouldBlock) {
  assert(wouldBlock);
  *wouldBlock = 0;
  if (!isOpen()) return 0;
  const sockaddr* const target = reinterpret_cast<const sockaddr*>(&address.record());
  if (m_nonBlocking) {
    // A caller polls by connecting again: the system answers "already in
    // progress" until the connection is made, then "connected".
    if (::connect(m_descriptor, target, sizeof(sockaddr_in)) == 0 || errno == EISCONN) return 1;
    if (wouldHaveBlocked(errno) || errno == EINPROGRESS || errno == EALREADY) {
      *wouldBlock = 1;
      return 1;
    }
    return recordConnectError(errno);
  }
  // A blocking connect may wait minutes for a host that does not answer: it
  // runs non-blocking and waits for the outcome within the time limit.
  const int flags = ::fcntl(m_descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK) < 0) return recordConnectError(errno);
  int error = 0;
  if (::connect(m_descriptor, target, sizeof(sockaddr_in)) != 0) {
    error = errno;
    if (error == EINPROGRESS) {
      if (!waitReady(POLLOUT)) {
        error = errno;
      } else {
        socklen_t length = sizeof(error);
        if (::getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      }
    }
  }
  ::fcntl(m_descriptor, F_SETFL, flags);
  return error == 0 ? 1 : recordConnectError(error);
}

int CSocket::recv(char* buffer, int size, unsigned* received, int* wouldBlock) {
  assert(buffer && size >= 0 && received && wouldBlock);
  *received = 0;
  *wouldBlock = 0;
  if (!isOpen()) return 0;
  std::memset(buffer, 0, size_t(size) + 1);
  if (!waitReady(POLLIN)) return 0;
  ssize_t count;
  do {
    count = ::recv(m_descriptor, buffer, size_t(size), 0);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    if (!wouldHaveBlocked(errno)) return 0;
    *wouldBlock = 1;
    return 1;
  }
  *received = unsigned(count);
  buffer[count] = 0;
  return 1;
}

int CSocket::send(const char* data, unsigned* length, int* wouldBlock) {
  assert(length && wouldBlock);
  *wouldBlock = 0;
  if (!isOpen()) return 0;
  if (!waitReady(POLLOUT)) return 0;
  ssize_t count;
  do {
    count = ::send(m_descriptor, data, *length, MSG_NOSIGNAL);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    if (!wouldHaveBlocked(errno)) return 0;
    *wouldBlock = 1;
    return 1;
  }
  *length = unsigned(count);
  return 1;
}

int CSocket::sendUrgent(const char* data, int length) {
  if (!isOpen() || length < 0) return 0;
  return ::send(m_descriptor, data, size_t(length), MSG_OOB | MSG_NOSIGNAL) >= 0;
}

int CSocket::getSockName(CSockInAddr& address) {
  if (!isOpen()) return 0;
  socklen_t length = sizeof(sockaddr_in);
  return ::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address.record()), &length) == 0;
}

int CSocket::close() {
  if (isOpen()) ::close(m_descriptor);
  m_descriptor = -1;
  return 1;
}

int CSocket::setSockOption(tSocketLevel level, tSocketOption option, void* value, int length) {
  if (!isOpen() || length < 0) return 0;
  return ::setsockopt(m_descriptor, level, option, value, socklen_t(length)) == 0;
}

int CSocket::growReceiveBuffer(int bytes) {
  if (!isOpen()) return 0;
  int current = 0;
  socklen_t length = sizeof current;
  if (::getsockopt(m_descriptor, SOL_SOCKET, SO_RCVBUF, &current, &length) == 0 && current >= bytes) return 1;
  return setSockOption(kSocketLevelSocket, kSocketOptionReceiveBuffer, &bytes, sizeof bytes);
}

int CSocket::setShouldBlock(int nonBlocking) {
  if (!isOpen()) return 0;
  const int flags = ::fcntl(m_descriptor, F_GETFL);
  if (flags < 0) return 0;
  const int wanted = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  if (::fcntl(m_descriptor, F_SETFL, wanted) < 0) return 0;
  m_nonBlocking = nonBlocking != 0;
  return 1;
}

void CSocket::setTimeLimit(unsigned milliseconds) {
  assert(milliseconds > 0);
  m_timeLimitMs = milliseconds;
}

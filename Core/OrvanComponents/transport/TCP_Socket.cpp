// The socket handle (TCP_Socket.h).
//
// Records are counted under the process-wide socket mutex; a system call on
// the descriptor runs outside it, so that a blocking send or receive holds
// up no other socket.

#include "transport/TCP_Socket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "transport/TransportPreferences.h"
#include "uerErrors.h"

struct tSocketRecord {
  enum tState : int { kOpen = 0, kClosed = 1, kFailed = 2 };
  tSocketRecord(int number) : descriptor(number) {}
  const int descriptor;
  u32 references = 1;                // under the socket mutex
  std::atomic<tState> state{kOpen};  // changed under the socket mutex
};

namespace {

constexpr int kListenBacklog = 128;

std::mutex& socketMutex() {
  static std::mutex mutex;
  return mutex;
}

// Every record of the process.
std::vector<tSocketRecord*>& socketRecords() {
  static std::vector<tSocketRecord*> records;
  return records;
}

int setOption(int descriptor, int level, int name, int value) {
  return setsockopt(descriptor, level, name, &value, sizeof value) == 0;
}

// SO_ERROR of the descriptor, or EINVAL when it cannot be asked.
int pendingError(int descriptor) {
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : EINVAL;
}

}  // namespace

CTCP_Socket::CTCP_Socket(const CTCP_Socket& other) { *this = other; }

CTCP_Socket& CTCP_Socket::operator=(const CTCP_Socket& other) {
  if (m_record != other.m_record) share(other.m_record);
  return *this;
}

CTCP_Socket::~CTCP_Socket() { share(nullptr); }

void CTCP_Socket::share(tSocketRecord* record) {
  std::lock_guard<std::mutex> guard(socketMutex());
  if (record) ++record->references;
  tSocketRecord* previous = m_record;
  m_record = record;
  if (previous && --previous->references == 0) {
    std::erase(socketRecords(), previous);
    if (previous->state == tSocketRecord::kClosed) ::close(previous->descriptor);
    delete previous;
  }
}

int CTCP_Socket::adopt(int descriptor) {
  if (descriptor < 0) return uerNoErrorNative(kcomsErrSocketFailed, errno);
  tSocketRecord* record = new (std::nothrow) tSocketRecord(descriptor);
  try {
    if (!record) throw std::bad_alloc();
    std::lock_guard<std::mutex> guard(socketMutex());
    socketRecords().push_back(record);
  } catch (const std::bad_alloc&) {
    delete record;
    shutdown(descriptor, SHUT_RDWR);
    ::close(descriptor);
    return uerNoError(kcomsErrOutOfMemory);
  }
  share(nullptr);
  m_record = record;
  return 1;
}

// A closed record answers -1, so that its calls fail with EBADF and never
// reach the descriptor it still holds. The record lives as long as this
// handle, and its descriptor stays open until the last handle goes, so a
// number read just before a close still names this socket.
int CTCP_Socket::descriptor() const {
  return m_record && m_record->state.load() != tSocketRecord::kClosed ? m_record->descriptor : -1;
}

int CTCP_Socket::create() {
  const int made = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (made >= 0) {
    setOption(made, IPPROTO_TCP, TCP_NODELAY, 1);
    setOption(made, SOL_SOCKET, SO_SNDBUF, int(transportSendBufferSize()));
    setOption(made, SOL_SOCKET, SO_RCVBUF, int(transportReceiveBufferSize()));
    setOption(made, SOL_SOCKET, SO_REUSEADDR, 1);
  }
  return adopt(made);
}

int CTCP_Socket::createDatagram() { return adopt(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

// The descriptor itself stays open until the last handle lets go: another
// thread may still be about to receive on it or ask its state, and a number
// closed at once could by then belong to a socket accepted meanwhile, whose
// bytes or errors that thread would take for the closed one's.
int CTCP_Socket::close() {
  if (!m_record) return 1;
  std::lock_guard<std::mutex> guard(socketMutex());
  if (m_record->state == tSocketRecord::kClosed) return 1;
  m_record->state = tSocketRecord::kClosed;
  shutdown(m_record->descriptor, SHUT_RDWR);
  return 1;
}

int CTCP_Socket::isOpen() const { return m_record && m_record->state.load() == tSocketRecord::kOpen; }

int CTCP_Socket::connect(const tSocketAddress& address) {
  int result;
  do {
    result = ::connect(descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

int CTCP_Socket::bind(const tSocketAddress& address) {
  return ::bind(descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

int CTCP_Socket::listen() { return ::listen(descriptor(), kListenBacklog) == 0; }

int CTCP_Socket::makeNonBlocking() {
  const int number = descriptor();
  const int flags = fcntl(number, F_GETFL);
  return flags >= 0 && fcntl(number, F_SETFL, flags | O_NONBLOCK) == 0;
}

int CTCP_Socket::accept(tSocketAddress* peer, CTCP_Socket* accepted) {
  socklen_t size = sizeof *peer;
  int made;
  do {
    made = accept4(descriptor(), reinterpret_cast<sockaddr*>(peer), &size, SOCK_CLOEXEC);
  } while (made < 0 && errno == EINTR);
  if (made >= 0) setOption(made, IPPROTO_TCP, TCP_NODELAY, 1);
  return accepted->adopt(made);
}

int CTCP_Socket::enableBroadcast(int* flag) {
  if (!setOption(descriptor(), SOL_SOCKET, SO_BROADCAST, *flag ? 1 : 0)) return 0;
  socklen_t size = sizeof *flag;
  return getsockopt(descriptor(), SOL_SOCKET, SO_BROADCAST, flag, &size) == 0;
}

int CTCP_Socket::countPendingConnections(u32* count) {
  pollfd waiting = {descriptor(), POLLIN, 0};
  if (waiting.fd < 0) return 0;
  int ready;
  do {
    ready = poll(&waiting, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return 0;
  *count = (waiting.revents & POLLIN) ? 1 : 0;
  return 1;
}

int CTCP_Socket::getDataPending(u32* count) {
  int available = 0;
  if (ioctl(descriptor(), FIONREAD, &available) != 0) return 0;
  *count = u32(available);
  return 1;
}

int CTCP_Socket::send(const void* bytes, u32 length) {
  const char* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t sent = ::send(descriptor(), next, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return 0;
    next += sent;
    length -= u32(sent);
  }
  return 1;
}

int CTCP_Socket::sendWithoutWaiting(const iovec* pieces, int count, u32* sent) {
  *sent = 0;
  msghdr message = {};
  message.msg_iov = const_cast<iovec*>(pieces);
  message.msg_iovlen = size_t(count);
  ssize_t result;
  do {
    result = ::sendmsg(descriptor(), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  if (result >= 0) {
    *sent = u32(result);
    return 1;
  }
  return errno == EAGAIN || errno == EWOULDBLOCK;
}

int CTCP_Socket::receiveWithoutWaiting(void* buffer, u32 capacity, u32* got, bool* ended) {
  *got = 0;
  *ended = false;
  ssize_t result;
  do {
    result = recv(descriptor(), buffer, capacity, MSG_DONTWAIT);
  } while (result < 0 && errno == EINTR);
  if (result > 0) {
    *got = u32(result);
    return 1;
  }
  if (result == 0) {
    *ended = capacity > 0;
    return 1;
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 1;
  int error = 0;
  getSocketError(&error);
  return 0;
}

int CTCP_Socket::waitUntilReady(bool forWriting, u32 ms) {
  pollfd wait = {descriptor(), short(forWriting ? POLLOUT : POLLIN), 0};
  if (wait.fd < 0) return 0;
  int ready;
  do {
    ready = poll(&wait, 1, ms > 0x7FFFFFFF ? -1 : int(ms));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

int CTCP_Socket::sendTo(const void* bytes, u32 length, const tSocketAddress& destination) {
  ssize_t sent;
  do {
    sent = ::sendto(descriptor(), bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&destination),
                    sizeof destination);
  } while (sent < 0 && errno == EINTR);
  return sent == ssize_t(length);
}

int CTCP_Socket::receive(void* buffer, u32* length) {
  char* into = static_cast<char*>(buffer);
  const u32 wanted = *length;
  *length = 0;
  ssize_t got;
  do {
    got = recv(descriptor(), into, wanted, 0);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    int error = 0;
    if (got < 0) getSocketError(&error);
    return 0;
  }
  u32 missing = wanted - u32(got);
  u32 available = 0;
  if (missing > 0 && getDataPending(&available) && available >= missing) {
    const ssize_t more = recv(descriptor(), into + got, missing, 0);
    if (more > 0) got += more;
  }
  *length = u32(got);
  return 1;
}

int CTCP_Socket::receiveFrom(void* buffer, u32* length, tSocketAddress* sender) {
  socklen_t size = sizeof *sender;
  ssize_t got;
  do {
    got = recvfrom(descriptor(), buffer, *length, 0, reinterpret_cast<sockaddr*>(sender), &size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return 0;
  *length = u32(got);
  return 1;
}

int CTCP_Socket::getSocketError(int* error) {
  std::lock_guard<std::mutex> guard(socketMutex());
  if (!m_record || m_record->state != tSocketRecord::kOpen) {
    *error = m_record && m_record->state == tSocketRecord::kClosed ? ENOTCONN : EINVAL;
    return 1;
  }
  *error = pendingError(m_record->descriptor);
  if (*error) m_record->state = tSocketRecord::kFailed;
  return *error != 0;
}

int CTCP_Socket::noSocketError(int socketNumber) {
  std::lock_guard<std::mutex> guard(socketMutex());
  for (tSocketRecord* record : socketRecords()) {
    // A closed record's number may be in use again by a newer socket.
    if (record->descriptor != socketNumber || record->state == tSocketRecord::kClosed) continue;
    if (record->state == tSocketRecord::kOpen && pendingError(socketNumber) == 0) return 1;
    record->state = tSocketRecord::kFailed;
    return 0;
  }
  return 1;
}

int CTCP_Socket::getUnixOrWinSocket() const { return descriptor(); }

// CSocket: one IPv4 stream socket of the URL store's FTP and HTTP clients,
// over the POSIX socket calls. The enumerations carry the platform's own
// numbers, so values pass to the system unchanged.
//
// Every operation answers a success flag. Would-block (EAGAIN on a socket
// made non-blocking) is not a failure: the int out-parameter is set and the
// result is 1, and the caller tries again later. A closed socket fails
// every operation without a system call.
//
// A blocking socket never waits without end: connecting, receiving and
// sending each wait at most the socket's time limit (kDefaultTimeLimitMs
// unless setTimeLimit changed it), after which the operation fails as a
// system failure would (connect records error 8 with ETIMEDOUT).
//
// One thread uses a socket at a time; only the reference count is shared.

#ifndef C_SOCKET_H
#define C_SOCKET_H

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <new>

#include "CAtomicRefCounted.h"
#include "PtrReference.h"

class CSockInAddr;

enum tSocketFamily : int { kSocketFamilyIPv4 = AF_INET };
enum tSocketType : int { kSocketTypeStream = SOCK_STREAM };
enum tSocketProtocol : int { kSocketProtocolDefault = 0 };
enum tSocketLevel : int { kSocketLevelTCP = IPPROTO_TCP, kSocketLevelSocket = SOL_SOCKET };
enum tSocketOption : int { kSocketOptionNoDelay = TCP_NODELAY, kSocketOptionReceiveBuffer = SO_RCVBUF };

class CSocket : public CAtomicRefCounted {
 public:
  // How long one blocking connect, receive or send may wait.
  static constexpr unsigned kDefaultTimeLimitMs = 60000;
  // The module's error for a connection that could not be made.
  static constexpr int kErrorConnect = 8;

  // Set when the module loads; nothing needs initialising on this platform.
  static int m_bInited;
  static int initSocketLib() { return 1; }

  // Opens a system socket and wraps it in `out`. A socket the system refuses
  // gives 0 without an error; an allocation failure records error 1000.
  static int createSocket(tSocketFamily family, tSocketType type, tSocketProtocol protocol,
                          PtrReference<CSocket>& out);

  // Takes over `descriptor` (-1: closed).
  CSocket(int descriptor, tSocketFamily family, tSocketType type, tSocketProtocol protocol);
  ~CSocket() override;

  // Connects to `address`. A refusal or a wait past the time limit records
  // error 8 with the system's error number as its parameter and gives 0.
  int connect(CSockInAddr& address, int* wouldBlock);
  // Receives at most `size` bytes into `buffer`, which holds `size` + 1: the
  // received bytes are followed by a zero byte. *received 0 with result 1
  // means the peer closed the stream.
  int recv(char* buffer, int size, unsigned* received, int* wouldBlock);
  // Sends at most *length bytes in one system call; *length becomes the
  // count the system took.
  int send(const char* data, unsigned* length, int* wouldBlock);
  int sendUrgent(const char* data, int length);
  int getSockName(CSockInAddr& address);
  // Closes the descriptor when open; always 1.
  int close();
  int setSockOption(tSocketLevel level, tSocketOption option, void* value, int length);
  // Asks for a receive buffer of at least `bytes`, leaving a larger one as
  // it is: a buffer made smaller than the connection's segments (64 KiB on
  // the loopback) could never take one, and the peer's window would stay
  // shut for good.
  int growReceiveBuffer(int bytes);
  // Clears (0) or sets (non-zero) the non-blocking mode.
  int setShouldBlock(int nonBlocking);
  // REQUIRES: milliseconds > 0.
  void setTimeLimit(unsigned milliseconds);

  bool isOpen() const { return m_descriptor >= 0; }
  tSocketFamily family() const { return m_family; }
  tSocketType type() const { return m_type; }
  tSocketProtocol protocol() const { return m_protocol; }

 protected:
  // Opens a system socket and wraps it in a new T (a CSocket or a class
  // derived from it), with the errors of createSocket.
  template <class T>
  static int createWrapped(tSocketFamily family, tSocketType type, tSocketProtocol protocol, PtrReference<T>& out);

  // Waits until the socket is ready for `events` (poll's), at most the time
  // limit, when it blocks; 1 when ready, 0 (errno set) on a timeout or
  // failure. A non-blocking socket is ready at once.
  int waitReady(short events);

 private:
  // A new descriptor, closed on exec; -1 when the system refuses.
  static int openDescriptor(tSocketFamily family, tSocketType type, tSocketProtocol protocol);
  // Closes `descriptor` and records error 1000; 0.
  static int failAllocation(int descriptor);

  int m_descriptor;
  tSocketFamily m_family;
  tSocketType m_type;
  tSocketProtocol m_protocol;
  bool m_nonBlocking = false;
  unsigned m_timeLimitMs = kDefaultTimeLimitMs;
};

template <class T>
int CSocket::createWrapped(tSocketFamily family, tSocketType type, tSocketProtocol protocol, PtrReference<T>& out) {
  const int descriptor = openDescriptor(family, type, protocol);
  if (descriptor < 0) return 0;
  T* const made = new (std::nothrow) T(descriptor, family, type, protocol);
  if (!made) return failAllocation(descriptor);
  out = made;
  return 1;
}

#endif  // C_SOCKET_H

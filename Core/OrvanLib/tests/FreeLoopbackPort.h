// A TCP port that nothing listens on at the moment, for tests that start a
// server of their own. 0 when none could be had.
//
// A port is taken below the range the system hands out by itself (to the
// local end of every connection and to sockets bound to port 0): a port
// from that range, free when chosen, could be given to another process's
// connection before the test's server binds it, and the server would then
// not listen. Among test processes (ctest runs many at once) each port
// handed out is reserved, by a lock on a file named for it, held until the
// process and the children it forks have ended: a port another test
// process holds is passed over.

#ifndef ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H
#define ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace free_port_detail {

constexpr unsigned kLowestPort = 10000;

// The first port of the system's own range (32768 unless configured).
inline unsigned firstSystemPort() {
  unsigned first = 32768, last = 0;
  if (FILE* range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(range, "%u %u", &first, &last) != 2) first = 32768;
    std::fclose(range);
  }
  return first;
}

// Whether a socket can be bound to `port` on every address right now.
inline bool bindable(unsigned port) {
  const int socketFD = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(u_short(port));
  const bool bound = socketFD >= 0 && bind(socketFD, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (socketFD >= 0) close(socketFD);
  return bound;
}

// Whether this process now holds `port`'s reservation. The lock's file stays
// open on purpose: the lock lasts as long as some process keeps it open.
inline bool reservePort(unsigned port) {
  const std::string folder = "/tmp/velmora-test-ports";
  mkdir(folder.c_str(), 0777);
  const int file = open((folder + "/" + std::to_string(port)).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
  if (file < 0) return false;
  if (flock(file, LOCK_EX | LOCK_NB) == 0) return true;
  close(file);
  return false;
}

}  // namespace free_port_detail

inline unsigned freeLoopbackPort() {
  using namespace free_port_detail;
  const unsigned first = firstSystemPort();
  if (first <= kLowestPort + 1000) return 0;
  const unsigned span = first - kLowestPort;
  // Processes start apart in the range, so that they seldom meet.
  unsigned offset = unsigned(getpid()) * 7919u % span;
  for (unsigned attempt = 0; attempt < span; ++attempt, offset = (offset + 1) % span) {
    const unsigned port = kLowestPort + offset;
    if (bindable(port) && reservePort(port)) return port;
  }
  return 0;
}

#endif  // ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H

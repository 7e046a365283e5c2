// A TCP port that nothing listens on at the moment, for tests that start a
// server of their own. 0 when none could be had.
//
// The system picks one for a socket bound to port 0, which is closed again
// so that the test's server can bind it. Until that server does, the system
// may hand the same port to another test process (ctest runs many at once),
// whose server then answers this test's clients. So each port handed out is
// also reserved, by a lock on a file named for it, held until the process
// and the children it forks have ended: a port another test process holds
// is passed over.

#ifndef ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H
#define ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace free_port_detail {

// A port the system picks for a socket bound to port 0 on every address.
inline unsigned systemPickedPort() {
  const int socketFD = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  unsigned port = 0;
  if (socketFD >= 0 && bind(socketFD, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socketFD, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (socketFD >= 0) close(socketFD);
  return port;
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
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned port = free_port_detail::systemPickedPort();
    if (port && free_port_detail::reservePort(port)) return port;
  }
  return 0;
}

#endif  // ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H

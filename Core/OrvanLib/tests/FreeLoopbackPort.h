// A loopback TCP port that nothing listens on at the moment, for tests
// that start a server of their own: the system picks one for a socket
// bound to port 0, which is closed again. 0 when none could be had.

#ifndef ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H
#define ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

inline unsigned freeLoopbackPort() {
  const int socketFD = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  unsigned port = 0;
  if (socketFD >= 0 && bind(socketFD, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(socketFD, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (socketFD >= 0) close(socketFD);
  return port;
}

#endif  // ORVANLIB_TESTS_FREE_LOOPBACK_PORT_H

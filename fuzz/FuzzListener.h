// A listening TCP socket on 127.0.0.1, for the fuzz targets whose harness
// plays the server that a client of the system connects to.

#ifndef VELMORA_FUZZ_FUZZ_LISTENER_H
#define VELMORA_FUZZ_FUZZ_LISTENER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "FuzzCheck.h"

// The listener's descriptor, on a port the system chose (into *port).
inline int fuzzLoopbackListener(unsigned short* port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in bound = {};
  bound.sin_family = AF_INET;
  bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof bound;
  fuzzCheck(listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&bound), length) == 0);
  fuzzCheck(::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length) == 0);
  fuzzCheck(::listen(listener, 4) == 0);
  *port = ntohs(bound.sin_port);
  return listener;
}

#endif  // VELMORA_FUZZ_FUZZ_LISTENER_H

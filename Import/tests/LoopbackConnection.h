// A connection over 127.0.0.1 for the tests of the URL store's sockets:
// a client buffer socket connected to a listener of the test's own (port
// from the system) and the server's end, which the test writes, reads and
// closes with the system's calls.

#ifndef IMPORT_TESTS_LOOPBACK_CONNECTION_H
#define IMPORT_TESTS_LOOPBACK_CONNECTION_H

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "CBufferSocket.h"
#include "CSockInAddr.h"
#include "CXString.h"

class LoopbackConnection {
 public:
  LoopbackConnection() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    EXPECT_EQ(0, ::bind(m_listener, reinterpret_cast<sockaddr*>(&bound), length));
    EXPECT_EQ(0, ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length));
    EXPECT_EQ(0, ::listen(m_listener, 1));
    CXString host("127.0.0.1");
    EXPECT_EQ(1, getSockInAddr(host, ntohs(bound.sin_port), address));
    EXPECT_EQ(1, CBufferSocket::createBufferSocket(kSocketFamilyIPv4, kSocketTypeStream, kSocketProtocolDefault,
                                                   client));
  }
  ~LoopbackConnection() {
    closeServer();
    ::close(m_listener);
  }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  // Takes the client's connection (once the client has connected).
  void accept() {
    m_server = ::accept(m_listener, nullptr, nullptr);
    EXPECT_GE(m_server, 0);
  }
  void serverSends(const std::string& bytes) const {
    ASSERT_EQ(ssize_t(bytes.size()), ::send(m_server, bytes.data(), bytes.size(), MSG_NOSIGNAL));
  }
  // Reads until the client closes or `count` bytes came.
  std::string serverReceives(size_t count) const {
    std::string bytes;
    char piece[65536];
    while (bytes.size() < count) {
      const ssize_t got = ::recv(m_server, piece, sizeof piece, 0);
      if (got <= 0) break;
      bytes.append(piece, size_t(got));
    }
    return bytes;
  }
  void closeServer() {
    if (m_server >= 0) ::close(m_server);
    m_server = -1;
  }

  PtrReference<CSockInAddr> address;
  PtrReference<CBufferSocket> client;

 private:
  int m_listener = -1;
  int m_server = -1;
};

#endif  // IMPORT_TESTS_LOOPBACK_CONNECTION_H

// A relay on loopback between a client and a server that records every
// byte it passes on, either way, as one who listens in on the network would:
// it listens on a port of its own, takes one connection, connects to the
// server's port and forwards until either side closes. Plain POSIX sockets,
// so that tests of any program may use it.

#ifndef ORVANLIB_TESTS_RECORDING_RELAY_H
#define ORVANLIB_TESTS_RECORDING_RELAY_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class tRecordingRelay {
 public:
  explicit tRecordingRelay(unsigned serverPort) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (m_listener >= 0 && bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(m_listener, 1) == 0 && getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this, serverPort] { run(serverPort); });
  }
  ~tRecordingRelay() {
    // Ends an accept that never came, or the forwarding.
    shutdown(m_listener, SHUT_RDWR);
    for (const int end : {m_client.load(), m_server.load()}) {
      if (end >= 0) shutdown(end, SHUT_RDWR);
    }
    m_thread.join();
    close(m_listener);
  }
  tRecordingRelay(const tRecordingRelay&) = delete;
  tRecordingRelay& operator=(const tRecordingRelay&) = delete;

  // The relay's port; 0 when it could not listen.
  unsigned port() const { return m_port; }
  // Everything passed on so far, both ways in the order it came.
  std::string capture() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_capture;
  }

 private:
  static sockaddr_in loopback(unsigned port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void run(unsigned serverPort) {
    const int client = accept(m_listener, nullptr, nullptr);
    m_client = client;
    const int server = client >= 0 ? socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    m_server = server;
    const sockaddr_in to = loopback(serverPort);
    if (server >= 0 && connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) forward(client, server);
    m_client = -1;
    m_server = -1;
    if (server >= 0) close(server);
    if (client >= 0) close(client);
  }

  // Until either side closes (or the destructor shuts both down).
  void forward(int client, int server) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    for (;;) {
      if (poll(ends, 2, -1) < 0) return;
      for (int side = 0; side < 2; ++side) {
        if (!(ends[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char bytes[65536];
        const ssize_t got = recv(ends[side].fd, bytes, sizeof bytes, 0);
        if (got <= 0 || send(ends[1 - side].fd, bytes, size_t(got), MSG_NOSIGNAL) != got) return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_capture.append(bytes, size_t(got));
      }
    }
  }

  int m_listener = -1;
  unsigned m_port = 0;
  std::atomic<int> m_client{-1};
  std::atomic<int> m_server{-1};
  std::mutex m_lock;
  std::string m_capture;
  std::thread m_thread;
};

#endif  // ORVANLIB_TESTS_RECORDING_RELAY_H

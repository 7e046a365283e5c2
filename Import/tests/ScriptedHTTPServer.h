// A small HTTP server of the test's own on 127.0.0.1 (port from the
// system) for the tests of the HTTP session and connector: a thread takes
// one connection per scripted reply, in order, reads the request (its
// header and the Content-Length bytes after it), records it, sends the
// reply and closes the connection. A reply of kCloseAfterHeader sends
// nothing (the server just closes); one of kWaitForClose sends nothing
// and waits until the client closes; kEmptyOK is a success without a body.
// A reply made by generated() is too large to hold: it is written piece
// by piece as it goes out.

#ifndef IMPORT_TESTS_SCRIPTED_HTTP_SERVER_H
#define IMPORT_TESTS_SCRIPTED_HTTP_SERVER_H

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedHTTPServer {
 public:
  static inline const std::string kSilentClose = "\x01silent";
  static inline const std::string kWaitForClose = "\x01wait";
  static inline const std::string kEmptyOK = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
  // A count of generated() that never ends: the bytes go on until the
  // client stops taking them.
  static constexpr uint64_t kEndless = ~uint64_t(0);

  // The reply `head`, then `count` copies of `byte`, then `tail`.
  static std::string generated(const std::string& head, char byte, uint64_t count, const std::string& tail = "") {
    const uint64_t headSize = head.size();
    std::string reply = kGeneratedMark;
    reply += byte;
    reply.append(reinterpret_cast<const char*>(&count), sizeof count);
    reply.append(reinterpret_cast<const char*>(&headSize), sizeof headSize);
    return reply + head + tail;
  }

  explicit ScriptedHTTPServer(std::vector<std::string> replies) : m_replies(std::move(replies)) {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    EXPECT_EQ(0, ::bind(m_listener, reinterpret_cast<sockaddr*>(&bound), length));
    EXPECT_EQ(0, ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&bound), &length));
    EXPECT_EQ(0, ::listen(m_listener, 8));
    m_port = ntohs(bound.sin_port);
    m_thread = std::thread([this] { serve(); });
  }
  ~ScriptedHTTPServer() {
    stop();
    ::close(m_listener);
  }
  ScriptedHTTPServer(const ScriptedHTTPServer&) = delete;
  ScriptedHTTPServer& operator=(const ScriptedHTTPServer&) = delete;

  unsigned short port() const { return m_port; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  std::string url(const std::string& path) const { return base() + path; }

  // Waits until the thread has served what it was given (or the client
  // stopped connecting).
  void stop() {
    if (!m_thread.joinable()) return;
    // Wakes an accept that waits for a connection the client never made.
    ::shutdown(m_listener, SHUT_RDWR);
    m_thread.join();
  }

  // Waits until `count` requests have come.
  void waitForRequests(size_t count) {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_received.wait(hold, [&] { return m_requests.size() >= count; });
  }

  // The requests received so far, whole.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_requests;
  }

 private:
  void serve() {
    for (const std::string& reply : m_replies) {
      const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      std::string request = readRequest(connection);
      {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_requests.push_back(std::move(request));
      }
      m_received.notify_all();
      if (reply == kWaitForClose) {
        char piece[256];
        while (::recv(connection, piece, sizeof piece, 0) > 0) {
        }
      } else if (reply.compare(0, kGeneratedMark.size(), kGeneratedMark) == 0) {
        sendGenerated(connection, reply);
      } else if (reply != kSilentClose) {
        sendAll(connection, reply);
      }
      ::close(connection);
    }
  }

  static std::string readRequest(int connection) {
    std::string bytes;
    size_t wanted = std::string::npos;
    char piece[16384];
    while (wanted == std::string::npos || bytes.size() < wanted) {
      const ssize_t got = ::recv(connection, piece, sizeof piece, 0);
      if (got <= 0) break;
      bytes.append(piece, size_t(got));
      const size_t end = bytes.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        wanted = end + 4 + contentLength(bytes.substr(0, end));
      }
    }
    return bytes;
  }

  static size_t contentLength(const std::string& header) {
    const size_t at = header.find("\r\nContent-Length: ");
    return at == std::string::npos ? 0 : size_t(std::strtoull(header.c_str() + at + 18, nullptr, 10));
  }

  // False once the client no longer takes bytes.
  static bool sendAll(int connection, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t took = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (took <= 0) return false;
      sent += size_t(took);
    }
    return true;
  }

  // A reply of generated(), its copies sent in pieces of 64 KiB.
  static void sendGenerated(int connection, const std::string& reply) {
    size_t at = kGeneratedMark.size();
    const char byte = reply[at++];
    uint64_t count = 0, headSize = 0;
    std::memcpy(&count, reply.data() + at, sizeof count);
    at += sizeof count;
    std::memcpy(&headSize, reply.data() + at, sizeof headSize);
    at += sizeof headSize;
    if (!sendAll(connection, reply.substr(at, headSize))) return;
    const std::string piece(65536, byte);
    for (uint64_t left = count; left > 0;) {
      const uint64_t now = std::min<uint64_t>(left, piece.size());
      if (!sendAll(connection, now == piece.size() ? piece : piece.substr(0, now))) return;
      if (count != kEndless) left -= now;
    }
    sendAll(connection, reply.substr(at + headSize));
  }

  static inline const std::string kGeneratedMark = "\x01generated";

  std::vector<std::string> m_replies;
  int m_listener = -1;
  unsigned short m_port = 0;
  mutable std::mutex m_mutex;
  std::condition_variable m_received;
  std::vector<std::string> m_requests;
  std::thread m_thread;
};

#endif  // IMPORT_TESTS_SCRIPTED_HTTP_SERVER_H

// The tests' hook socket (TestHookServer.h).

#include "TestHookServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "dbgTestHooks.h"

// Every early return leaves m_acceptor without a thread, and the destructor then sends no stop
// byte.
TestHookServer::TestHookServer(const std::string& folder, tHandler handler)
    : m_handler(std::move(handler)), m_path(folder + "/hooks") {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // With >= at least one zero byte of the zeroed sun_path stays behind the copied path and ends
  // it.
  if (m_path.size() >= sizeof address.sun_path) {
    ADD_FAILURE() << "the hooks' socket path is too long: " << m_path;
    return;
  }
  std::memcpy(address.sun_path, m_path.c_str(), m_path.size());
  m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listener < 0 || bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listener, 64) != 0 || pipe2(m_stop, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no hooks' socket at " << m_path << ": " << std::strerror(errno);
    return;
  }
  // The thread starts last because acceptLoop() polls both the listener and the pipe.
  m_acceptor = std::thread([this] { acceptLoop(); });
}

TestHookServer::~TestHookServer() {
  if (m_acceptor.joinable()) {
    const char stop = 1;
    EXPECT_EQ(1, write(m_stop[1], &stop, 1));
    m_acceptor.join();
  }
  // No lock is needed here: only the acceptor adds to m_served, and it has been joined.
  for (std::thread& served : m_served) served.join();
  for (int fd : {m_listener, m_stop[0], m_stop[1]})
    if (fd >= 0) close(fd);
  unlink(m_path.c_str());
}

std::string TestHookServer::environment() const { return std::string(kdbgTestHooksVariable) + "=" + m_path; }

void TestHookServer::acceptLoop() {
  for (;;) {
    pollfd waits[2] = {{m_listener, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The stop is looked at before the listener, so a connection still waiting then gets no
    // thread.
    if (waits[1].revents) return;
    const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    const std::lock_guard<std::mutex> guard(m_lock);
    m_served.emplace_back([this, connection] { serve(connection); });
  }
}

void TestHookServer::serve(int connection) {
  std::string line;
  char byte = 0;
  while (recv(connection, &byte, 1, 0) == 1 && byte != '\n') line += byte;
  // "a\tb" gives point "a" and detail "b"; without a tab the whole line is the point and the
  // detail is empty.
  const std::string::size_type tab = line.find('\t');
  m_handler(line.substr(0, tab), tab == std::string::npos ? std::string() : line.substr(tab + 1));
  // A handler may have killed the program; MSG_NOSIGNAL keeps the closed connection from raising
  // SIGPIPE in the test process.
  send(connection, "go\n", 3, MSG_NOSIGNAL);
  close(connection);
}

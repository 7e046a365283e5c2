// The framing of the browser's debugging pipe over two descriptors, with
// poll(2) for the deadline of each read.

#include "DevToolsPipe.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {

constexpr size_t kReadSize = 64 * 1024;

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() <= 0 ? 0 : int(std::min<long long>(left.count(), 60 * 1000));
}

}  // namespace

CDevToolsPipe::CDevToolsPipe(int toBrowser, int fromBrowser, size_t maxMessage)
    : m_toBrowser(toBrowser), m_fromBrowser(fromBrowser), m_maxMessage(maxMessage) {}

CDevToolsPipe::~CDevToolsPipe() {
  closeSending();
  if (m_fromBrowser >= 0) close(m_fromBrowser);
}

bool CDevToolsPipe::send(const std::string& message) {
  const std::string framed = message + '\0';
  // A browser that died leaves a pipe without reader, whose write raises
  // SIGPIPE: it is held back on this thread, and taken if it came, so
  // that the write fails with EPIPE instead of ending the process.
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  size_t written = 0;
  bool failed = m_toBrowser < 0;
  while (!failed && written < framed.size()) {
    const ssize_t done = write(m_toBrowser, framed.data() + written, framed.size() - written);
    if (done < 0 && errno == EINTR) continue;
    failed = done <= 0;
    if (!failed) written += size_t(done);
  }
  if (failed && errno == EPIPE) {
    const timespec none = {0, 0};
    sigtimedwait(&pipeSignal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return !failed;
}

bool CDevToolsPipe::takeBuffered(std::string* message) {
  const size_t end = m_buffer.find('\0');
  if (end == std::string::npos) return false;
  message->assign(m_buffer, 0, end);
  m_buffer.erase(0, end + 1);
  return true;
}

CDevToolsPipe::tReceived CDevToolsPipe::receive(std::chrono::steady_clock::time_point deadline, std::string* message) {
  while (!m_closed) {
    if (takeBuffered(message)) return tReceived::kMessage;
    if (m_buffer.size() > m_maxMessage) break;
    pollfd ready = {m_fromBrowser, POLLIN, 0};
    const int polled = poll(&ready, 1, millisecondsUntil(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) return tReceived::kTimedOut;
    if (polled < 0) break;
    char chunk[kReadSize];
    const ssize_t got = read(m_fromBrowser, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    m_buffer.append(chunk, size_t(got));
  }
  m_closed = true;
  m_buffer.clear();
  return tReceived::kClosed;
}

void CDevToolsPipe::closeSending() {
  if (m_toBrowser >= 0) close(m_toBrowser);
  m_toBrowser = -1;
}

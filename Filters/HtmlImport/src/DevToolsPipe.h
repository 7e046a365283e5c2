// The browser's end of its debugging pipe: JSON messages, each ended by a
// NUL byte, written to one descriptor and read from another. Reads are
// bounded in time (a deadline per call) and in size (a message longer than
// the bound closes the pipe), so that a browser gone wrong can neither
// stall nor exhaust its caller.

#ifndef HTML_DEVTOOLS_PIPE_H
#define HTML_DEVTOOLS_PIPE_H

#include <chrono>
#include <cstddef>
#include <string>

class CDevToolsPipe {
 public:
  enum class tReceived { kMessage, kTimedOut, kClosed };

  // Takes the descriptors: `toBrowser` is written, `fromBrowser` read.
  CDevToolsPipe(int toBrowser, int fromBrowser, size_t maxMessage);
  ~CDevToolsPipe();
  CDevToolsPipe(const CDevToolsPipe&) = delete;
  CDevToolsPipe& operator=(const CDevToolsPipe&) = delete;

  // Writes `message` and its NUL whole; false when the browser's end is
  // closed. Callers serialise their sends.
  bool send(const std::string& message);

  // The next message in *message (without its NUL), waiting until
  // `deadline`; kClosed once the browser's end is closed, a read fails or
  // a message outgrows the bound, and on every call after that.
  tReceived receive(std::chrono::steady_clock::time_point deadline, std::string* message);

  // Closes the descriptor written, which tells the browser to quit.
  void closeSending();

 private:
  bool takeBuffered(std::string* message);

  int m_toBrowser;
  int m_fromBrowser;
  size_t m_maxMessage;
  std::string m_buffer;
  bool m_closed = false;
};

#endif  // HTML_DEVTOOLS_PIPE_H

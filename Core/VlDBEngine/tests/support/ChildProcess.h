// A program that a test starts as a process of its own, with its standard
// output on a pipe that the test reads: the probes and crash writers of the
// engine's tests.

#ifndef VLDBENGINE_TESTS_CHILD_PROCESS_H
#define VLDBENGINE_TESTS_CHILD_PROCESS_H

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

class CPipedChild {
 public:
  // Starts the program `arguments[0]` with all of `arguments` as its
  // arguments.
  explicit CPipedChild(const std::vector<std::string>& arguments);
  // Waits for the process unless wait() did.
  ~CPipedChild();
  CPipedChild(const CPipedChild&) = delete;
  CPipedChild& operator=(const CPipedChild&) = delete;

  bool started() const { return m_pid > 0; }
  // What the process writes on its standard output; null when it did not
  // start. After the process has ended it still yields what it wrote.
  FILE* output() const { return m_output; }
  // Sends SIGKILL; true when it was sent.
  bool kill();
  // Closes the output and waits for the process to end: its wait status
  // (-1 when it did not start).
  int wait();

 private:
  pid_t m_pid = -1;
  FILE* m_output = nullptr;
};

// True when a wait status says the process was killed by SIGKILL.
bool killedBySigkill(int status);

#endif  // VLDBENGINE_TESTS_CHILD_PROCESS_H

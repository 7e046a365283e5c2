// A program run within bounds (BoundedChildProcess.h).

#include "BoundedChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

typedef std::chrono::steady_clock tClock;

// A descriptor closed when it goes.
class CDescriptor {
 public:
  CDescriptor() = default;
  ~CDescriptor() { reset(); }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int get() const { return m_fd; }
  int* out() { return &m_fd; }
  void reset() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// The spawn attributes and file actions, freed when they go.
class CSpawnSetup {
 public:
  CSpawnSetup() {
    m_ok = posix_spawnattr_init(&m_attributes) == 0;
    m_ok = posix_spawn_file_actions_init(&m_actions) == 0 && m_ok;
  }
  ~CSpawnSetup() {
    posix_spawn_file_actions_destroy(&m_actions);
    posix_spawnattr_destroy(&m_attributes);
  }
  CSpawnSetup(const CSpawnSetup&) = delete;
  CSpawnSetup& operator=(const CSpawnSetup&) = delete;

  // Standard input from /dev/null, output and error into the pipes' write
  // ends, nothing else open; default signal handling, an empty mask and a
  // process group of its own.
  bool prepare(int output, int errors) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    return m_ok && posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&m_actions, output, 1) == 0 &&
           posix_spawn_file_actions_adddup2(&m_actions, errors, 2) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0 &&
           posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 &&
           posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
           posix_spawnattr_setflags(&m_attributes,
                                    POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP) == 0;
  }
  const posix_spawn_file_actions_t* actions() const { return &m_actions; }
  const posix_spawnattr_t* attributes() const { return &m_attributes; }

 private:
  posix_spawnattr_t m_attributes;
  posix_spawn_file_actions_t m_actions;
  bool m_ok = false;
};

std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

void limit(pid_t child, __rlimit_resource resource, u64 value) {
  const struct rlimit bound = {rlim_t(value), rlim_t(value)};
  prlimit(child, resource, &bound, nullptr);
}

// Reads what the descriptor has into `kept` up to `room` bytes, dropping
// the rest; false at its end.
bool drain(int fd, std::string* kept, u64 room, bool* overflowed) {
  char buffer[65536];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  const u64 fits = room > kept->size() ? room - kept->size() : 0;
  kept->append(buffer, size_t(std::min<u64>(fits, u64(got))));
  if (u64(got) > fits) *overflowed = true;
  return true;
}

int statusOf(int waited) { return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1; }

}  // namespace

tChildRun runBoundedChild(const std::string& path, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const tChildLimits& limits) {
  tChildRun run;
  CDescriptor outputRead, outputWrite, errorsRead, errorsWrite;
  int pipes[2][2];
  if (pipe2(pipes[0], O_CLOEXEC) != 0) return run;
  *outputRead.out() = pipes[0][0];
  *outputWrite.out() = pipes[0][1];
  if (pipe2(pipes[1], O_CLOEXEC) != 0) return run;
  *errorsRead.out() = pipes[1][0];
  *errorsWrite.out() = pipes[1][1];
  CSpawnSetup setup;
  if (!setup.prepare(outputWrite.get(), errorsWrite.get())) return run;
  std::vector<char*> argv = pointersTo(arguments), envp = pointersTo(environment);
  pid_t child = -1;
  if (posix_spawn(&child, path.c_str(), setup.actions(), setup.attributes(), argv.data(), envp.data()) != 0) return run;
  run.started = true;
  if (limits.addressSpace) limit(child, RLIMIT_AS, limits.addressSpace);
  limit(child, RLIMIT_CPU, limits.seconds + 1);
  outputWrite.reset();
  errorsWrite.reset();

  const tClock::time_point deadline = tClock::now() + std::chrono::seconds(limits.seconds);
  bool outputOpen = true, errorsOpen = true, errorsOverflowed = false;
  int waited = 0;
  bool ended = false;
  while (!ended) {
    const long left = long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tClock::now()).count());
    if (left <= 0) {
      run.timedOut = true;
      break;
    }
    if (!outputOpen && !errorsOpen) {
      // Both pipes closed: the child is ending, or has let them go.
      const pid_t done = waitpid(child, &waited, WNOHANG);
      ended = done == child;
      if (!ended) poll(nullptr, 0, int(std::min(left, 10L)));
      continue;
    }
    struct pollfd watched[2] = {{outputOpen ? outputRead.get() : -1, POLLIN, 0},
                                {errorsOpen ? errorsRead.get() : -1, POLLIN, 0}};
    if (poll(watched, 2, int(std::min(left, 1000L))) < 0 && errno != EINTR) break;
    if (outputOpen && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      outputOpen = drain(outputRead.get(), &run.output, limits.outputBytes, &run.outputCut);
      if (run.outputCut) break;
    }
    if (errorsOpen && (watched[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      errorsOpen = drain(errorsRead.get(), &run.errors, limits.errorBytes, &errorsOverflowed);
    }
  }
  if (!ended) {
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    while (waitpid(child, &waited, 0) < 0 && errno == EINTR) {
    }
  }
  run.status = ended && !run.timedOut && !run.outputCut ? statusOf(waited) : -1;
  return run;
}

// Worker processes (CIPCProcess.h) over fork, execv, waitpid and kill. The
// child between fork and exec runs only system calls on what the parent
// prepared: in a process with other threads, a lock held or memory being
// allocated by one of them at the moment of the fork would otherwise never
// be released in the child.

#include "CIPCProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <string>

#include "CCthLockGuard.h"
#include "ospAppFolders.h"

CStdVector<int> g_lostChildren;
CCthSimpleLock g_lostChildrenLock;

namespace {

constexpr const char* kSearchPathVariable = "LD_LIBRARY_PATH";
// Entries of a child's argument vector, the path included.
constexpr int kMaxArguments = 255;

// The folder that holds the library folder, resolved.
std::string applicationFolder() {
  char resolved[PATH_MAX];
  std::string folder = realpath(ospGetLibDir(), resolved) ? resolved : ospGetLibDir();
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos) folder.resize(slash == 0 ? 1 : slash);
  return folder;
}

// The application folder joins the search path once per process, appended
// after a colon unless the path already holds it.
void extendSearchPathOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::string folder = applicationFolder();
    const char* current = getenv(kSearchPathVariable);
    if (current && std::string(current).find(folder) != std::string::npos) return;
    const std::string value = current ? std::string(current) + ":" + folder : folder;
    setenv(kSearchPathVariable, value.c_str(), 1);
  });
}

// The child's side of start: only async-signal-safe system calls.
[[noreturn]] void runChild(const char* path, char* const* arguments, const char* folder, long descriptorLimit) {
  if (chdir(folder) != 0) {
    // A folder that cannot be entered leaves the child where it is; the
    // worker still starts.
  }
  if (close_range(3, ~0U, 0) != 0) {
    for (long descriptor = 3; descriptor < descriptorLimit; ++descriptor) close(int(descriptor));
  }
  execv(path, arguments);
  _exit(1);
}

// Reaps `pid` when it has ended; also true when it is no child of this
// process any more (reaped elsewhere), so that it is not waited for again.
bool reapedOrGone(pid_t pid) {
  int status = 0;
  const pid_t result = waitpid(pid, &status, WNOHANG);
  return result == pid || (result == -1 && errno == ECHILD);
}

}  // namespace

CIPCProcess::CIPCProcess() { extendSearchPathOnce(); }

CIPCProcess::~CIPCProcess() = default;

int CIPCProcess::initialize(int pid) {
  m_managed = 1;
  m_pid = pid;
  m_reaped = 0;
  return 1;
}

int CIPCProcess::initialize() {
  m_managed = 0;
  m_pid = int(getpid());
  m_reaped = 0;
  return 1;
}

int CIPCProcess::finalize() { return 1; }

int CIPCProcess::start(const char* path, ...) {
  char* arguments[kMaxArguments + 1];
  int count = 0;
  arguments[count++] = const_cast<char*>(path);
  va_list list;
  va_start(list, path);
  for (const char* argument = va_arg(list, const char*); argument; argument = va_arg(list, const char*)) {
    if (count == kMaxArguments) {
      va_end(list);
      return 0;
    }
    arguments[count++] = const_cast<char*>(argument);
  }
  va_end(list);
  arguments[count] = nullptr;
  // Everything the child needs is made before the fork.
  const std::string folder = std::string(ospGetLibDir()) + "/..";
  const long descriptorLimit = sysconf(_SC_OPEN_MAX);
  const pid_t pid = fork();
  if (pid == -1) return 0;
  if (pid == 0) runChild(path, arguments, folder.c_str(), descriptorLimit);
  m_managed = 1;
  m_pid = int(pid);
  m_reaped = 0;
  return 1;
}

int CIPCProcess::isAlive() {
  if (!m_managed) return 1;
  if (m_pid == -1 || m_reaped) return 0;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == 0) return 1;
  m_reaped = 1;
  return 0;
}

int CIPCProcess::setTerminated() {
  if (m_pid == -1) return 1;
  if (m_managed && !m_reaped) {
    CCthLockGuard<CCthSimpleLock> guard(g_lostChildrenLock);
    g_lostChildren.add(m_pid);
  }
  m_pid = -1;
  m_reaped = 0;
  return 1;
}

int CIPCProcess::terminate() {
  if (!m_managed || m_pid == -1) return 1;
  if (!m_reaped) kill(m_pid, SIGKILL);
  return setTerminated();
}

int CIPCProcess::doIdle() {
  if (!g_lostChildrenLock.tryLock()) return 0;
  g_lostChildren.removeAll([](void*, const int& pid) { return reapedOrGone(pid); }, nullptr);
  g_lostChildrenLock.unlock();
  return 1;
}

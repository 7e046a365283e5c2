// The office service (COfficeService.h): a pool of worker processes, each
// with its office suite, driven over a socket pair with a time bound on
// every exchange. The socket, not a pipe, carries the requests so that a
// worker that died fails a write instead of raising SIGPIPE in the caller.

#include "COfficeService.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "ospAppFolders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

// The Python of the system, which carries python3-uno (another Python
// first on PATH would not).
constexpr char kPython[] = "/usr/bin/python3";
constexpr char kPackages[] = "libreoffice-impress-nogui, libreoffice-writer-nogui and python3-uno";
constexpr char kTurnedOff[] = "the office service is turned off (VELMORA_OFFICE_SERVICE)";
// The installation's profile the instances start from, beside their own
// (officeworker.py makes it).
constexpr char kTemplateSuffix[] = "-template";
// The suite's first start makes its profile: longer than a call may take.
constexpr double kStartSeconds = 90;
// An instance asked to end is killed after this; the worker gives its
// suite 3 s of it to end itself.
constexpr double kEndSeconds = 5;
constexpr unsigned kMostInstances = 16;
// Bounds on a reply, which the worker makes from a document's texts.
constexpr size_t kMostFields = 1u << 20;
constexpr size_t kMostFieldBytes = 256u << 20;

thread_local std::string t_lastError;

std::string environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string encoded(const std::vector<std::string>& fields) {
  std::string message = std::to_string(fields.size()) + "\n";
  for (const std::string& field : fields) message += std::to_string(field.size()) + "\n" + field;
  return message;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

// Reads messages from the worker's socket, each exchange until a deadline.
class CMessageReader {
 public:
  explicit CMessageReader(int socket) : m_socket(socket) {}

  // One message; false on a time-out (*timedOut set), an ended or broken
  // socket or a malformed message.
  bool read(tClock::time_point deadline, std::vector<std::string>* fields, bool* timedOut) {
    fields->clear();
    *timedOut = false;
    size_t count = 0;
    if (!readNumber(deadline, &count, timedOut) || count > kMostFields) return false;
    for (size_t i = 0; i < count; ++i) {
      size_t size = 0;
      if (!readNumber(deadline, &size, timedOut) || size > kMostFieldBytes) return false;
      if (!fill(size, deadline, timedOut)) return false;
      fields->push_back(m_buffer.substr(0, size));
      m_buffer.erase(0, size);
    }
    return true;
  }

 private:
  bool readNumber(tClock::time_point deadline, size_t* number, bool* timedOut) {
    size_t end = 0;
    while ((end = m_buffer.find('\n')) == std::string::npos) {
      if (m_buffer.size() > 20 || !more(deadline, timedOut)) return false;
    }
    if (end == 0 || end > 20) return false;
    *number = 0;
    for (size_t i = 0; i < end; ++i) {
      if (m_buffer[i] < '0' || m_buffer[i] > '9') return false;
      *number = *number * 10 + size_t(m_buffer[i] - '0');
    }
    m_buffer.erase(0, end + 1);
    return true;
  }

  bool fill(size_t size, tClock::time_point deadline, bool* timedOut) {
    while (m_buffer.size() < size) {
      if (!more(deadline, timedOut)) return false;
    }
    return true;
  }

  bool more(tClock::time_point deadline, bool* timedOut) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tClock::now()).count();
      if (left <= 0) {
        *timedOut = true;
        return false;
      }
      pollfd entry = {m_socket, POLLIN, 0};
      const int ready = poll(&entry, 1, int(std::min<long long>(left, 1000)));
      if (ready < 0 && errno != EINTR) return false;
      if (ready <= 0) continue;
      char chunk[65536];
      const ssize_t got = recv(m_socket, chunk, sizeof chunk, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      m_buffer.append(chunk, size_t(got));
      return true;
    }
  }

  int m_socket;
  std::string m_buffer;
};

// False on a time-out (*timedOut set) or a broken socket.
bool sendAll(int socket, const std::string& data, tClock::time_point deadline, bool* timedOut) {
  size_t sent = 0;
  while (sent < data.size()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tClock::now()).count();
    pollfd entry = {socket, POLLOUT, 0};
    if (left <= 0) {
      *timedOut = true;
      return false;
    }
    if (poll(&entry, 1, int(left)) < 0 && errno != EINTR) return false;
    const ssize_t wrote = send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (wrote < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (wrote <= 0) return false;
    sent += size_t(wrote);
  }
  return true;
}

// Whether `program` can be run: a path to a runnable file, or a name that
// PATH finds one for, as the worker's start finds it.
bool runnable(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const std::string path = environmentText("PATH");
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string folder = end > start ? path.substr(start, end - start) : std::string(".");
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// What of the service is not installed, as a message; empty when Python,
// the worker and the suite's program are there. (The worker finds a
// missing Python bridge itself.)
std::string missingPartOf(const tOfficeServiceSettings& settings) {
  if (access(kPython, X_OK) != 0) return "the office service's worker cannot run: python3 is not installed";
  if (access(settings.worker.c_str(), R_OK) != 0)
    return "the office service's worker cannot run: no " + settings.worker;
  if (!runnable(settings.office)) return "the office suite (" + settings.office + ") is not installed";
  return std::string();
}

// Removes the sockets that the file "sockets" of a profile folder lists
// (the worker writes it before it starts the suite), then the folder: a
// killed suite leaves its sockets behind. Only sockets of the suite's name
// in a temporary folder are removed, whatever the file says.
void removeProfile(const std::string& profile) {
  std::ifstream listed(profile + "/sockets");
  for (std::string path; std::getline(listed, path);) {
    const fs::path socket(path);
    struct stat status;
    const std::string folder = socket.parent_path().string();
    if ((folder == "/tmp" || folder == "/var/tmp") && socket.filename().string().rfind("OSL_PIPE_", 0) == 0 &&
        lstat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
      unlink(path.c_str());
    }
  }
  std::error_code ignored;
  fs::remove_all(profile, ignored);
}

// Removes the profile folders ("<pid>-<letters>") that processes which are
// gone left in `root`, with their suites' sockets: a process that was
// killed could not remove its own.
void removeLeftProfiles(const std::string& root) {
  std::error_code error;
  for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const pid_t owner = pid_t(std::atol(name.c_str()));
    if (owner > 0 && name.find('-') != std::string::npos && kill(owner, 0) != 0 && errno == ESRCH) {
      removeProfile(entry->path().string());
    }
  }
}

}  // namespace

// One worker and its suite.
class COfficeService::CInstance {
 public:
  CInstance() = default;
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;
  ~CInstance() { end(); }

  bool running() const { return m_worker > 0; }
  pid_t officeGroup() const { return m_officeGroup; }

  // Starts the worker with a profile folder `profile` and waits for it to
  // be ready. False with *error; *missing when a package is not installed.
  bool start(const tOfficeServiceSettings& settings, const std::string& profile, std::string* error, bool* missing) {
    *error = missingPartOf(settings);
    *missing = !error->empty();
    if (*missing) return false;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
      *error = "the office service cannot make its socket";
      return false;
    }
    std::vector<std::string> arguments = {kPython, settings.worker, profile, settings.office,
                                          settings.profileRoot + kTemplateSuffix};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&files, sockets[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t worker = 0;
    const int spawned = posix_spawn(&worker, kPython, &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(sockets[1]);
    if (spawned != 0) {
      close(sockets[0]);
      *error = "the office service's worker cannot be started";
      return false;
    }
    m_worker = worker;
    m_socket = sockets[0];
    m_profile = profile;
    m_reader = std::make_unique<CMessageReader>(m_socket);
    std::vector<std::string> ready;
    bool timedOut = false;
    const auto deadline =
        tClock::now() + std::chrono::duration_cast<tClock::duration>(std::chrono::duration<double>(kStartSeconds));
    if (!m_reader->read(deadline, &ready, &timedOut) || ready.empty()) {
      kill();
      *error = timedOut ? "the office suite did not start within " + secondsText(kStartSeconds) + " s"
                        : "the office service's worker ended before it was ready";
      return false;
    }
    if (ready[0] != "ready" || ready.size() != 3) {
      *missing = ready[0] == "missing";
      *error = ready.size() > 1 ? ready[1] : "the office suite did not start";
      kill();
      return false;
    }
    m_officeGroup = pid_t(std::atol(ready[2].c_str()));
    return true;
  }

  // One exchange within `seconds`. On a time-out, a broken socket or a
  // broken bridge (the worker's "broken" answer) the instance is killed.
  // *gone when the worker had ended before the request, which a fresh
  // instance may then serve.
  bool request(const std::vector<std::string>& fields, double seconds, std::vector<std::string>* reply,
               std::string* error, bool* gone) {
    *gone = false;
    int status = 0;
    if (waitpid(m_worker, &status, WNOHANG) == m_worker) {
      // The worker ended while idle (killed with its suite, as a whole
      // process group may be).
      m_worker = 0;
      kill();
      *gone = true;
      *error = "the office service's worker ended between calls";
      return false;
    }
    const auto deadline =
        tClock::now() + std::chrono::duration_cast<tClock::duration>(std::chrono::duration<double>(seconds));
    bool timedOut = false;
    std::vector<std::string> answer;
    if (!sendAll(m_socket, encoded(fields), deadline, &timedOut) || !m_reader->read(deadline, &answer, &timedOut) ||
        answer.empty()) {
      kill();
      *error = timedOut ? "the office suite did not answer within " + secondsText(seconds) +
                              " s; its instance was stopped and a fresh one serves the next call"
                        : "the office suite ended during the call; a fresh instance serves the next call";
      return false;
    }
    if (answer[0] == "ok") {
      reply->assign(answer.begin() + 1, answer.end());
      return true;
    }
    *error = answer.size() > 1 ? answer[1] : "the office suite failed";
    // The worker ends after a broken bridge.
    if (answer[0] == "broken") kill();
    return false;
  }

  // Asks the worker to end: its input reaches its end, and it ends the
  // suite as the suite ends itself. Returns at once; end waits for it.
  void askToEnd() {
    if (m_socket >= 0) shutdown(m_socket, SHUT_WR);
  }

  // Ends the instance as askToEnd does and waits for the worker, which
  // leaves once its suite has ended, for at most kEndSeconds; then kills
  // what is left of both process groups, as kill does.
  void end() {
    askToEnd();
    if (m_socket >= 0) {
      const auto deadline =
          tClock::now() + std::chrono::duration_cast<tClock::duration>(std::chrono::duration<double>(kEndSeconds));
      // The worker's end closes its side of the socket.
      char ignored[4096];
      for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - tClock::now()).count();
        pollfd entry = {m_socket, POLLIN, 0};
        if (left <= 0 || (poll(&entry, 1, int(left)) < 0 && errno != EINTR)) break;
        if (entry.revents == 0) continue;
        const ssize_t got = recv(m_socket, ignored, sizeof ignored, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) break;
      }
    }
    kill();
  }

  // Kills both process groups, reaps the worker and removes the profile
  // with the sockets the suite left.
  void kill() {
    if (m_officeGroup > 0) ::kill(-m_officeGroup, SIGKILL);
    if (m_worker > 0) {
      ::kill(-m_worker, SIGKILL);
      int status = 0;
      while (waitpid(m_worker, &status, 0) < 0 && errno == EINTR) {
      }
    }
    if (m_socket >= 0) close(m_socket);
    if (!m_profile.empty()) removeProfile(m_profile);
    m_worker = 0;
    m_officeGroup = 0;
    m_socket = -1;
    m_profile.clear();
    m_reader.reset();
  }

  bool busy = false;

 private:
  pid_t m_worker = 0;
  pid_t m_officeGroup = 0;
  int m_socket = -1;
  std::string m_profile;
  std::unique_ptr<CMessageReader> m_reader;
};

tOfficeServiceSettings tOfficeServiceSettings::fromEnvironment() {
  tOfficeServiceSettings settings;
  const std::string enabled = environmentText("VELMORA_OFFICE_SERVICE");
  settings.enabled = enabled != "off" && enabled != "0" && enabled != "no";
  const double seconds = std::atof(environmentText("VELMORA_OFFICE_TIME_LIMIT").c_str());
  if (seconds > 0 && std::isfinite(seconds)) settings.timeLimitSeconds = seconds;
  const long instances = std::atol(environmentText("VELMORA_OFFICE_INSTANCES").c_str());
  if (instances > 0) settings.instances = unsigned(std::min<long>(instances, kMostInstances));
  settings.worker = environmentText("VELMORA_OFFICE_WORKER");
  if (!environmentText("VELMORA_OFFICE_PROGRAM").empty()) settings.office = environmentText("VELMORA_OFFICE_PROGRAM");
  return settings;
}

COfficeService::COfficeService(tOfficeServiceSettings settings) {
  if (settings.worker.empty()) settings.worker = std::string(ospGetLibDir()) + "/OfficeService/officeworker.py";
  if (settings.profileRoot.empty()) settings.profileRoot = std::string(ospGetAppDataDir()) + "/office";
  settings.instances = std::clamp(settings.instances, 1u, kMostInstances);
  m_settings = std::move(settings);
}

COfficeService::~COfficeService() { stop(); }

COfficeService& COfficeService::shared() {
  static COfficeService service(tOfficeServiceSettings::fromEnvironment());
  return service;
}

const std::string& COfficeService::lastError() { return t_lastError; }

void COfficeService::clearLastError() { t_lastError.clear(); }

bool COfficeService::call(const std::vector<std::string>& request, std::vector<std::string>* reply,
                          std::string* error) {
  std::string message;
  bool answered = false, gone = true;
  // A worker that ended while its instance was idle costs no call: a fresh
  // instance takes it, once. (A suite that ended while idle fails the
  // next call, which finds its bridge broken.)
  for (int attempt = 0; attempt < 2 && gone && !answered; ++attempt) {
    double seconds = 0;
    gone = false;
    CInstance* instance = acquire(&message, &seconds);
    if (!instance) break;
    answered = instance->request(request, seconds, reply, &message, &gone);
    release(instance);
  }
  if (!answered) t_lastError = message;
  if (error) *error = message;
  return answered;
}

COfficeService::CInstance* COfficeService::acquire(std::string* error, double* seconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  *seconds = m_settings.timeLimitSeconds;
  if (!m_settings.enabled) {
    *error = kTurnedOff;
    return nullptr;
  }
  CInstance* chosen = nullptr;
  m_freed.wait(lock, [&] {
    if (!m_unavailable.empty()) return true;
    for (const auto& instance : m_instances) {
      if (!instance->busy && (!chosen || instance->running())) chosen = instance.get();
    }
    if (!chosen && m_instances.size() < m_settings.instances) {
      m_instances.push_back(std::make_unique<CInstance>());
      chosen = m_instances.back().get();
    }
    return chosen != nullptr;
  });
  if (!m_unavailable.empty()) {
    *error = m_unavailable;
    return nullptr;
  }
  chosen->busy = true;
  if (chosen->running()) return chosen;
  // Started outside the lock: a start takes seconds, and other instances
  // serve meanwhile.
  const tOfficeServiceSettings settings = m_settings;
  const bool first = m_starts++ == 0;
  lock.unlock();
  std::error_code ignored;
  if (fs::create_directories(settings.profileRoot, ignored) || first) removeLeftProfiles(settings.profileRoot);
  chmod(settings.profileRoot.c_str(), 0700);
  // A folder no other instance has, of this process or another: the suite
  // joins an instance that runs with the same profile instead of starting.
  std::string profile = settings.profileRoot + "/" + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(profile.data())) {
    lock.lock();
    *error = "the office service cannot make a profile folder in " + settings.profileRoot;
    chosen->busy = false;
    m_freed.notify_all();
    return nullptr;
  }
  bool missing = false;
  const bool started = chosen->start(settings, profile, error, &missing);
  lock.lock();
  if (started) return chosen;
  if (missing) m_unavailable = *error + " (the office service needs " + kPackages + ")";
  if (missing) *error = m_unavailable;
  chosen->busy = false;
  m_freed.notify_all();
  return nullptr;
}

void COfficeService::release(CInstance* instance) {
  std::lock_guard<std::mutex> lock(m_mutex);
  instance->busy = false;
  m_freed.notify_all();
}

std::string COfficeService::version() {
  std::vector<std::string> reply;
  if (!call({"version"}, &reply) || reply.empty()) return std::string();
  return reply[0];
}

bool COfficeService::available() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_settings.enabled) {
    t_lastError = kTurnedOff;
    return false;
  }
  if (m_unavailable.empty()) {
    const std::string missing = missingPartOf(m_settings);
    if (missing.empty()) return true;
    m_unavailable = missing + " (the office service needs " + kPackages + ")";
  }
  t_lastError = m_unavailable;
  return false;
}

void COfficeService::stop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // A busy instance is its caller's until the call returns.
  m_freed.wait(lock, [&] {
    for (const auto& instance : m_instances) {
      if (instance->busy) return false;
    }
    return true;
  });
  // All are asked first, so that their suites end side by side.
  for (const auto& instance : m_instances) instance->askToEnd();
  m_instances.clear();
}

std::vector<pid_t> COfficeService::officeGroups() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<pid_t> groups;
  for (const auto& instance : m_instances) {
    if (instance->running() && instance->officeGroup() > 0) groups.push_back(instance->officeGroup());
  }
  return groups;
}

tOfficeServiceSettings COfficeService::settings() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_settings;
}

void COfficeService::setSettings(const tOfficeServiceSettings& settings) {
  stop();
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::string worker = m_settings.worker, profileRoot = m_settings.profileRoot;
  m_settings = settings;
  if (m_settings.worker.empty()) m_settings.worker = worker;
  if (m_settings.profileRoot.empty()) m_settings.profileRoot = profileRoot;
  m_settings.instances = std::clamp(m_settings.instances, 1u, kMostInstances);
  m_unavailable.clear();
}

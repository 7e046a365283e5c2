// The browser's process, its pipe and the protocol exchanges of a page:
// a reader thread hands replies to the callers awaiting them by ID and
// keeps the page events the callers wait for (a loader's "load" lifecycle
// event, a page's crash or detach).

#include "HeadlessBrowser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>

#include "CCthOutsideWait.h"

extern char** environ;

using nlohmann::json;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kJpegQuality = 85;
// A screenshot of a large page in base64 stays far below this.
constexpr size_t kMaxMessage = 64u << 20;
// A browser that does not open or close a context within this time has
// hung.
constexpr std::chrono::seconds kCloseTime(3);
constexpr char kClosedProxy[] = "http://127.0.0.1:9";
// Every page read from a file has the one origin of files: what such a
// page can store is kept under this key.
constexpr char kFileStorageKey[] = "file:///";
// The browser reads the pipe at descriptor 3 and writes it at 4.
constexpr int kBrowserReads = 3, kBrowserWrites = 4;

std::string stringMember(const json& object, const char* key) {
  if (!object.is_object()) return std::string();
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The number `key` of `object`, 0 when it has none.
double numberMember(const json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto found = object.find(key);
  return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

constexpr char kProfilePrefix[] = "velmora-browser-";
// The file in a profile folder that its owner holds locked while it lives.
constexpr char kOwnerLock[] = "owner.lock";

// Whether the owner of the profile folder `folder`, named for the process
// `owner`, has ended: its lock can be taken. The lock, not the process ID,
// tells: an ID is given again to another process, and an owner in another
// process namespace that shares the temporary folder has an ID this one
// does not know. A folder without the lock (an owner between making the
// folder and locking it) is its owner's while that process lives.
bool ownerHasEnded(const std::filesystem::path& folder, long owner) {
  const int lock = open((folder / kOwnerLock).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (lock < 0) return errno == ENOENT && owner > 0 && kill(pid_t(owner), 0) != 0 && errno == ESRCH;
  const bool free = flock(lock, LOCK_EX | LOCK_NB) == 0;
  close(lock);
  return free;
}

// Removes a profile folder, and the folder of the full browser's
// single-instance socket that the profile links to: the browser makes it
// in the temporary folder and removes it only when it quits by itself, so
// that every browser killed would leave one behind.
void removeProfileFolder(const std::filesystem::path& profile) {
  std::error_code failed;
  const std::filesystem::path socket = std::filesystem::read_symlink(profile / "SingletonSocket", failed);
  if (!failed && socket.is_absolute() && socket.filename() == "SingletonSocket" &&
      socket.parent_path().filename().string().rfind("org.chromium.Chromium.", 0) == 0) {
    std::filesystem::remove_all(socket.parent_path(), failed);
  }
  std::filesystem::remove_all(profile, failed);
}

// Removes the profile folders in `base` of owners that ended without
// removing theirs (a process that ends by _exit or a signal runs no
// destructor; its browser quits at the closed pipe, its folder stays).
void removeProfilesOfEndedOwners(const std::string& base) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(base, failed)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kProfilePrefix, 0) != 0) continue;
    const long owner = std::strtol(name.c_str() + std::strlen(kProfilePrefix), nullptr, 10);
    if (!ownerHasEnded(entry.path(), owner)) continue;
    removeProfileFolder(entry.path());
  }
}

// A new profile folder in the temporary folder, named for this process, in
// *profile, and the descriptor that holds its lock; -1 when either fails.
// The lock is taken under another name and then given its own, so that no
// other process sees the lock file before it is held.
int makeProfileFolder(std::string* profile) {
  const char* given = std::getenv("TMPDIR");
  const std::string base = given && *given == '/' ? given : "/tmp";
  removeProfilesOfEndedOwners(base);
  std::string pattern = base + "/" + kProfilePrefix + std::to_string(getpid()) + "-XXXXXX";
  profile->clear();
  if (!mkdtemp(pattern.data())) return -1;
  const std::string taking = pattern + "/" + kOwnerLock + ".new";
  const int lock = open(taking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) == 0 &&
      rename(taking.c_str(), (pattern + "/" + kOwnerLock).c_str()) == 0) {
    *profile = pattern;
    return lock;
  }
  if (lock >= 0) close(lock);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return -1;
}

// The programs tried in turn. The browser's lean headless build (Debian's
// chromium-headless-shell) has none of the full browser's windows and
// per-profile services, so that it opens a context and its page several
// times faster and draws a page in a third of the time; the full browser
// serves where it is not installed.
constexpr const char* kBrowserPrograms[] = {"chromium-headless-shell", "chromium"};

std::vector<std::string> browserArguments(const char* program, const std::string& profile,
                                          const tBrowserLimits& limits) {
  std::vector<std::string> arguments = headlessBrowserArguments(profile);
  arguments.front() = program;
  // The lean build hints glyphs fully unless told, which draws text wider
  // than the full browser does (lines break elsewhere); with the full
  // browser's slight hinting both draw the same pictures.
  arguments.push_back("--font-render-hinting=slight");
  arguments.push_back("--remote-debugging-pipe");
  // Frames stay paced at the display's rate: unpaced, a screenshot comes
  // some 13 ms sooner, but the compositor spins between frames, an eighth
  // of the browser's processor time, which the other files of a run lack.
  arguments.push_back("--js-flags=--max-old-space-size=" + std::to_string(limits.heapMegabytes));
  // A local page's tab is kept for the next page (resetForNextPage): the
  // page left must end before its storage is cleared. A page kept in the
  // back/forward cache would live on; and with a new frame for every
  // document (the render-document mode) the page left runs its pagehide
  // and unload handlers after the blank page has committed, so that they
  // may write after the clearing (the window's name a pagehide handler
  // sets reaches the next page); in the frame kept they run before the
  // blank page commits.
  arguments.push_back("--disable-features=BackForwardCache,RenderDocument");
  arguments.push_back("about:blank");
  return arguments;
}

// `fd` moved above the descriptors the browser is given, so that the
// spawn's duplications never meet a descriptor already in place.
int movedHigh(int fd) {
  const int high = fcntl(fd, F_DUPFD_CLOEXEC, kBrowserWrites + 1);
  close(fd);
  return high;
}

bool makePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  ends[0] = movedHigh(ends[0]);
  ends[1] = movedHigh(ends[1]);
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  if (ends[0] >= 0) close(ends[0]);
  if (ends[1] >= 0) close(ends[1]);
  return false;
}

// Runs the browser in a process group of its own, reading `reads` and
// writing `writes`; its own messages go nowhere.
pid_t spawnBrowser(const std::vector<std::string>& arguments, int reads, int writes) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, reads, kBrowserReads);
  posix_spawn_file_actions_adddup2(&files, writes, kBrowserWrites);
  pid_t browser = 0;
  const int spawned = posix_spawnp(&browser, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? browser : 0;
}

// The first of the browser programs that starts, or 0.
pid_t spawnFirstBrowser(const std::string& profile, const tBrowserLimits& limits, int reads, int writes) {
  for (const char* program : kBrowserPrograms) {
    if (const pid_t browser = spawnBrowser(browserArguments(program, profile, limits), reads, writes)) return browser;
  }
  return 0;
}

bool base64Decode(const std::string& text, std::string* bytes) {
  static const auto valueOf = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  bytes->clear();
  bytes->reserve(text.size() / 4 * 3);
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const int value = valueOf(c);
    if (value < 0) return false;
    bits = (bits << 6) | unsigned(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes->push_back(char((bits >> count) & 0xFF));
    }
  }
  return !bytes->empty();
}

}  // namespace

std::vector<std::string> headlessBrowserArguments(const std::string& profile) {
  std::vector<std::string> arguments = {
      "chromium",
      "--headless",
      "--disable-gpu",
      "--hide-scrollbars",
      "--mute-audio",
      "--no-first-run",
      "--disable-extensions",
      "--disable-background-networking",
      "--disable-sync",
      "--window-size=" + std::to_string(kWidth) + "," + std::to_string(kHeight),
      "--user-data-dir=" + profile,
  };
  // The browser refuses its sandbox to the super-user.
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  return arguments;
}

CHeadlessBrowser::CHeadlessBrowser(const tBrowserLimits& limits)
    : m_limits(limits), m_pageSeconds(limits.pageSeconds) {}

CHeadlessBrowser::~CHeadlessBrowser() {
  beginEnd();
  std::lock_guard<std::mutex> lifecycle(m_lifecycle);
  reap();
}

void CHeadlessBrowser::beginEnd() {
  {
    std::lock_guard<std::mutex> state(m_state);
    m_stopping = true;
  }
  m_changed.notify_all();
  {
    std::lock_guard<std::mutex> lifecycle(m_lifecycle);
    killGroup();
  }
  // Joined after the kill: a preparer in the middle of a call then finds
  // its browser gone and leaves the rest of the end to the destructor,
  // instead of awaiting the browser itself before the next one is killed.
  if (m_preparer.joinable()) m_preparer.join();
}

void CHeadlessBrowser::setPageSeconds(int seconds) {
  if (seconds > 0) m_pageSeconds = seconds;
}

void CHeadlessBrowser::holdForFork() {
  m_lifecycle.lock();
  m_sending.lock();
  m_state.lock();
}

void CHeadlessBrowser::releaseAfterFork(bool inChild) {
  if (inChild) {
    // The parent's threads are not in the child: its reader is let go,
    // its pages and tabs forgotten, the wait of its callers remade, and
    // the child's copies of the pipe closed.
    if (m_reader.joinable()) m_reader.detach();
    if (m_preparer.joinable()) m_preparer.detach();
    m_spares.clear();
    m_sparesWanted = 0;
    m_localDrawing = 0;
    m_closing.clear();
    m_pipe.reset();
    m_pid = 0;
    m_killed = false;
    // The parent holds the lock of its profile on its own descriptor.
    if (m_profileLock >= 0) close(m_profileLock);
    m_profileLock = -1;
    m_profile.clear();
    m_alive = false;
    ++m_generation;
    m_awaited.clear();
    m_replies.clear();
    m_watched.clear();
    m_loaded.clear();
    m_lost.clear();
    m_tabsOpen = 0;
    new (&m_changed) std::condition_variable();
  }
  m_state.unlock();
  m_sending.unlock();
  m_lifecycle.unlock();
}

pid_t CHeadlessBrowser::processId() const { return m_pid; }

unsigned CHeadlessBrowser::starts() const { return m_starts; }

int CHeadlessBrowser::pagesOpen() const {
  std::lock_guard<std::mutex> state(m_state);
  return m_tabsOpen;
}

bool CHeadlessBrowser::ensureRunning(unsigned* generation) {
  std::lock_guard<std::mutex> lifecycle(m_lifecycle);
  {
    std::lock_guard<std::mutex> state(m_state);
    if (m_stopping) return false;
    if (m_alive) {
      *generation = m_generation;
      return true;
    }
  }
  reap();
  return start(generation);
}

// REQUIRES: m_lifecycle held, no browser running.
bool CHeadlessBrowser::start(unsigned* generation) {
  int toBrowser[2], fromBrowser[2];
  if (!makePipe(toBrowser)) return false;
  if (!makePipe(fromBrowser)) {
    close(toBrowser[0]);
    close(toBrowser[1]);
    return false;
  }
  m_profileLock = makeProfileFolder(&m_profile);
  const pid_t browser = m_profileLock < 0 ? 0 : spawnFirstBrowser(m_profile, m_limits, toBrowser[0], fromBrowser[1]);
  close(toBrowser[0]);
  close(fromBrowser[1]);
  auto pipe = std::make_unique<CDevToolsPipe>(toBrowser[1], fromBrowser[0], kMaxMessage);
  if (!browser) {
    removeProfile();
    return false;
  }
  m_pid = browser;
  ++m_starts;
  CDevToolsPipe* const reading = pipe.get();
  {
    std::lock_guard<std::mutex> sending(m_sending);
    m_pipe = std::move(pipe);
  }
  {
    std::lock_guard<std::mutex> state(m_state);
    *generation = ++m_generation;
    m_alive = true;
    m_loaded.clear();
    m_lost.clear();
  }
  m_reader = std::thread(&CHeadlessBrowser::readMessages, this, reading, *generation);
  return true;
}

void CHeadlessBrowser::reap() {
  killGroup();
  awaitGroup();
}

// REQUIRES: m_lifecycle held. The kill closes the pipe once the whole group
// has gone, which ends the reader.
void CHeadlessBrowser::killGroup() {
  const pid_t browser = m_pid;
  if (!browser || m_killed) return;
  {
    std::lock_guard<std::mutex> state(m_state);
    m_alive = false;
    ++m_generation;
    m_spares.clear();
  }
  m_changed.notify_all();
  kill(-browser, SIGKILL);
  m_killed = true;
}

// REQUIRES: m_lifecycle held, the group killed.
void CHeadlessBrowser::awaitGroup() {
  const pid_t browser = m_pid;
  if (!browser) return;
  if (m_reader.joinable()) m_reader.join();
  while (waitpid(browser, nullptr, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> sending(m_sending);
    m_pipe.reset();
  }
  removeProfile();
  m_pid = 0;
  m_killed = false;
}

void CHeadlessBrowser::removeProfile() {
  if (m_profileLock < 0) return;
  removeProfileFolder(m_profile);
  // Unlocked only once the folder is gone, so that no other process
  // removes it meanwhile.
  close(m_profileLock);
  m_profileLock = -1;
  m_profile.clear();
}

void CHeadlessBrowser::restart(unsigned generation) {
  std::lock_guard<std::mutex> lifecycle(m_lifecycle);
  {
    std::lock_guard<std::mutex> state(m_state);
    // A call that failed because the object ends is no hang: the end
    // kills the browser together with the others of its set.
    if (m_generation != generation || m_stopping) return;
  }
  reap();
}

void CHeadlessBrowser::readMessages(CDevToolsPipe* pipe, unsigned generation) {
  std::string text;
  for (;;) {
    // The pipe ends when the browser does; the deadline only bounds one
    // wait (a browser that says nothing while it is idle is well), after
    // which a reader whose browser was replaced ends even if some helper
    // still holds the pipe open.
    const CDevToolsPipe::tReceived received = pipe->receive(tClock::now() + std::chrono::seconds(1), &text);
    if (received == CDevToolsPipe::tReceived::kClosed) break;
    if (received == CDevToolsPipe::tReceived::kTimedOut) {
      std::lock_guard<std::mutex> state(m_state);
      if (m_generation != generation) break;
      continue;
    }
    const json message = json::parse(text, nullptr, false);
    if (message.is_object()) record(message, generation);
  }
  {
    std::lock_guard<std::mutex> state(m_state);
    if (m_generation == generation) m_alive = false;
  }
  m_changed.notify_all();
}

void CHeadlessBrowser::record(const json& message, unsigned generation) {
  {
    std::lock_guard<std::mutex> state(m_state);
    if (m_generation != generation) return;
    const auto id = message.find("id");
    if (id != message.end()) {
      if (id->is_number_integer() && m_awaited.count(id->get<int>())) m_replies[id->get<int>()] = message;
    } else {
      const std::string method = stringMember(message, "method");
      const json& params = message.contains("params") ? message["params"] : message;
      // Only the sessions of pages being drawn are followed, so that
      // the events of frames and closed pages are not kept.
      const bool crashed = method == "Inspector.targetCrashed" || method == "Inspector.detached";
      const std::string session = stringMember(method == "Target.detachedFromTarget" ? params : message, "sessionId");
      if (!m_watched.count(session)) return;
      if (method == "Page.lifecycleEvent" && stringMember(params, "name") == "load") {
        m_loaded[stringMember(params, "loaderId")] = session;
      } else if (crashed || method == "Target.detachedFromTarget") {
        m_lost.insert(session);
      } else {
        return;
      }
    }
  }
  m_changed.notify_all();
}

bool CHeadlessBrowser::call(const char* method, const json& params, const std::string& session,
                            tClock::time_point deadline, unsigned generation, json* result) {
  const int id = send(method, params, session, generation);
  return id && awaitReply(id, deadline, generation, result);
}

bool CHeadlessBrowser::callAll(const std::vector<tCall>& calls, const std::string& session,
                               tClock::time_point deadline, unsigned generation) {
  std::vector<int> ids;
  for (const tCall& each : calls) {
    const int id = send(each.method, each.params, session, generation);
    if (!id) break;
    ids.push_back(id);
  }
  // Every reply sent for is awaited, so that none is left kept.
  bool answered = ids.size() == calls.size();
  json result;
  for (int id : ids) answered = awaitReply(id, deadline, generation, &result) && answered;
  return answered;
}

int CHeadlessBrowser::send(const char* method, const json& params, const std::string& session, unsigned generation) {
  json message = {{"method", method}, {"params", params}};
  if (!session.empty()) message["sessionId"] = session;
  int id = 0;
  {
    std::lock_guard<std::mutex> state(m_state);
    if (!m_alive || m_generation != generation) return 0;
    id = ++m_lastId;
    m_awaited.insert(id);
  }
  message["id"] = id;
  bool sent = false;
  {
    std::lock_guard<std::mutex> sending(m_sending);
    sent = m_pipe && m_pipe->send(message.dump());
  }
  if (sent) return id;
  std::lock_guard<std::mutex> state(m_state);
  m_awaited.erase(id);
  return 0;
}

bool CHeadlessBrowser::awaitReply(int id, tClock::time_point deadline, unsigned generation, json* result) {
  std::unique_lock<std::mutex> state(m_state);
  m_changed.wait_until(state, deadline,
                       [&] { return m_replies.count(id) || !m_alive || m_generation != generation || m_stopping; });
  m_awaited.erase(id);
  const auto reply = m_replies.find(id);
  if (reply == m_replies.end()) return false;
  const auto answer = reply->second.find("result");
  const bool answered = answer != reply->second.end() && answer->is_object();
  if (answered) *result = *answer;
  m_replies.erase(reply);
  return answered;
}

bool CHeadlessBrowser::waitForLoad(const std::string& loader, const std::string& session, tClock::time_point deadline,
                                   unsigned generation) {
  std::unique_lock<std::mutex> state(m_state);
  m_changed.wait_until(state, deadline, [&] {
    return m_loaded.count(loader) || m_lost.count(session) || !m_alive || m_generation != generation || m_stopping;
  });
  return m_loaded.count(loader) && !m_lost.count(session);
}

void CHeadlessBrowser::watch(const std::string& session, bool watched) {
  std::lock_guard<std::mutex> state(m_state);
  if (watched) {
    m_watched.insert(session);
    return;
  }
  m_watched.erase(session);
  m_lost.erase(session);
  forgetLoads(session);
}

// REQUIRES: m_state held.
void CHeadlessBrowser::forgetLoads(const std::string& session) {
  std::erase_if(m_loaded, [&](const auto& loaded) { return loaded.second == session; });
}

bool CHeadlessBrowser::openPage(bool local, tClock::time_point deadline, unsigned generation, tOpenPage* page) {
  *page = tOpenPage();
  page->local = local;
  page->generation = generation;
  json params = json::object();
  if (local) params["proxyServer"] = kClosedProxy;
  json result;
  if (!call("Target.createBrowserContext", params, "", std::min(deadline, tClock::now() + kCloseTime), generation,
            &result)) {
    return false;
  }
  page->context = stringMember(result, "browserContextId");
  bool ready = call("Target.createTarget", {{"url", "about:blank"}, {"browserContextId", page->context}}, "", deadline,
                    generation, &result);
  page->target = stringMember(result, "targetId");
  ready = ready &&
          call("Target.attachToTarget", {{"targetId", page->target}, {"flatten", true}}, "", deadline, generation, &result);
  if (ready) {
    page->session = stringMember(result, "sessionId");
    watch(page->session, true);
  }
  const json metrics = {{"width", kWidth}, {"height", kHeight}, {"deviceScaleFactor", 1}, {"mobile", false}};
  // The page's set-up goes out at once: the browser handles a session's
  // calls in the order sent, and no reply is needed before the next.
  ready = ready && callAll({{"Page.enable", json::object()},
                            {"Page.setLifecycleEventsEnabled", {{"enabled", true}}},
                            {"Emulation.setDeviceMetricsOverride", metrics}},
                           page->session, deadline, generation);
  if (ready) return true;
  if (!closePage(*page)) restart(generation);
  return false;
}

bool CHeadlessBrowser::drawPage(const tOpenPage& page, const std::string& url, unsigned side,
                                tClock::time_point deadline, std::string* jpeg) {
  json result;
  if (!call("Page.navigate", {{"url", url}}, page.session, deadline, page.generation, &result) ||
      !stringMember(result, "errorText").empty() ||
      !waitForLoad(stringMember(result, "loaderId"), page.session, deadline, page.generation)) {
    return false;
  }
  json screenshot = {{"format", "jpeg"}, {"quality", kJpegQuality}};
  if (side > 0 && side < unsigned(kWidth)) {
    // A clip is placed on the document, not the window: it goes where the
    // page has scrolled to, so that the picture shows what the window does.
    if (!call("Page.getLayoutMetrics", json::object(), page.session, deadline, page.generation, &result)) return false;
    const json& view = result.contains("cssVisualViewport") ? result["cssVisualViewport"] : result;
    screenshot["clip"] = {{"x", numberMember(view, "pageX")},
                          {"y", numberMember(view, "pageY")},
                          {"width", kWidth},
                          {"height", kHeight},
                          {"scale", double(side) / kWidth}};
  }
  return call("Page.captureScreenshot", screenshot, page.session, deadline, page.generation, &result) &&
         base64Decode(stringMember(result, "data"), jpeg);
}

bool CHeadlessBrowser::resetForNextPage(const tOpenPage& page) {
  const tClock::time_point deadline = tClock::now() + kCloseTime;
  json result;
  // The document left first, so that nothing of it runs on: its timers,
  // its workers and its handlers of the leaving have ended once the blank
  // page has loaded.
  const bool left = call("Page.navigate", {{"url", "about:blank"}}, page.session, deadline, page.generation, &result) &&
                    waitForLoad(stringMember(result, "loaderId"), page.session, deadline, page.generation);
  {
    std::lock_guard<std::mutex> state(m_state);
    forgetLoads(page.session);
  }
  // A window the page opened, or a shared worker it started, lives on in
  // the context and could write after the clearing: such a context goes.
  if (!left || !call("Target.getTargets", json::object(), "", deadline, page.generation, &result)) return false;
  const json& targets = result.contains("targetInfos") ? result["targetInfos"] : result;
  for (const json& target : targets) {
    if (stringMember(target, "browserContextId") == page.context && stringMember(target, "targetId") != page.target) {
      return false;
    }
  }
  // The storage of files (local and session storage, IndexedDB, Cache
  // Storage, cookies and the rest the browser keeps for an origin), the
  // tab's history and the window's name, which outlives its documents.
  return callAll({{"Storage.clearDataForStorageKey", {{"storageKey", kFileStorageKey}, {"storageTypes", "all"}}},
                  {"Page.resetNavigationHistory", json::object()},
                  {"Runtime.evaluate", {{"expression", "window.name = ''"}}}},
                 page.session, deadline, page.generation);
}

bool CHeadlessBrowser::closePage(const tOpenPage& page) {
  if (!page.session.empty()) watch(page.session, false);
  json result;
  return call("Target.disposeBrowserContext", {{"browserContextId", page.context}}, "", tClock::now() + kCloseTime,
              page.generation, &result);
}

bool CHeadlessBrowser::takeSpare(bool local, unsigned generation, tOpenPage* page) {
  std::optional<tOpenPage> taken;
  std::vector<tOpenPage> kept, unusable;
  {
    std::lock_guard<std::mutex> state(m_state);
    for (tOpenPage& spare : m_spares) {
      if (spare.generation != generation) continue;  // its browser is gone
      if (spare.local != local || m_lost.count(spare.session)) {
        unusable.push_back(std::move(spare));
      } else if (!taken) {
        taken = std::move(spare);
      } else {
        kept.push_back(std::move(spare));
      }
    }
    m_spares.swap(kept);
  }
  for (const tOpenPage& spare : unusable) closePage(spare);
  if (!taken) return false;
  *page = std::move(*taken);
  return true;
}

bool CHeadlessBrowser::answers(unsigned generation) {
  json result;
  return call("Browser.getVersion", json::object(), "", tClock::now() + kCloseTime, generation, &result);
}

void CHeadlessBrowser::askForSpare(const tOpenPage& drawing) {
  {
    std::lock_guard<std::mutex> state(m_state);
    m_spareLocal = drawing.local;
    m_spareGeneration = drawing.generation;
    // Each page drawing now draws a next one: as many spares.
    m_sparesWanted = unsigned(m_tabsOpen);
    if (drawing.local) ++m_localDrawing;
    startPreparer();
  }
  m_changed.notify_all();
}

// REQUIRES: m_state held.
bool CHeadlessBrowser::sparesShort() const {
  // The local pages drawing now come back as spares once cleared.
  const size_t coming = m_spareLocal ? size_t(m_localDrawing) : 0;
  return m_spares.size() + coming < m_sparesWanted;
}

// REQUIRES: m_state held.
void CHeadlessBrowser::startPreparer() {
  if (!m_preparer.joinable()) m_preparer = std::thread(&CHeadlessBrowser::prepareSpares, this);
}

void CHeadlessBrowser::giveBack(tOpenPage page, bool cleared) {
  {
    std::lock_guard<std::mutex> state(m_state);
    if (page.local) --m_localDrawing;
    const bool wanted = cleared && page.local == m_spareLocal && page.generation == m_generation &&
                        m_spares.size() < size_t(m_limits.maxTabs);
    if (wanted) {
      m_spares.push_back(std::move(page));
    } else {
      m_closing.push_back(std::move(page));
      startPreparer();
    }
  }
  m_changed.notify_all();
}

void CHeadlessBrowser::prepareSpares() {
  std::unique_lock<std::mutex> state(m_state);
  for (;;) {
    m_changed.wait(state, [&] { return m_stopping || !m_closing.empty() || sparesShort(); });
    if (m_stopping) return;
    // A spare short keeps a caller waiting on its page, a context left
    // open does not: spares first.
    if (sparesShort()) {
      openSpare(state);
      continue;
    }
    std::vector<tOpenPage> closing;
    closing.swap(m_closing);
    state.unlock();
    // A browser that cannot close a context has hung: the next page
    // gets a new one.
    for (const tOpenPage& page : closing) {
      if (!closePage(page)) restart(page.generation);
    }
    state.lock();
  }
}

void CHeadlessBrowser::openSpare(std::unique_lock<std::mutex>& state) {
  const bool local = m_spareLocal;
  const unsigned generation = m_spareGeneration;
  // Spares are asked again by the next page of a new browser, and after a
  // failure, so that the preparer does not try in a loop.
  if (!m_alive || m_generation != generation) {
    m_sparesWanted = 0;
    return;
  }
  state.unlock();
  tOpenPage page;
  // A browser that fails here is the next page's to find and replace.
  const bool opened = openPage(local, tClock::now() + std::chrono::seconds(m_pageSeconds.load()), generation, &page);
  state.lock();
  if (!opened) {
    m_sparesWanted = 0;
    return;
  }
  if (m_generation == generation && m_spareLocal == local && sparesShort()) {
    m_spares.push_back(std::move(page));
    return;
  }
  state.unlock();
  closePage(page);
  state.lock();
}

void CHeadlessBrowser::takeTab() {
  std::unique_lock<std::mutex> state(m_state);
  m_changed.wait(state, [&] { return m_tabsOpen < m_limits.maxTabs; });
  ++m_tabsOpen;
}

void CHeadlessBrowser::giveTab() {
  {
    std::lock_guard<std::mutex> state(m_state);
    --m_tabsOpen;
  }
  m_changed.notify_all();
}

bool CHeadlessBrowser::pageFor(bool local, tClock::time_point deadline, tOpenPage* page) {
  // A browser found dead or deaf before the page is opened was not ended
  // by the page: it is replaced once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    unsigned generation = 0;
    *page = tOpenPage();
    if (ensureRunning(&generation)) {
      if (takeSpare(local, generation, page)) {
        // A spare was opened a while ago: the browser is asked whether it
        // still answers, as a new context's creation would tell.
        if (answers(generation)) return true;
      } else {
        if (openPage(local, deadline, generation, page)) return true;
        // A browser that made the context answered: the page failed.
        if (!page->context.empty()) return false;
      }
    }
    restart(generation);
  }
  return false;
}

bool CHeadlessBrowser::capture(const std::string& url, std::string* jpeg, unsigned side) {
  // The browser draws while the caller waits for a tab and for the page:
  // a pool's thread lends the processor to another file meanwhile.
  const CCthOutsideWait waiting;
  jpeg->clear();
  takeTab();
  const tClock::time_point deadline = tClock::now() + std::chrono::seconds(m_pageSeconds.load());
  const bool local = url.rfind("file:", 0) == 0;
  tOpenPage page;
  bool rendered = false;
  if (pageFor(local, deadline, &page)) {
    // The next page's context and renderer start while this page draws.
    askForSpare(page);
    rendered = drawPage(page, url, side, deadline, jpeg);
    // A local page's tab and renderer draw the next local page once
    // nothing of this one is left; any other page's context goes.
    const bool cleared = rendered && page.local && resetForNextPage(page);
    giveBack(std::move(page), cleared);
  }
  giveTab();
  if (!rendered) jpeg->clear();
  return rendered;
}

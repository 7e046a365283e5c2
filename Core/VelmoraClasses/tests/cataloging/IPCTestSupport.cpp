// Support of the local IPC tests (IPCTestSupport.h).

#include "cataloging/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TestPaths.h"
#include "cataloging/IPCWorkerProtocol.h"
#include "ofiFiles.h"
#include "support/ProcessApplicationFolder.h"
#include "ospAppFolders.h"
#include "uerErrors.h"

namespace {

// Gives the IPC tests their view of the system and their counterparts: files found by key, child
// processes read from /proc, a worker program at the far end of a channel, a replaceable clock and
// the pool's log. A worker pair is started, sent commands and asked for replies, and its
// destructor ends the process. Environment, clock and log lock are shared beyond a single object,
// so the objects that change them undo it in their destructors.
std::string hex(unsigned key) {
  char text[16];
  snprintf(text, sizeof text, "%x", key);
  return text;
}

// The parent ID and the state letter of /proc/<pid>/stat.
bool readStat(const std::string& pid, pid_t* parent, char* state) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The command name in parentheses may hold blanks; the fields follow it.
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  // For "42 (a b) S 7" the rest is " S 7", giving state S and parent 7. Searching for the last
  // parenthesis copes with a name that contains one.
  std::istringstream fields(line.substr(close + 1));
  return bool(fields >> *state >> *parent);
}

}  // namespace

// Uses lstat, so a symbolic link is reported itself and not its target. The masked mode is never
// negative, which keeps -1 free for a failure.
int fileModeOf(const std::string& path) {
  struct stat status = {};
  return lstat(path.c_str(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

bool fileExists(const std::string& path) { return fileModeOf(path) != -1; }

std::string semaphoreFile(unsigned key) { return "/dev/shm/sem.VlMut_" + hex(key); }
std::string segmentFile(unsigned key) { return "/dev/shm/VlMem_" + hex(key); }
std::string socketFile(unsigned key) { return "/tmp/VlSocket_" + hex(key); }

int zombieChildren() {
  int count = 0;
  DIR* processes = opendir("/proc");
  while (const dirent* entry = processes ? readdir(processes) : nullptr) {
    pid_t parent = 0;
    char state = 0;
    // The order counts: parent and state are filled by readStat. A process that ends during the
    // scan makes it fail and is skipped.
    if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' && readStat(entry->d_name, &parent, &state) &&
        parent == getpid() && state == 'Z') {
      ++count;
    }
  }
  if (processes) closedir(processes);
  return count;
}

// Tries for about ten seconds of real time, 1000 rounds of 10 ms, and returns false if children
// are still listed.
bool reapLostChildren() {
  for (int round = 0; round < 1000; ++round) {
    CIPCProcess::doIdle();
    if (g_lostChildren.isEmpty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

const char* workerProgram() { return IPC_WORKER_PROGRAM; }

void useTestApplicationFolder() { ofiInit(testProgramPath()); }

// Accepting runs on its own thread because listen and connect wait for each other. The join must
// precede the end of the constructor, as the thread uses this object.
tChannelPair::tChannelPair() {
  EXPECT_EQ(1, parent.initialize(&process));
  EXPECT_EQ(1, worker.initialize(parent.getKey()));
  std::thread accepting([this] { EXPECT_EQ(1, parent.listen(5000)); });
  EXPECT_EQ(1, worker.connect(5000));
  accepting.join();
  uerResetError();
}

tWorkerPair::~tWorkerPair() {
  channel.destroy();
  process.terminate();
  reapLostChildren();
}

// The key exists only once the channel is initialized, and the worker needs it on its command line
// to connect. The closing nullptr ends the argument list.
bool tWorkerPair::start() {
  if (!channel.initialize(&process)) return false;
  const std::string key = std::to_string(channel.getKey());
  return process.start(workerProgram(), "-x", key.c_str(), "-m", key.c_str(), nullptr) && channel.listen(20000);
}

bool tWorkerPair::command(char command, const char* message) {
  return channel.write(&command, 1, kWorkerMessageTimeoutMs) && (!message || sendMessage(channel, message));
}

// The marker tells a failed receive from an empty reply.
std::string tWorkerPair::reply() {
  std::string text;
  return receiveMessage(channel, &text) ? text : "<none>";
}

// The start times must come from the clock in force before this one is installed. Members are
// initialized in the order of their declaration, so m_replaced has to stay behind both.
tTestClock::tTestClock() : m_steadyStart(ipcNow()), m_wallStart(ipcWallTime()), m_replaced(ipcSetClock(this)) {}

tTestClock::~tTestClock() { ipcSetClock(m_replaced); }

namespace {

constexpr unsigned kHurriedShare = 10;

}  // namespace

// A hurried sleep of 250 ms really takes 25 ms, yet the clock advances by the full 0.25 s.
void tTestClock::sleep(unsigned ms) {
  std::this_thread::sleep_for(std::chrono::microseconds(hurried ? ms * 1000 / kHurriedShare : ms * 1000));
  m_passed += ms / 1000.0;
}

int tTestClock::waitForDescriptor(int descriptor, short events, unsigned ms) {
  const unsigned share = hurried ? kHurriedShare : 1;
  const auto start = std::chrono::steady_clock::now();
  const int ready = ipcPollDescriptor(descriptor, events, ms / share);
  if (!ready) {
    m_passed += ms / 1000.0;
    return 0;
  }
  // Real waiting time is scaled back up: hurried, an event after 3 ms counts as 30 ms. A timeout
  // adds the whole requested span instead.
  m_passed += share * std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return 1;
}

// Child processes inherit the environment, so the script must be set before the worker starts.
tWorkerScript::tWorkerScript(const char* script) { setenv(kWorkerScriptVariable, script, 1); }

tWorkerScript::~tWorkerScript() {
  unsetenv(kWorkerScriptVariable);
  reapLostChildren();
}

namespace {

std::string poolLogFile() { return std::string(ospGetLogsDir()) + "/VelmoraTools.log"; }

}  // namespace

tPoolLog::tPoolLog() {
  std::filesystem::create_directories(ospGetLogsDir());
  // The lock lies on a separate file because restart deletes the log, and a lock on a deleted file
  // would not stop a process that opens a new one. O_CLOEXEC keeps programs started by the test
  // from inheriting the descriptor and with it the lock.
  m_lock = open((poolLogFile() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  EXPECT_NE(-1, m_lock);
  EXPECT_EQ(0, flock(m_lock, LOCK_EX));
  restart();
}

tPoolLog::~tPoolLog() {
  if (m_lock == -1) return;
  flock(m_lock, LOCK_UN);
  close(m_lock);
}

void tPoolLog::restart() { std::remove(poolLogFile().c_str()); }

// A log that doesn't exist yet reads as empty text.
std::string tPoolLog::text() const {
  std::ifstream file(poolLogFile());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

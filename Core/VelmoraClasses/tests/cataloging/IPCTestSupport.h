// Support of the local IPC tests: the state of files and processes that the
// IPC objects leave behind, and a parent/worker pair with the worker
// program (IPCWorkerProgram.cpp) in a real child process.

#ifndef IPC_TEST_SUPPORT_H
#define IPC_TEST_SUPPORT_H

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>

#include "CCatalogerChannel.h"
#include "CCatalogerServer.h"
#include "CIPCProcess.h"
#include "cataloging/IPCSupport.h"

// The mode bits of the file at `path`, -1 when there is none.
int fileModeOf(const std::string& path);
bool fileExists(const std::string& path);
// Where the system keeps a semaphore and a segment of the IPC objects.
std::string semaphoreFile(unsigned key);
std::string segmentFile(unsigned key);
std::string socketFile(unsigned key);

// Children of this process that have ended and are not reaped.
int zombieChildren();
// Calls CIPCProcess::doIdle until g_lostChildren is empty or 10 s passed;
// whether it is empty.
bool reapLostChildren();

// Seconds that `run` takes.
template <class Run>
double secondsOf(Run run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The clock of the IPC layer and the pool while it lives (ipcSetClock):
// its time moves only when a test advances it and when a pause or a wait
// for a descriptor passes. A pause takes its full time for real, so that a
// worker starts and answers as it would; while `hurried`, a tenth of it,
// so that a time-out of many seconds passes in a fraction of one. A wait
// for a descriptor ends for real when the descriptor is ready, and then
// moves the clock by the time it really took (ten times it while hurried).
class tTestClock : public IIPCClock {
 public:
  tTestClock();
  ~tTestClock() override;
  tTestClock(const tTestClock&) = delete;
  tTestClock& operator=(const tTestClock&) = delete;

  double now() override { return m_steadyStart + m_passed; }
  double wallTime() override { return m_wallStart + m_passed; }
  void sleep(unsigned ms) override;
  int waitForDescriptor(int descriptor, short events, unsigned ms) override;
  void advance(double seconds) { m_passed += seconds; }
  // Seconds of the clock that `run` takes.
  template <class Run>
  double secondsOf(Run run) {
    const double start = now();
    run();
    return now() - start;
  }

  std::atomic<bool> hurried{false};

 private:
  const double m_steadyStart;
  const double m_wallStart;
  std::atomic<double> m_passed{0};
  IIPCClock* const m_replaced;
};

// The path of the worker program.
const char* workerProgram();
// Makes the test process's folders the tests' application folder, as the
// other tests of the library have them. Called before the first CIPCProcess
// is made: its search-path rule asks for the library folder, which the
// process then keeps, also for the tests that run after.
void useTestApplicationFolder();

// Calls useTestApplicationFolder before the members of a class built on it.
struct tInTestApplicationFolder {
  tInTestApplicationFolder() { useTestApplicationFolder(); }
};

// A parent channel (with a process that was never started, so always
// alive) and a worker channel of this process, connected; no error is
// left pending.
struct tChannelPair : tInTestApplicationFolder {
  tChannelPair();
  CIPCProcess process;
  CCatalogerChannel parent;
  CCatalogerChannel worker;
};

// A parent channel with its worker program started and connected; the
// destructor ends and reaps whatever is still running.
struct tWorkerPair : tInTestApplicationFolder {
  ~tWorkerPair();

  // Starts the worker and accepts its connection; false when either fails.
  bool start();
  // Sends one command, and a message after it unless null.
  bool command(char command, const char* message = nullptr);
  // The worker's next message ("<none>" when it sends none).
  std::string reply();

  CIPCProcess process;
  // Framed, for the tests of frames; the byte tests use its plain reads
  // and writes.
  CCatalogerChannel channel;
};

// The tool name under which the build places the worker program in the
// application folder's bin.
inline constexpr char kTestWorkerTool[] = "VelmoraClassesIPCWorker";

// Worker programs started meanwhile run `script` (IPCWorkerProtocol.h);
// those still running at the end are reaped.
struct tWorkerScript : tInTestApplicationFolder {
  explicit tWorkerScript(const char* script);
  ~tWorkerScript();
};

// A worker proxy whose worker program runs `script` once initialised; the
// proxy is dropped, killing its worker, when the test is done.
struct tScriptedProxy : tWorkerScript {
  explicit tScriptedProxy(const char* script) : tWorkerScript(script), proxy(new CCatalogerServer) {}
  ~tScriptedProxy() { proxy->Release(); }
  CCatalogerServer* proxy;
};

// The pool log of the tests' application folder, which every test process
// writes to: while one of these lives it is its test's alone (the tests of
// other processes wait for it), started empty, its folder made.
class tPoolLog {
 public:
  tPoolLog();
  ~tPoolLog();
  tPoolLog(const tPoolLog&) = delete;
  tPoolLog& operator=(const tPoolLog&) = delete;

  // Empties it again.
  void restart();
  // Its contents ("" when there is none).
  std::string text() const;

 private:
  int m_lock;
};

#endif  // IPC_TEST_SUPPORT_H

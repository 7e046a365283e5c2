// The worker program of the worker-client tests (WorkerClientProgram.cpp)
// in a child process of the test's own, connected to a parent channel of
// the test, and the frames the test reads from it.

#ifndef VELMORA_CLASSES_TESTS_WORKER_CLIENT_PROCESS_H
#define VELMORA_CLASSES_TESTS_WORKER_CLIENT_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "CCatalogerChannel.h"
#include "CCatalogerClient.h"
#include "CIPCProcess.h"

class IPack;

inline constexpr u32 kWorkerReplyTimeoutMs = 20000;

struct tFrame {
  u32 command = 0;
  std::vector<unsigned char> payload;
};

// The error number of a kError payload; 0 when it holds none.
unsigned errorNumberOf(const tFrame& frame);
// Reads the next frame of `channel` within the reply time-out.
bool readFrame(CCatalogerChannel& channel, tFrame* frame);
// Whether the peer of `channel` has closed it, within `ms`, with nothing
// left to read.
bool closedByPeer(CCatalogerChannel& channel, int ms);

// The program at `program` started with "-x <key> -m <key>" and `extra`.
// The child is the test's own, so that its exit status can be read; the
// channel stands for a process that is always alive.
class tClientWorker {
 public:
  tClientWorker(const std::string& program, const std::vector<std::string>& extra);
  ~tClientWorker();
  tClientWorker(const tClientWorker&) = delete;
  tClientWorker& operator=(const tClientWorker&) = delete;

  // Sends `command` with the pack's memory image, or with no payload.
  bool send(u32 command, IPack* pack = nullptr);
  // The next frame; a failure of the test when none comes.
  tFrame reply();
  // Sends `command` and reads its closing frame, skipping the
  // acknowledgement and progress frames before it.
  tFrame request(u32 command, IPack* pack);
  // The memory size of a kAlive answer; 0 for any other answer.
  u64 memorySize();
  // The exit status once the program has ended within `seconds`.
  static constexpr int kStillRunning = -1;
  int exitStatus(double seconds);

  CIPCProcess own;
  CCatalogerChannel channel;

 private:
  pid_t m_pid = -1;
};

// A worker-mode client of this process connected to a parent channel of
// the test, with no error pending.
struct tInProcessWorker {
  tInProcessWorker();
  // The next frame the client sent; a failure of the test when none comes.
  tFrame reply();

  CIPCProcess own;
  CCatalogerChannel parent;
  CCatalogerClient client;
};

#endif  // VELMORA_CLASSES_TESTS_WORKER_CLIENT_PROCESS_H

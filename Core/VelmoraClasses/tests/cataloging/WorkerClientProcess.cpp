// The worker program in a child process (WorkerClientProcess.h).

#include "cataloging/WorkerClientProcess.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "IOrvanErrorInfo.h"
#include "IPack.h"
#include "ommMemory.h"
#include "uerErrors.h"

// Drives a worker at the far end of a CCatalogerChannel, either a spawned program or a client
// within this process, and hands its answers back as frames. Replies of both kinds go through
// readFrame. For a spawned worker the channel comes first, because its key is passed on the
// command line. exitStatus reaps the child and clears m_pid, which tells the destructor that no
// process is left to end.
extern char** environ;

// Returns 0 for an empty payload and when any step of the decoding fails.
unsigned errorNumberOf(const tFrame& frame) {
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IOrvanErrorInfo> error;
  unsigned number = 0;
  if (frame.payload.empty() ||
      !createPackInstanceFromPtr(frame.payload.data(), unsigned(frame.payload.size()), &pack) ||
      !uerCreateErrorFromPack(pack, &error) || comFailed(error->getNumber(&number)))
    return 0;
  return number;
}

bool readFrame(CCatalogerChannel& channel, tFrame* frame) {
  unsigned char** handle = nullptr;
  if (!ommNewHdl(0, 0, &handle)) return false;
  const bool read = channel.readCmd(&frame->command, &handle, kWorkerReplyTimeoutMs);
  if (read) {
    // The lock's scope ends before the handle is disposed below; the bytes are copied, so the
    // frame outlives the handle.
    const CommHdlLock locked(handle);
    frame->payload.assign(*handle, *handle + ommGetHdlSize(handle));
  }
  ommDisposeHdl(handle);
  return read;
}

bool closedByPeer(CCatalogerChannel& channel, int ms) {
  pollfd waiting = {channel.getDataDescriptor(), POLLIN, 0};
  char byte = 0;
  // A recv of 0 bytes means the peer closed in order. Unread data gives 1 and so false, and
  // peeking leaves that byte for the next read.
  return poll(&waiting, 1, ms) == 1 && recv(waiting.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

tClientWorker::tClientWorker(const std::string& program, const std::vector<std::string>& extra) {
  own.initialize();
  EXPECT_EQ(1, channel.initialize(&own));
  const std::string key = std::to_string(channel.getKey());
  std::vector<std::string> arguments = {program, "-x", key, "-m", key};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of arguments, which must not change until the spawn is
  // done.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  EXPECT_EQ(0, posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ));
  EXPECT_EQ(1, channel.listen(kWorkerReplyTimeoutMs));
}

tClientWorker::~tClientWorker() {
  channel.destroy();
  // The channel is already closed, so the worker has two seconds to leave by itself. The test on
  // m_pid matters: kill with -1 would signal every process it may reach.
  if (m_pid > 0 && exitStatus(2.0) == kStillRunning) {
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
}

bool tClientWorker::send(u32 command, IPack* pack) {
  if (!pack) return channel.sendCmd(command, 0, nullptr, 0);
  unsigned size = 0;
  const unsigned char* image = nullptr;
  pack->getSize(&size);
  pack->getPtr(&image);
  const bool sent = channel.sendCmd(command, size, image, 0);
  // The image is released only after sendCmd has used it.
  pack->releasePtr();
  return sent;
}

tFrame tClientWorker::reply() {
  tFrame frame;
  EXPECT_TRUE(readFrame(channel, &frame));
  return frame;
}

tFrame tClientWorker::request(u32 command, IPack* pack) {
  EXPECT_TRUE(send(command, pack));
  // Frames before the closing one are dropped. The timeout applies to each read, so the whole
  // request may take longer.
  for (;;) {
    tFrame frame;
    if (!readFrame(channel, &frame)) {
      ADD_FAILURE() << "no closing frame";
      return frame;
    }
    if (frame.command == kFinished || frame.command == kError) return frame;
  }
}

u64 tClientWorker::memorySize() {
  EXPECT_TRUE(send(kIsAlive));
  const tFrame frame = reply();
  EXPECT_EQ(u32(kAlive), frame.command);
  u64 size = 0;
  if (frame.command == kAlive && frame.payload.size() == sizeof size) memcpy(&size, frame.payload.data(), sizeof size);
  return size;
}

int tClientWorker::exitStatus(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The status is checked at least once, even for zero seconds. Death by a signal gives 128 plus
  // its number, so SIGKILL (9) gives 137.
  do {
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      m_pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return kStillRunning;
}

tInProcessWorker::tInProcessWorker() {
  own.initialize();
  EXPECT_EQ(1, parent.initialize(&own));
  // Listening needs its own thread, as the client connects from this one.
  std::thread accepting([this] { EXPECT_EQ(1, parent.listen(kWorkerReplyTimeoutMs)); });
  EXPECT_EQ(1, client.initialize(std::to_string(parent.getKey()).c_str(), "unused"));
  accepting.join();
  uerResetError();
}

tFrame tInProcessWorker::reply() {
  tFrame frame;
  EXPECT_TRUE(readFrame(parent, &frame));
  return frame;
}

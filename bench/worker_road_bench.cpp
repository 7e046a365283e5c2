// The fixed costs of the worker road beside their floors on the same
// machine: a worker started to its first kAlive beside a fork and exec of a
// trivial program, one liveness probe (and the eight a pool search makes
// over eight free workers) beside one round trip of a frame over the
// channel in process and of an 8-byte header over a plain AF_UNIX socket
// pair, and one progress frame of the worker's listener. A pool search
// over eight free workers probes each of them: eight probes per request.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "CCatalogerChannel.h"
#include "CCatalogerClient.h"
#include "CIPCProcess.h"
#include "TestPaths.h"
#include "ofiFiles.h"
#include "ommMemory.h"

extern char** environ;

namespace {

constexpr unsigned kTimeoutMs = 20000;

// The IPC layer places its sockets by the application folder's paths.
void useBenchApplicationFolder() {
  static const int done = ofiInit((std::string(VELMORA_APP_DIR) + "/bin/worker_road_bench").c_str());
  (void)done;
}

pid_t spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Sends `command` without payload and reads one frame back.
bool roundTrip(CCatalogerChannel& channel, u32 command, unsigned char*** frame) {
  u32 answer = 0;
  return channel.sendCmd(command, 0, nullptr, 0) && channel.readCmd(&answer, frame, kTimeoutMs);
}

// A parent channel with the worker program started and connected.
struct tStartedWorker {
  tStartedWorker() {
    useBenchApplicationFolder();
    own.initialize();
    channel.initialize(&own);
    const std::string key = std::to_string(channel.getKey());
    pid = spawn({std::string(VELMORA_APP_DIR) + "/bin/VelmoraClassesWorkerClient", "-x", key, "-m", key});
    connected = pid > 0 && channel.listen(kTimeoutMs);
  }
  ~tStartedWorker() {
    channel.sendCmd(kTerminate, 0, nullptr, 0);
    channel.destroy();
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  CIPCProcess own;
  CCatalogerChannel channel;
  pid_t pid = -1;
  bool connected = false;
};

// Two connected channels of this process.
struct tLocalPair {
  tLocalPair() {
    useBenchApplicationFolder();
    own.initialize();
    parent.initialize(&own);
    worker.initialize(parent.getKey());
    std::thread accepting([this] { parent.listen(kTimeoutMs); });
    worker.connect(kTimeoutMs);
    accepting.join();
  }
  CIPCProcess own;
  CCatalogerChannel parent;
  CCatalogerChannel worker;
};

void BM_ForkAndExecOfATrivialProgram(benchmark::State& state) {
  for (auto _ : state) {
    const pid_t pid = spawn({"/bin/true"});
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
}
BENCHMARK(BM_ForkAndExecOfATrivialProgram)->Unit(benchmark::kMillisecond);

// The start is timed up to the first kAlive; the worker's end is not.
void BM_WorkerStartToFirstAliveTimed(benchmark::State& state) {
  unsigned char** frame = nullptr;
  ommNewHdl(0, 0, &frame);
  for (auto _ : state) {
    auto* worker = new tStartedWorker;
    const bool alive = worker->connected && roundTrip(worker->channel, kIsAlive, &frame);
    state.PauseTiming();
    delete worker;
    state.ResumeTiming();
    if (!alive) state.SkipWithError("no kAlive");
  }
  ommDisposeHdl(frame);
}
BENCHMARK(BM_WorkerStartToFirstAliveTimed)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LocalSocketRoundTrip(benchmark::State& state) {
  tLocalPair pair;
  std::thread echo([&] {
    unsigned char** frame = nullptr;
    ommNewHdl(0, 0, &frame);
    u32 command = 0;
    while (pair.worker.readCmd(&command, &frame, kTimeoutMs) && command != kTerminate) {
      const u64 size = 0;
      pair.worker.sendCmd(kAlive, sizeof size, &size, 0);
    }
    ommDisposeHdl(frame);
  });
  unsigned char** frame = nullptr;
  ommNewHdl(0, 0, &frame);
  for (auto _ : state) roundTrip(pair.parent, kIsAlive, &frame);
  pair.parent.sendCmd(kTerminate, 0, nullptr, 0);
  echo.join();
  ommDisposeHdl(frame);
}
BENCHMARK(BM_LocalSocketRoundTrip)->Unit(benchmark::kMicrosecond);

// The floor of a frame's round trip: an 8-byte header each way over a
// plain blocking AF_UNIX socket pair, echoed by a thread.
void BM_PlainUnixSocketRoundTrip(benchmark::State& state) {
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  std::thread echo([&] {
    char header[8];
    while (read(ends[1], header, sizeof header) == ssize_t(sizeof header)) {
      if (write(ends[1], header, sizeof header) != ssize_t(sizeof header)) break;
    }
  });
  char header[8] = {};
  for (auto _ : state) {
    if (write(ends[0], header, sizeof header) != ssize_t(sizeof header) ||
        read(ends[0], header, sizeof header) != ssize_t(sizeof header)) {
      state.SkipWithError("the echo failed");
      break;
    }
  }
  close(ends[0]);
  echo.join();
  close(ends[1]);
}
BENCHMARK(BM_PlainUnixSocketRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_LivenessProbeOfAWorker(benchmark::State& state) {
  tStartedWorker worker;
  unsigned char** frame = nullptr;
  ommNewHdl(0, 0, &frame);
  for (auto _ : state) {
    if (!roundTrip(worker.channel, kIsAlive, &frame)) state.SkipWithError("no kAlive");
  }
  ommDisposeHdl(frame);
}
BENCHMARK(BM_LivenessProbeOfAWorker)->Unit(benchmark::kMicrosecond);

void BM_ProgressFrameOfTheListener(benchmark::State& state) {
  tLocalPair pair;
  std::thread reading([&] {
    unsigned char** frame = nullptr;
    ommNewHdl(0, 0, &frame);
    u32 command = 0;
    while (pair.parent.readCmd(&command, &frame, kTimeoutMs) && command != kTerminate) {
    }
    ommDisposeHdl(frame);
  });
  CCatalogerClientCatalogingListener listener(&pair.worker);
  const CXString name("IMG_0001.CR2");
  unsigned processed = 0;
  for (auto _ : state) {
    ++processed;
    listener.assetAdded(0, _GUID{}, processed, name, int(processed));
  }
  pair.worker.sendCmd(kTerminate, 0, nullptr, 0);
  reading.join();
}
BENCHMARK(BM_ProgressFrameOfTheListener)->Unit(benchmark::kMicrosecond);

}  // namespace

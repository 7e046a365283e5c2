// Worker processes in real child processes, with the worker program
// (IPCWorkerProgram.cpp): the child's folder, descriptors and search path,
// a program that cannot start, killing and reaping, the parent's read when
// its worker dies, semaphores and segments shared with the worker, and many
// pairs in a row leaving nothing behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CIPCMemory.h"
#include "CIPCMutex.h"
#include "CIPCProcess.h"
#include "TestErrors.h"
#include "cataloging/IPCTestSupport.h"
#include "support/ProcessApplicationFolder.h"
#include "cataloging/IPCWorkerProtocol.h"
#include "ospAppFolders.h"

namespace {

// Whether `process` ends within 10 s, asked as the worker pool asks.
bool endsSoon(CIPCProcess& process) {
  for (int round = 0; round < 1000 && process.isAlive(); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !process.isAlive();
}

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? resolved : "<" + path + " unresolved>";
}

// The folder of the library folder, which the test process's workers run in
// and add to the library search path.
std::string libraryParentFolder() {
  const std::string library = realPath(ospGetLibDir());
  return library.substr(0, library.rfind('/'));
}

int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(WorkerProcess, EchoesOverTheChannelAndIsReapedOnceEnded) {
  tWorkerPair pair;
  ASSERT_TRUE(pair.start());
  EXPECT_TRUE(pair.process.isAlive());
  ASSERT_TRUE(pair.command(kWorkerEcho, "hello"));
  EXPECT_EQ("hello", pair.reply());
  // More than the socket buffers hold, in both directions.
  const std::string large(600000, 'L');
  ASSERT_TRUE(pair.command(kWorkerEcho, large.c_str()));
  EXPECT_EQ(large, pair.reply());

  ASSERT_TRUE(pair.command(kWorkerExit));
  const int pid = pair.process.getKey();
  EXPECT_TRUE(endsSoon(pair.process));
  // isAlive reaped it: letting it go now leaves nothing to reap and no
  // process to signal.
  EXPECT_EQ(1, pair.process.terminate());
  EXPECT_FALSE(g_lostChildren.contains(pid));
  EXPECT_EQ(0, zombieChildren());
}

TEST(WorkerProcess, RunsInTheApplicationFolderWithOnlyTheStandardDescriptors) {
  // A descriptor the child would inherit unless it closed it.
  const int inheritable = dup(2);
  ASSERT_GT(inheritable, 2);
  ASSERT_EQ(0, fcntl(inheritable, F_SETFD, 0));
  tWorkerPair pair;
  ASSERT_TRUE(pair.start());
  close(inheritable);
  ASSERT_TRUE(pair.command(kWorkerDescriptors));
  EXPECT_EQ("0,1,2", pair.reply());
  ASSERT_TRUE(pair.command(kWorkerFolder));
  EXPECT_EQ(realPath(std::string(ospGetLibDir()) + "/.."), pair.reply());
}

namespace {

// The worker's answer to kWorkerSearchPath, the search path before and after
// its own CIPCProcess objects; a worker of its own for each, as the path is
// extended once per process.
std::pair<std::string, std::string> workerSearchPath(const char* request) {
  tWorkerPair pair;
  if (!pair.start() || !pair.command(kWorkerSearchPath, request)) return {"<no worker>", ""};
  const std::string reply = pair.reply();
  const size_t lineEnd = reply.find('\n');
  return {reply.substr(0, lineEnd), lineEnd == std::string::npos ? "" : reply.substr(lineEnd + 1)};
}

}  // namespace

TEST(WorkerProcess, SearchPathGetsTheApplicationFolderOnce) {
  useTestApplicationFolder();
  const CIPCProcess process;
  const std::string folder = libraryParentFolder();
  const char* parentPath = getenv("LD_LIBRARY_PATH");
  ASSERT_NE(nullptr, parentPath);
  EXPECT_EQ(1, occurrences(parentPath, folder)) << parentPath;

  // The workers' own folder is the tests' application folder.
  const std::string workerFolder = testApplicationFolder();
  const auto [inherited, extended] = workerSearchPath("");
  EXPECT_EQ(parentPath, inherited);
  EXPECT_EQ(inherited.find(workerFolder) != std::string::npos ? inherited : inherited + ":" + workerFolder, extended);
  EXPECT_EQ(1, occurrences(extended, workerFolder)) << extended;

  const auto [unset, set] = workerSearchPath("unset");
  EXPECT_EQ("<unset>", unset);
  EXPECT_EQ(workerFolder, set);
}

TEST(WorkerProcess, ProgramThatCannotStartEndsWithStatusOne) {
  useTestApplicationFolder();
  CIPCProcess process;
  ASSERT_EQ(1, process.start("/nonexistent/VelmoraTool", "-x", "1", "-m", "1", nullptr));
  int status = 0;
  ASSERT_EQ(process.getKey(), waitpid(process.getKey(), &status, 0));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_EQ(0, process.isAlive());
  EXPECT_EQ(1, process.setTerminated());
  EXPECT_EQ(-1, process.getKey());
}

TEST(WorkerProcess, TerminateKillsOnceAndIdleTimeReapsTheChild) {
  useTestApplicationFolder();
  CIPCProcess never;
  EXPECT_EQ(1, never.isAlive());
  const unsigned lostBefore = g_lostChildren.size();
  EXPECT_EQ(1, never.terminate());
  EXPECT_EQ(1, never.setTerminated());
  EXPECT_EQ(lostBefore, g_lostChildren.size());

  CIPCProcess own;
  own.initialize();
  EXPECT_EQ(int(getpid()), own.getKey());
  EXPECT_EQ(1, own.terminate());
  EXPECT_EQ(1, own.isAlive());

  tWorkerPair pair;
  ASSERT_TRUE(pair.start());
  ASSERT_TRUE(pair.command(kWorkerStall));
  const int pid = pair.process.getKey();
  EXPECT_EQ(1, pair.process.terminate());
  EXPECT_EQ(-1, pair.process.getKey());
  EXPECT_EQ(0, pair.process.isAlive());
  EXPECT_TRUE(g_lostChildren.contains(pid));
  const unsigned lost = g_lostChildren.size();
  EXPECT_EQ(1, pair.process.terminate());
  EXPECT_EQ(lost, g_lostChildren.size());

  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(-1, kill(pid, 0));
  EXPECT_EQ(ESRCH, errno);
  EXPECT_EQ(0, zombieChildren());
}

TEST(WorkerProcess, ParentsReadEndsSoonAfterItsWorkerDies) {
  tWorkerPair pair;
  ASSERT_TRUE(pair.start());
  ASSERT_TRUE(pair.command(kWorkerStall));
  const int pid = pair.process.getKey();
  std::thread killer([pid] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGKILL);
  });
  char byte = 0;
  const double seconds = secondsOf([&] { EXPECT_EQ(0, pair.channel.read(&byte, 1, 30000)); });
  killer.join();
  EXPECT_EQ(0u, takeError());
  EXPECT_GE(seconds, 0.3);
  EXPECT_LT(seconds, 1.5);
}

TEST(WorkerProcess, SemaphoreAndSegmentAreSharedWithTheWorker) {
  CIPCMutex mutex;
  ASSERT_EQ(1, mutex.initialize());
  CIPCMemory segment;
  char* address = nullptr;
  ASSERT_EQ(1, segment.initialize(4096, &address));
  strcpy(address, "parent");

  tWorkerPair pair;
  ASSERT_TRUE(pair.start());
  const std::string keys = std::to_string(mutex.getKey()) + " " + std::to_string(segment.getKey());
  ASSERT_TRUE(pair.command(kWorkerSharedObjects, keys.c_str()));
  EXPECT_EQ("ok", pair.reply());
  EXPECT_STREQ("parent and worker", address);
  EXPECT_EQ('W', address[4095]);
  // The worker only opened the semaphore, and its close removed the name.
  EXPECT_FALSE(fileExists(semaphoreFile(mutex.getKey())));
  EXPECT_EQ(-1, mutex.close());
  EXPECT_TRUE(fileExists(segmentFile(segment.getKey())));
  EXPECT_EQ(1, segment.destroy());
  EXPECT_FALSE(fileExists(segmentFile(segment.getKey())));
}

TEST(WorkerProcess, ManyPairsInARowLeaveNothingBehind) {
  std::vector<unsigned> socketKeys;
  std::vector<unsigned> objectKeys;
  for (int round = 0; round < 50; ++round) {
    CIPCMutex mutex;
    CIPCMemory segment;
    char* address = nullptr;
    ASSERT_EQ(1, mutex.initialize());
    ASSERT_EQ(1, segment.initialize(4096, &address));
    objectKeys.push_back(mutex.getKey());
    objectKeys.push_back(segment.getKey());
    {
      tWorkerPair pair;
      ASSERT_TRUE(pair.start()) << round;
      socketKeys.push_back(pair.channel.getKey());
      ASSERT_TRUE(pair.command(kWorkerEcho, "ping"));
      ASSERT_EQ("ping", pair.reply());
      ASSERT_TRUE(pair.command(kWorkerExit));
      // Let go as the pool does after a sent end command.
      pair.process.setTerminated();
    }
    mutex.close();
    segment.destroy();
  }
  EXPECT_TRUE(reapLostChildren());
  EXPECT_EQ(0, zombieChildren());
  for (unsigned key : socketKeys) EXPECT_FALSE(fileExists(socketFile(key))) << key;
  for (size_t index = 0; index < objectKeys.size(); index += 2) {
    EXPECT_FALSE(fileExists(semaphoreFile(objectKeys[index])));
    EXPECT_FALSE(fileExists(segmentFile(objectKeys[index + 1])));
  }
}

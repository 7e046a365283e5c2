// Local sockets named by key: their paths, the owner-only files of
// listening sockets and who removes them, connecting, accepting only the
// own user, and single reads and writes at the socket level.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "CIPCSocket.h"
#include "cataloging/IPCSupport.h"
#include "cataloging/IPCTestSupport.h"

namespace {

struct tPathCase {
  unsigned key;
  const char* path;
};

// A listening socket and a connection to it accepted into `accepted`.
struct tConnectedPair {
  tConnectedPair() {
    EXPECT_EQ(1, listening.initialize());
    EXPECT_EQ(1, connecting.initialize(int(listening.getKey())));
    EXPECT_EQ(0, ::listen(listening.getDescriptor(), 1));
    EXPECT_EQ(1, connecting.connect(int(listening.getKey()), 1000));
    EXPECT_EQ(1, listening.accept(&accepted, 1000));
  }
  CIPCSocket listening;
  CIPCSocket connecting;
  CIPCSocket accepted;
};

// The keys that the listening side draws next after srand(seed).
std::vector<u32> keysAfterSeed(unsigned seed, int count) {
  srand(seed);
  std::vector<u32> keys;
  for (int index = 0; index < count; ++index) keys.push_back(ipcNewKey());
  srand(seed);
  return keys;
}

// Runs `connectAsOtherUser` in a child under the user "nobody"; its exit
// status (0: connected).
int statusAsOtherUser(u32 key) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    CIPCSocketUnixAddress address;
    address.initialize(int(key));
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    _exit(connect(descriptor, address.getAddress(), address.getSize()) == 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(IPCSocket, AddressOfKeyIsLowerCaseHexWithoutLeadingZeros) {
  const tPathCase cases[] = {
      {0x1A2B, "/tmp/VlSocket_1a2b"},
      {0x10, "/tmp/VlSocket_10"},
      {0xFFFFFFFF, "/tmp/VlSocket_ffffffff"},
  };
  for (const tPathCase& entry : cases) {
    CIPCSocketUnixAddress address;
    ASSERT_EQ(1, address.initialize(int(entry.key)));
    EXPECT_STREQ(entry.path, address.getPath());
    EXPECT_EQ(AF_UNIX, address.getFamily());
    EXPECT_EQ(socklen_t(2 + strlen(entry.path)), address.getSize());
  }
  CIPCSocketUnixAddress tooLong;
  EXPECT_EQ(0, tooLong.initialize(std::string(200, 'x').c_str()));
  EXPECT_STREQ("", tooLong.getPath());
}

TEST(IPCSocket, ListeningSocketsOwnDistinctOwnerOnlyFilesUntilClosed) {
  CIPCSocket first;
  CIPCSocket second;
  ASSERT_EQ(1, first.initialize());
  ASSERT_EQ(1, second.initialize());
  EXPECT_NE(first.getKey(), second.getKey());
  EXPECT_EQ(0, first.isBlocking());
  for (const CIPCSocket* socket : {&first, &second}) {
    struct stat status = {};
    ASSERT_EQ(0, stat(socketFile(socket->getKey()).c_str(), &status));
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(0600, int(status.st_mode & 07777));
  }
  // A connecting socket has no path of its own: closing it removes nothing.
  const u32 key = first.getKey();
  {
    CIPCSocket connecting;
    ASSERT_EQ(1, connecting.initialize(int(key)));
    EXPECT_EQ(key, connecting.getKey());
    connecting.close();
  }
  EXPECT_TRUE(fileExists(socketFile(key)));
  first.close();
  EXPECT_FALSE(fileExists(socketFile(key)));
  EXPECT_EQ(-1, first.getDescriptor());
}

// A second socket of a listener's key cannot bind its path; destroying it
// leaves the listener's file, which still takes connections. Nor does a
// listener remove a file that replaced its own at its path.
TEST(IPCSocket, ASocketRemovesOnlyTheFileItsOwnBindMade) {
  CIPCSocket listening;
  ASSERT_EQ(1, listening.initialize());
  ASSERT_EQ(0, ::listen(listening.getDescriptor(), 1));
  const u32 key = listening.getKey();
  {
    CIPCSocket second;
    ASSERT_EQ(1, second.initialize(int(key)));
    EXPECT_EQ(0, second.bind());
    EXPECT_EQ(1, second.destroy());
  }
  ASSERT_TRUE(fileExists(socketFile(key)));
  CIPCSocket connecting;
  ASSERT_EQ(1, connecting.initialize(int(key)));
  EXPECT_EQ(1, connecting.connect(int(key), 1000));
  CIPCSocket accepted;
  EXPECT_EQ(1, listening.accept(&accepted, 1000));

  // Another listener's file in its place since: it stays.
  ASSERT_EQ(0, unlink(socketFile(key).c_str()));
  CIPCSocket replacing;
  ASSERT_EQ(1, replacing.initialize(int(key)));
  ASSERT_EQ(1, replacing.bind());
  listening.destroy();
  EXPECT_TRUE(fileExists(socketFile(key)));
  replacing.destroy();
  EXPECT_FALSE(fileExists(socketFile(key)));
}

TEST(IPCSocket, TakenPathsAreLeftAndOtherKeysTriedUpToAHundred) {
  const unsigned seed = unsigned(time(nullptr));
  const std::vector<u32> keys = keysAfterSeed(seed, 100);
  auto takeFirst = [&](size_t count) {
    for (size_t index = 0; index < count; ++index) {
      FILE* file = fopen(socketFile(keys[index]).c_str(), "w");
      ASSERT_NE(nullptr, file);
      fclose(file);
    }
  };
  auto releaseAll = [&] {
    for (u32 key : keys) unlink(socketFile(key).c_str());
  };

  takeFirst(99);
  srand(seed);
  {
    CIPCSocket socket;
    EXPECT_EQ(1, socket.initialize());
    EXPECT_EQ(keys[99], socket.getKey());
  }
  EXPECT_FALSE(fileExists(socketFile(keys[99])));
  for (size_t index = 0; index < 99; ++index) EXPECT_TRUE(fileExists(socketFile(keys[index]))) << index;

  takeFirst(100);
  srand(seed);
  {
    CIPCSocket socket;
    EXPECT_EQ(0, socket.initialize());
    EXPECT_EQ(-1, socket.getDescriptor());
  }
  for (u32 key : keys) EXPECT_TRUE(fileExists(socketFile(key)));
  releaseAll();
  srand(unsigned(time(nullptr)));
}

TEST(IPCSocket, ConnectToNobodyRetriesForWholeSecondsOfTheTimeOut) {
  // Bound but never listening: nobody answers, and the path stays taken, so
  // that no other process drawing the same key can start listening there.
  CIPCSocket listening;
  ASSERT_EQ(1, listening.initialize());
  const u32 nobody = listening.getKey();

  CIPCSocket connecting;
  ASSERT_EQ(1, connecting.initialize(int(nobody)));
  const double threeSeconds = secondsOf([&] { EXPECT_EQ(0, connecting.connect(int(nobody), 3000)); });
  EXPECT_GE(threeSeconds, 2.9);
  EXPECT_LT(threeSeconds, 8.0);
  // Below a second: one attempt only.
  const double once = secondsOf([&] { EXPECT_EQ(0, connecting.connect(int(nobody), 999)); });
  EXPECT_LT(once, 0.5);
}

TEST(IPCSocket, ReadAndWriteAreSingleCallsAndAGonePeerRaisesNoSignal) {
  tConnectedPair pair;
  EXPECT_EQ(0, pair.accepted.isBlocking());
  unsigned done = 99;
  char buffer[8] = {};
  // Nothing there yet: success with 0 bytes.
  EXPECT_EQ(1, pair.accepted.read(buffer, sizeof buffer, &done));
  EXPECT_EQ(0u, done);
  EXPECT_EQ(1, pair.connecting.write("abc", 3, &done));
  EXPECT_EQ(3u, done);
  EXPECT_EQ(1, pair.accepted.read(buffer, sizeof buffer, &done));
  EXPECT_EQ(3u, done);
  EXPECT_STREQ("abc", buffer);

  pair.connecting.close();
  // End of file looks like no data.
  EXPECT_EQ(1, pair.accepted.read(buffer, sizeof buffer, &done));
  EXPECT_EQ(0u, done);
  // The default action of SIGPIPE would end the test program here.
  struct sigaction previous = {};
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &fallback, &previous);
  EXPECT_EQ(0, pair.accepted.write("abc", 3, &done));
  EXPECT_EQ(0u, done);
  sigaction(SIGPIPE, &previous, nullptr);
}

TEST(IPCSocket, AcceptedConnectionsCloseWithoutRemovingTheListenersFile) {
  tConnectedPair pair;
  pair.accepted.close();
  EXPECT_TRUE(fileExists(socketFile(pair.listening.getKey())));
  // Nobody else connects: accept gives up.
  CIPCSocket second;
  EXPECT_EQ(0, pair.listening.accept(&second, 500));
  EXPECT_EQ(-1, second.getDescriptor());
}

// The socket file admits no other user, and a listener that is reached
// anyway (its file's mode widened) turns the other user's peer away.
TEST(IPCSocket, AnotherUserCannotConnect) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  CIPCSocket listening;
  ASSERT_EQ(1, listening.initialize());
  ASSERT_EQ(0, ::listen(listening.getDescriptor(), 1));
  EXPECT_EQ(1, statusAsOtherUser(listening.getKey()));

  ASSERT_EQ(0, chmod(socketFile(listening.getKey()).c_str(), 0666));
  EXPECT_EQ(0, statusAsOtherUser(listening.getKey()));
  CIPCSocket accepted;
  EXPECT_EQ(0, listening.accept(&accepted, 999));
  EXPECT_EQ(-1, accepted.getDescriptor());
}

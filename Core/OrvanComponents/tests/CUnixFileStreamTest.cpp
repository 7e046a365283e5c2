// The file stream: opened through the components factory
// (createFileStreamInstance), and, where the test watches the stream's own
// calls, as the class itself compiled into the test program.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CUnixFileStream.h"
#include "ComponentTestSupport.h"
#include "IDataStream.h"
#include "OrvanComponentsTestSupport.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

namespace {

typedef CInterfacePtr<IDataStream> tStreamRef;

// The process's descriptor open on `path`, or -1.
int descriptorOf(const std::string& path) {
  const std::filesystem::path file = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == file) return std::stoi(entry.path().filename());
  }
  return -1;
}

constexpr unsigned kCannotOpen = 3;
constexpr unsigned kReadFailed = 15;
constexpr unsigned kWriteFailed = 16;

// A file stream that records the counts of its writes.
class CCountingFileStream : public CUnixFileStream {
 public:
  int write(const void* buffer, u64 count) override {
    writes.push_back(count);
    return CUnixFileStream::write(buffer, count);
  }
  std::vector<u64> writes;
};

class FileStream : public OrvanComponentsTest {
 protected:
  // A file of the test's folder holding `bytes`.
  std::string makeFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder.path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static tStreamRef open(const std::string& path, int writable) {
    osFileSpec fileSpec(path.c_str());
    tStreamRef stream;
    EXPECT_EQ(kcomSuccess, createFileStreamInstance(&fileSpec, 0, writable, &stream));
    return stream;
  }

  TestFolder folder;
};

TEST_F(FileStream, OpensOnlyFilesThatExist) {
  osFileSpec missing(folder.path("missing").c_str());
  tStreamRef stream;
  EXPECT_EQ(kcomFailure, createFileStreamInstance(&missing, 0, 1, &stream));
  EXPECT_EQ(nullptr, static_cast<IDataStream*>(stream));
  EXPECT_NE(0u, takeErrorDetails().number);
  EXPECT_FALSE(std::filesystem::exists(folder.path("missing")));

  // A path too long for the stream fails before the system is asked.
  const std::string longPath = folder.path(std::string(1024, 'n'));
  osFileSpec tooLong(longPath.c_str());
  EXPECT_EQ(kcomFailure, createFileStreamInstance(&tooLong, 0, 0, &stream));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(kCannotOpen, error.number);
  EXPECT_EQ(longPath.substr(0, 256), error.param);  // error texts end at 256 units

  // Writing needs a write permission bit.
  const std::string readOnly = makeFile("readonly", "r");
  chmod(readOnly.c_str(), 0444);
  osFileSpec readOnlySpec(readOnly.c_str());
  EXPECT_EQ(kcomFailure, createFileStreamInstance(&readOnlySpec, 0, 1, &stream));
  EXPECT_NE(0u, takeErrorDetails().number);
}

TEST_F(FileStream, AReadOnlyStreamRefusesChanges) {
  const std::string path = makeFile("file", "0123456789");
  // The first integer does not choose the access.
  const tStreamRef stream = open(path, 0);
  osFileSpec fileSpec(path.c_str());
  tStreamRef other;
  ASSERT_EQ(kcomSuccess, createFileStreamInstance(&fileSpec, 1, 0, &other));
  for (IDataStream* s : {static_cast<IDataStream*>(stream), static_cast<IDataStream*>(other)}) {
    EXPECT_EQ(kcomFailure, s->write("x", 1));
    EXPECT_EQ(kWriteFailed, takeErrorDetails().number);
    EXPECT_EQ(kcomFailure, s->setSize(2));
    EXPECT_EQ(kWriteFailed, takeErrorDetails().number);
    EXPECT_EQ(kcomFailure, s->flush());
    EXPECT_EQ(kWriteFailed, takeErrorDetails().number);
    char bytes[3] = {};
    ASSERT_EQ(kcomSuccess, s->read(bytes, 3));
    EXPECT_EQ("012", std::string(bytes, 3));
  }
  EXPECT_EQ("0123456789", readFile(path));
}

TEST_F(FileStream, ReadingPastTheEndKeepsWhatWasRead) {
  const std::string bytes(100, 'b');
  const tStreamRef stream = open(makeFile("file", bytes), 1);
  ASSERT_EQ(kcomSuccess, stream->setPos(60));
  std::string buffer(100, '-');
  EXPECT_EQ(kcomFailure, stream->read(buffer.data(), 100));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(kReadFailed, error.number);
  EXPECT_EQ(0, error.native);
  EXPECT_EQ(std::string(40, 'b') + std::string(60, '-'), buffer);
  EXPECT_EQ(100u, positionOf(stream));

  // Beyond the end is a position, but nothing to read.
  ASSERT_EQ(kcomSuccess, stream->setPos(500));
  EXPECT_EQ(500u, positionOf(stream));
  EXPECT_EQ(kcomFailure, stream->read(buffer.data(), 1));
  EXPECT_EQ(kReadFailed, takeErrorDetails().number);
  // A write there fills the gap with zeros.
  ASSERT_EQ(kcomSuccess, stream->write("e", 1));
  EXPECT_EQ(501u, sizeOf(stream));
  EXPECT_EQ(bytes + std::string(400, '\0') + "e", readFile(folder.path("file")));
}

TEST_F(FileStream, SizingKeepsThePosition) {
  const tStreamRef stream = open(makeFile("file", "0123456789"), 1);
  ASSERT_EQ(kcomSuccess, stream->setPos(7));
  ASSERT_EQ(kcomSuccess, stream->setSize(100000));
  EXPECT_EQ(100000u, sizeOf(stream));
  EXPECT_EQ(7u, positionOf(stream));
  EXPECT_EQ("0123456789" + std::string(99990, '\0'), readFile(folder.path("file")));

  ASSERT_EQ(kcomSuccess, stream->setPos(50));
  ASSERT_EQ(kcomSuccess, stream->setSize(4));
  EXPECT_EQ(4u, positionOf(stream));
  EXPECT_EQ("0123", readFile(folder.path("file")));
  EXPECT_EQ(kcomSuccess, stream->flush());
}

TEST_F(FileStream, AFailedSyncFailsTheFlush) {
  const std::string path = makeFile("file", "0123456789");
  const tStreamRef stream = open(path, 1);
  const int descriptor = descriptorOf(path);
  ASSERT_GE(descriptor, 0);
  // Take the descriptor away for the flush, then give it back.
  const int saved = dup(descriptor);
  ASSERT_EQ(0, close(descriptor));
  EXPECT_EQ(kcomFailure, stream->flush());
  const tTakenError error = takeErrorDetails();
  ASSERT_EQ(descriptor, dup2(saved, descriptor));
  close(saved);
  EXPECT_EQ(kWriteFailed, error.number);
  EXPECT_EQ(EBADF, error.native);
}

TEST_F(FileStream, GrowingAllocatesTheRangeWithoutWritingIt) {
  const std::string path = makeFile("file", "0123456789");
  CCountingFileStream* const stream = new CCountingFileStream;
  ASSERT_EQ(1, stream->openFileStream(path.c_str(), 1, 0));
  ASSERT_EQ(1, stream->setSize(1 << 20));
  EXPECT_TRUE(stream->writes.empty());
  stream->ExternalRelease();
  struct stat info {};
  ASSERT_EQ(0, stat(path.c_str(), &info));
  EXPECT_EQ(1 << 20, info.st_size);
  EXPECT_GE(u64(info.st_blocks) * 512, u64(1 << 20)) << "the blocks are allocated, not a hole";
  EXPECT_EQ("0123456789" + std::string((1 << 20) - 10, '\0'), readFile(path));
}

// A device file cannot have blocks allocated: growing falls back to writing
// zeros in pieces of 32768 bytes, and a device that is full fails the
// growth with its error.
TEST_F(FileStream, WhereNothingCanBeAllocatedGrowingWritesZerosInPiecesOf32768Bytes) {
  CCountingFileStream* const stream = new CCountingFileStream;
  ASSERT_EQ(1, stream->openFileStream("/dev/full", 1, 0));
  EXPECT_EQ(0, stream->setSize(100000));
  EXPECT_EQ((std::vector<u64>{32768}), stream->writes);
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(kWriteFailed, error.number);
  EXPECT_EQ(ENOSPC, error.native);
  stream->ExternalRelease();

  CCountingFileStream* const null = new CCountingFileStream;
  ASSERT_EQ(1, null->openFileStream("/dev/null", 1, 0));
  EXPECT_EQ(1, null->setSize(100000));
  EXPECT_EQ((std::vector<u64>{32768, 32768, 32768, 1696}), null->writes);
  null->ExternalRelease();
}

// The file-size limit stands in for a full disk: the device refuses the
// growth when it is asked for, and the file keeps its size.
TEST_F(FileStream, AGrowthTheDeviceRefusesFailsAtOnce) {
  const std::string path = makeFile("file", "0123456789");
  const pid_t child = fork();
  ASSERT_NE(-1, child);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    const tStreamRef stream = open(path, 1);
    const bool refused = setrlimit(RLIMIT_FSIZE, &limit) == 0 && stream->setSize(1 << 20) == kcomFailure;
    const tTakenError error = takeErrorDetails();
    _exit(refused && error.number == kWriteFailed && error.native == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ("0123456789", readFile(path));
}

TEST_F(FileStream, DeleteOnCloseWaitsForTheLastRelease) {
  const std::string path = makeFile("file", "x");
  IDataStream* stream = nullptr;
  ASSERT_EQ(1, CUnixFileStream::open(CXString(path.c_str()), 0, 1, &stream));
  stream->AddRef();
  stream->Release();
  EXPECT_TRUE(std::filesystem::exists(path));
  stream->Release();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileStream, AnUnavailableResourceFailsWithItsSystemErrorNumber) {
  const std::string path = folder.path("fifo");
  ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
  const tStreamRef stream = open(path, 1);
  ASSERT_NE(nullptr, static_cast<IDataStream*>(stream));
  // The stream's descriptor, made non-blocking: an empty pipe then answers
  // "temporarily unavailable" to every read.
  const int descriptor = descriptorOf(path);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(0, fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK));

  char bytes[3] = {};
  EXPECT_EQ(kcomFailure, stream->read(bytes, 1));
  const tTakenError error = takeErrorDetails();
  EXPECT_EQ(kReadFailed, error.number);
  EXPECT_EQ(EAGAIN, error.native);
  ASSERT_EQ(kcomSuccess, stream->write("abc", 3));
  ASSERT_EQ(kcomSuccess, stream->read(bytes, 3));
  EXPECT_EQ("abc", std::string(bytes, 3));
}

}  // namespace

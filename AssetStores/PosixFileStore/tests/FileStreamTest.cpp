// The fork stream over files of a private folder: data forks behave as the
// file, resource forks never open on this platform.

#include "FileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "TestFolder.h"

namespace {

typedef CInterfacePtr<IDataStream> tStreamRef;

// A failed open is recorded without stopping the test, because ASSERT cannot be used in a function
// that returns a value; callers check the stream themselves.
tStreamRef openFork(const std::string& path, int resourceFork, int write) {
  tStreamRef stream;
  EXPECT_EQ(1, CFileStream::createStream(path.c_str(), resourceFork, write, &stream));
  return stream;
}

// A fork stream that records the size of every chunk it transfers.
class CChunkRecordingStream : public CFileStream {
 public:
  std::vector<u32> reads, writes;

 protected:
  // The size is noted before the base class does the real transfer, so the list holds what was
  // asked for, and the data still reaches the file.
  int readChunk(void* buffer, u32 count) override {
    reads.push_back(count);
    return CFileStream::readChunk(buffer, count);
  }
  int writeChunk(const void* buffer, u32 count) override {
    writes.push_back(count);
    return CFileStream::writeChunk(buffer, count);
  }
};

class ForkStream : public ::testing::Test {
 protected:
  TestFolder folder;
};

TEST_F(ForkStream, ADataForkReadsWritesSeeksAndSizesAsTheFile) {
  const std::string path = folder.writeFile("file", "0123456789");
  const tStreamRef stream = openFork(path, 0, 1);
  ASSERT_TRUE(stream);
  // The 99 is a value the test does not expect back, so getPos must really store its answer.
  u64 size = 0, position = 99;
  ASSERT_EQ(kcomSuccess, stream->getSize(&size));
  EXPECT_EQ(10u, size);
  char bytes[4] = {};
  ASSERT_EQ(kcomSuccess, stream->setPos(3));
  ASSERT_EQ(kcomSuccess, stream->read(bytes, 4));
  EXPECT_EQ("3456", std::string(bytes, 4));
  // Reading 4 bytes from 3 leaves the position at 7, and going back 2 gives 5. The write then
  // replaces "56" with "ab".
  ASSERT_EQ(kcomSuccess, stream->movePos(-2));
  ASSERT_EQ(kcomSuccess, stream->getPos(&position));
  EXPECT_EQ(5u, position);
  ASSERT_EQ(kcomSuccess, stream->write("ab", 2));
  ASSERT_EQ(kcomSuccess, stream->flush());
  EXPECT_EQ("01234ab789", fileBytes(path));
  ASSERT_EQ(kcomSuccess, stream->setSize(4));
  EXPECT_EQ("0123", fileBytes(path));
  // Growing from 4 to 6 fills with zero bytes; the old "45" must not return.
  ASSERT_EQ(kcomSuccess, stream->setSize(6));
  EXPECT_EQ(std::string("0123\0\0", 6), fileBytes(path));
}

TEST_F(ForkStream, ReadOnlyForksAndReadsPastTheEndFail) {
  const std::string path = folder.writeFile("file", std::string(200, 'r'));
  const tStreamRef stream = openFork(path, 0, 0);
  ASSERT_TRUE(stream);
  EXPECT_EQ(kcomFailure, stream->write("x", 1));
  EXPECT_EQ(kcomFailure, stream->setSize(2));
  EXPECT_EQ(std::string(200, 'r'), fileBytes(path));

  char bytes[100];
  ASSERT_EQ(kcomSuccess, stream->setPos(190));
  // Only 10 bytes remain after 190, so a request for 100 fails as a whole instead of giving a
  // short read. The position is set again afterwards because the test does not rely on where a
  // failed read leaves it.
  EXPECT_EQ(kcomFailure, stream->read(bytes, 100));
  ASSERT_EQ(kcomSuccess, stream->setPos(190));
  // An empty read succeeds and must not move the position, or the next read of exactly the last 10
  // bytes would fail.
  EXPECT_EQ(kcomSuccess, stream->read(bytes, 0));
  EXPECT_EQ(kcomSuccess, stream->read(bytes, 10));
}

TEST_F(ForkStream, TransfersGoInChunksOfAtMost64K) {
  const std::string path = folder.writeFile("file", "");
  std::string data(200 * 1024, '\0');
  // The pattern repeats every 251 bytes, which does not divide 65536, so the second chunk starts
  // with 25 and not 0. Chunks that were swapped or repeated would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i % 251);
  // 200 * 1024 is 204800: three chunks of 65536 make 196608, and 8192 remain.
  const std::vector<u32> chunks = {65536, 65536, 65536, 8192};

  CChunkRecordingStream* const stream = new CChunkRecordingStream;
  ASSERT_EQ(1, stream->openFileStream(path.c_str(), 0, 1));
  ASSERT_EQ(1, stream->write(data.data(), data.size()));
  EXPECT_EQ(chunks, stream->writes);
  std::string back(data.size(), '\0');
  ASSERT_EQ(1, stream->setPos(0));
  ASSERT_EQ(1, stream->read(back.data(), back.size()));
  EXPECT_EQ(chunks, stream->reads);
  EXPECT_TRUE(back == data);
  // The stream was made with new and is held by a plain pointer, so it is given up here by hand,
  // before the file is compared.
  stream->ExternalRelease();
  EXPECT_TRUE(fileBytes(path) == data);
}

TEST_F(ForkStream, OpeningCreatesOnlyAMissingDataForkForWriting) {
  const std::string path = folder.writeFile("file", "data");
  const std::string missing = folder.path("missing");
  tStreamRef stream;
  // A resource fork must fail for reading and for writing, on a file that exists and on one that
  // does not.
  for (int write : {0, 1}) {
    EXPECT_EQ(0, CFileStream::createStream(path.c_str(), 1, write, &stream)) << write;
    EXPECT_EQ(nullptr, static_cast<IDataStream*>(stream));
    EXPECT_EQ(0, CFileStream::createStream(missing.c_str(), 1, write, &stream)) << write;
  }
  EXPECT_EQ(0, CFileStream::createStream(missing.c_str(), 0, 0, &stream));
  // Neither the failed read-only open nor the earlier resource fork opens for writing may leave a
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(missing));

  ASSERT_EQ(1, CFileStream::createStream(missing.c_str(), 0, 1, &stream));
  EXPECT_EQ(kcomSuccess, stream->write("new", 3));
  EXPECT_EQ("new", fileBytes(missing));
  EXPECT_EQ("data", fileBytes(path));
}

}  // namespace

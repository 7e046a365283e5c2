// The stream over a URL asset's downloaded data, on a memory stream of the
// built OrvanComponents as the temporary file: positions of its own, the
// limits of setPos, what setSize does to the position, the access told of
// writes, streams on several threads sharing one file, and a stream
// without a file.

#include "CFTPStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

namespace {

// The owning access: its lock, its count of external references and
// whether its data was written.
class CTestAccess : public CURLTempDataOwner {
 public:
  void retainOwner() override { ++references; }
  void releaseOwner() override { --references; }
  int lockTempDataStream() override { return lock.lock(); }
  void unlockTempDataStream() override { lock.unlock(); }
  void setTempDataStreamWritten() override { written = true; }

  std::atomic<int> references{0};
  std::atomic<bool> written{false};
  CCthSimpleLock lock;
};

class FTPStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&file));
    ASSERT_EQ(kcomSuccess, file->write("0123456789", 10));
  }

  CInterfacePtr<IDataStream> open() {
    CFTPStream* const stream = new CFTPStream;
    EXPECT_EQ(kcomSuccess, stream->initialize(&access, file));
    CInterfacePtr<IDataStream> out;
    stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(&out));
    stream->ExternalRelease();
    return out;
  }

  static std::string readBytes(IDataStream* stream, u64 count) {
    std::string bytes(count, '\0');
    EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), count));
    return bytes;
  }

  static u64 position(IDataStream* stream) {
    u64 at = 99;
    EXPECT_EQ(kcomSuccess, stream->getPos(&at));
    return at;
  }

  CTestAccess access;
  CInterfacePtr<IDataStream> file;
};

TEST_F(FTPStreamTest, StreamsOfOneFileKeepTheirOwnPositions) {
  CInterfacePtr<IDataStream> a = open();
  CInterfacePtr<IDataStream> b = open();
  EXPECT_EQ(2, access.references);
  EXPECT_EQ("012", readBytes(a, 3));
  ASSERT_EQ(kcomSuccess, b->setPos(7));
  EXPECT_EQ("78", readBytes(b, 2));
  EXPECT_EQ("34", readBytes(a, 2));
  EXPECT_EQ(5u, position(a));
  EXPECT_EQ(9u, position(b));
  EXPECT_FALSE(access.written);
  // A read past the end fails and leaves the position.
  char byte[4];
  EXPECT_NE(kcomSuccess, b->read(byte, 4));
  EXPECT_EQ(9u, position(b));
  a = nullptr;
  b = nullptr;
  EXPECT_EQ(0, access.references) << "the last release lets the access go";
}

TEST_F(FTPStreamTest, PositionsUpToTheSize) {
  CInterfacePtr<IDataStream> stream = open();
  EXPECT_EQ(kcomSuccess, stream->setPos(10));
  EXPECT_EQ(kcomFailure, stream->setPos(11));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(10u, position(stream));
  EXPECT_EQ(kcomSuccess, stream->movePos(-4));
  EXPECT_EQ(6u, position(stream));
  EXPECT_EQ(kcomFailure, stream->movePos(-7));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(kcomFailure, stream->movePos(5));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(6u, position(stream));
}

TEST_F(FTPStreamTest, SetSizeMovesAPositionItPassesAndMarksTheData) {
  CInterfacePtr<IDataStream> stream = open();
  ASSERT_EQ(kcomSuccess, stream->setPos(4));
  EXPECT_EQ(kcomSuccess, stream->setSize(20));
  EXPECT_EQ(20u, position(stream));
  EXPECT_TRUE(access.written);
  ASSERT_EQ(kcomSuccess, stream->setPos(15));
  EXPECT_EQ(kcomSuccess, stream->setSize(12));
  EXPECT_EQ(15u, position(stream)) << "a smaller size leaves the position";
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  EXPECT_EQ(12u, size);
}

TEST_F(FTPStreamTest, WritesGoToTheSharedFileAtTheStreamsPosition) {
  CInterfacePtr<IDataStream> writer = open();
  CInterfacePtr<IDataStream> reader = open();
  ASSERT_EQ(kcomSuccess, writer->setPos(8));
  ASSERT_EQ(kcomSuccess, writer->write("abcd", 4));
  EXPECT_TRUE(access.written);
  EXPECT_EQ(12u, position(writer));
  EXPECT_EQ(0u, position(reader));
  EXPECT_EQ("01234567abcd", readBytes(reader, 12));
  EXPECT_EQ(kcomSuccess, writer->flush());
}

TEST_F(FTPStreamTest, ThreadsReadTheirOwnRangesAtOnce) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes.push_back(char('a' + i % 26));
  ASSERT_EQ(kcomSuccess, file->setSize(0));
  ASSERT_EQ(kcomSuccess, file->write(bytes.data(), bytes.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      CInterfacePtr<IDataStream> stream = open();
      const u64 start = u64(t) * 1024;
      EXPECT_EQ(kcomSuccess, stream->setPos(start));
      for (int piece = 0; piece < 64; ++piece) {
        EXPECT_EQ(bytes.substr(start + piece * 16, 16), readBytes(stream, 16));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST(FTPStreamWithoutFileTest, EveryOperationButGetPosFailsWith51012) {
  CFTPStream* const stream = new CFTPStream;
  CInterfacePtr<IDataStream> uninitialised;
  stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(&uninitialised));
  stream->ExternalRelease();
  u64 value = 0;
  char byte = 0;
  IDataStream* const s = uninitialised;
  const std::function<tResultCode()> operations[] = {
      [&] { return s->getSize(&value); }, [&] { return s->setSize(1); },        [&] { return s->setPos(0); },
      [&] { return s->movePos(0); },      [&] { return s->read(&byte, 1); },    [&] { return s->write(&byte, 1); },
      [&] { return s->flush(); },
  };
  for (const auto& operation : operations) {
    EXPECT_EQ(kcomFailure, operation());
    EXPECT_EQ(51012u, takeError());
  }
  EXPECT_EQ(kcomSuccess, uninitialised->getPos(&value));
  EXPECT_EQ(0u, value);
}

}  // namespace

// The memory stream (createMemoryStreamInstance): growth to exactly what a
// write needs, zero-filled sizing, and the limits of position and size.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "OrvanComponentsTestSupport.h"
#include "comsComponentsFactory.h"

namespace {

typedef CInterfacePtr<IDataStream> tStreamRef;

constexpr unsigned kInvalidArgument = 10;

class MemoryStream : public OrvanComponentsTest {
 protected:
  void SetUp() override {
    OrvanComponentsTest::SetUp();
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  }

  u64 size() { return sizeOf(stream); }
  u64 position() { return positionOf(stream); }
  // The whole contents; the position is kept.
  std::string contents() {
    const u64 kept = position();
    std::string bytes(size(), '?');
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
    EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), bytes.size()));
    EXPECT_EQ(kcomSuccess, stream->setPos(kept));
    return bytes;
  }

  tStreamRef stream;
};

TEST_F(MemoryStream, ANewStreamIsEmpty) {
  EXPECT_EQ(0u, size());
  EXPECT_EQ(0u, position());
  char byte = 'x';
  EXPECT_EQ(kcomSuccess, stream->read(&byte, 0));
  EXPECT_EQ(kcomFailure, stream->read(&byte, 1));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  EXPECT_EQ('x', byte);
  EXPECT_EQ(kcomSuccess, stream->flush());
}

TEST_F(MemoryStream, WritesGrowTheStreamToTheirEnd) {
  ASSERT_EQ(kcomSuccess, stream->write("abcde", 5));
  EXPECT_EQ(5u, size());
  EXPECT_EQ(5u, position());
  EXPECT_EQ(kcomSuccess, stream->setPos(5));
  EXPECT_EQ(kcomFailure, stream->setPos(6));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  // Before the start counts as beyond the end.
  EXPECT_EQ(kcomFailure, stream->movePos(-6));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  EXPECT_EQ(5u, position());

  ASSERT_EQ(kcomSuccess, stream->movePos(-2));
  ASSERT_EQ(kcomSuccess, stream->write("XYZ", 3));
  EXPECT_EQ("abcXYZ", contents());
  // A write of nothing at the end changes nothing.
  ASSERT_EQ(kcomSuccess, stream->write("", 0));
  EXPECT_EQ(6u, size());

  // Reading past the end copies nothing and keeps the position.
  char bytes[4] = {'-', '-', '-', '-'};
  ASSERT_EQ(kcomSuccess, stream->setPos(3));
  EXPECT_EQ(kcomFailure, stream->read(bytes, 4));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  EXPECT_EQ("----", std::string(bytes, 4));
  EXPECT_EQ(3u, position());
}

TEST_F(MemoryStream, SizingFillsWithZerosAndPullsThePositionIn) {
  ASSERT_EQ(kcomSuccess, stream->setSize(10));
  EXPECT_EQ(std::string(10, '\0'), contents());
  ASSERT_EQ(kcomSuccess, stream->setPos(8));
  ASSERT_EQ(kcomSuccess, stream->setSize(3));
  EXPECT_EQ(3u, position());
  // Bytes cut off come back as zeros.
  ASSERT_EQ(kcomSuccess, stream->setPos(0));
  ASSERT_EQ(kcomSuccess, stream->write("abc", 3));
  ASSERT_EQ(kcomSuccess, stream->setSize(2));
  ASSERT_EQ(kcomSuccess, stream->setSize(4));
  EXPECT_EQ(std::string("ab\0\0", 4), contents());
}

TEST_F(MemoryStream, SizesEndBelowFourGigabytes) {
  ASSERT_EQ(kcomSuccess, stream->write("abc", 3));
  const struct {
    const char* name;
    u64 size;
    unsigned error;
  } cases[] = {
      {"beyond 32 bits", 0x100000000ull, 10},
      {"beyond the largest handle", 0xFFFFFFF0ull, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kcomFailure, stream->setSize(c.size));
    EXPECT_EQ(c.error, takeErrorDetails().number);
    EXPECT_EQ("abc", contents());
    EXPECT_EQ(3u, position());
  }

  // A write whose end would pass 0xFFFFFFFF writes nothing; the count is
  // not read past what the check needs.
  EXPECT_EQ(kcomFailure, stream->write("x", 0xFFFFFFFDull));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, stream->write("x", ~0ull));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  EXPECT_EQ("abc", contents());
}

}  // namespace

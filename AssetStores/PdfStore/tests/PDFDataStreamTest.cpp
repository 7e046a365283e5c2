// The write buffer in front of a page's temporary file, over an in-memory
// target: what stays buffered, what goes straight through, which calls
// flush first, what a read-only wrapper refuses, and a flush that fails.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CInterfacePtr.h"
#include "PDFDataStream.h"
#include "TestStreams.h"

namespace pdf_data_stream_test {

// Each test puts a CPDFDataStream over a MemoryStream and compares the target's bytes with what
// the wrapper reports; the difference is what is still buffered. The target is declared before the
// wrapper, since the wrapper's final release may still write into it. Tests that need an error set
// failAt on the target, which makes one kind of its calls fail.
constexpr tResultCode kFailed = tResultCode(0x80000008);

// The checks here are EXPECT because gtest's ASSERT macros return without a value and so need a
// void function. If newObject fails, the caller gets a null stream.
CInterfacePtr<IDataStream> wrapper(MemoryStream* target, int writable = 1) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, CPDFDataStream::newObject(target, writable, &stream));
  return stream;
}

u64 sizeOf(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  return size;
}

TEST(PDFDataStream, AWriteThatFitsTheBufferStaysThereAndALargerOneGoesStraightThrough) {
  // The two sizes lie on either side of the limit: exactly kBufferSize bytes still fit, one more
  // does not.
  for (const u64 count : {u64(CPDFDataStream::kBufferSize), u64(CPDFDataStream::kBufferSize) + 1}) {
    SCOPED_TRACE(count);
    MemoryStream target;
    const CInterfacePtr<IDataStream> stream = wrapper(&target);
    const std::string bytes(count, 'p');
    ASSERT_EQ(kcomSuccess, stream->write(bytes.data(), count));
    const bool buffered = count <= CPDFDataStream::kBufferSize;
    // The target holds nothing in the first round and all the bytes in the second, yet the size
    // and position asked of the wrapper are the full count in both.
    EXPECT_EQ(buffered ? 0u : count, target.bytes.size());
    EXPECT_EQ(count, sizeOf(stream));
    u64 position = 0;
    EXPECT_EQ(kcomSuccess, stream->getPos(&position));
    EXPECT_EQ(count, position);
    // In the second round nothing is buffered any more, so this flush must succeed without writing
    // the bytes twice.
    EXPECT_EQ(kcomSuccess, stream->flush());
    EXPECT_EQ(bytes, target.bytes);
  }
}

TEST(PDFDataStream, SmallWritesReachTheTargetInOrderAcrossAFullBuffer) {
  MemoryStream target;
  std::string expected;
  {
    const CInterfacePtr<IDataStream> stream = wrapper(&target);
    // The pieces are 2 to 5 bytes long and add up to 13890: 10 of 2, 90 of 3, 900 of 4 and 2000 of
    // 5.
    for (int i = 0; i < 3000; ++i) {
      const std::string piece = std::to_string(i) + " ";
      ASSERT_EQ(kcomSuccess, stream->write(piece.data(), piece.size()));
      expected += piece;
    }
    // The target is still short of some bytes here, while the wrapper's size already counts them.
    EXPECT_LT(target.bytes.size(), expected.size());
    EXPECT_EQ(expected.size(), sizeOf(stream));
  }
  // The final release flushes what is left.
  EXPECT_EQ(expected, target.bytes);
}

struct tTouchCase {
  const char* name;
  std::function<tResultCode(IDataStream*)> call;
  bool flushes;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of tTouchCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const tTouchCase& c, std::ostream* out) { *out << c.name; }

class PDFDataStreamTouch : public ::testing::TestWithParam<tTouchCase> {};

TEST_P(PDFDataStreamTouch, FlushesBeforeTheTargetIsTouched) {
  MemoryStream target;
  const CInterfacePtr<IDataStream> stream = wrapper(&target);
  ASSERT_EQ(kcomSuccess, stream->write("0123456789", 10));
  ASSERT_TRUE(target.bytes.empty());
  EXPECT_EQ(kcomSuccess, GetParam().call(stream));
  // Only the first ten bytes are compared, because setSize(12) leaves the target longer than what
  // was written.
  EXPECT_EQ(GetParam().flushes ? "0123456789" : "", target.bytes.substr(0, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, PDFDataStreamTouch,
    ::testing::Values(tTouchCase{"Read",
                                 [](IDataStream* s) {
                                   char byte = 0;
                                   return s->setPos(2) == kcomSuccess && s->read(&byte, 1) == kcomSuccess && byte == '2'
                                              ? kcomSuccess
                                              : kFailed;
                                 },
                                 true},
                      tTouchCase{"SetPos", [](IDataStream* s) { return s->setPos(4); }, true},
                      tTouchCase{"MovePos", [](IDataStream* s) { return s->movePos(-3); }, true},
                      tTouchCase{"SetSizeNotZero", [](IDataStream* s) { return s->setSize(12); }, true},
                      // Emptying the target needs nothing written first.
                      tTouchCase{"SetSizeZero", [](IDataStream* s) { return s->setSize(0); }, false}),
    [](const ::testing::TestParamInfo<tTouchCase>& info) { return std::string(info.param.name); });

TEST(PDFDataStream, MovingAndReadingFollowTheWrappersOwnPosition) {
  MemoryStream target;
  const CInterfacePtr<IDataStream> stream = wrapper(&target);
  ASSERT_EQ(kcomSuccess, stream->write("abcdef", 6));
  // From 6 the move leads to 2, the read of "cd" to 4, and "XY" then replaces "ef".
  ASSERT_EQ(kcomSuccess, stream->movePos(-4));
  char two[2] = {};
  ASSERT_EQ(kcomSuccess, stream->read(two, 2));
  EXPECT_EQ("cd", std::string(two, 2));
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, stream->getPos(&position));
  EXPECT_EQ(4u, position);
  // A write after moving lands at the wrapper's position.
  ASSERT_EQ(kcomSuccess, stream->write("XY", 2));
  ASSERT_EQ(kcomSuccess, stream->flush());
  EXPECT_EQ("abcdXY", target.bytes);
}

TEST(PDFDataStream, AFlushWritesTheBytesWithoutAskingTheTargetToSyncThem) {
  // The target's own flush (a sync, for a file) would fail: it is never
  // called, not by flush, a move, a read or the final release.
  MemoryStream target;
  target.failAt = 8;
  {
    const CInterfacePtr<IDataStream> stream = wrapper(&target);
    ASSERT_EQ(kcomSuccess, stream->write("temp", 4));
    EXPECT_EQ(kcomSuccess, stream->flush());
    EXPECT_EQ("temp", target.bytes);
    ASSERT_EQ(kcomSuccess, stream->write("orary", 5));
    ASSERT_EQ(kcomSuccess, stream->setPos(0));
    char four[4] = {};
    ASSERT_EQ(kcomSuccess, stream->read(four, 4));
    // The read left the position at 4, so "!" replaces the "o" of "temporary". No flush follows:
    // the release at the end of the scope has to write it.
    ASSERT_EQ(kcomSuccess, stream->write("!", 1));
  }
  EXPECT_EQ("temp!rary", target.bytes);
}

TEST(PDFDataStream, AReadOnlyWrapperRefusesWritesSizesAndFlushesButReads) {
  MemoryStream target;
  target.bytes = "stored";
  const CInterfacePtr<IDataStream> stream = wrapper(&target, 0);
  EXPECT_EQ(kFailed, stream->write("x", 1));
  EXPECT_EQ(kFailed, stream->setSize(3));
  EXPECT_EQ(kFailed, stream->setSize(0));
  EXPECT_EQ(kFailed, stream->flush());
  char bytes[6] = {};
  ASSERT_EQ(kcomSuccess, stream->read(bytes, 6));
  EXPECT_EQ("stored", std::string(bytes, 6));
  EXPECT_EQ("stored", target.bytes);
}

TEST(PDFDataStream, AFailedFlushDropsTheBufferedBytesAndFailsTheCallThatCausedIt) {
  for (const int failing : {4 /* setPos */, 7 /* write */}) {
    SCOPED_TRACE(failing);
    MemoryStream target;
    const CInterfacePtr<IDataStream> stream = wrapper(&target);
    ASSERT_EQ(kcomSuccess, stream->write("lost", 4));
    // A flush first sets the target's position and then writes; each round lets one of these two
    // steps fail.
    target.failAt = failing;
    EXPECT_EQ(kFailed, stream->flush());
    target.failAt = 0;
    // With the target working again, a size of 0 shows that the four bytes were dropped and not
    // kept for another try. The next flush then has nothing to write.
    EXPECT_EQ(0u, sizeOf(stream));
    EXPECT_EQ(kcomSuccess, stream->flush());
    EXPECT_TRUE(target.bytes.empty());
  }
  // A write that needs the full buffer flushed fails with it.
  MemoryStream target;
  const CInterfacePtr<IDataStream> stream = wrapper(&target);
  const std::string full(CPDFDataStream::kBufferSize, 'f');
  // This write fills the buffer exactly and does not reach the target, so the failure set next can
  // only meet the flush that the four further bytes force.
  ASSERT_EQ(kcomSuccess, stream->write(full.data(), full.size()));
  target.failAt = 7;
  EXPECT_EQ(kFailed, stream->write("more", 4));
}

TEST(PDFDataStream, ANullTargetMakesNoWrapper) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kFailed, CPDFDataStream::newObject(nullptr, 1, &stream));
  EXPECT_FALSE(stream);
}

}  // namespace pdf_data_stream_test

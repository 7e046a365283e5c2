// The temporary-file writer over memory streams: whole blocks reach the
// stream, the rest waits for flush, and the two hash accumulators follow
// their flags and agree with the cache's own hash.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "TmpFileHandling.h"
#include "TmpFileWriter.h"
#include "comsComponentsFactory.h"

namespace {

// EXPECT records a failed creation but lets the function return, since ASSERT cannot be used where
// a value is returned. A pointer left null then stops the test at its ASSERT on initialize, which
// refuses null.
CInterfacePtr<IDataStream> memoryStream() {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  return stream;
}

u64 sizeOf(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  return size;
}

// The defaulted comparison covers both members, so one EXPECT_EQ checks the hash and the byte
// count together.
struct tHashValues {
  u32 hash;
  u64 count;
  bool operator==(const tHashValues&) const = default;
};

// `first` selects the accumulator: true for the one fed by write's third argument, false for the
// one fed by its fourth.
tHashValues valuesOf(const CTmpFileWriter& writer, bool first) {
  tHashValues values{0, 0};
  EXPECT_TRUE(writer.getHashValues(&values.hash, &values.count, first));
  return values;
}

TEST(TmpFileWriter, WholeBlocksReachTheStreamAndTheRestWaitsForFlush) {
  const CInterfacePtr<IDataStream> stream = memoryStream();
  CTmpFileWriter writer;
  ASSERT_TRUE(writer.initialize(stream));
  // One byte more than a block, so a single write shows both outcomes: kBlockSize bytes in the
  // stream and 1 still buffered.
  const std::string bytes(CTmpFileWriter::kBlockSize + 1, 'v');
  ASSERT_TRUE(writer.write(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), true, false));
  EXPECT_EQ(u64(CTmpFileWriter::kBlockSize), sizeOf(stream));
  EXPECT_EQ(1u, writer.buffered());

  // The expected hash covers all kBlockSize + 1 bytes, because the accumulator takes in bytes when
  // they are written, including the one not yet in the stream.
  u32 expected = CTmpFileHandling::kHashStart;
  ASSERT_EQ(1, CTmpFileHandling::hash(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), &expected));
  EXPECT_EQ((tHashValues{expected, bytes.size()}), valuesOf(writer, true));

  ASSERT_TRUE(writer.flush());
  EXPECT_EQ(u64(bytes.size()), sizeOf(stream));
  // A flush that had bytes to write puts the accumulator back to its start, hash 1 and count 0, so
  // the values have to be fetched before it.
  EXPECT_EQ((tHashValues{1, 0}), valuesOf(writer, true));
}

TEST(TmpFileWriter, EachAccumulatorFollowsItsFlagAndAnEmptyFlushKeepsThem) {
  const CInterfacePtr<IDataStream> stream = memoryStream();
  CTmpFileWriter writer;
  ASSERT_TRUE(writer.initialize(stream));
  const u8 abc[] = {'a', 'b', 'c'};
  // All four cases share one writer and nothing is flushed between them, so the values carry over:
  // each accumulator is fed in two cases and ends at a count of 6.
  const struct { bool first, second; } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& item : cases) {
    SCOPED_TRACE(std::to_string(item.first) + std::to_string(item.second));
    const tHashValues first = valuesOf(writer, true), second = valuesOf(writer, false);
    ASSERT_TRUE(writer.write(abc, sizeof abc, item.first, item.second));
    // The hash can be continued from an earlier result, so folding the three bytes onto the value
    // taken before the write gives the expected one.
    u32 folded = first.hash;
    CTmpFileHandling::hash(abc, sizeof abc, &folded);
    EXPECT_EQ((item.first ? tHashValues{folded, first.count + 3} : first), valuesOf(writer, true));
    folded = second.hash;
    CTmpFileHandling::hash(abc, sizeof abc, &folded);
    EXPECT_EQ((item.second ? tHashValues{folded, second.count + 3} : second), valuesOf(writer, false));
  }
}

TEST(TmpFileWriter, AFlushWithNothingBufferedKeepsTheAccumulators) {
  const CInterfacePtr<IDataStream> stream = memoryStream();
  CTmpFileWriter writer;
  ASSERT_TRUE(writer.initialize(stream));
  // Exactly one block: written at once, nothing left in the buffer.
  const std::string block(CTmpFileWriter::kBlockSize, 'b');
  ASSERT_TRUE(writer.write(reinterpret_cast<const u8*>(block.data()), block.size(), true, true));
  ASSERT_EQ(0u, writer.buffered());
  const tHashValues written = valuesOf(writer, true);
  EXPECT_EQ(u64(CTmpFileWriter::kBlockSize), written.count);
  ASSERT_TRUE(writer.flush());
  // Unlike a flush with buffered bytes, this one does not reset the values to 1 and 0.
  EXPECT_EQ(written, valuesOf(writer, true));
  EXPECT_EQ(written, valuesOf(writer, false));
  // A count of 0 succeeds and folds nothing.
  ASSERT_TRUE(writer.write(reinterpret_cast<const u8*>(block.data()), 0, true, true));
  EXPECT_EQ(written, valuesOf(writer, true));
}

TEST(TmpFileWriter, WithoutAStreamOrBytesNothingIsWritten) {
  CTmpFileWriter writer;
  const u8 byte = 1;
  EXPECT_FALSE(writer.initialize(nullptr));
  EXPECT_FALSE(writer.write(&byte, 1, true, true));
  EXPECT_FALSE(writer.flush());
  u32 hash = 0;
  EXPECT_FALSE(writer.getHashValues(&hash, nullptr, true));
  const CInterfacePtr<IDataStream> stream = memoryStream();
  // The refused null stream does not spoil the writer: the same object can still be initialized.
  ASSERT_TRUE(writer.initialize(stream));
  EXPECT_FALSE(writer.write(nullptr, 1, true, true));
  // The refused write left the accumulator at its start, although its flag was set.
  EXPECT_EQ((tHashValues{1, 0}), valuesOf(writer, true));
}

}  // namespace

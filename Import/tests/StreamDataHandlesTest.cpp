// Streams read into handles from a position, handles made into memory
// streams, and stream copies in blocks, through the source's fast copy
// where it has one (StreamDataHandles.h).

#include <gtest/gtest.h>

#include <string>

#include "IDataStream.h"
#include "StreamDataHandles.h"
#include "TestStreams.h"
#include "ommMemory.h"

namespace {

// Bytes that differ from block to block, so that a block copied twice or
// out of order shows.
std::string patterned(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 % 251);
  return bytes;
}

std::string handleBytes(unsigned char** handle) {
  return std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
}

// A source whose whole copy is its own: it writes "fast".
class FastCopier : public MemoryStream, public IDataStreamFastCopy {
 public:
  int32 QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IDataStreamFastCopy ? static_cast<IDataStreamFastCopy*>(this) : nullptr;
    return *out ? 0 : int32(0x80000004);
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 copyTo(IDataStream* destination, IProgress*) override { return destination->write("fast", 4); }
  int32 copyTo(const unsigned long long&, const unsigned long long&, IDataStream*, IProgress*) override {
    return int32(0x80000001);
  }
};

TEST(StreamDataHandles, AStreamFromAPositionToItsEndIsAHandle) {
  MemoryStream stream;
  stream.bytes = "0123456789";
  const struct {
    u64 position;
    bool made;
    const char* bytes;
  } cases[] = {{0, true, "0123456789"}, {4, true, "456789"}, {9, true, "9"}, {10, false, ""}, {11, false, ""}};
  for (const auto& c : cases) {
    unsigned char** handle = nullptr;
    EXPECT_EQ(c.made, getStreamDataHdlFrom(&stream, c.position, &handle)) << c.position;
    if (!c.made) {
      EXPECT_EQ(nullptr, handle);
      continue;
    }
    EXPECT_EQ(c.bytes, handleBytes(handle));
    ommDisposeHdl(handle);
  }
  stream.failAt = 6;
  unsigned char** handle = nullptr;
  EXPECT_FALSE(getStreamDataHdlFrom(&stream, 0, &handle)) << "a failing read";
  EXPECT_EQ(nullptr, handle);
}

TEST(StreamDataHandles, AHandleBecomesAMemoryStreamAtItsStart) {
  unsigned char** handle = nullptr;
  ASSERT_TRUE(ommNewHdl(5, 0, &handle));
  std::memcpy(*handle, "bytes", 5);
  CInterfacePtr<IDataStream> stream;
  ASSERT_TRUE(writeHandleToStream(handle, &stream));
  ommDisposeHdl(handle);
  u64 size = 0, position = 9;
  ASSERT_EQ(kcomSuccess, stream->getSize(&size));
  ASSERT_EQ(kcomSuccess, stream->getPos(&position));
  EXPECT_EQ(5u, size);
  EXPECT_EQ(0u, position);
  char read[5] = {};
  ASSERT_EQ(kcomSuccess, stream->read(read, 5));
  EXPECT_EQ("bytes", std::string(read, 5));
  EXPECT_FALSE(writeHandleToStream(nullptr, &stream));
  EXPECT_FALSE(stream);
}

// Ranges across and within the blocks, copied to the destination's
// position; reads past the source and failing writes fail.
TEST(StreamDataHandles, CopiesARangeOrAWholeStreamInBlocks) {
  MemoryStream source;
  source.bytes = patterned(3 * kStreamCopyBlock + 17);
  const struct {
    u64 offset, length;
  } ranges[] = {{0, 0}, {5, 10}, {5, kStreamCopyBlock}, {kStreamCopyBlock - 1, 2 * kStreamCopyBlock + 3}};
  for (const auto& r : ranges) {
    MemoryStream destination;
    destination.bytes = "head";
    ASSERT_EQ(0, destination.setPos(4));
    EXPECT_TRUE(copyStreamRange(&source, r.offset, r.length, &destination)) << r.offset;
    EXPECT_EQ("head" + source.bytes.substr(r.offset, r.length), destination.bytes) << r.offset;
  }
  MemoryStream whole;
  ASSERT_EQ(0, source.setPos(100));
  EXPECT_TRUE(copyStream(&source, &whole));
  EXPECT_EQ(source.bytes, whole.bytes) << "from the start, whatever the position";

  MemoryStream refused;
  EXPECT_FALSE(copyStreamRange(&source, source.bytes.size() - 5, 10, &refused)) << "past the source";
  refused.failAt = 7;
  EXPECT_FALSE(copyStream(&source, &refused)) << "a failing write";
}

TEST(StreamDataHandles, AWholeCopyGoesThroughTheSourcesFastCopy) {
  FastCopier source;
  source.bytes = "never read";
  MemoryStream destination;
  destination.bytes = "0123456789";
  ASSERT_EQ(0, destination.setPos(4));
  EXPECT_TRUE(copyStream(&source, &destination));
  EXPECT_EQ("0123fast89", destination.bytes);
}

}  // namespace

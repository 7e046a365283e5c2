/*
 * Checks the buffered loader in its two forms: CBaseDL, which keeps its own cursor, and
 * CDataLoading, whose caller holds the cursor and passes its address to each call that reads or
 * moves. Most cases fill a MemoryStream with pattern bytes, open a loader over it with a small
 * buffer so that reads cross refills, and compare values and positions with the same bytes read
 * directly. The loader calls return 1 for success and 0 for failure. A failure may also record an
 * error number, which takeError fetches, so the cases check both.
 */
#include "CDataLoading.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "CBaseDL.h"
#include "ComponentTestSupport.h"
#include "FakeAssetAccess.h"
#include "TestErrors.h"
#include "TestStreams.h"
#include "ommMemory.h"

namespace {

// Bytes that differ from their neighbours, so that a read from the wrong
// place shows.
std::string patternBytes(size_t size) {
  // Neighbours differ by 7, or by 8 where i / 251 steps up: byte 250 is 214 and byte 251 is 222.
  // That extra term also keeps the pattern from repeating every 256 bytes, so byte 0 is 0 but byte
  // 256 is 1.
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
  return bytes;
}

// The value of the `size` bytes at `at`, read in the given byte order.
unsigned long long expectedValue(const std::string& bytes, size_t at, size_t size, bool bigEndian) {
  unsigned long long value = 0;
  for (size_t i = 0; i < size; ++i) {
    // The most significant byte is taken first in both orders. The pattern's first four bytes 0,
    // 7, 14, 21 give 0x00070E15 big endian and 0x150E0700 little endian.
    const unsigned char byte = (unsigned char)bytes[at + (bigEndian ? i : size - 1 - i)];
    value = value << 8 | byte;
  }
  return value;
}

// A stream whose reads fail while `failReads` is above 0, one at a time.
class FlakyStream : public MemoryStream {
 public:
  int32 read(void* buffer, u64 count) override {
    if (failReads > 0) {
      // A failing read uses up one failure and does not reach MemoryStream, so neither the buffer
      // nor the stream's own state changes.
      --failReads;
      return kcomFailure;
    }
    return MemoryStream::read(buffer, count);
  }
  int failReads = 0;
};

// The stand-in components factory makes the loader's sub-streams.
class DataLoading : public ::testing::Test {
 protected:
  // Clears any error an earlier test left behind, so that takeError reports only what this test
  // caused.
  void SetUp() override { uerResetError(); }

  // A loader over `size` pattern bytes with the given buffer size.
  void open(size_t size, unsigned bufferSize) {
    // The bytes must be in place before setStream, which fits the buffer to the length of the
    // stream.
    m_stream.bytes = patternBytes(size);
    ASSERT_EQ(1, m_loader.setStream(&m_stream, 0, bufferSize));
  }

  // Members are destroyed in reverse order: the loader goes first, then the stream it reads, and
  // the components factory last.
  FakeComponentsScope m_components;
  MemoryStream m_stream;
  CBaseDL m_loader;
};

// ---- Reading across refills

class DataLoadingByBufferSize : public DataLoading, public ::testing::WithParamInterface<unsigned> {};

TEST_P(DataLoadingByBufferSize, TypedReadsEqualTheStreamInBothByteOrders) {
  // One round below reads 1 + 2 + 4 + 8 + 8 + 4 + 2 = 29 bytes, so the twenty rounds use 580 of
  // the 1000 and leave 420 for the block read at the end.
  open(1000, GetParam());
  const std::string& bytes = m_stream.bytes;
  size_t at = 0;
  // Items of every width at every alignment, then once more swapped.
  for (int swap = 0; swap < 2; ++swap) {
    // As 29 is 5 more than a multiple of 8, each round starts at another alignment, and eight
    // rounds go through all of them. A swap of 1 reads big endian, 0 little endian.
    for (int round = 0; round < 10; ++round) {
      unsigned char u8 = 0;
      unsigned short u16 = 0;
      unsigned u32 = 0;
      unsigned long long u64 = 0;
      double real = 0;
      ASSERT_EQ(1, m_loader.readUInt8(&u8));
      EXPECT_EQ(expectedValue(bytes, at, 1, swap), u8);
      at += 1;
      ASSERT_EQ(1, m_loader.readUInt16(&u16, swap));
      EXPECT_EQ(expectedValue(bytes, at, 2, swap), u16) << at;
      at += 2;
      ASSERT_EQ(1, m_loader.readUInt32(&u32, swap));
      EXPECT_EQ(expectedValue(bytes, at, 4, swap), u32) << at;
      at += 4;
      ASSERT_EQ(1, m_loader.readUInt64(&u64, swap));
      EXPECT_EQ(expectedValue(bytes, at, 8, swap), u64) << at;
      at += 8;
      ASSERT_EQ(1, m_loader.readFloat64(&real, swap));
      const unsigned long long realBits = expectedValue(bytes, at, 8, swap);
      // The bits are compared, not the numbers: arbitrary pattern bytes may form a NaN, which is
      // unequal even to itself.
      EXPECT_EQ(0, std::memcmp(&realBits, &real, 8)) << at;
      at += 8;
      int i32 = 0;
      short i16 = 0;
      ASSERT_EQ(1, m_loader.readInt32(&i32, swap));
      EXPECT_EQ(int(expectedValue(bytes, at, 4, swap)), i32) << at;
      at += 4;
      ASSERT_EQ(1, m_loader.readInt16(&i16, swap));
      EXPECT_EQ(short(expectedValue(bytes, at, 2, swap)), i16) << at;
      at += 2;
      EXPECT_EQ(at, m_loader.getPos());
    }
  }
  // A block across several buffers, up to the end.
  std::string rest(bytes.size() - at, '\0');
  ASSERT_EQ(1, m_loader.read(rest.data(), rest.size()));
  EXPECT_EQ(bytes.substr(at), rest);
  EXPECT_EQ(1, m_loader.hasEndReached());
}

TEST_P(DataLoadingByBufferSize, SeeksAnywhereReadTheBytesThere) {
  open(500, GetParam());
  // Jumps go forwards and backwards, inside the window and far out of it. 496 is the last offset
  // with 4 bytes left in 500, and 250 and 251 overlap, so a seek that is one byte off shows.
  for (unsigned long long pos : {0ull, 496ull, 3ull, 250ull, 251ull, 100ull, 7ull, 300ull, 0ull}) {
    ASSERT_EQ(1, m_loader.setPos(pos)) << pos;
    EXPECT_EQ(pos, m_loader.getPos());
    unsigned value = 0;
    ASSERT_EQ(1, m_loader.readUInt32(&value, 1));
    EXPECT_EQ(expectedValue(m_stream.bytes, pos, 4, true), value) << pos;
  }
}

TEST_P(DataLoadingByBufferSize, SkipsOfEverySizeLandOnTheirOffset) {
  open(700, GetParam());
  unsigned long long pos = 0;
  // The skips add up to 290 and the reads after them to 8, well inside the 700 bytes. A skip of 0
  // must leave the cursor where it is.
  for (unsigned long long count : {1ull, 4ull, 5ull, 64ull, 3ull, 200ull, 0ull, 13ull}) {
    ASSERT_EQ(1, m_loader.skipBytes(count)) << count;
    pos += count;
    EXPECT_EQ(pos, m_loader.getPos());
    unsigned char value = 0;
    ASSERT_EQ(1, m_loader.readUInt8(&value));
    EXPECT_EQ((unsigned char)m_stream.bytes[pos], value);
    pos += 1;
  }
}

// 5 is the smallest buffer accepted with no reserve, and it is shorter than the 8-byte items, so
// one item can span refills. 4096 exceeds the streams of these tests, so there everything fits in
// one window.
INSTANTIATE_TEST_SUITE_P(BufferSizes, DataLoadingByBufferSize, ::testing::Values(5u, 8u, 13u, 64u, 4096u));

// ---- The edges

TEST_F(DataLoading, ATenByteStreamShrinksTheBuffer) {
  // The buffer asked for is 8192 bytes, but the loader settles for the 10 the stream has. The read
  // of an eleventh byte then fails as the end of the data, not as a request too large for the
  // buffer.
  open(10, 8192);
  unsigned size = 0;
  m_loader.getBufferSize(&size);
  EXPECT_EQ(10u, size);
  char data[10];
  ASSERT_EQ(1, m_loader.read(data, 10));
  EXPECT_EQ(m_stream.bytes, std::string(data, 10));
  unsigned char eleventh = 0;
  EXPECT_EQ(0, m_loader.readUInt8(&eleventh));
  EXPECT_EQ(2016u, takeError());
  EXPECT_EQ(1, m_loader.hasEndReached());
}

TEST_F(DataLoading, TheBufferMustExceedTheReserveByFive) {
  m_stream.bytes = patternBytes(100);
  // The second argument is the reserve and the third the buffer size. With a reserve of 3, a size
  // of 7 leaves 4 and is refused, while 8 leaves 5 and is accepted. A refusal records no error.
  EXPECT_EQ(0, m_loader.setStream(&m_stream, 0, 4));
  EXPECT_EQ(0, m_loader.setStream(&m_stream, 3, 7));
  EXPECT_EQ(1, m_loader.setStream(&m_stream, 3, 8));
  EXPECT_EQ(1, m_loader.setStream(&m_stream, 0, 5));
  EXPECT_EQ(0u, takeError());
}

TEST_F(DataLoading, ARequestLargerThanTheBufferFailsWith1000) {
  open(20000, 8192);
  ASSERT_EQ(1, m_loader.skipBytes(10));
  // loadData only makes bytes available at the cursor and does not consume them, so the position
  // stays 10 after the failure and after the success. The limit is the buffer size itself: 8192
  // passes and 8193 does not.
  EXPECT_EQ(0, m_loader.loadData(8193));
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(10u, m_loader.getPos());
  EXPECT_EQ(1, m_loader.loadData(8192));
  EXPECT_EQ(10u, m_loader.getPos());
}

TEST_F(DataLoading, ReadingPastTheEndFailsWith2016AndKeepsTheCursor) {
  open(100, 16);
  // Five bytes are left from here. The reads of 8, 8 and 16 bytes must fail without taking those
  // five, or the last read of exactly 5 would fail too.
  ASSERT_EQ(1, m_loader.setPos(95));
  char data[8];
  EXPECT_EQ(0, m_loader.read(data, 8));
  EXPECT_EQ(2016u, takeError());
  EXPECT_EQ(95u, m_loader.getPos());
  unsigned long long value = 0;
  EXPECT_EQ(0, m_loader.readUInt64(&value, 0));
  EXPECT_EQ(2016u, takeError());
  _GUID guid;
  EXPECT_EQ(0, m_loader.readGUID(&guid, 0));
  EXPECT_EQ(2016u, takeError());
  EXPECT_EQ(95u, m_loader.getPos());
  EXPECT_EQ(1, m_loader.read(data, 5));
}

TEST_F(DataLoading, SetPosToTheEndReachesTheEnd) {
  open(100, 16);
  EXPECT_EQ(0, m_loader.hasEndReached());
  // The offset equal to the length is a valid position, with nothing left to read. One past it is
  // refused, and the cursor stays at 100.
  ASSERT_EQ(1, m_loader.setPos(100));
  EXPECT_EQ(100u, m_loader.getPos());
  EXPECT_EQ(1, m_loader.hasEndReached());
  EXPECT_EQ(0, m_loader.setPos(101));
  EXPECT_EQ(2016u, takeError());
  EXPECT_EQ(100u, m_loader.getPos());
}

TEST_F(DataLoading, AGUIDReadSwappedTakesItsFirstThreeGroupsBigEndian) {
  unsigned char bytes[16];
  // The bytes run 0x00, 0x11, 0x22 up to 0xFF, so each hex digit pair tells its place. The last
  // eight are a plain byte array in the GUID and keep their order whether swap is set or not.
  for (int i = 0; i < 16; ++i) bytes[i] = (unsigned char)(i * 0x11);
  for (int swap = 0; swap < 2; ++swap) {
    ASSERT_EQ(1, m_loader.setData(bytes, sizeof bytes, 0));
    _GUID guid = NULL_GUID;
    ASSERT_EQ(1, m_loader.readGUID(&guid, swap));
    EXPECT_EQ(swap ? 0x00112233u : 0x33221100u, guid.Data1);
    EXPECT_EQ(swap ? 0x4455u : 0x5544u, guid.Data2);
    EXPECT_EQ(swap ? 0x6677u : 0x7766u, guid.Data3);
    EXPECT_EQ(0, std::memcmp(bytes + 8, guid.Data4, 8));
  }
}

TEST_F(DataLoading, CountsAndOffsetsNearTwoToThe64Fail) {
  open(100, 16);
  ASSERT_EQ(1, m_loader.setPos(10));
  // From position 10 a plain sum would wrap: 10 + (ULLONG_MAX - 5) gives 4, which looks like a
  // valid offset in 100 bytes. 91 does not wrap but ends at 101, one past the end.
  for (unsigned long long count : {ULLONG_MAX, ULLONG_MAX - 5, 91ull}) {
    EXPECT_EQ(0, m_loader.skipBytes(count)) << count;
    EXPECT_EQ(2016u, takeError());
    EXPECT_EQ(10u, m_loader.getPos());
  }
  EXPECT_EQ(0, m_loader.setPos(ULLONG_MAX));
  EXPECT_EQ(2016u, takeError());
  EXPECT_EQ(10u, m_loader.getPos());

  const struct {
    unsigned long long offset, length;
  } ranges[] = {{10, ULLONG_MAX - 5}, {ULLONG_MAX, 1}, {1, ULLONG_MAX}, {ULLONG_MAX - 5, 10}, {99, 2}};
  for (const auto& range : ranges) {
    // Starts non-null so that the check below shows the failing call cleared it.
    IDataStream* sub = &m_stream;
    EXPECT_EQ(0, m_loader.getSubStream(range.offset, range.length, &sub)) << range.offset << " " << range.length;
    EXPECT_EQ(nullptr, sub);
    EXPECT_EQ(2016u, takeError());
  }
}

// ---- Refills that fail

// A loader over a stream whose reads can be made to fail, its cursor at 14
// in a buffer of 16: the next read of 4 bytes refills.
class FailingRefills : public DataLoading {
 protected:
  void SetUp() override {
    DataLoading::SetUp();
    m_flaky.bytes = patternBytes(100);
    ASSERT_EQ(1, m_flakyLoader.setStream(&m_flaky, 0, 16));
    // Uses 14 of the 16 bytes, so 2 are left in the window.
    ASSERT_EQ(1, m_flakyLoader.skipBytes(14));
  }

  FlakyStream m_flaky;
  CBaseDL m_flakyLoader;  // goes before the stream it reads
};

TEST_F(FailingRefills, LeaveTheWindowAsItWas) {
  // One failure hits the refill only. The read that brings the old window back then succeeds.
  m_flaky.failReads = 1;
  unsigned value = 0;
  EXPECT_EQ(0, m_flakyLoader.readUInt32(&value, 1));
  EXPECT_EQ(14u, m_flakyLoader.getPos());
  // The first bytes of the buffer, which the refill had moved over, are
  // there again, and reading goes on.
  ASSERT_EQ(1, m_flakyLoader.setPos(0));
  ASSERT_EQ(1, m_flakyLoader.readUInt32(&value, 1));
  EXPECT_EQ(expectedValue(m_flaky.bytes, 0, 4, true), value);
  ASSERT_EQ(1, m_flakyLoader.setPos(14));
  ASSERT_EQ(1, m_flakyLoader.readUInt32(&value, 1));
  EXPECT_EQ(expectedValue(m_flaky.bytes, 14, 4, true), value);

  // A seek whose read fails leaves the window too.
  m_flaky.failReads = 1;
  EXPECT_EQ(0, m_flakyLoader.setPos(60));
  // 18 is the position after the 4 bytes read at 14, so the failed seek to 60 moved nothing.
  EXPECT_EQ(18u, m_flakyLoader.getPos());
  ASSERT_EQ(1, m_flakyLoader.readUInt32(&value, 1));
  EXPECT_EQ(expectedValue(m_flaky.bytes, 18, 4, true), value);
}

TEST_F(FailingRefills, CloseTheLoaderWhenTheWindowCannotBeReadAgain) {
  // Two failures hit the refill and also the attempt to restore the window. The buffer no longer
  // holds known bytes then, so the loader closes: getDataPtr clears the cursor and later reads
  // fail.
  m_flaky.failReads = 2;
  unsigned value = 0;
  EXPECT_EQ(0, m_flakyLoader.readUInt32(&value, 1));
  unsigned char* cursor = reinterpret_cast<unsigned char*>(&value);
  EXPECT_EQ(0, m_flakyLoader.getDataPtr(&cursor));
  EXPECT_EQ(nullptr, cursor);
  EXPECT_EQ(0, m_flakyLoader.readUInt32(&value, 1));
}

// ---- Memory blocks, the source, closing

TEST_F(DataLoading, AMemoryBlockIsReadInPlace) {
  unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(1, m_loader.setData(bytes, sizeof bytes, 0));
  unsigned char* cursor = nullptr;
  ASSERT_EQ(1, m_loader.getDataPtr(&cursor));
  // The cursor points into the caller's own array, so no copy is made. The last argument of 0 to
  // setData leaves the array with the caller.
  EXPECT_EQ(bytes, cursor);
  EXPECT_EQ(4, m_loader[3]);
  // The index just past the block gives 0 and records 1000. UINT_MAX, to which 1 cannot be added
  // without wrapping to 0, gives 0 and records nothing.
  EXPECT_EQ(0, m_loader[6]);
  EXPECT_EQ(1000u, takeError());
  EXPECT_EQ(0, m_loader[UINT_MAX]);
  EXPECT_EQ(0u, takeError());
  ASSERT_EQ(1, m_loader.setPos(6));
  EXPECT_EQ(1, m_loader.hasEndReached());
  ASSERT_EQ(1, m_loader.setPos(2));
  unsigned short value = 0;
  ASSERT_EQ(1, m_loader.readUInt16(&value, 1));
  EXPECT_EQ(0x0304, value);
  IDataStream* stream = &m_stream;
  // A memory block has no stream behind it, so the call fails and clears the pointer passed in.
  EXPECT_EQ(0, m_loader.getOriginalDataStream(&stream));
  EXPECT_EQ(nullptr, stream);
}

TEST_F(DataLoading, AnOwnedBlockIsDisposedOfWithTheLoader) {
  void* block = nullptr;
  ASSERT_EQ(1, ommNewPtr(64, &block));
  CBaseDL* const loader = new CBaseDL;
  // The last argument of 1 hands the block to the loader, so the test must not free it.
  ASSERT_EQ(1, loader->setData(static_cast<unsigned char*>(block), 64, 1));
  // The leak checker finds the block if the release does not dispose of it.
  EXPECT_EQ(0u, loader->ExternalRelease());
}

TEST_F(DataLoading, StartsWithComparesWithoutMoving) {
  open(50, 8);
  ASSERT_EQ(1, m_loader.skipBytes(3));
  int equal = -1;
  // From position 3 the 8-byte window holds only 5 more bytes, so comparing 6 needs a refill. The
  // position must still be 3 afterwards.
  ASSERT_EQ(1, m_loader.startsWith(m_stream.bytes.data() + 3, 6, &equal));
  EXPECT_EQ(1, equal);
  ASSERT_EQ(1, m_loader.startsWith(m_stream.bytes.data() + 4, 6, &equal));
  EXPECT_EQ(0, equal);
  EXPECT_EQ(3u, m_loader.getPos());
  // Longer than the buffer, or than what is left: no answer, no error.
  EXPECT_EQ(0, m_loader.startsWith(m_stream.bytes.data(), 9, &equal));
  ASSERT_EQ(1, m_loader.setPos(46));
  EXPECT_EQ(0, m_loader.startsWith(m_stream.bytes.data() + 46, 5, &equal));
  EXPECT_EQ(0, equal);
  EXPECT_EQ(0u, takeError());
}

TEST_F(DataLoading, FillBufferLoadsWhatTheBufferHolds) {
  m_stream.bytes = patternBytes(30);
  CDataLoading loader;
  unsigned char* cursor = nullptr;
  ASSERT_EQ(1, loader.setStream(&m_stream, &cursor, 0, 8));
  ASSERT_EQ(1, loader.skipBytes(&cursor, 5));
  EXPECT_EQ(3u, loader.getBytesInBuffer(&cursor));
  // The skip left 3 of the 8 bytes. fillBuffer moves the window to start at the cursor, so bytes 5
  // to 12 are held, and it rewrites the caller's cursor to match. The position in the stream does
  // not change.
  ASSERT_EQ(1, loader.fillBuffer(&cursor));
  EXPECT_EQ(8u, loader.getBytesInBuffer(&cursor));
  EXPECT_EQ(5u, loader.getPos(&cursor));
  EXPECT_EQ(0, std::memcmp(cursor, m_stream.bytes.data() + 5, 8));
  // Near the end it holds what is left.
  ASSERT_EQ(1, loader.setPos(26, &cursor));
  ASSERT_EQ(1, loader.fillBuffer(&cursor));
  EXPECT_EQ(4u, loader.getBytesInBuffer(&cursor));
}

TEST_F(DataLoading, AnAssetAccessIsHeldWhileOpen) {
  m_stream.bytes = patternBytes(40);
  StreamAsset asset(&m_stream);
  CBaseDL loader;
  ASSERT_EQ(1, loader.openStream(&asset, 0, 16));
  EXPECT_EQ(1, asset.outstanding());
  IAssetAccess* access = nullptr;
  // Each getAssetAccess adds a reference that the caller must release, hence 2 until the Release
  // below.
  ASSERT_EQ(1, loader.getAssetAccess(&access));
  EXPECT_EQ(&asset, access);
  EXPECT_EQ(2, asset.outstanding());
  access->Release();
  IDataStream* original = nullptr;
  ASSERT_EQ(1, loader.getOriginalDataStream(&original));
  EXPECT_EQ(&m_stream, original);

  CInterfacePtr<IDataStream> sub;
  ASSERT_EQ(1, loader.getSubStream(10, 20, &sub));
  u64 size = 0;
  sub->getSize(&size);
  EXPECT_EQ(20u, size);
  std::string bytes(20, '\0');
  ASSERT_EQ(kcomSuccess, sub->read(bytes.data(), 20));
  EXPECT_EQ(m_stream.bytes.substr(10, 20), bytes);

  // Closing gives up the loader's hold on the asset even while the test still holds a sub-stream.
  // After that each getter fails, and getAssetAccess also clears its pointer.
  loader.closeStream();
  EXPECT_EQ(0, asset.outstanding());
  EXPECT_EQ(0, loader.getAssetAccess(&access));
  EXPECT_EQ(nullptr, access);
  EXPECT_EQ(0, loader.getOriginalDataStream(&original));
  EXPECT_EQ(0, loader.getSubStream(0, 1, &sub));
}

TEST_F(DataLoading, AnAssetWithoutAStreamDoesNotOpen) {
  FakeAssetAccess folder(true, u"");
  EXPECT_EQ(0, m_loader.openStream(&folder, 0, 16));
  // The failed open must give back whatever reference it took on the asset.
  EXPECT_EQ(0, folder.outstanding());
  EXPECT_EQ(0, m_loader.hasEndReached());
}

TEST_F(DataLoading, AClosedLoaderOrAStrayCursorFailsWithoutAnError) {
  CDataLoading loader;
  unsigned char byte = 0;
  unsigned char* cursor = &byte;
  EXPECT_EQ(0, loader.loadByte(&cursor, &byte));
  EXPECT_EQ(0, loader.skipBytes(&cursor, 1));
  EXPECT_EQ(0, loader.setPos(0, &cursor));
  EXPECT_EQ(0u, takeError());

  // The loader reads the 8 bytes inside the block; the strays lie just
  // outside them.
  unsigned char block[10] = {};
  ASSERT_EQ(1, loader.setData(block + 1, 8, &cursor, 0));
  // The window covers block + 1 to block + 8, and block + 9 is its end, a place the cursor may
  // reach. So the nearest stray above is block + 10.
  for (unsigned char* stray : {block + 10, block + 0, static_cast<unsigned char*>(nullptr)}) {
    EXPECT_EQ(0, loader.loadData(&stray, 1));
    EXPECT_EQ(0, loader.read(&stray, &byte, 1));
    EXPECT_EQ(0, loader.skipBytes(&stray, 1));
    EXPECT_EQ(0u, loader.getBytesInBuffer(&stray));
  }
  EXPECT_EQ(0u, takeError());
}

}  // namespace

// Writing packs to data streams and reading them back.

#include "CPackUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "IDataStream.h"
#include "PackTestSupport.h"
#include "TestErrors.h"
#include "upkPack.h"

namespace {

// A stream over a string. `failAt` names the operation that fails (by its
// slot number after those of IUnknown, 0 for none).
class MemoryStream : public IDataStream {
 public:
  int32 QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return int32(0x80000004);
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  int32 getSize(u64* size) override {
    *size = bytes.size();
    return result(1);
  }
  int32 setSize(u64 size) override {
    ++calls;
    bytes.resize(size);
    return result(2);
  }
  int32 getPos(u64* position) override {
    *position = position_;
    return result(3);
  }
  int32 setPos(u64 position) override {
    ++calls;
    if (position > bytes.size()) return kFailure;
    position_ = position;
    return result(4);
  }
  int32 movePos(int64 distance) override { return setPos(position_ + distance); }
  int32 read(void* buffer, u64 count) override {
    if (position_ + count > bytes.size()) return kFailure;
    std::memcpy(buffer, bytes.data() + position_, count);
    position_ += count;
    return result(6);
  }
  int32 write(const void* buffer, u64 count) override {
    ++calls;
    if (failAt == 7) return kFailure;
    if (position_ + count > bytes.size()) bytes.resize(position_ + count);
    std::memcpy(bytes.data() + position_, buffer, count);
    position_ += count;
    return 0;
  }
  int32 flush() override {
    ++calls;
    return result(8);
  }

  std::string bytes;
  int failAt = 0;
  int calls = 0;

 private:
  static constexpr int32 kFailure = int32(0x80000008);
  int32 result(int slot) const { return slot == failAt ? kFailure : 0; }
  u64 position_ = 0;
};

Pack samplePack() {
  Pack nested = Pack::list(), pack = Pack::record();
  EXPECT_EQ(1, upkListAppendPtr(nested.get(), "Shrt"_4cc, "\x01\x02", 2));
  EXPECT_EQ(1, upkRecPutPack(pack.get(), "list"_4cc, nested.get()));
  EXPECT_EQ(1, upkRecPutDouble(pack.get(), "dble"_4cc, 0.25));
  return pack;
}

TEST(PackStreams, WriteInTheExternalFormAndReadBack) {
  Pack pack = samplePack();
  const std::string original = pack.bytes();
  MemoryStream stream;
  stream.bytes = std::string(1000, 'z');  // the old contents are cut away
  ASSERT_EQ(1, CPackUtils::writePackToDataStream(pack.get(), &stream));
  EXPECT_EQ(original, pack.bytes());
  EXPECT_EQ(original.size(), stream.bytes.size());
  EXPECT_EQ("reco", stream.bytes.substr(0, 4));

  unsigned char** read = nullptr;
  ASSERT_EQ(1, CPackUtils::readPackFromDataStream(&stream, &read));
  EXPECT_EQ(original, Pack::adopt(read).bytes());
}

TEST(PackStreams, AFailingStreamLeavesThePackAsItWas) {
  for (int failAt : {2, 4, 7, 8}) {
    SCOPED_TRACE(failAt);
    Pack pack = samplePack();
    const std::string original = pack.bytes();
    MemoryStream stream;
    stream.failAt = failAt;
    EXPECT_EQ(0, CPackUtils::writePackToDataStream(pack.get(), &stream));
    EXPECT_EQ(original, pack.bytes());
  }
}

TEST(PackStreams, AnUnconvertiblePackIsNotWritten) {
  Pack pack = Pack::record();
  ASSERT_EQ(1, upkRecPutPtr(pack.get(), "Abcd"_4cc, "PACK"_4cc, "xyz", 3));
  const std::string original = pack.bytes();
  MemoryStream stream;
  EXPECT_EQ(0, CPackUtils::writePackToDataStream(pack.get(), &stream));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0, stream.calls);
  EXPECT_EQ(original, pack.bytes());
}

TEST(PackStreams, ReadingRefusesWhatIsNoPack) {
  const struct {
    const char* name;
    std::string bytes;
    unsigned error;
  } cases[] = {
      {"empty stream", "", 1003},
      {"unconvertible item", reversedWords(wordBytes({"reco"_4cc, 1, 0, "Abcd"_4cc, "PACK"_4cc})), 1003},
      {"item past the end", reversedWords(wordBytes({"list"_4cc, 1, 8, "Long"_4cc})), 1003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream stream;
    stream.bytes = c.bytes;
    unsigned char** out = reinterpret_cast<unsigned char**>(&stream);
    EXPECT_EQ(0, CPackUtils::readPackFromDataStream(&stream, &out));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(nullptr, out);
  }
  MemoryStream failing;
  failing.bytes = wordBytes({"reco"_4cc, 0});
  failing.failAt = 6;
  unsigned char** out = nullptr;
  EXPECT_EQ(0, CPackUtils::readPackFromDataStream(&failing, &out));
  EXPECT_EQ(nullptr, out);
}

}  // namespace

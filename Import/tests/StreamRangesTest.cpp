// Byte ranges moved in place, on memory streams and on temporary files of
// OrvanComponents: inserts, deletes, replaces across several 64 KiB chunks,
// overlapping copies against memmove, the limits, the flushes and the
// buffer's size (through a counting stream), and the saved tail that
// undoes an edit whose writes fail part way.

#include "StreamRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "IFileRef.h"
#include "JPEGTestData.h"
#include "comsComponentsFactory.h"

namespace {

// A stream over another that counts reads, flushes and the largest
// transfer, and fails its writes once `writableBytes` have been written, or
// its flushes.
class CCountingStream final : public IDataStream {
 public:
  explicit CCountingStream(IDataStream* inner) : m_inner(inner) {}

  tResultCode QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override { return m_inner->getSize(size); }
  int32 setSize(u64 size) override { return m_inner->setSize(size); }
  int32 getPos(u64* position) override { return m_inner->getPos(position); }
  int32 setPos(u64 position) override { return m_inner->setPos(position); }
  int32 movePos(int64 distance) override { return m_inner->movePos(distance); }
  int32 read(void* buffer, u64 count) override {
    ++reads;
    largestTransfer = std::max(largestTransfer, count);
    return m_inner->read(buffer, count);
  }
  int32 write(const void* buffer, u64 count) override {
    largestTransfer = std::max(largestTransfer, count);
    if (count > writableBytes) return kcomFailure;
    writableBytes -= count;
    return m_inner->write(buffer, count);
  }
  int32 flush() override {
    ++flushes;
    return failFlush ? kcomFailure : m_inner->flush();
  }

  u64 largestTransfer = 0;
  int reads = 0;
  u64 writableBytes = UINT64_MAX;
  int flushes = 0;
  bool failFlush = false;

 private:
  IDataStream* m_inner;
};

std::string pattern(size_t size, int seed = 0) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + i / 251 + size_t(seed)) & 0xFF);
  return bytes;
}

// A memory stream or a temporary file holding `bytes`.
CInterfacePtr<IDataStream> streamWith(bool file, const std::string& bytes, CInterfacePtr<IFileRef>& ref) {
  CInterfacePtr<IDataStream> stream;
  if (file) {
    EXPECT_EQ(kcomSuccess, createFileRefInstance(&ref));
    EXPECT_EQ(kcomSuccess, ref->createAsTempFile(nullptr));
    EXPECT_EQ(kcomSuccess, ref->openFile(kFileAccessReadWrite, &stream));
  } else {
    EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  }
  EXPECT_EQ(kcomSuccess, stream->setSize(0));
  EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  return stream;
}

struct tEdit {
  const char* label;
  size_t size;
  std::function<bool(IDataStream*)> edit;
  std::function<std::string(std::string)> expected;  // empty: the edit fails
  bool writesOnly = false;
};

class StreamRanges : public ::testing::Test {
 protected:
  void SetUp() override { registerComponentsForStreams(); }
};

TEST_F(StreamRanges, EditsGiveTheBytesOfTheSameEditInMemory) {
  const std::string ten = pattern(10, 99), forty = pattern(40, 77), twelve = pattern(12, 55);
  const size_t big = 200 * 1024, middle = 100 * 1024 + 3;
  const tEdit edits[] = {
      {"insert 10 at 0 of 100", 100, [&](IDataStream* s) { return streamInsertBytes(s, 0, ten.data(), 10); },
       [&](std::string b) { return ten + b; }},
      {"insert a gap without data", 100, [&](IDataStream* s) { return streamInsertBytes(s, 50, nullptr, 3); },
       [&](std::string b) { return b.substr(0, 53) + b.substr(50); }},
      {"insert at the very end", 100, [&](IDataStream* s) { return streamInsertBytes(s, 100, ten.data(), 10); },
       [&](std::string b) { return b + ten; }, true},
      {"insert past the end", 100, [&](IDataStream* s) { return streamInsertBytes(s, 101, ten.data(), 10); }, {}},
      {"delete in the middle", 100, [](IDataStream* s) { return streamDeleteBytes(s, 10, 20); },
       [](std::string b) { return b.erase(10, 20); }},
      {"delete past the end cuts", 100, [](IDataStream* s) { return streamDeleteBytes(s, 90, 50); },
       [](std::string b) { return b.substr(0, 90); }},
      {"delete past the end", 100, [](IDataStream* s) { return streamDeleteBytes(s, 101, 1); }, {}},
      {"replace 12 by 40 across chunks", big,
       [&](IDataStream* s) { return streamReplaceBytes(s, middle, 12, forty.data(), 40); },
       [&](std::string b) { return b.replace(middle, 12, forty); }},
      {"replace 40 by 12 across chunks", big,
       [&](IDataStream* s) { return streamReplaceBytes(s, middle, 40, twelve.data(), 12); },
       [&](std::string b) { return b.replace(middle, 40, twelve); }},
      {"replace at the start, same size", big, [&](IDataStream* s) { return streamReplaceBytes(s, 0, 10, ten.data(), 10); },
       [&](std::string b) { return b.replace(0, 10, ten); }},
      {"copy one byte up", big, [](IDataStream* s) { return streamCopyBytes(s, 5, 6, 150000); },
       [](std::string b) {
         std::memmove(b.data() + 6, b.data() + 5, 150000);
         return b;
       }},
      {"copy one byte down", big, [](IDataStream* s) { return streamCopyBytes(s, 6, 5, 150000); },
       [](std::string b) {
         std::memmove(b.data() + 5, b.data() + 6, 150000);
         return b;
       }},
      {"copy onto itself", 100, [](IDataStream* s) { return streamCopyBytes(s, 7, 7, 1000); },
       [](std::string b) { return b; }},
      {"copy from past the end", 100, [](IDataStream* s) { return streamCopyBytes(s, 90, 0, 11); }, {}},
      {"copy to past the end", 100, [](IDataStream* s) { return streamCopyBytes(s, 0, 90, 11); }, {}},
  };
  for (bool file : {false, true}) {
    for (const tEdit& e : edits) {
      SCOPED_TRACE(std::string(e.label) + (file ? " (file)" : " (memory)"));
      const std::string before = pattern(e.size);
      CInterfacePtr<IFileRef> ref;
      CInterfacePtr<IDataStream> inner = streamWith(file, before, ref);
      CCountingStream stream(inner);
      EXPECT_EQ(bool(e.expected), e.edit(&stream));
      EXPECT_EQ(e.expected ? e.expected(before) : before, streamBytes(inner));
      EXPECT_LE(stream.largestTransfer, 65536u);
      if (e.writesOnly) {
        EXPECT_EQ(0, stream.reads);
      }
      if (e.expected && before != e.expected(before)) {
        EXPECT_GE(stream.flushes, 1);
      }
      if (ref) ref->deleteFile();
    }
  }
}

TEST_F(StreamRanges, AFailingFlushFailsTheEdit) {
  const std::string before = pattern(100);
  const std::function<bool(IDataStream*)> edits[] = {
      [](IDataStream* s) { return streamInsertBytes(s, 3, "abc", 3); },
      [](IDataStream* s) { return streamDeleteBytes(s, 3, 3); },
      [](IDataStream* s) { return streamReplaceBytes(s, 3, 3, "abcd", 4); },
      [](IDataStream* s) { return streamCopyBytes(s, 3, 4, 10); },
  };
  for (const auto& edit : edits) {
    CInterfacePtr<IFileRef> ref;
    CInterfacePtr<IDataStream> inner = streamWith(false, before, ref);
    CCountingStream stream(inner);
    stream.failFlush = true;
    EXPECT_FALSE(edit(&stream));
    EXPECT_GE(stream.flushes, 1);
  }
}

TEST_F(StreamRanges, TheSavedTailUndoesAnEditWhoseWritesFail) {
  const size_t size = 150 * 1024, offset = 1000;
  const std::string before = pattern(size), longer = pattern(5000, 3);
  // In memory, and (with a limit of 1 KiB) in a temporary file.
  for (u64 limit : {CStreamTailBackup::kDefaultMemoryLimit, u64(1024)}) {
    int restored = 0;
    for (u64 writable : {u64(0), u64(1), u64(4999), u64(65536), u64(100000), u64(200000)}) {
      for (bool grow : {true, false}) {
        SCOPED_TRACE(std::to_string(limit) + " " + std::to_string(writable) + (grow ? " grow" : " shrink"));
        CInterfacePtr<IFileRef> ref;
        CInterfacePtr<IDataStream> inner = streamWith(false, before, ref);
        CCountingStream stream(inner);
        CStreamTailBackup backup(limit);
        ASSERT_TRUE(backup.save(&stream, offset));
        stream.writableBytes = writable;
        const bool edited = grow ? streamReplaceBytes(&stream, offset, 10, longer.data(), 5000)
                                 : streamReplaceBytes(&stream, offset, 5000, longer.data(), 10);
        if (edited) continue;
        stream.writableBytes = UINT64_MAX;
        EXPECT_TRUE(backup.restore());
        EXPECT_EQ(before, streamBytes(inner));
        ++restored;
      }
    }
    // Each write budget but the largest stops the edit part way.
    EXPECT_EQ(10, restored);
  }
}

TEST_F(StreamRanges, NoTailIsSavedPastTheEnd) {
  CInterfacePtr<IFileRef> ref;
  CInterfacePtr<IDataStream> inner = streamWith(false, pattern(10), ref);
  CStreamTailBackup backup;
  EXPECT_FALSE(backup.save(inner, 11));
  EXPECT_TRUE(backup.save(inner, 10));
  EXPECT_TRUE(backup.restore());
  EXPECT_EQ(pattern(10), streamBytes(inner));
}

}  // namespace

// The entry data stream over archives made by zip: stored, deflated and
// bzip2 entries, plain and encrypted, read as unzip -p reads them; the
// cache that serves rereads; the position's limits; what it refuses; two
// threads on one stream; cut and damaged entries (the CRC check).

#include "CZipDataStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ZipTestSupport.h"

namespace {

// A stream over another that counts its reads.
class CReadCountingStream final : public IDataStream {
 public:
  explicit CReadCountingStream(IDataStream* inner) : m_inner(inner) {}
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
    bytes += count;
    return m_inner->read(buffer, count);
  }
  int32 write(const void* buffer, u64 count) override { return m_inner->write(buffer, count); }
  int32 flush() override { return m_inner->flush(); }

  int reads = 0;
  u64 bytes = 0;

 private:
  IDataStream* m_inner;
};

// Where a stream keeps what it decoded: in a cache stream of the caller's,
// or in memory of its own.
enum class tKept { inCache, inMemory };

// Opens the data stream of `entry` over `stored` (its window by default),
// with a memory cache (or none) and the entry key of "secret" when
// encrypted.
tResultCode openEntry(const tZipEntry& entry, CInterfacePtr<IDataStream>& out, IDataStream* stored = nullptr,
                      int mode = 0, u16 method = 0xFFFF, tKept kept = tKept::inCache) {
  tDecryptionKey key;
  if (entry.isEncrypted()) {
    EXPECT_TRUE(checkDecryptionKey(keyFromPassword("secret"), entry, &key));
  }
  CZipDataStream* const stream = new CZipDataStream;
  const tResultCode result = stream->initialize(
      mode, method == 0xFFFF ? entry.method() : method, stored ? stored : entry.dataStream.operator IDataStream*(),
      entry.uncompressedSize, entry.crc32(), kept == tKept::inCache ? memoryStream("") : CInterfacePtr<IDataStream>(),
      entry.isEncrypted(), key);
  if (result == kcomSuccess) stream->ExternalQueryInterface(IID_IDataStream, reinterpret_cast<void**>(&out));
  stream->ExternalRelease();
  return result;
}

std::string readAll(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  std::string bytes(size_t(size), '\0');
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
  return bytes;
}

// Reads of `entry`'s data that start past what is decoded, span decoded and
// new bytes, or cross many blocks, in this order: each gives its part of
// `text`, and each stored byte is read once.
void expectReadsInAnyOrder(const tZipEntry& entry, const std::string& text, tKept kept, const std::string& label) {
  const u64 size = text.size(), tenth = size / 10;
  const struct {
    u64 at;
    u64 count;
  } reads[] = {{4 * tenth, 10},        {4 * tenth - 10, 30}, {0, 5},
               {6 * tenth, 3 * tenth}, {size - 3, 3},        {5, 4 * tenth - 15}};
  CReadCountingStream counting(entry.dataStream);
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, openEntry(entry, data, &counting, 0, 0xFFFF, kept)) << label;
  for (const auto& read : reads) {
    std::string bytes(size_t(read.count), '\0');
    ASSERT_EQ(kcomSuccess, data->setPos(read.at));
    ASSERT_EQ(kcomSuccess, data->read(bytes.data(), read.count)) << label << " at " << read.at;
    EXPECT_EQ(text.substr(size_t(read.at), size_t(read.count)), bytes) << label << " at " << read.at;
  }
  EXPECT_EQ(entry.compressedSize, counting.bytes + (entry.isEncrypted() ? kzipEncryptionHeaderSize : 0)) << label;
}

class CZipDataStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    std::mt19937 random(7);
    // Compressible but not trivially: the decoder fills its output with
    // input left over.
    for (int line = 0; line < 20000; ++line) text += "line " + std::to_string(random() % 1000) + " of the text\n";
    folder.writeFile("text.txt", text);
    folder.writeFile("empty.txt", "");
  }
  tZipEntry entryOf(const std::string& archive, const char* name) {
    stream = fileStream(folder.path(archive));
    EXPECT_EQ(1, list.initFromStream(stream, 10437));
    tZipEntry entry;
    EXPECT_EQ(1, list.getEntryByName(CXString(name), &entry)) << archive << " " << name;
    return entry;
  }

  TestFolder folder;
  CInterfacePtr<IDataStream> stream;
  CZipEntryList list;
};

TEST_F(CZipDataStreamTest, ReadsWhatUnzipGives) {
  const struct {
    const char* options;
    u16 method;
  } cases[] = {{"-0", kzipStored},           {"-6", kzipDeflated},           {"-Z bzip2", kzipBZip2},
               {"-0 -P secret", kzipStored}, {"-6 -P secret", kzipDeflated}, {"-Z bzip2 -P secret", kzipBZip2}};
  for (const auto& c : cases) {
    const std::string archive = std::to_string(&c - cases) + ".zip";
    ASSERT_TRUE(runIn(folder, std::string("zip -q ") + c.options + " " + archive + " text.txt"));
    ASSERT_TRUE(runIn(folder, "unzip -p -P secret " + archive + " text.txt > " + archive + ".out"));
    tZipEntry entry = entryOf(archive, "text.txt");
    EXPECT_EQ(c.method, entry.method()) << c.options;
    CInterfacePtr<IDataStream> data;
    ASSERT_EQ(kcomSuccess, openEntry(entry, data)) << c.options;
    EXPECT_EQ(fileBytes(folder.path(archive + ".out")), readAll(data)) << c.options;
  }
}

// An entry smaller than a decoded block decodes into room of its own size,
// a few bytes at a time when the decoder fills it; one that decodes to more
// than it says it holds fails.
TEST_F(CZipDataStreamTest, EntriesSmallerThanABlockAndEntriesThatHoldMoreThanTheySay) {
  folder.writeFile("short.txt", "three short words, and again: three short words\n");
  const char* const cases[] = {"-6", "-Z bzip2", "-6 -P secret"};
  for (const char* const& options : cases) {
    const std::string archive = "short" + std::to_string(&options - cases) + ".zip";
    ASSERT_TRUE(runIn(folder, std::string("zip -q ") + options + " " + archive + " short.txt text.txt"));
    CInterfacePtr<IDataStream> data;
    ASSERT_EQ(kcomSuccess, openEntry(entryOf(archive, "short.txt"), data)) << options;
    EXPECT_EQ(fileBytes(folder.path("short.txt")), readAll(data)) << options;

    tZipEntry understated = entryOf(archive, "text.txt");
    understated.uncompressedSize = 100;
    ASSERT_EQ(kcomSuccess, openEntry(understated, data)) << options;
    std::string text(100, '\0');
    EXPECT_EQ(kcomFailure, data->read(text.data(), text.size())) << options;
  }
}

// Without a cache, an entry of at most the memory bound is decoded into
// memory: the same bytes in every order of reads, each stored byte read
// once; an entry cut short or holding more than it says fails as with a
// cache, and a larger entry is refused.
TEST_F(CZipDataStreamTest, EntriesWithinTheMemoryBoundNeedNoCache) {
  const std::string text = TestFolder::read(folder.path("text.txt")).substr(0, CZipDataStream::kMemoryBound);
  folder.writeFile("bound.txt", text);
  const char* const cases[] = {"-0", "-6", "-Z bzip2", "-0 -P secret", "-6 -P secret"};
  for (const char* const& options : cases) {
    const std::string archive = "bound" + std::to_string(&options - cases) + ".zip";
    ASSERT_TRUE(runIn(folder, std::string("zip -q ") + options + " " + archive + " bound.txt text.txt"));
    const tZipEntry entry = entryOf(archive, "bound.txt");
    expectReadsInAnyOrder(entry, text, tKept::inMemory, options);

    CInterfacePtr<IDataStream> cut, data;
    ASSERT_EQ(kcomSuccess, createSubStreamInstance(entry.dataStream, 0, entry.compressedSize / 2, &cut));
    ASSERT_EQ(kcomSuccess, openEntry(entry, data, cut, 0, 0xFFFF, tKept::inMemory)) << options;
    std::string all(text.size(), '\0');
    EXPECT_EQ(kcomFailure, data->read(all.data(), all.size())) << options;

    tZipEntry understated = entryOf(archive, "text.txt");
    understated.uncompressedSize = 1000;
    ASSERT_EQ(kcomSuccess, openEntry(understated, data, nullptr, 0, 0xFFFF, tKept::inMemory)) << options;
    EXPECT_EQ(kcomFailure, data->read(all.data(), 1000)) << options;

    CInterfacePtr<IDataStream> refused;
    EXPECT_EQ(kcomFailure, openEntry(entryOf(archive, "text.txt"), refused, nullptr, 0, 0xFFFF, tKept::inMemory))
        << options;
  }
}

TEST_F(CZipDataStreamTest, EmptyStoredEntry) {
  ASSERT_TRUE(runIn(folder, "zip -q -0 out.zip empty.txt"));
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, openEntry(entryOf("out.zip", "empty.txt"), data));
  char byte = 0;
  EXPECT_EQ(kcomSuccess, data->read(&byte, 0));
  EXPECT_EQ(kcomFailure, data->read(&byte, 1));
}

TEST_F(CZipDataStreamTest, RereadsComeFromTheCache) {
  std::string big;
  std::mt19937 random(11);
  for (int i = 0; i < 5 * 1024 * 1024 / 8; ++i) big += "ab" + std::to_string(random() % 100000);
  big.resize(5 * 1024 * 1024);
  folder.writeFile("big.bin", big);
  ASSERT_TRUE(runIn(folder, "zip -q out.zip big.bin"));
  tZipEntry entry = entryOf("out.zip", "big.bin");
  CReadCountingStream counting(entry.dataStream);
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, openEntry(entry, data, &counting));
  char byte = 0;
  ASSERT_EQ(kcomSuccess, data->setPos(big.size() - 1));
  ASSERT_EQ(kcomSuccess, data->read(&byte, 1));
  EXPECT_EQ(big.back(), byte);
  const int reads = counting.reads;
  ASSERT_EQ(kcomSuccess, data->setPos(0));
  ASSERT_EQ(kcomSuccess, data->read(&byte, 1));
  EXPECT_EQ(big.front(), byte);
  EXPECT_EQ(reads, counting.reads);
}

TEST_F(CZipDataStreamTest, ReadsAcrossTheDecodedBytes) {
  const std::string text = TestFolder::read(folder.path("text.txt"));
  ASSERT_TRUE(runIn(folder, "zip -q out.zip text.txt && zip -q -P secret crypt.zip text.txt"));
  for (const char* archive : {"out.zip", "crypt.zip"}) {
    expectReadsInAnyOrder(entryOf(archive, "text.txt"), text, tKept::inCache, archive);
  }
}

TEST_F(CZipDataStreamTest, PositionLimitsAndRefusals) {
  ASSERT_TRUE(runIn(folder, "zip -q out.zip text.txt"));
  tZipEntry entry = entryOf("out.zip", "text.txt");
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, openEntry(entry, data));
  EXPECT_EQ(kcomSuccess, data->setPos(entry.uncompressedSize));
  EXPECT_EQ(kcomFailure, data->setPos(entry.uncompressedSize + 1));
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, data->getPos(&position));
  EXPECT_EQ(entry.uncompressedSize, position);
  EXPECT_EQ(kcomFailure, data->movePos(1));
  EXPECT_EQ(kcomSuccess, data->movePos(-int64(entry.uncompressedSize)));
  EXPECT_EQ(kcomFailure, data->movePos(-1));
  char byte = 'x';
  EXPECT_EQ(kcomNotImplemented, data->write(&byte, 1));
  EXPECT_EQ(kcomNotImplemented, data->setSize(0));
  EXPECT_EQ(kcomSuccess, data->flush());
  CInterfacePtr<IDataStream> refused;
  EXPECT_EQ(kcomFailure, openEntry(entry, refused, nullptr, 0, 14));
  EXPECT_EQ(kcomNotImplemented, openEntry(entry, refused, nullptr, 1));
}

TEST_F(CZipDataStreamTest, TwoThreadsReadOneStream) {
  // Each 16-byte record holds its own offset, so a record read is right
  // wherever the other thread moved the shared position in between.
  constexpr u64 kRecords = 40000;
  std::string records;
  for (u64 at = 0; at < kRecords * 16; at += 16) {
    char record[17];
    std::snprintf(record, sizeof record, "%015llu\n", static_cast<unsigned long long>(at));
    records += record;
  }
  folder.writeFile("records.txt", records);
  ASSERT_TRUE(runIn(folder, "zip -q out.zip records.txt"));
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, openEntry(entryOf("out.zip", "records.txt"), data));
  int wrong[2] = {0, 0};
  auto reader = [&](int seed) {
    std::mt19937 random(seed);
    for (int i = 0; i < 400; ++i) {
      // Far enough from the end that two reads behind any position fit.
      const u64 at = 16 * (random() % (kRecords - 3));
      char record[16];
      if (data->setPos(at) != kcomSuccess || data->read(record, sizeof record) != kcomSuccess) {
        ++wrong[seed];
        continue;
      }
      const std::string text(record, sizeof record);
      const unsigned long long offset = std::stoull(text);
      char expected[17];
      std::snprintf(expected, sizeof expected, "%015llu\n", offset);
      if (text != expected || offset % 16 != 0 || offset >= kRecords * 16) ++wrong[seed];
    }
  };
  std::thread first(reader, 0), second(reader, 1);
  first.join();
  second.join();
  EXPECT_EQ(0, wrong[0] + wrong[1]);
}

TEST_F(CZipDataStreamTest, CutEntryFailsPastWhatWasDecoded) {
  ASSERT_TRUE(runIn(folder, "zip -q out.zip text.txt"));
  tZipEntry entry = entryOf("out.zip", "text.txt");
  CInterfacePtr<IDataStream> cut;
  ASSERT_EQ(kcomSuccess, createSubStreamInstance(entry.dataStream, 0, entry.compressedSize / 2, &cut));
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, openEntry(entry, data, cut));
  char byte = 0;
  EXPECT_EQ(kcomSuccess, data->read(&byte, 1));
  ASSERT_EQ(kcomSuccess, data->setPos(entry.uncompressedSize - 1));
  EXPECT_EQ(kcomFailure, data->read(&byte, 1));
}

TEST_F(CZipDataStreamTest, DamagedBytesFailTheCrcCheck) {
  ASSERT_TRUE(runIn(folder, "zip -q -0 out.zip text.txt"));
  std::string bytes = fileBytes(folder.path("out.zip"));
  bytes[30 + 8 + 100] ^= 0x20;  // a byte of the stored text
  folder.writeFile("damaged.zip", bytes);
  EXPECT_NE(0, std::system(("unzip -tqq " + folder.path("damaged.zip") + " > /dev/null 2>&1").c_str()));
  tZipEntry entry = entryOf("damaged.zip", "text.txt");
  CInterfacePtr<IDataStream> data;
  ASSERT_EQ(kcomSuccess, openEntry(entry, data));
  std::string text(size_t(entry.uncompressedSize), '\0');
  EXPECT_EQ(kcomSuccess, data->read(text.data(), 1000));
  EXPECT_EQ(kcomFailure, data->read(text.data(), entry.uncompressedSize - 1000));
  ASSERT_EQ(kcomSuccess, data->setPos(0));
  EXPECT_EQ(kcomFailure, data->read(text.data(), 1));
}

}  // namespace

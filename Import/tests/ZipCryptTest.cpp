// The traditional cipher over archives that zip -P encrypts: the key check
// with the right and a wrong password, the data-descriptor form (checked
// against the DOS time), decryption in pieces of any size, and the empty
// key that is never used.

#include "ZipCrypt.h"

#include <gtest/gtest.h>

#include <string>

#include "ZipTestSupport.h"

namespace {

class ZipCryptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.writeFile("a.txt", std::string(40000, 'a') + "tail");
    folder.writeFile("b.txt", "bravo");
    ASSERT_TRUE(runIn(
        folder, "zip -q -0 -P secret stored.zip a.txt b.txt && cat b.txt | zip -q -P secret - - | cat > pipe.zip"));
  }
  tZipEntry entryOf(const char* archive, const char* name) {
    stream = fileStream(folder.path(archive));
    EXPECT_EQ(1, list.initFromStream(stream, 10437));
    tZipEntry entry;
    EXPECT_EQ(1, list.getEntryByName(CXString(name), &entry)) << name;
    return entry;
  }

  TestFolder folder;
  CInterfacePtr<IDataStream> stream;
  CZipEntryList list;
};

TEST_F(ZipCryptTest, RightKeyFitsAndDecrypts) {
  tZipEntry entry = entryOf("stored.zip", "b.txt");
  ASSERT_TRUE(entry.isEncrypted());
  tDecryptionKey key;
  ASSERT_TRUE(checkDecryptionKey(keyFromPassword("secret"), entry, &key));
  std::string data = storedBytes(entry);
  decryptBuffer(&key, reinterpret_cast<u8*>(data.data()), data.size());
  EXPECT_EQ("bravo", data);
  // A wrong key may pass the one-byte check by chance; it cannot give the
  // stored CRC-32.
  tDecryptionKey wrong;
  if (checkDecryptionKey(keyFromPassword("wrong"), entry, &wrong)) {
    std::string garbled = storedBytes(entry);
    decryptBuffer(&wrong, reinterpret_cast<u8*>(garbled.data()), garbled.size());
    EXPECT_NE(entry.crc32(), zipCrc32(0, garbled.data(), garbled.size()));
  }
}

TEST_F(ZipCryptTest, DataDescriptorEntriesCheckAgainstTheDosTime) {
  tZipEntry entry = entryOf("pipe.zip", "-");
  tDecryptionKey key;
  EXPECT_TRUE(checkDecryptionKey(keyFromPassword("secret"), entry, &key));
}

TEST_F(ZipCryptTest, PiecesOfAnySizeDecryptAlike) {
  tZipEntry entry = entryOf("stored.zip", "a.txt");
  tDecryptionKey start;
  ASSERT_TRUE(checkDecryptionKey(keyFromPassword("secret"), entry, &start));
  const std::string stored = storedBytes(entry);
  for (u64 piece : {1u, 7u, 32768u}) {
    tDecryptionKey key = start;
    std::string data = stored;
    for (u64 at = 0; at < data.size(); at += piece) {
      decryptBuffer(&key, reinterpret_cast<u8*>(data.data()) + at, std::min<u64>(piece, data.size() - at));
    }
    EXPECT_EQ(std::string(40000, 'a') + "tail", data) << piece;
  }
}

TEST_F(ZipCryptTest, EmptyKeyIsNoKey) {
  tZipEntry entry = entryOf("stored.zip", "b.txt");
  tDecryptionKey key;
  EXPECT_TRUE(tDecryptionKey().isEmpty());
  EXPECT_FALSE(checkDecryptionKey(tDecryptionKey(), entry, &key));
  EXPECT_TRUE(key.isEmpty());
}

TEST(ZipCryptKeyOrder, WordByWordKeyZeroFirst) {
  EXPECT_LT((tDecryptionKey{1, 9, 9}), (tDecryptionKey{2, 0, 0}));
  EXPECT_LT((tDecryptionKey{1, 1, 9}), (tDecryptionKey{1, 2, 0}));
  EXPECT_LT((tDecryptionKey{1, 1, 1}), (tDecryptionKey{1, 1, 0xFFFFFFFFu}));
  EXPECT_FALSE((tDecryptionKey{1, 1, 1}) < (tDecryptionKey{1, 1, 1}));
}

// The CRC-32 of the ZIP format (zlib's values) over lengths around the
// sixteen bytes it takes per step, whole and continued from a first part.
TEST(ZipCrc32Test, MatchesZlibAcrossStepBoundaries) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += char((i * 37 + 11) & 0xFF);
  const struct {
    size_t length;
    u32 crc;
  } cases[] = {{0, 0},           {1, 0x45d03605},  {9, 0x17dc5f9e},  {15, 0x53605ee3}, {16, 0x24e8a988},
               {17, 0xcdfc844a}, {31, 0x4745364c}, {32, 0xa9f48115}, {33, 0xfe728587}, {100, 0x7d11b4c9}};
  for (const auto& c : cases) EXPECT_EQ(c.crc, zipCrc32(0, bytes.data(), c.length)) << c.length;
  EXPECT_EQ(0xcbf43926u, zipCrc32(0, "123456789", 9));
  EXPECT_EQ(0x7d11b4c9u, zipCrc32(zipCrc32(0, bytes.data(), 50), bytes.data() + 50, 50));
}

}  // namespace

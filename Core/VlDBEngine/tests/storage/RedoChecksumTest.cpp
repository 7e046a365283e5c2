// The commit checksum of redo files: the writer adds a transaction's bytes
// record by record, the reader in large pieces, and both must agree; any
// byte a crash left as it was must change it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/RedoChecksum.h"

namespace {

u64 checksumOf(const std::string& bytes, const std::vector<size_t>& cuts) {
  CRedoChecksum sum;
  size_t at = 0;
  for (const size_t cut : cuts) {
    sum.add(bytes.data() + at, cut - at);
    at = cut;
  }
  sum.add(bytes.data() + at, bytes.size() - at);
  return sum.value();
}

std::string sampleBytes(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = char(i * 131 + i / 7);
  return bytes;
}

TEST(RedoChecksum, DependsOnTheBytesNotOnHowTheyAreSplit) {
  const std::string bytes = sampleBytes(1000);
  const u64 whole = checksumOf(bytes, {});
  EXPECT_EQ(whole, checksumOf(bytes, {1, 2, 3}));
  EXPECT_EQ(whole, checksumOf(bytes, {12, 44, 76, 500}));  // record headers, then bodies
  EXPECT_EQ(whole, checksumOf(bytes, {31, 32, 33, 64, 999}));
  EXPECT_EQ(whole, checksumOf(bytes, {0, 0, 1000}));
}

TEST(RedoChecksum, EveryChangedByteAndEveryLengthGivesAnotherValue) {
  const std::string bytes = sampleBytes(300);
  const u64 whole = checksumOf(bytes, {});
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (const int bit : {0, 7}) {
      std::string changed = bytes;
      changed[at] = char(changed[at] ^ (1 << bit));
      EXPECT_NE(whole, checksumOf(changed, {})) << at << " bit " << bit;
    }
  }
  // Zeros at the end, as a file read beyond what was written holds.
  EXPECT_NE(checksumOf(std::string(64, '\0'), {}), checksumOf(std::string(65, '\0'), {}));
  EXPECT_NE(checksumOf(bytes, {}), checksumOf(bytes + std::string(8, '\0'), {}));
}

}  // namespace

// The name hash folded on its own thread: chunks of any length, more of
// them than it has buffers, give the code of the whole in one call.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BackgroundHash.h"
#include "TmpFileHandling.h"

namespace {

std::vector<u8> noiseBytes(u64 count) {
  std::vector<u8> bytes(count);
  u32 seed = 777;
  for (u8& byte : bytes) byte = u8((seed = seed * 1103515245u + 12345u) >> 24);
  return bytes;
}

u32 wholeCode(const std::vector<u8>& bytes) {
  u32 code = CTmpFileHandling::kHashStart;
  CTmpFileHandling::hash(bytes.data(), bytes.size(), &code);
  return code;
}

TEST(BackgroundHash, ChunksGiveTheCodeOfTheWhole) {
  const std::vector<u8> bytes = noiseBytes(5 * CBackgroundHash::kChunkSize + 1234);
  // Full chunks, short ones and empty ones, more than the buffers in turn.
  const u64 lengths[] = {CBackgroundHash::kChunkSize, 17, 0, CBackgroundHash::kChunkSize, 1,
                         CBackgroundHash::kChunkSize, 0, CBackgroundHash::kChunkSize, CBackgroundHash::kChunkSize};
  CBackgroundHash folded(CTmpFileHandling::kHashStart);
  u64 at = 0;
  for (const u64 length : lengths) {
    const u64 count = std::min<u64>(length, bytes.size() - at);
    std::memcpy(folded.nextChunk(), bytes.data() + at, count);
    folded.fold(count);
    at += count;
  }
  std::memcpy(folded.nextChunk(), bytes.data() + at, bytes.size() - at);
  folded.fold(bytes.size() - at);
  EXPECT_EQ(wholeCode(bytes), folded.code());
}

TEST(BackgroundHash, TheCodeCanBeReadBetweenChunksAndAnUnfoldedChunkCountsAsEmpty) {
  const std::vector<u8> bytes = noiseBytes(3000);
  CBackgroundHash folded(CTmpFileHandling::kHashStart);
  std::memcpy(folded.nextChunk(), bytes.data(), 1000);
  folded.fold(1000);
  EXPECT_EQ(wholeCode({bytes.begin(), bytes.begin() + 1000}), folded.code());
  std::memcpy(folded.nextChunk(), bytes.data() + 1000, 2000);
  folded.fold(2000);
  // A buffer taken and never folded adds nothing, and the object still
  // goes cleanly while it is out.
  folded.nextChunk();
  EXPECT_EQ(wholeCode(bytes), folded.code());
  folded.nextChunk();
}

}  // namespace

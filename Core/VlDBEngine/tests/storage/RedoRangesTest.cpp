// The changed ranges of a redo file's page: each changed byte lies in a
// range, runs of changes closer than a range header form one range, and the
// ranges turn the page before into the page after.

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "storage/RedoRanges.h"

namespace {

typedef std::vector<std::pair<unsigned, unsigned>> tRanges;  // offset, count

// The runs of changed bytes, those with fewer than a header's equal bytes
// between them joined.
tRanges expectedRanges(const std::vector<u8>& before, const std::vector<u8>& after) {
  tRanges ranges;
  for (unsigned i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    if (!ranges.empty() && i - (ranges.back().first + ranges.back().second) < kRedoRangeHeader) {
      ranges.back().second = i + 1 - ranges.back().first;
    } else {
      ranges.push_back({i, 1});
    }
  }
  return ranges;
}

// The ranges encoded, read back through the visitor; also checks that they
// turn `before` into `after`.
tRanges encodedRanges(const std::vector<u8>& before, const std::vector<u8>& after) {
  std::vector<u8> body;
  encodeChangedRanges(before.data(), after.data(), unsigned(before.size()), &body);
  tRanges ranges;
  EXPECT_EQ(1, visitChangedRanges(body.data(), body.size(), unsigned(before.size()),
                                  [&ranges](unsigned offset, const u8*, unsigned count) {
                                    ranges.push_back({offset, count});
                                    return 1;
                                  }));
  std::vector<u8> page = before;
  EXPECT_EQ(1, applyChangedRanges(body.data(), body.size(), page.data(), unsigned(page.size())));
  EXPECT_EQ(after, page);
  return ranges;
}

std::vector<u8> patternPage(unsigned size, unsigned seed) {
  std::vector<u8> page(size);
  for (unsigned i = 0; i < size; ++i) page[i] = u8(i * 31 + seed);
  return page;
}

struct tChangeCase {
  const char* name;
  unsigned size;
  std::vector<unsigned> changed;  // offsets whose byte changes
  tRanges ranges;
};

TEST(RedoRanges, ChangesCloserThanAHeaderShareARange) {
  const std::vector<tChangeCase> cases = {
      {"none", 64, {}, {}},
      {"first byte", 64, {0}, {{0, 1}}},
      {"last byte", 64, {63}, {{63, 1}}},
      {"last byte of a size that is no multiple of a word", 37, {36}, {{36, 1}}},
      {"a gap of 7 is joined", 64, {3, 11}, {{3, 9}}},
      {"a gap of 8 is not", 64, {3, 12}, {{3, 1}, {12, 1}}},
      {"gaps of 7 across many words", 64, {1, 9, 17, 25, 33, 41}, {{1, 41}}},
      {"a change at the end of each word", 40, {7, 15, 23}, {{7, 17}}},
      {"the last change in a word's first byte", 64, {8, 16}, {{8, 9}}},
      {"into the tail past the last whole word", 37, {20, 28, 34, 36}, {{20, 17}}},
      {"a gap of 8 just before the page's end", 37, {27, 36}, {{27, 1}, {36, 1}}},
      {"a gap inside the tail", 37, {30, 33}, {{30, 4}}},
  };
  for (const tChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<u8> before = patternPage(c.size, 5);
    std::vector<u8> after = before;
    for (const unsigned offset : c.changed) after[offset] ^= 0x40;
    EXPECT_EQ(c.ranges, expectedRanges(before, after));
    EXPECT_EQ(c.ranges, encodedRanges(before, after));
  }
}

TEST(RedoRanges, APageWhoseBytesMovedIsOneRangeFromTheMove) {
  for (const unsigned size : {32768u, 1029u}) {
    const std::vector<u8> before = patternPage(size, 1);
    for (const unsigned from : {0u, 13u, size / 3, size - 40, size - 9}) {
      SCOPED_TRACE(testing::Message() << size << " from " << from);
      std::vector<u8> after = before;
      after.insert(after.begin() + from, {0xAA, 0xBB, 0xCC});
      after.resize(size);
      const tRanges ranges = encodedRanges(before, after);
      EXPECT_EQ(expectedRanges(before, after), ranges);
      EXPECT_EQ(tRanges({{from, size - from}}), ranges);
    }
  }
}

// Entries alike in most bytes (as a node's are), moved by an entry or by a
// few bytes: gaps of equal bytes of every length between the changes.
TEST(RedoRanges, MovedEntriesAlikeInMostBytesAgreeWithTheRunsOfChangedBytes) {
  const unsigned size = 32768;
  std::vector<u8> before(size);
  for (unsigned i = 0; i < size; ++i) {
    const unsigned entry = i / 12, at = i % 12;
    before[i] = at == 3 ? u8(entry) : at == 2 ? u8(entry >> 8) : at == 7 ? u8(entry & 3) : at == 10 ? u8('c' + entry % 5) : 0;
  }
  for (const unsigned moved : {12u, 5u, 1u}) {
    SCOPED_TRACE(moved);
    std::vector<u8> after = before;
    after.insert(after.begin() + 100, before.begin() + 100, before.begin() + 100 + moved);
    after.resize(size);
    EXPECT_EQ(expectedRanges(before, after), encodedRanges(before, after));
  }
}

TEST(RedoRanges, ScatteredChangesAgreeWithTheRunsOfChangedBytes) {
  std::mt19937 random(20261231);
  for (int round = 0; round < 300; ++round) {
    const unsigned size = 1 + random() % 600;
    const std::vector<u8> before = patternPage(size, unsigned(round));
    std::vector<u8> after = before;
    // Clusters of changes of random density, so gaps of every length near
    // a header's occur, inside words and across them.
    const unsigned clusters = random() % 6;
    for (unsigned k = 0; k < clusters; ++k) {
      const unsigned start = random() % size, length = 1 + random() % 80, step = 1 + random() % 10;
      for (unsigned i = start; i < std::min(size, start + length); i += step) after[i] = u8(after[i] + 1 + random() % 255);
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(expectedRanges(before, after), encodedRanges(before, after));
  }
}

}  // namespace

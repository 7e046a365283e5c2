#include "ummSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Elements of any size from 1 to 24 bytes: the first byte (or the first two)
// is the key, the rest a tag that shows each element survived intact.
struct ElementKind {
  u32 size;
  u32 keyBytes;
};

int compareKeys(const void* a, const void* b, void* refCon) {
  const auto* kind = static_cast<const ElementKind*>(refCon);
  return std::memcmp(a, b, kind->keyBytes);
}

std::vector<unsigned char> randomElements(std::mt19937& rng, const ElementKind& kind, u32 count, u32 keyRange) {
  std::vector<unsigned char> bytes(size_t(kind.size) * count);
  for (u32 i = 0; i < count; ++i) {
    unsigned char* e = &bytes[size_t(i) * kind.size];
    const u32 key = std::uniform_int_distribution<u32>(0, keyRange)(rng);
    for (u32 k = 0; k < kind.keyBytes; ++k) e[k] = static_cast<unsigned char>(key >> (8 * (kind.keyBytes - 1 - k)));
    for (u32 k = kind.keyBytes; k < kind.size; ++k) e[k] = static_cast<unsigned char>(rng());
  }
  return bytes;
}

std::vector<std::vector<unsigned char>> split(const std::vector<unsigned char>& bytes, u32 size) {
  std::vector<std::vector<unsigned char>> out;
  for (size_t i = 0; i < bytes.size(); i += size) out.emplace_back(bytes.begin() + i, bytes.begin() + i + size);
  return out;
}

TEST(QuickSort, SortsEveryElementSizeAndManyCounts) {
  std::mt19937 rng(42);
  for (u32 size = 1; size <= 24; ++size) {
    ElementKind kind{size, std::min<u32>(size, 2)};
    for (u32 count : {0u, 1u, 2u, 3u, 8u, 9u, 10u, 17u, 100u, 1000u, 10000u}) {
      // Few distinct keys, many distinct keys, and presorted runs.
      for (u32 keyRange : {3u, 60000u}) {
        SCOPED_TRACE(testing::Message() << size << " bytes, " << count << " elements, keys up to " << keyRange);
        auto bytes = randomElements(rng, kind, count, keyRange);
        if (keyRange == 3 && count > 1) {
          auto sorted = split(bytes, size);
          std::sort(sorted.begin(), sorted.end(),
                    [&](auto& a, auto& b) { return std::memcmp(&a[0], &b[0], kind.keyBytes) < 0; });
          std::reverse(sorted.begin(), sorted.end());
          bytes.clear();
          for (auto& e : sorted) bytes.insert(bytes.end(), e.begin(), e.end());
        }
        auto expected = split(bytes, size);
        ummQuickSort(bytes.data(), count, size, compareKeys, &kind);
        auto actual = split(bytes, size);
        ASSERT_TRUE(std::is_sorted(actual.begin(), actual.end(),
                                   [&](auto& a, auto& b) { return std::memcmp(&a[0], &b[0], kind.keyBytes) < 0; }));
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        ASSERT_EQ(expected, actual);
      }
    }
  }
}

TEST(BinarySearch, FindsOrGivesTheInsertionPlace) {
  std::mt19937 rng(7);
  for (u32 size = 1; size <= 24; ++size) {
    ElementKind kind{size, 1};
    for (u32 count : {0u, 1u, 2u, 5u, 64u, 1000u, 10000u}) {
      auto bytes = randomElements(rng, kind, count, 200);
      ummQuickSort(bytes.data(), count, size, compareKeys, &kind);
      for (int key = 0; key < 256; key += 3) {
        const unsigned char k = static_cast<unsigned char>(key);
        void* position = nullptr;
        const int found = ummBinarySearch(&k, bytes.data(), count, size, compareKeys, &kind, &position);
        const size_t index = (static_cast<unsigned char*>(position) - bytes.data()) / size;
        ASSERT_LE(index, count);
        ASSERT_EQ(0u, (static_cast<unsigned char*>(position) - bytes.data()) % size);
        bool present = false;
        for (u32 i = 0; i < count; ++i) present |= bytes[size_t(i) * size] == k;
        ASSERT_EQ(present, found == 1) << "key " << key;
        if (found) {
          ASSERT_EQ(k, bytes[index * size]);
        } else {
          if (index > 0) {
            ASSERT_LT(bytes[(index - 1) * size], k);
          }
          if (index < count) {
            ASSERT_GT(bytes[index * size], k);
          }
        }
      }
    }
  }
  // An empty array answers 0 with the position at the base.
  const unsigned char key = 1;
  void* position = nullptr;
  EXPECT_EQ(0, ummBinarySearch(&key, &key, 0, 1, compareKeys, nullptr, &position));
  EXPECT_EQ(&key, position);
}

TEST(RevertInt32Array, ReversesInPlace) {
  int32 values[] = {1, 2, 3, 4, 5};
  ummRevertInt32Array(values, 5);
  EXPECT_EQ((std::vector<int32>{5, 4, 3, 2, 1}), std::vector<int32>(values, values + 5));
  ummRevertInt32Array(values, 0);
  EXPECT_EQ(5, values[0]);
}

}  // namespace

// The index contents as text (IndexContentTestSupport.h).

#include "support/IndexContentTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

// Turns one index file into text: its index type picks a typed interface, and the shared `lines`
// lambda walks that index with a small key reader for the type. Ids are read in one call and keys
// one at a time, both by position, so each line pairs the id and key of the same place. An index
// without entries gives an empty text, not "none".
std::string contentOf(CTableIndexFiles* set, unsigned field, unsigned kind) {
  CIndexFile* file = nullptr;
  int found = 0;
  EXPECT_EQ(1, set->getIndexFile(field, kind, &file, &found));
  if (!found) return "none";
  std::string text;
  auto lines = [&](auto* index, auto keyOf) {
    int count = 0;
    EXPECT_EQ(kcomSuccess, index->getCount(&count));
    // One slot more than the count, so that `data()` points at real storage even when the index is
    // empty.
    std::vector<int> ids(size_t(count) + 1);
    int got = count;
    EXPECT_EQ(kcomSuccess, index->getValues(0, &got, ids.data()));
    for (int i = 0; i < got; ++i) text += keyOf(index, i) + ":" + std::to_string(ids[size_t(i)]) + "\n";
    // Drops the reference that the typed getter in the calling branch handed out.
    index->Release();
  };
  IIntegerIndex* integers = nullptr;
  IStringIndex* strings = nullptr;
  IRealIndex* reals = nullptr;
  ILongIntegerIndex* longs = nullptr;
  const tSortIndexType type = file->getIndexType();
  // Both 32-bit types are read through a u32, so signed keys are printed as unsigned numbers too.
  if ((type == kSortIndexUnsigned32 || type == kSortIndexSigned32) && file->getIntegerIndex(&integers)) {
    lines(integers, [](IIntegerIndex* index, int i) {
      u32 key = 0;
      int one = 1;
      index->getKeys(i, &one, &key);
      return std::to_string(key);
    });
  } else if (type == kSortIndexString && file->getStringIndex(&strings)) {
    lines(strings, [](IStringIndex* index, int i) {
      CXString key;
      index->getKey(i, &key);
      return std::string(key.getCharBuf());
    });
  } else if (type == kSortIndexReal && file->getRealIndex(&reals)) {
    lines(reals, [](IRealIndex* index, int i) {
      double key = 0;
      int one = 1;
      index->getKeys(i, &one, &key);
      // Six decimals are printed (0.1 becomes "0.100000"), so keys that differ only beyond them
      // look alike.
      return std::to_string(key);
    });
  } else if (file->getLongIntegerIndex(&longs)) {
    lines(longs, [](ILongIntegerIndex* index, int i) {
      u64 key = 0;
      int one = 1;
      index->getKeys(i, &one, &key);
      return std::to_string(key);
    });
  }
  file->Release();
  return text;
}

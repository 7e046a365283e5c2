#include "CSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "TestErrors.h"
#include "runtime/ommMemoryInternal.h"

namespace {

// The selected elements, found with getNextSelect.
std::vector<int> selected(CSelection& s) {
  std::vector<int> out;
  int position = -1, found = 0;
  while (s.getNextSelect(&position, &found) && found) out.push_back(position);
  return out;
}

// The element count: the first position getNextSelect refuses to start
// after.
int elementCount(CSelection& s) {
  for (int count = 0;; ++count) {
    int position = count, found = 0;
    if (!s.getNextSelect(&position, &found)) return count;
  }
}

TEST(Selection, FollowsAddedDeletedAndMovedElements) {
  CSelection s;
  ASSERT_EQ(1, s.init(10));
  ASSERT_EQ(1, s.setSelection(1, 8, 2));
  ASSERT_EQ(1, s.addElems(3, 0));
  EXPECT_EQ((std::vector<int>{11, 12}), selected(s));
  EXPECT_EQ(13, elementCount(s));
  ASSERT_EQ(1, s.deleteElem(0));
  EXPECT_EQ((std::vector<int>{10, 11}), selected(s));
  ASSERT_EQ(1, s.moveElem(10, 0));
  EXPECT_EQ((std::vector<int>{0, 11}), selected(s));
  EXPECT_EQ(12, elementCount(s));
}

TEST(Selection, GetNextSelect) {
  CSelection s;
  s.init(5);
  s.setSelection(1, 0, 1);
  int position = -1, found = -1;
  ASSERT_EQ(1, s.getNextSelect(&position, &found));
  EXPECT_EQ(1, found);
  EXPECT_EQ(0, position);
  ASSERT_EQ(1, s.getNextSelect(&position, &found));
  EXPECT_EQ(0, found);
  EXPECT_GE(position, 5);

  position = 4;
  ASSERT_EQ(1, s.getNextSelect(&position, &found));
  EXPECT_EQ(0, found);
  EXPECT_EQ(4, position);
  for (int bad : {-2, 5}) {
    position = bad;
    EXPECT_EQ(0, s.getNextSelect(&position, &found));
  }
}

TEST(Selection, CountsCopiesAndSelectsAll) {
  CSelection s;
  s.init(12);
  s.setSelection(1, 2, 3);
  int count = 0;
  ASSERT_EQ(1, s.countSelected(&count));
  EXPECT_EQ(3, count);
  unsigned char bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  ASSERT_EQ(1, s.getSelectionBits(bytes, 4));
  EXPECT_EQ((std::vector<unsigned char>{0x38, 0x00, 0xAA, 0xAA}), std::vector<unsigned char>(bytes, bytes + 4));
  ASSERT_EQ(1, s.selectAll(1));
  s.countSelected(&count);
  EXPECT_EQ(12, count);
  ASSERT_EQ(1, s.getSelectionBits(bytes, 1));
  EXPECT_EQ(0xFF, bytes[0]);
}

TEST(Selection, RequestsOutsideTheElementsAreIgnored) {
  CSelection s;
  s.init(3);
  s.selectAll(1);  // also sets the bits past the third element
  int bit = -1;
  for (int index : {-1, 3, 7, 1 << 30}) {
    SCOPED_TRACE(index);
    ASSERT_EQ(1, s.isSelected(index, &bit));
    EXPECT_EQ(0, bit);
  }
  s.selectAll(0);
  EXPECT_EQ(1, s.setSelection(1, 1, 3));
  EXPECT_EQ(1, s.setSelection(1, 1, -1));
  EXPECT_EQ(1, s.setSelection(1, -1, 2));
  EXPECT_EQ(1, s.deleteElem(3));
  EXPECT_EQ(1, s.moveElem(0, 3));
  EXPECT_TRUE(selected(s).empty());
  EXPECT_EQ(3, elementCount(s));

  EXPECT_EQ(0, s.addElems(1, 4));
  EXPECT_EQ(51012u, takeError());
  EXPECT_EQ(0, s.addElems(-1, 0));
  EXPECT_EQ(51012u, takeError());
}

TEST(Selection, EveryOperationNeedsInit) {
  CSelection s;
  int value = 0;
  unsigned char byte = 0;
  const std::function<int()> operations[] = {
      [&] { return s.setSelection(1, 0, 1); },
      [&] { return s.isSelected(0, &value); },
      [&] { return s.getNextSelect(&value, &value); },
      [&] { return s.countSelected(&value); },
      [&] { return s.selectAll(1); },
      [&] { return s.getSelectionBits(&byte, 1); },
      [&] { return s.addElems(1, 0); },
      [&] { return s.deleteElem(0); },
      [&] { return s.moveElem(0, 1); },
  };
  for (const auto& operation : operations) {
    EXPECT_EQ(0, operation());
    EXPECT_EQ(8000u, takeError());
  }
}

TEST(Selection, AFailedInitLeavesNoBits) {
  CSelection s;
  s.init(4);
  ommSetAllocator({[](size_t) -> void* { return nullptr; }, nullptr});
  const int result = s.init(4000);
  ommSetAllocator({nullptr, nullptr});
  EXPECT_EQ(0, result);
  EXPECT_EQ(1000u, takeError());
  int count = 0;
  EXPECT_EQ(0, s.countSelected(&count));
  EXPECT_EQ(8000u, takeError());
}

TEST(Selection, ThreadsSharingASelectionLoseNoChange) {
  CSelection s;
  s.init(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&s] {
      for (int i = 0; i < 500; ++i) {
        s.addElems(2, 0);
        s.selectAll(1);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(4000, elementCount(s));
}

TEST(Selection, MatchesAModelThroughRandomEdits) {
  std::mt19937 random(11);
  CSelection s;
  std::vector<bool> model(20);
  s.init(20);
  for (int round = 0; round < 2000; ++round) {
    const int n = int(model.size());
    switch (random() % 4) {
      case 0: {
        const int first = n ? int(random() % n) : 0;
        const int count = int(random() % (n - first + 1));
        const bool select = random() % 2;
        s.setSelection(select, first, count);
        std::fill(model.begin() + first, model.begin() + first + count, select);
        break;
      }
      case 1: {
        const int count = int(random() % 12);
        const int position = int(random() % (n + 1));
        ASSERT_EQ(1, s.addElems(count, position));
        model.insert(model.begin() + position, count, false);
        break;
      }
      case 2:
        if (n == 0) break;
        {
          const int index = int(random() % n);
          s.deleteElem(index);
          model.erase(model.begin() + index);
        }
        break;
      case 3:
        if (n == 0) break;
        {
          const int from = int(random() % n), to = int(random() % n);
          s.moveElem(from, to);
          const bool bit = model[from];
          model.erase(model.begin() + from);
          model.insert(model.begin() + to, bit);
        }
        break;
    }
    std::vector<int> expected;
    for (int i = 0; i < int(model.size()); ++i) {
      if (model[i]) expected.push_back(i);
    }
    ASSERT_EQ(expected, selected(s)) << "round " << round;
  }
}

}  // namespace

// The in-memory sorted record-ID list, made through the components factory:
// single IDs, reading in pieces, the set operations against other lists and
// the pack form.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include "FourCharCode.h"
#include "IDListTestSupport.h"
#include "ObjectPackTestSupport.h"
#include "OrvanComponentsTestSupport.h"

namespace {

constexpr u32 kIDsKey = "IDLi"_4cc;

// An IIDList of the test's own that serves its IDs and records how it is
// read; getIDs can be made to fail from a given start on.
class SpyIDList : public IIDList {
 public:
  explicit SpyIDList(tIDs ids) : ids_(std::move(ids)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IIDList || iid == IID_IUnknown ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  // A stack object: the counts are not tracked.
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  tResultCode countIDs(int* count) override {
    ++counts;
    *count = int(ids_.size());
    return countResult;
  }
  tResultCode getIDs(int start, int maxCount, int* ids, int* gotCount) override {
    const int got = std::min(maxCount, std::max(0, int(ids_.size()) - start));
    reads.push_back({start, got});
    if (start >= failFrom) return kcomNotImplemented;
    std::copy_n(ids_.begin() + std::min(start, int(ids_.size())), got, ids);
    *gotCount = got;
    return kcomSuccess;
  }
  tResultCode removeID(int, int*, int*) override { return kcomNotImplemented; }
  tResultCode addID(int, int*, int*) override { return kcomNotImplemented; }
  tResultCode hasID(int, int*, int*) override { return kcomNotImplemented; }
  tResultCode intersect(IIDList*) override { return kcomNotImplemented; }
  tResultCode subtract(IIDList*) override { return kcomNotImplemented; }
  tResultCode merge(IIDList*) override { return kcomNotImplemented; }
  tResultCode removeAllIDs() override { return kcomNotImplemented; }
  tResultCode copyFrom(IIDList*) override { return kcomNotImplemented; }

  int counts = 0;
  std::vector<std::pair<int, int>> reads;  // start and IDs handed out
  tResultCode countResult = kcomSuccess;
  int failFrom = 1 << 30;

 private:
  tIDs ids_;
};

tIDs range(int first, int count) {
  tIDs ids(size_t(count), 0);
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

tIDs joined(tIDs first, const tIDs& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class MemIDList : public OrvanComponentsTest {};

TEST_F(MemIDList, ANewListIsEmpty) {
  tListRef list;
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&list));
  int present = 1, position = -1, got = -1;
  int ids[10];
  EXPECT_EQ(tIDs(), idsOf(list));
  EXPECT_EQ(kcomSuccess, list->hasID(5, &present, &position));
  EXPECT_EQ(0, present);
  EXPECT_EQ(0, position);
  EXPECT_EQ(kcomSuccess, list->getIDs(0, 10, ids, &got));
  EXPECT_EQ(0, got);
  unsigned items = 1;
  EXPECT_EQ(kcomSuccess, packOf(list)->countItems(&items));
  EXPECT_EQ(0u, items);
}

TEST_F(MemIDList, SingleIDsKeepTheListAscendingAndFreeOfDuplicates) {
  typedef std::function<tResultCode(IIDList*, int* present, int* position)> tOperation;
  const auto add = [](int id) -> tOperation {
    return [id](IIDList* l, int* p, int* at) { return l->addID(id, p, at); };
  };
  const auto remove = [](int id) -> tOperation {
    return [id](IIDList* l, int* p, int* at) { return l->removeID(id, p, at); };
  };
  const auto has = [](int id) -> tOperation {
    return [id](IIDList* l, int* p, int* at) { return l->hasID(id, p, at); };
  };
  const struct {
    const char* name;
    tIDs before;
    tOperation operation;
    tIDs after;
    int present;
    int position;
  } cases[] = {
      {"adding a new ID", {3, 9}, add(7), {3, 7, 9}, 0, 1},
      {"adding a present ID", {3, 7, 9}, add(3), {3, 7, 9}, 1, 0},
      {"a negative ID sorts first", {2}, add(-5), {-5, 2}, 0, 0},
      {"adding past the end", {3, 7}, add(8), {3, 7, 8}, 0, 2},
      {"looking up a missing ID", {3, 7, 9}, has(8), {3, 7, 9}, 0, 2},
      {"looking up in an empty list", {}, has(5), {}, 0, 0},
      {"removing a missing ID", {3, 7, 9}, remove(8), {3, 7, 9}, 0, 2},
      {"removing a present ID", {3, 7, 9}, remove(7), {3, 9}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tListRef list = sortedList(c.before);
    int present = -1, position = -1;
    EXPECT_EQ(kcomSuccess, c.operation(list, &present, &position));
    EXPECT_EQ(c.after, idsOf(list));
    EXPECT_EQ(c.present, present);
    EXPECT_EQ(c.position, position);
  }

  tListRef list;
  ASSERT_EQ(kcomSuccess, createMemIDListInstance(&list));
  for (int id : {7, 3, 9, 3}) EXPECT_EQ(kcomSuccess, list->addID(id, nullptr, nullptr));
  EXPECT_EQ(tIDs({3, 7, 9}), idsOf(list));
}

TEST_F(MemIDList, BulkLoadsSortAndKeepDuplicates) {
  EXPECT_EQ(tIDs({1, 5, 5}), idsOf(sortedList({5, 1, 5})));
  EXPECT_EQ(tIDs(), idsOf(sortedList({})));

  tPackRef pack;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  int stored[] = {5, -1, 5};
  ASSERT_EQ(kcomSuccess, pack->putLongArray(kIDsKey, stored, 3));
  const tListRef list = sortedList({8});
  ASSERT_EQ(kcomSuccess, loadPack(list, pack));
  EXPECT_EQ(tIDs({-1, 5, 5}), idsOf(list));

  const tListRef copy = sortedList({8});
  ASSERT_EQ(kcomSuccess, copy->copyFrom(list));
  EXPECT_EQ(tIDs({-1, 5, 5}), idsOf(copy));
}

TEST_F(MemIDList, GetIDsCopiesWhatIsLeftFromTheStart) {
  const tListRef list = sortedList({3, 7, 9});
  const struct {
    int start;
    int maxCount;
    tIDs expected;
  } cases[] = {
      {0, 2, {3, 7}}, {2, 10, {9}}, {3, 10, {}}, {5, 10, {}}, {-1, 10, {}}, {0, -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", at most " << c.maxCount);
    int ids[10] = {};
    int got = -1;
    EXPECT_EQ(kcomSuccess, list->getIDs(c.start, c.maxCount, ids, &got));
    EXPECT_EQ(c.expected, tIDs(ids, ids + std::max(got, 0)));
  }
}

TEST_F(MemIDList, SetOperationsReadTheOtherListInPiecesOf512) {
  const struct {
    const char* name;
    tResultCode (IIDList::*operation)(IIDList*);
    tIDs small;
    tIDs large;
  } cases[] = {
      {"intersect", &IIDList::intersect, {2, 4}, {0, 700, 1499}},
      {"subtract", &IIDList::subtract, {1, 3}, {-1, 2000}},
      {"merge", &IIDList::merge, {1, 2, 3, 4, 6}, joined(joined({-1}, range(0, 1500)), {2000})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tListRef list = sortedList({1, 2, 3, 4});
    EXPECT_EQ(kcomSuccess, (list.operator->()->*c.operation)(sortedList({2, 4, 6})));
    EXPECT_EQ(c.small, idsOf(list));

    const tListRef large = sortedList({-1, 0, 700, 1499, 2000});
    SpyIDList other(range(0, 1500));
    EXPECT_EQ(kcomSuccess, (large.operator->()->*c.operation)(&other));
    EXPECT_EQ(c.large, idsOf(large));
    EXPECT_EQ(1, other.counts);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 512}, {512, 512}, {1024, 476}}), other.reads);
  }
}

TEST_F(MemIDList, AFailingReadOfTheOtherListIsTheResult) {
  // What was merged before the failing piece stays merged.
  const tListRef merged = sortedList({-1});
  SpyIDList failing(range(0, 1500));
  failing.failFrom = 512;
  EXPECT_EQ(kcomNotImplemented, merged->merge(&failing));
  EXPECT_EQ(joined({-1}, range(0, 512)), idsOf(merged));

  // An intersection is only kept once it is complete.
  const tListRef intersected = sortedList({1, 600});
  SpyIDList failingToo(range(0, 1500));
  failingToo.failFrom = 512;
  EXPECT_EQ(kcomNotImplemented, intersected->intersect(&failingToo));
  EXPECT_EQ(tIDs({1, 600}), idsOf(intersected));

  // A copy from a list that cannot count leaves the list as it was.
  const tListRef copied = sortedList({4});
  SpyIDList uncountable({1, 2});
  uncountable.countResult = kcomNotImplemented;
  EXPECT_EQ(kcomNotImplemented, copied->copyFrom(&uncountable));
  EXPECT_EQ(tIDs({4}), idsOf(copied));
}

TEST_F(MemIDList, CopyFromReadsTheOtherListAtOnce) {
  SpyIDList other({9, -2, 4});
  const tListRef list = sortedList({1});
  ASSERT_EQ(kcomSuccess, list->copyFrom(&other));
  EXPECT_EQ(tIDs({-2, 4, 9}), idsOf(list));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 3}}), other.reads);
}

TEST_F(MemIDList, OperationsWithItselfGiveTheSetResult) {
  const tIDs ids = range(0, 1200);
  const struct {
    const char* name;
    tResultCode (IIDList::*operation)(IIDList*);
    tIDs after;
  } cases[] = {
      {"intersect", &IIDList::intersect, ids},
      {"subtract", &IIDList::subtract, {}},
      {"merge", &IIDList::merge, ids},
      {"copyFrom", &IIDList::copyFrom, ids},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tListRef list = sortedList(ids);
    EXPECT_EQ(kcomSuccess, (list.operator->()->*c.operation)(list));
    EXPECT_EQ(c.after, idsOf(list));
  }
}

TEST_F(MemIDList, ThePackHoldsTheIDsAscending) {
  const tListRef list = sortedList({9, -4, 2});
  const tPackRef pack = packOf(list);
  int stored[3] = {};
  unsigned count = 3;
  ASSERT_EQ(kcomSuccess, pack->getLongArray(kIDsKey, stored, &count));
  EXPECT_EQ(tIDs({-4, 2, 9}), tIDs(stored, stored + count));
  EXPECT_EQ((std::vector<std::string>{"IDLi"}), keysOf(pack));

  const tListRef copy = sortedList({100});
  ASSERT_EQ(kcomSuccess, loadPack(copy, pack));
  EXPECT_EQ(tIDs({-4, 2, 9}), idsOf(copy));

  // A record without the key empties the list.
  tPackRef bare;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&bare));
  ASSERT_EQ(kcomSuccess, loadPack(copy, bare));
  EXPECT_EQ(tIDs(), idsOf(copy));
}

}  // namespace

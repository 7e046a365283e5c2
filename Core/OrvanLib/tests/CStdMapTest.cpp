/*
 * Exercises CStdMap: the order of its keys, its bulk operations, its iterator and its return
 * codes. Small helpers build maps and sets from literals and read a map back through its iterator,
 * so that a test can compare the whole content in one step. The map's calls answer 1 or 0, and
 * takeError then tells a plain miss, which records no error, from a failed copy, which records
 * 1002.
 */
#include "CStdMap.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "CXString.h"
#include "TestContainers.h"
#include "TestErrors.h"

namespace {

typedef std::vector<std::pair<int, int>> Entries;

CStdMap<int, int> mapOf(const Entries& entries) {
  CStdMap<int, int> m;
  for (const auto& [key, value] : entries) m.put(key, value);
  return m;
}

// K and V need a default constructor, because one entry is created up front and overwritten by
// each next. The pairs come out in the map's own iteration order, which is what the order tests
// rely on.
template <typename K, typename V>
std::vector<std::pair<K, V>> walk(const CStdMap<K, V>& m) {
  std::vector<std::pair<K, V>> out;
  typename CStdMap<K, V>::CIterator it;
  m.iterator(&it);
  std::pair<K, V> entry;
  while (it.next(&entry.first, &entry.second)) out.push_back(entry);
  return out;
}

CStdSet<int> keys(std::initializer_list<int> values) {
  CStdSet<int> s;
  for (int value : values) s.add(value);
  return s;
}

// A key whose tag tells apart keys that compare equal.
struct TaggedKey {
  int key;
  char tag;
  // Only key takes part, so {1, 'a'} and {1, 'b'} are equivalent and share one entry, while tag
  // still shows which of the two was stored.
  bool operator<(const TaggedKey& other) const { return key < other.key; }
};

TEST(StdMap, PutReplacesOnlyTheValue) {
  CStdMap<TaggedKey, int> m;
  m.put({1, 'a'}, 10);
  m.put({1, 'b'}, 20);
  ASSERT_EQ(1u, m.size());
  TaggedKey key{};
  int value = 0;
  CStdMap<TaggedKey, int>::CIterator it;
  m.iterator(&it);
  ASSERT_EQ(1, it.next(&key, &value));
  // The key of the first put stays, with its tag a; only the value comes from the second put.
  EXPECT_EQ('a', key.tag);
  EXPECT_EQ(20, value);
}

TEST(StdMap, AnAbsentKeyIsNoError) {
  CStdMap<int, int> m = mapOf({{1, 10}});
  int out = 42;
  EXPECT_EQ(0, m.get(2, &out));
  EXPECT_EQ(0, m.contains(2));
  EXPECT_EQ(0, m.remove(2, &out));
  // None of the three misses writes to out, so it still holds 42.
  EXPECT_EQ(42, out);
  EXPECT_EQ(0u, takeError());
  ASSERT_EQ(1, m.get(1, &out));
  EXPECT_EQ(10, out);
  ASSERT_EQ(1, m.remove(1, &out));
  EXPECT_EQ(1, m.isEmpty());
}

TEST(StdMap, RemoveAllStopsAtTheFirstAbsentKey) {
  CStdMap<int, int> m = mapOf({{1, 10}, {3, 30}});
  // Key 1 is removed, then the absent key 2 ends the call with 0. Key 3 is not reached, and the
  // removal of key 1 is not undone.
  EXPECT_EQ(0, m.removeAll(keys({1, 2, 3})));
  EXPECT_EQ((Entries{{3, 30}}), walk(m));
  EXPECT_EQ(1, m.removeAll(keys({3})));
  EXPECT_EQ(1, m.isEmpty());
}

TEST(StdMap, KeysAndValuesInKeyOrder) {
  const CStdMap<int, int> m = mapOf({{5, 50}, {1, 10}, {4, 40}, {2, 20}, {3, 30}});
  struct Case {
    unsigned room;
    unsigned copied;
  } cases[] = {{2, 2}, {10, 5}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    int out[10] = {};
    // Goes in as the room in the array and comes out as the number copied. With five entries, room
    // 2 copies 2, room 10 copies 5, and room 0 copies nothing but still succeeds.
    unsigned count = c.room;
    ASSERT_EQ(1, m.getKeys(out, &count));
    EXPECT_EQ(c.copied, count);
    for (unsigned i = 0; i < count; ++i) EXPECT_EQ(int(i + 1), out[i]);
    count = c.room;
    ASSERT_EQ(1, m.getValues(out, &count));
    for (unsigned i = 0; i < count; ++i) EXPECT_EQ(int(10 * (i + 1)), out[i]);
  }

  // The 99 put in beforehand shows that getKeys replaces the content of the set instead of adding
  // to it; the vector below is checked the same way.
  CStdSet<int> keySet = keys({99});
  ASSERT_EQ(1, m.getKeys(&keySet));
  EXPECT_EQ(5u, keySet.size());
  EXPECT_EQ(0, keySet.contains(99));
  CStdVector<int> values;
  values.add(99);
  ASSERT_EQ(1, m.getValues(&values));
  int first = 0;
  values.get(0, &first);
  EXPECT_EQ(5u, values.size());
  EXPECT_EQ(10, first);
}

TEST(StdMap, RemoveValueErasesEveryMatch) {
  CStdMap<int, int> m = mapOf({{1, 7}, {2, 8}, {3, 7}});
  ASSERT_EQ(1, m.removeValue(7));
  EXPECT_EQ((Entries{{2, 8}}), walk(m));
  // No entry holds 9, yet the call succeeds, unlike remove with an absent key.
  EXPECT_EQ(1, m.removeValue(9));
}

TEST(StdMap, GuidKeysRunFromTheByteWiseGreatest) {
  CStdMap<_GUID, int> m;
  for (int first : {0x00, 0xFF, 0x80}) {
    _GUID g{};
    // Sets the first byte in memory and leaves the rest zero, so that this byte alone decides the
    // order of the keys.
    reinterpret_cast<u8*>(&g)[0] = u8(first);
    m.put(g, first);
  }
  int order[3] = {};
  unsigned count = 3;
  m.getValues(order, &count);
  EXPECT_EQ((std::vector<int>{0xFF, 0x80, 0x00}), std::vector<int>(order, order + 3));
}

TEST(StdMap, TextKeysRunInUTF16CodeUnitOrder) {
  CStdMap<CXString, int> m;
  // U+FFFD, U+10000 (a surrogate pair D800 DC00), "a", "B", "a" again.
  const char* keys[] = {"\xEF\xBF\xBD", "\xF0\x90\x80\x80", "a", "B", "a"};
  // The second "a" replaces value 2 with 4, so four entries remain. By first code unit they are B
  // (0042), a (0061), the pair (D800) and FFFD, which gives the values 3, 4, 1, 0; by code point
  // U+FFFD would come before U+10000.
  for (int i = 0; i < 5; ++i) m.put(keys[i], i);
  std::vector<int> order;
  for (const auto& entry : walk(m)) order.push_back(entry.second);
  EXPECT_EQ((std::vector<int>{3, 4, 1, 0}), order);  // the surrogate pair sorts before U+FFFD
  ASSERT_EQ(1, m.removeValue(4));
  EXPECT_EQ(0, m.contains("a"));
  EXPECT_EQ(0, m.contains("b"));
}

TEST(StdMapIterator, RemoveAndSetValueActOnTheEntryJustReturned) {
  CStdMap<int, int> m = mapOf({{1, 10}, {2, 20}, {3, 30}});
  CStdMap<int, int>::CIterator it;
  m.iterator(&it);
  // Before the first next there is no current entry, so neither call has anything to act on.
  EXPECT_EQ(0, it.remove());
  EXPECT_EQ(0, it.setValue(0));
  int key = 0;
  ASSERT_EQ(1, it.next(&key, nullptr));
  EXPECT_EQ(1, it.remove());
  EXPECT_EQ(0, it.remove());
  ASSERT_EQ(1, it.next(nullptr, nullptr));
  EXPECT_EQ(1, it.setValue(21));
  ASSERT_EQ(1, it.next(&key, nullptr));
  EXPECT_EQ(3, key);
  EXPECT_EQ(1, it.remove());
  EXPECT_EQ(0, it.remove());  // must not take key 2, which an earlier next returned
  EXPECT_EQ((Entries{{2, 21}}), walk(m));
}

// Sees every change made through the virtual operations.
class CountingMap : public CStdMap<int, int> {
 public:
  int put(const int& key, const int& value) override {
    ++puts;
    return CStdMap::put(key, value);
  }
  int remove(const int& key, int* removed) override {
    ++removes;
    return CStdMap::remove(key, removed);
  }
  int puts = 0;
  int removes = 0;
};

// The base class has to call put and remove virtually, once per entry, so that a derived map sees
// each change. If it went straight to the storage, both counters would stay 0.
TEST(StdMap, PutAllAndRemoveAllGoThroughTheVirtualOperations) {
  CountingMap m;
  ASSERT_EQ(1, m.putAll(mapOf({{1, 10}, {2, 20}})));
  EXPECT_EQ(2, m.puts);
  ASSERT_EQ(1, m.removeAll(keys({1, 2})));
  EXPECT_EQ(2, m.removes);
}

TEST(StdMap, ThrowingCopiesBecomeError1002) {
  CStdMap<int, Fragile> m;
  m.put(1, Fragile(10));
  Fragile out(7);
  {
    // Until the end of this scope copying a Fragile throws. Fragile(20) can still be constructed;
    // it is the copy into the map that fails, and the map reports it as 0 with error 1002.
    FailingCopies failing;
    EXPECT_EQ(0, m.put(2, Fragile(20)));
    EXPECT_EQ(1002u, takeError());
    EXPECT_EQ(0, m.get(1, &out));
    EXPECT_EQ(1002u, takeError());
  }
  // The failed get left out alone, and the failed put added no entry for key 2.
  EXPECT_EQ(7, out.value());
  EXPECT_EQ(1u, m.size());
}

}  // namespace

// The bounded list of recent values: what it keeps and lets go, the order
// of its finds, replacement beside addition, the caller's order of what
// goes first, and values shared by threads that each must hold one alone.

#include "CRecentValues.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using tList = CRecentValues<std::string, int>;

// The keys the list holds, oldest first; looking changes no order.
std::vector<std::string> keysOf(const tList& list) {
  std::vector<std::string> keys;
  list.findIf([&](const std::string& key, int) {
    keys.insert(keys.begin(), key);  // visited latest first
    return false;
  });
  return keys;
}

TEST(RecentValues, KeepsTheLatestAndLetsTheOldestGoInTheOrderOfUse) {
  const struct {
    const char* what;
    std::vector<std::string> kept;   // in turn
    std::vector<std::string> found;  // then, in turn
    std::string last;                // then kept
    std::vector<std::string> held;
  } cases[] = {
      {"within the bound", {"a", "b"}, {}, "c", {"a", "b", "c"}},
      {"one beyond", {"a", "b", "c"}, {}, "d", {"b", "c", "d"}},
      {"a found value is the latest", {"a", "b", "c"}, {"a"}, "d", {"c", "a", "d"}},
      {"a missed find changes nothing", {"a", "b", "c"}, {"x"}, "d", {"b", "c", "d"}},
      {"kept again replaces", {"a", "b", "c"}, {}, "a", {"b", "c", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tList list(3);
    int value = 0;
    for (const std::string& key : c.kept) list.keep(key, ++value);
    for (const std::string& key : c.found) list.find(key);
    list.keep(c.last, ++value);
    EXPECT_EQ(c.held.size(), list.size());
    EXPECT_EQ(c.held, keysOf(list));
  }
}

TEST(RecentValues, KeepReplacesTheValueOfItsKeyAndAddKeepsThemBeside) {
  tList list(4);
  list.keep("doc", 1);
  list.keep("doc", 2);
  EXPECT_EQ(1u, list.size());
  EXPECT_EQ(2, list.find("doc"));

  // Added, two of one key wait; each take hands out the latest, once.
  list.add("doc", 3);
  EXPECT_EQ(2u, list.size());
  EXPECT_EQ(3, list.take("doc"));
  EXPECT_EQ(2, list.take("doc"));
  EXPECT_FALSE(list.take("doc"));
  EXPECT_FALSE(list.find("doc"));
  EXPECT_EQ(0u, list.size());
}

TEST(RecentValues, TheCallersOrderChoosesWhatGoesAndNeverTheNewValue) {
  // Values are expiry times: the one that expires first goes.
  tList list(3, [](int first, int second) { return first < second; });
  list.keep("a", 30);
  list.keep("b", 10);
  list.keep("c", 20);
  list.keep("d", 5);  // the new value goes not, though it would be first
  EXPECT_EQ((std::vector<std::string>{"a", "c", "d"}), keysOf(list));
  list.keep("e", 40);
  EXPECT_EQ((std::vector<std::string>{"a", "c", "e"}), keysOf(list));
}

TEST(RecentValues, LetsGoOfWhatItNoLongerKeeps) {
  CRecentValues<int, std::shared_ptr<int>> list(1);
  const auto first = std::make_shared<int>(1);
  list.keep(1, first);
  EXPECT_EQ(2, first.use_count());
  list.keep(2, std::make_shared<int>(2));
  EXPECT_EQ(1, first.use_count());
  list.clear();
  EXPECT_EQ(0u, list.size());
  EXPECT_FALSE(list.find(2));
}

// Each thread takes a value of the key or makes one, holds it alone for a
// moment and gives it back: no value is ever held by two threads, and the
// list never holds more than its bound.
TEST(RecentValues, ThreadsTakeAndGiveBackValuesThatEachHoldsAlone) {
  constexpr int kThreads = 6, kRounds = 2000, kBound = 3;
  CRecentValues<int, int> list(kBound);
  std::atomic<int> made{0};
  std::vector<std::atomic<int>> holders(kThreads * kRounds);
  std::atomic<bool> shared{false}, beyondBound{false};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      for (int round = 0; round < kRounds; ++round) {
        const int key = (thread + round) % 2;
        const std::optional<int> waiting = list.take(key);
        const int value = waiting ? *waiting : made++;
        if (holders[value]++ != 0) shared = true;
        holders[value]--;
        list.add(key, value);
        if (list.size() > kBound) beyondBound = true;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(shared);
  EXPECT_FALSE(beyondBound);
  EXPECT_LE(list.size(), size_t(kBound));
  EXPECT_LE(made.load(), kThreads * kRounds);
}

}  // namespace

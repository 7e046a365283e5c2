#include "CCthLocalStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A value that counts its live copies, to see cells made and freed.
struct Counted {
  static std::atomic<int> live;
  explicit Counted(int v) : value(v) { ++live; }
  Counted(const Counted& other) : value(other.value) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
  int value;
};
std::atomic<int> Counted::live{0};

int read(const CCthLocalStorage<Counted>& storage) { return Counted(storage).value; }

TEST(LocalStorage, EachThreadHasItsOwnValueOverTheDefault) {
  CCthLocalStorage<Counted> storage(Counted(5));
  EXPECT_EQ(5, read(storage));
  storage = Counted(1);
  EXPECT_EQ(1, read(storage));

  int other = 0, otherBefore = 0;
  std::thread([&] {
    otherBefore = read(storage);
    storage = Counted(2);
    storage = Counted(3);  // the thread's cell is reused
    other = read(storage);
  }).join();
  EXPECT_EQ(5, otherBefore);
  EXPECT_EQ(3, other);
  EXPECT_EQ(1, read(storage));
}

TEST(LocalStorage, CellsAreFreedWhenTheirThreadsEnd) {
  const int before = Counted::live;
  {
    CCthLocalStorage<Counted> storage(Counted(0));
    const int withDefault = Counted::live;
    std::atomic<int> stored{0};
    std::vector<std::thread> threads;
    for (int i = 1; i <= 4; ++i) {
      threads.emplace_back([&, i] {
        storage = Counted(i);
        ++stored;
        EXPECT_EQ(i, read(storage));
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(4, stored);
    EXPECT_EQ(withDefault, Counted::live);

    storage = Counted(9);  // this thread's cell goes with the storage
    EXPECT_EQ(withDefault + 1, Counted::live);
  }
  EXPECT_EQ(before, Counted::live);
}

TEST(LocalStorage, PointerValuesLeaveTheirPointeesAlone) {
  CCthLocalStorage<int*> storage(nullptr);
  int value = 4;
  std::thread([&] {
    storage = &value;
    EXPECT_EQ(&value, static_cast<int*>(storage));
  }).join();
  EXPECT_EQ(nullptr, static_cast<int*>(storage));
  EXPECT_EQ(4, value);
}

}  // namespace

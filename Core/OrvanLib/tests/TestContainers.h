// Element types that show how the container templates treat their
// elements: a value whose copy can be made to throw, and a counted object
// whose references are tallied.

#ifndef ORVANLIB_TESTS_TEST_CONTAINERS_H
#define ORVANLIB_TESTS_TEST_CONTAINERS_H

#include <stdexcept>

// An int whose copies throw while a FailingCopies scope is open.
class Fragile {
 public:
  Fragile(int value = 0) : value_(value) {}
  Fragile(const Fragile& other) : value_(other.value_) { copied(); }
  Fragile& operator=(const Fragile& other) {
    copied();
    value_ = other.value_;
    return *this;
  }

  int value() const { return value_; }
  bool operator==(const Fragile& other) const { return value_ == other.value_; }
  bool operator<(const Fragile& other) const { return value_ < other.value_; }

  static inline bool copiesFail = false;

 private:
  static void copied() {
    if (copiesFail) throw std::runtime_error("copy failed");
  }

  int value_;
};

class FailingCopies {
 public:
  FailingCopies() { Fragile::copiesFail = true; }
  ~FailingCopies() { Fragile::copiesFail = false; }
};

// A reference-counted object that only counts: it starts with its creator's
// reference and is never freed, so a test can read the count at any time.
class Counted {
 public:
  void AddRef() { ++refs; }
  void Release() {
    if (releaseThrows) throw std::runtime_error("release failed");
    --refs;
  }

  int refs = 1;
  bool releaseThrows = false;
};

#endif  // ORVANLIB_TESTS_TEST_CONTAINERS_H

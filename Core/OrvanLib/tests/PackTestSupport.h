// Building packs from words and reading their bytes back in the pack tests.

#ifndef ORVANLIB_TESTS_PACK_TEST_SUPPORT_H
#define ORVANLIB_TESTS_PACK_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FourCharCode.h"
#include "ommMemory.h"
#include "runtime/ommMemoryInternal.h"
#include "ummHandles.h"
#include "upkPack.h"

constexpr u32 kReco = "reco"_4cc;
constexpr u32 kList = "list"_4cc;
constexpr u32 kLong = "Long"_4cc;
constexpr u32 kText = "text"_4cc;

// The bytes of 32-bit words in host order.
inline std::string wordBytes(std::initializer_list<u32> words) {
  std::string bytes(words.size() * 4, '\0');
  std::memcpy(bytes.data(), std::data(words), bytes.size());
  return bytes;
}

// The same bytes with every 32-bit word reversed.
inline std::string reversedWords(std::string bytes) {
  for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    std::swap(bytes[at], bytes[at + 3]);
    std::swap(bytes[at + 1], bytes[at + 2]);
  }
  return bytes;
}

// Owns a pack handle.
class Pack {
 public:
  static Pack record() {
    Pack pack;
    EXPECT_EQ(1, upkNewRec(&pack.handle_));
    return pack;
  }
  static Pack list() {
    Pack pack;
    EXPECT_EQ(1, upkNewList(&pack.handle_));
    return pack;
  }
  // A handle holding exactly these bytes.
  explicit Pack(const std::string& bytes) { EXPECT_EQ(1, ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &handle_)); }
  // Takes over a handle made by a pack function.
  static Pack adopt(unsigned char** handle) {
    Pack pack;
    pack.handle_ = handle;
    return pack;
  }
  Pack(Pack&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Pack& operator=(Pack&&) = delete;
  ~Pack() { upkDispose(handle_); }

  unsigned char** get() const { return handle_; }
  std::string bytes() const { return std::string(reinterpret_cast<char*>(*handle_), ommGetHdlSize(handle_)); }
  // The host-order words of a pack whose size is a multiple of 4.
  std::vector<u32> words() const {
    std::vector<u32> words(ommGetHdlSize(handle_) / 4);
    std::memcpy(words.data(), *handle_, words.size() * 4);
    return words;
  }

 private:
  Pack() = default;
  unsigned char** handle_ = nullptr;
};

// Makes every allocation, and every resize that leaves a handle's capacity
// step, fail while it lives.
class AllocationsFail {
 public:
  AllocationsFail() {
    ommSetAllocator({[](size_t) -> void* { return nullptr; }, [](void*, size_t) -> void* { return nullptr; }});
  }
  ~AllocationsFail() { ommSetAllocator({nullptr, nullptr}); }
  AllocationsFail(const AllocationsFail&) = delete;
  AllocationsFail& operator=(const AllocationsFail&) = delete;
};

#endif  // ORVANLIB_TESTS_PACK_TEST_SUPPORT_H

// An in-memory data stream for the tests of code that reads and writes
// IDataStream, with one operation made to fail on request.

#ifndef ORVANLIB_TESTS_TEST_STREAMS_H
#define ORVANLIB_TESTS_TEST_STREAMS_H

#include <cstring>
#include <string>

#include "IDataStream.h"

// A stream over a string. `failAt` names the operation that fails (by its
// slot number after those of IUnknown, 0 for none).
class MemoryStream : public IDataStream {
 public:
  int32 QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return int32(0x80000004);
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  int32 getSize(u64* size) override {
    *size = bytes.size();
    return result(1);
  }
  int32 setSize(u64 size) override {
    ++calls;
    bytes.resize(size);
    return result(2);
  }
  int32 getPos(u64* position) override {
    *position = position_;
    return result(3);
  }
  int32 setPos(u64 position) override {
    ++calls;
    if (position > bytes.size()) return kFailure;
    position_ = position;
    return result(4);
  }
  int32 movePos(int64 distance) override { return setPos(position_ + distance); }
  int32 read(void* buffer, u64 count) override {
    if (position_ + count > bytes.size()) return kFailure;
    // An empty read may come with no buffer at all.
    if (count) std::memcpy(buffer, bytes.data() + position_, count);
    position_ += count;
    return result(6);
  }
  int32 write(const void* buffer, u64 count) override {
    ++calls;
    if (failAt == 7) return kFailure;
    if (position_ + count > bytes.size()) bytes.resize(position_ + count);
    if (count) std::memcpy(bytes.data() + position_, buffer, count);
    position_ += count;
    return 0;
  }
  int32 flush() override {
    ++calls;
    return result(8);
  }

  std::string bytes;
  int failAt = 0;
  int calls = 0;

 private:
  static constexpr int32 kFailure = int32(0x80000008);
  int32 result(int slot) const { return slot == failAt ? kFailure : 0; }
  u64 position_ = 0;
};

#endif  // ORVANLIB_TESTS_TEST_STREAMS_H

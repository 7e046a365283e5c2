// A data stream of a size no test file has (several gigabytes), for the
// stores' size fields: it answers its size and a position of 0, and counts
// the reads tried, which all fail. It lives on the test's stack.

#ifndef ORVANLIB_TESTS_SIZED_STREAM_H
#define ORVANLIB_TESTS_SIZED_STREAM_H

#include "IDataStream.h"

class SizedStream final : public IDataStream {
 public:
  explicit SizedStream(u64 size) : m_size(size) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IDataStream || iid == IID_IUnknown ? static_cast<IDataStream*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override {
    *size = m_size;
    return 0;
  }
  int32 setSize(u64) override { return kFailure; }
  int32 getPos(u64* position) override {
    *position = 0;
    return 0;
  }
  int32 setPos(u64) override { return 0; }
  int32 movePos(int64) override { return 0; }
  int32 read(void*, u64) override {
    ++reads;
    return kFailure;
  }
  int32 write(const void*, u64) override { return kFailure; }
  int32 flush() override { return 0; }

  int reads = 0;

 private:
  static constexpr int32 kFailure = int32(0x80000008);
  const u64 m_size;
};

#endif  // ORVANLIB_TESTS_SIZED_STREAM_H

// CBenchOutputStream: a write-only stream into memory that keeps its
// capacity from run to run, so that a benchmark's writers time their own
// work and not the growth of their output. Not reference counted: it lives
// on the benchmark's stack.

#ifndef BENCH_OUTPUT_STREAM_H
#define BENCH_OUTPUT_STREAM_H

#include <algorithm>
#include <cstring>
#include <string>

#include "IDataStream.h"

class CBenchOutputStream : public IDataStream {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IDataStream ? this : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override {
    *size = m_bytes.size();
    return 0;
  }
  int32 setSize(u64 size) override {
    m_bytes.resize(size);
    m_position = std::min<u64>(m_position, size);
    return 0;
  }
  int32 getPos(u64* position) override {
    *position = m_position;
    return 0;
  }
  int32 setPos(u64 position) override {
    m_position = position;
    return 0;
  }
  int32 movePos(int64 distance) override {
    m_position += distance;
    return 0;
  }
  int32 read(void*, u64) override { return int32(kcomFailure); }
  int32 write(const void* buffer, u64 count) override {
    if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
    return 0;
  }
  int32 flush() override { return 0; }

  const std::string& bytes() const { return m_bytes; }
  void clear() {
    m_bytes.clear();
    m_position = 0;
  }

 private:
  std::string m_bytes;
  u64 m_position = 0;
};

#endif  // BENCH_OUTPUT_STREAM_H

// What the PDF plug-in's tests share: the bytes an object writes into a
// memory stream of the components, and a stream whose n-th write fails.

#ifndef PDF_STORE_TESTS_PDF_TEST_SUPPORT_H
#define PDF_STORE_TESTS_PDF_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "comsComponentsFactory.h"

// The whole content of `stream`.
inline std::string streamBytes(IDataStream* stream) {
  u64 size = 0;
  std::string bytes;
  if (stream->getSize(&size) != 0) return "<no size>";
  bytes.resize(size);
  if (stream->setPos(0) != 0 || (size && stream->read(bytes.data(), size) != 0)) return "<unreadable>";
  return bytes;
}

// What `write` writes into a fresh memory stream; `result` gets its answer.
inline std::string writtenBytes(const std::function<int(IDataStream*)>& write, int* result = nullptr) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(0, createMemoryStreamInstance(&stream));
  if (!stream) return "<no stream>";
  const int answer = write(stream);
  if (result) *result = answer;
  return streamBytes(stream);
}

// A stream that keeps what is written to it until its `failingWrite`-th
// write (1-based), which fails and writes nothing; 0 fails none.
class FailingWriteStream final : public IDataStream {
 public:
  explicit FailingWriteStream(int failingWrite) : m_failingWrite(failingWrite) {}
  int32 QueryInterface(const _GUID&, void** out) override {
    *out = nullptr;
    return int32(0x80000004);
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int32 getSize(u64* size) override {
    *size = bytes.size();
    return 0;
  }
  int32 setSize(u64 size) override {
    bytes.resize(size);
    return 0;
  }
  int32 getPos(u64* position) override {
    *position = bytes.size();
    return 0;
  }
  int32 setPos(u64) override { return kFailure; }
  int32 movePos(int64) override { return kFailure; }
  int32 read(void*, u64) override { return kFailure; }
  int32 write(const void* buffer, u64 count) override {
    if (++writes == m_failingWrite) return kFailure;
    bytes.append(static_cast<const char*>(buffer), count);
    return 0;
  }
  int32 flush() override { return 0; }

  std::string bytes;
  int writes = 0;

 private:
  static constexpr int32 kFailure = int32(0x80000008);
  int m_failingWrite;
};

// Runs `write` against a stream failing each of its writes in turn: each
// run answers 0 and keeps what came before the failing write, a prefix of
// `whole`, the bytes of a run without failures.
inline void expectEveryWriteFailureStops(const std::function<int(IDataStream*)>& write, const std::string& whole) {
  FailingWriteStream counting(0);
  ASSERT_EQ(1, write(&counting));
  ASSERT_EQ(whole, counting.bytes);
  for (int n = 1; n <= counting.writes; ++n) {
    FailingWriteStream failing(n);
    EXPECT_EQ(0, write(&failing)) << "write " << n;
    EXPECT_EQ(n - 1, failing.writes - 1) << "wrote on after the failure " << n;
    EXPECT_EQ(0u, whole.compare(0, failing.bytes.size(), failing.bytes)) << "write " << n;
    EXPECT_LT(failing.bytes.size(), whole.size());
  }
}

#endif  // PDF_STORE_TESTS_PDF_TEST_SUPPORT_H

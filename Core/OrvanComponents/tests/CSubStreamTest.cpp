// Sub-streams (createSubStreamInstance): windows of a base stream, windows of
// windows, growth, fast copies through the base, the list entry of a base
// and windows on one base used from two threads.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "CInterfacePtr.h"
#include "CObjectHeap.h"
#include "IDataStream.h"
#include "OrvanComponentsTestSupport.h"
#include "TestProgress.h"
#include "comsComponentsFactory.h"

namespace {

typedef CInterfacePtr<IDataStream> tStreamRef;

constexpr unsigned kInvalidArgument = 10;

// The bytes of the base: byte i is i % 251.
std::string patternBytes(u64 from, u64 count) {
  std::string bytes;
  for (u64 i = from; i < from + count; ++i) bytes += char(i % 251);
  return bytes;
}

tStreamRef window(IDataStream* base, u64 offset, u64 size) {
  tStreamRef made;
  EXPECT_EQ(kcomSuccess, createSubStreamInstance(base, offset, size, &made));
  return made;
}

// Reads `count` bytes at the stream's position ("failed" when it fails).
std::string readBytes(IDataStream* stream, u64 count) {
  std::string bytes(count, '\0');
  return comFailed(stream->read(bytes.data(), count)) ? "failed" : bytes;
}

unsigned referencesOf(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// A base stream that copies fast: its stream operations are those of a
// memory stream; its ranged copy records what it was asked for and reports
// the count to the progress object.
class FastCopyStream : public IDataStream, public IDataStreamFastCopy {
 public:
  explicit FastCopyStream(IDataStream* inner) : inner_(inner) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IDataStream || iid == IID_IUnknown) *out = static_cast<IDataStream*>(this);
    if (iid == IID_IDataStreamFastCopy) *out = static_cast<IDataStreamFastCopy*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }

  int32 getSize(u64* size) override { return inner_->getSize(size); }
  int32 setSize(u64 size) override { return inner_->setSize(size); }
  int32 getPos(u64* position) override { return inner_->getPos(position); }
  int32 setPos(u64 position) override { return inner_->setPos(position); }
  int32 movePos(int64 distance) override { return inner_->movePos(distance); }
  int32 read(void* buffer, u64 count) override { return inner_->read(buffer, count); }
  int32 write(const void* buffer, u64 count) override { return inner_->write(buffer, count); }
  int32 flush() override { return inner_->flush(); }

  int32 copyTo(IDataStream*, IProgress*) override { return kcomNotImplemented; }
  int32 copyTo(const unsigned long long& from, const unsigned long long& amount, IDataStream* to,
               IProgress* progress) override {
    start = from;
    count = amount;
    destination = to;
    if (progress) progress->setMaxValue(amount);
    return kcomSuccess;
  }

  unsigned long long start = 0, count = 0;
  IDataStream* destination = nullptr;

 private:
  tStreamRef inner_;
};

class SubStream : public OrvanComponentsTest {
 protected:
  void SetUp() override {
    OrvanComponentsTest::SetUp();
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&base));
    const std::string bytes = patternBytes(0, 1000);
    ASSERT_EQ(kcomSuccess, base->write(bytes.data(), bytes.size()));
  }

  tStreamRef base;
};

TEST_F(SubStream, AWindowReadsItsPartOfTheBase) {
  const tStreamRef outer = window(base, 100, 10);
  EXPECT_EQ(10u, sizeOf(outer));
  EXPECT_EQ(patternBytes(100, 10), readBytes(outer, 10));
  EXPECT_EQ("failed", readBytes(outer, 1));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  EXPECT_EQ(10u, positionOf(outer));

  // A window of the window reads the base itself.
  const tStreamRef inner = window(outer, 5, 3);
  EXPECT_EQ(patternBytes(105, 3), readBytes(inner, 3));
  CInterfacePtr<ISubDataStream> sub;
  ASSERT_EQ(kcomSuccess, inner->QueryInterface(IID_ISubDataStream, reinterpret_cast<void**>(&sub)));
  tStreamRef innermost;
  unsigned long long offset = 0;
  ASSERT_EQ(kcomSuccess, sub->getBaseDataStream(&innermost, &offset));
  EXPECT_EQ(static_cast<IDataStream*>(base), static_cast<IDataStream*>(innermost));
  EXPECT_EQ(105u, offset);
}

TEST_F(SubStream, PositionsStayInTheWindow) {
  const tStreamRef stream = window(base, 100, 10);
  EXPECT_EQ(kcomSuccess, stream->setPos(10));
  EXPECT_EQ(kcomFailure, stream->setPos(11));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  ASSERT_EQ(kcomSuccess, stream->setPos(0));
  // Before the start counts as beyond the end.
  EXPECT_EQ(kcomFailure, stream->movePos(-1));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  ASSERT_EQ(kcomSuccess, stream->movePos(4));
  EXPECT_EQ(patternBytes(104, 2), readBytes(stream, 2));
  EXPECT_EQ(kcomSuccess, stream->flush());

  // A window whose place in the base would pass 2^64 is not made.
  tStreamRef far = window(base, ~0ull - 1, 1), beyond;
  EXPECT_EQ(kcomFailure, createSubStreamInstance(far, 5, 1, &beyond));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, createSubStreamInstance(nullptr, 0, 1, &beyond));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
}

TEST_F(SubStream, WritingPastTheWindowGrowsItAndTheBaseWhenNeeded) {
  const std::string bytes(20, 'w');
  const tStreamRef atTheEnd = window(base, 995, 10);
  ASSERT_EQ(kcomSuccess, atTheEnd->write(bytes.data(), 20));
  EXPECT_EQ(20u, sizeOf(atTheEnd));
  EXPECT_EQ(1015u, sizeOf(base));
  ASSERT_EQ(kcomSuccess, base->setPos(990));
  EXPECT_EQ(patternBytes(990, 5) + bytes, readBytes(base, 25));

  const tStreamRef inside = window(base, 0, 10);
  ASSERT_EQ(kcomSuccess, inside->write(bytes.data(), 20));
  EXPECT_EQ(20u, sizeOf(inside));
  EXPECT_EQ(1015u, sizeOf(base));
}

TEST_F(SubStream, ShrinkingKeepsThePosition) {
  const tStreamRef stream = window(base, 100, 10);
  ASSERT_EQ(kcomSuccess, stream->setPos(8));
  ASSERT_EQ(kcomSuccess, stream->setSize(4));
  EXPECT_EQ(4u, sizeOf(stream));
  EXPECT_EQ(8u, positionOf(stream));
  EXPECT_EQ("failed", readBytes(stream, 1));
  EXPECT_EQ(kInvalidArgument, takeErrorDetails().number);
  // Writing there extends the window again; the base was never shrunk.
  ASSERT_EQ(kcomSuccess, stream->write("x", 1));
  EXPECT_EQ(9u, sizeOf(stream));
  EXPECT_EQ(1000u, sizeOf(base));
}

TEST_F(SubStream, FastCopiesAreTheBasesOwn) {
  tStreamRef overMemory = window(base, 0, 10);
  void* out = &out;
  EXPECT_EQ(kcomNoInterface, overMemory->QueryInterface(IID_IDataStreamFastCopy, &out));
  EXPECT_EQ(nullptr, out);

  FastCopyStream fastBase(base);
  const tStreamRef outer = window(&fastBase, 100, 10), inner = window(outer, 5, 3);
  tStreamRef destination;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&destination));
  const struct {
    IDataStream* stream;
    unsigned long long start, size;
  } windows[] = {{outer, 100, 10}, {inner, 105, 3}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.start);
    CInterfacePtr<IDataStreamFastCopy> fastCopy;
    ASSERT_EQ(kcomSuccess, w.stream->QueryInterface(IID_IDataStreamFastCopy, reinterpret_cast<void**>(&fastCopy)));
    TestProgress progress;
    ASSERT_EQ(kcomSuccess, fastCopy->copyTo(destination, &progress));
    EXPECT_EQ(static_cast<IDataStream*>(destination), fastBase.destination);
    EXPECT_EQ(w.start, fastBase.start);
    EXPECT_EQ(w.size, fastBase.count);
    EXPECT_EQ(w.size, progress.maximum);
    // A ranged copy is not held to the window.
    ASSERT_EQ(kcomSuccess, fastCopy->copyTo(2, 30, destination, nullptr));
    EXPECT_EQ(w.start + 2, fastBase.start);
    EXPECT_EQ(30u, fastBase.count);
    EXPECT_EQ(0u, positionOf(w.stream));
  }
}

TEST_F(SubStream, TheBasesEntryGoesWithTheLastSubStream) {
  const int objects = CObjectHeap::countObjects();
  const unsigned references = referencesOf(base);
  tStreamRef first = window(base, 0, 10), second = window(base, 10, 10);
  EXPECT_EQ(objects + 1, CObjectHeap::countObjects());
  first = nullptr;
  EXPECT_EQ(objects + 1, CObjectHeap::countObjects());
  EXPECT_EQ(patternBytes(10, 10), readBytes(second, 10));
  second = nullptr;
  EXPECT_EQ(objects, CObjectHeap::countObjects());
  EXPECT_EQ(references, referencesOf(base));
}

TEST_F(SubStream, ThreadsReadingThroughWindowsOfOneBaseGetTheirOwnBytes) {
  constexpr int kReads = 50000;
  std::atomic<int> ready{0};
  const auto reader = [&](u64 offset, int* wrong) {
    const tStreamRef stream = window(base, offset, 100);
    const std::string expected = patternBytes(offset, 100);
    // Both threads read at the same time.
    ++ready;
    while (ready < 2) std::this_thread::yield();
    for (int i = 0; i < kReads; ++i) {
      if (comFailed(stream->setPos(0)) || readBytes(stream, 100) != expected) ++*wrong;
    }
  };
  int wrongFirst = 0, wrongSecond = 0;
  std::thread first(reader, 0, &wrongFirst), second(reader, 500, &wrongSecond);
  first.join();
  second.join();
  EXPECT_EQ(0, wrongFirst);
  EXPECT_EQ(0, wrongSecond);
}

TEST_F(SubStream, AWindowGrowingTheBaseLeavesReadsThroughOthersWhole) {
  constexpr int kGrowth = 20000;
  std::atomic<bool> growing{true};
  int wrong = 0;
  std::thread reader([&] {
    const tStreamRef stream = window(base, 200, 100);
    const std::string expected = patternBytes(200, 100);
    while (growing) {
      if (comFailed(stream->setPos(0)) || readBytes(stream, 100) != expected) ++wrong;
    }
  });
  // Each write passes the end of the base, which grows (and moves) under it.
  const tStreamRef end = window(base, 1000, 0);
  for (int i = 0; i < kGrowth; ++i) ASSERT_EQ(kcomSuccess, end->write("g", 1));
  growing = false;
  reader.join();
  EXPECT_EQ(0, wrong);
  EXPECT_EQ(1000u + kGrowth, sizeOf(base));
}

}  // namespace

#include "ummHandles.h"

#include <gtest/gtest.h>

#include <string>

#include "TestErrors.h"
#include "ommMemory.h"

namespace {

class Handle {
 public:
  explicit Handle(const std::string& bytes) { EXPECT_EQ(1, ummNewHdlFromPtr(bytes.data(), u32(bytes.size()), &h_)); }
  ~Handle() { ommDisposeHdl(h_); }
  unsigned char** get() const { return h_; }
  std::string text() const { return std::string(reinterpret_cast<char*>(*h_), ommGetHdlSize(h_)); }

 private:
  unsigned char** h_ = nullptr;
};

TEST(HandleHelpers, CopyFillAndAppend) {
  Handle a("hello"), b("x");
  ASSERT_EQ(1, ummCopyHandle(a.get(), b.get()));
  EXPECT_EQ("hello", b.text());
  ASSERT_EQ(1, ummFillHdlFromPtr("abc", 3, b.get()));
  EXPECT_EQ("abc", b.text());
  ASSERT_EQ(1, ummAppendHdlToHdl(a.get(), b.get()));
  EXPECT_EQ("abchello", b.text());
  ASSERT_EQ(1, ummAppendPtrToHdl("", 0, b.get()));
  EXPECT_EQ("abchello", b.text());

  unsigned char** copy = nullptr;
  ASSERT_EQ(1, ummNewHdlFromHdl(b.get(), &copy));
  EXPECT_EQ(1, ummEqualHandle(copy, b.get()));
  ommDisposeHdl(copy);
}

TEST(HandleHelpers, AppendingAHandleToItselfDoublesIt) {
  std::string bytes(300, 'q');
  bytes[0] = 'a';
  Handle h(bytes);
  ASSERT_EQ(1, ummAppendHdlToHdl(h.get(), h.get()));
  EXPECT_EQ(bytes + bytes, h.text());
}

TEST(HandleHelpers, InsertAtStartMiddleEndAndBeyond) {
  Handle h("abcd");
  ASSERT_EQ(1, ummInsertBytesIntoHandle(h.get(), 0, 2, "XY"));
  ASSERT_EQ(1, ummInsertBytesIntoHandle(h.get(), 3, 1, "-"));
  ASSERT_EQ(1, ummInsertBytesIntoHandle(h.get(), 7, 1, "!"));
  ASSERT_EQ(1, ummInsertBytesIntoHandle(h.get(), 2, 0, nullptr));
  EXPECT_EQ("XYa-bcd!", h.text());
  EXPECT_EQ(0, ummInsertBytesIntoHandle(h.get(), 9, 1, "?"));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ("XYa-bcd!", h.text());
}

TEST(HandleHelpers, DeleteCases) {
  struct Case {
    int offset;
    u32 count;
    const char* expected;
  } cases[] = {
      {0, 2, "cdef"}, {2, 2, "abef"}, {4, 100, "abcd"}, {6, 1, "abcdef"}, {-1, 2, "abcdef"}, {1, 0, "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Handle h("abcdef");
    EXPECT_EQ(1, ummDeleteBytesFromHandle(h.get(), c.offset, c.count));
    EXPECT_EQ(c.expected, h.text());
  }
}

TEST(HandleHelpers, LockedHandleRefusesAShrinkAcrossAStep) {
  Handle h(std::string(300, 'z'));
  ommSetHdlLock(h.get(), 1);
  EXPECT_EQ(1, ummDeleteBytesFromHandle(h.get(), 0, 40));  // 260 stays in the step
  EXPECT_EQ(260u, ommGetHdlSize(h.get()));
  EXPECT_EQ(0, ummDeleteBytesFromHandle(h.get(), 0, 10));
  EXPECT_EQ(1004u, takeError());
  EXPECT_EQ(260u, ommGetHdlSize(h.get()));
  EXPECT_EQ(1, ommGetHdlLock(h.get()));
}

TEST(HandleHelpers, KeepEveryLockStateAsFound) {
  Handle a("abc"), b("de");
  ommSetHdlLock(a.get(), 1);
  ASSERT_EQ(1, ummAppendHdlToHdl(a.get(), b.get()));
  EXPECT_EQ(1, ommGetHdlLock(a.get()));
  EXPECT_EQ(0, ommGetHdlLock(b.get()));
  unsigned char** copy = nullptr;
  ASSERT_EQ(1, ummNewHdlFromHdl(a.get(), &copy));
  EXPECT_EQ(1, ommGetHdlLock(a.get()));
  EXPECT_EQ(0, ommGetHdlLock(copy));
  ommDisposeHdl(copy);
}

TEST(HandleHelpers, Equality) {
  Handle a("abc"), b("abc"), c("abd"), d("ab");
  EXPECT_EQ(1, ummEqualHandle(a.get(), a.get()));
  EXPECT_EQ(1, ummEqualHandle(a.get(), b.get()));
  EXPECT_EQ(0, ummEqualHandle(a.get(), c.get()));
  EXPECT_EQ(0, ummEqualHandle(a.get(), d.get()));
  EXPECT_EQ(0, ummEqualHandle(a.get(), nullptr));
  EXPECT_EQ(1, ummEqualHandle(nullptr, nullptr));
}

}  // namespace

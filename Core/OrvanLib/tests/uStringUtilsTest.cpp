#include "uStringUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "TestErrors.h"
#include "ommMemory.h"
#include "runtime/ommMemoryInternal.h"
#include "uisString.h"

namespace {

std::u16string unitsOf(const u16* string) { return std::u16string(reinterpret_cast<const char16_t*>(string)); }

const u16* units(const char16_t* text) { return reinterpret_cast<const u16*>(text); }

TEST(PlainString, NewStringsAreTerminatedBlocks) {
  u16* made = nullptr;
  ASSERT_EQ(0u, uStringNewFromCharString("a\r\nb\xC3\xA4", &made));
  EXPECT_EQ(u"a\rb\u00E4", unitsOf(made));
  EXPECT_EQ(4u, uStringLength(made));
  EXPECT_EQ(10u, ommGetPtrSize(made));
  uStringDispose(made);

  const uisString255 counted = {2, {'x', 'y'}};
  ASSERT_EQ(0u, uStringNewFromIsoString(&counted, &made));
  EXPECT_EQ(u"xy", unitsOf(made));
  u16* copy = nullptr;
  ASSERT_EQ(0u, uStringNewCopy(made, &copy));
  EXPECT_EQ(1, uStringsAreEqual(made, copy));
  uStringDispose(made);
  uStringDispose(copy);
  uStringDispose(nullptr);

  ASSERT_EQ(1, oiuCStrToNewUString("", &made));
  EXPECT_EQ(0u, uStringLength(made));
  uStringDispose(made);
}

TEST(PlainString, OutOfMemory) {
  ommSetAllocator({[](size_t) -> void* { return nullptr; }, nullptr});
  u16 stale = 0;
  u16* made = &stale;
  const u32 result = uStringNewCopy(units(u"abc"), &made);
  const int flag = oiuCStrToNewUString("abc", &made);
  ommSetAllocator({nullptr, nullptr});
  EXPECT_EQ(kuStringOutOfMemory, result);
  EXPECT_EQ(0, flag);
  EXPECT_EQ(nullptr, made);
  EXPECT_EQ(1000u, takeError());
}

TEST(PlainString, EqualityAndCountedCopies) {
  const struct {
    const char16_t *a, *b;
    int expected;
  } cases[] = {{u"abc", u"abc", 1}, {u"abc", u"abd", 0}, {u"ab", u"abc", 0}, {u"abc", u"ab", 0}, {u"", u"", 1}};
  for (const auto& c : cases) EXPECT_EQ(c.expected, uStringsAreEqual(units(c.a), units(c.b)));

  uisString255 out;
  uStringToIsoString(units(u"abcdef"), &out, 4);
  EXPECT_EQ(4u, out.count);
  uStringToIsoString(units(u"ab"), &out, 4);
  EXPECT_EQ(2u, out.count);
  EXPECT_EQ('b', out.units[1]);
  uStringToIsoString(units(u"ab"), &out, -1);
  EXPECT_EQ(0u, out.count);
}

}  // namespace

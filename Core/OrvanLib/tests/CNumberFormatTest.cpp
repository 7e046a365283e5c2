// The number format and the collator of a locale.

#include "CNumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "CCollator.h"
#include "FormatTestSupport.h"
#include "TestErrors.h"
#include "TestStrings.h"

namespace {

class NumberFormat : public testing::Test {
 protected:
  static ObjectHeapOwner<CNumberFormat> numberFormat(const char* locale) {
    const auto descriptor = localeDescriptor(locale);
    CNumberFormat* made = nullptr;
    EXPECT_EQ(1, CNumberFormat::newObject(descriptor.get(), &made));
    return ObjectHeapOwner<CNumberFormat>(made);
  }
  template <class Value>
  static std::string formatted(CNumberFormat& format, Value value) {
    CXString text("previous");
    EXPECT_EQ(1, format.format(value, &text));
    return utf8Of(text);
  }

  ObjectHeapOwner<CNumberFormat> english = numberFormat("en_US");
  ObjectHeapOwner<CNumberFormat> german = numberFormat("de_DE");
};

TEST_F(NumberFormat, GroupsAndKeepsTwoDecimals) {
  EXPECT_EQ("1,234,567", formatted(*english, 1234567));
  EXPECT_EQ("-2,147,483,648", formatted(*english, INT_MIN));
  EXPECT_EQ("9,223,372,036,854,775,807", formatted(*english, LLONG_MAX));
  EXPECT_EQ("2.35", formatted(*english, 2.346));
  EXPECT_EQ("2", formatted(*english, 2.0));
  // Half to even.
  EXPECT_EQ("0.12", formatted(*english, 0.125));
  EXPECT_EQ("1.234,5", formatted(*german, 1234.5));
  EXPECT_EQ("1.234.567", formatted(*german, 1234567LL));
}

TEST_F(NumberFormat, ParsesFromTheStart) {
  double real = 0;
  EXPECT_EQ(1, english->parse(CXString("12 KB"), &real));
  EXPECT_EQ(12.0, real);
  EXPECT_EQ(1, german->parse(CXString("1.234,5"), &real));
  EXPECT_EQ(1234.5, real);
  long long wide = 0;
  EXPECT_EQ(1, english->parse(CXString("-1,234,567,890,123"), &wide));
  EXPECT_EQ(-1234567890123LL, wide);
  int narrow = 0;
  EXPECT_EQ(1, english->parse(CXString("-7.9"), &narrow));
  EXPECT_EQ(-7, narrow);
  EXPECT_EQ(0u, takeError());
}

TEST_F(NumberFormat, NoNumberIsErrorTwoAndStoresNothing) {
  double real = 5;
  EXPECT_EQ(0, english->parse(CXString("KB"), &real));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(5.0, real);
  int narrow = 5;
  EXPECT_EQ(0, english->parse(CXString(""), &narrow));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(5, narrow);
}

TEST_F(NumberFormat, OutOfRangeStoresTheLimitAndFails) {
  int narrow = 0;
  EXPECT_EQ(0, english->parse(CXString("5,000,000,000"), &narrow));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(INT_MAX, narrow);
  EXPECT_EQ(0, english->parse(CXString("-5000000000"), &narrow));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(INT_MIN, narrow);
  long long wide = 0;
  EXPECT_EQ(0, english->parse(CXString("1e30"), &wide));
  EXPECT_EQ(2u, takeError());
  EXPECT_EQ(LLONG_MAX, wide);
}

// Formats of a locale share the process's one format of it: each outlives
// those dropped before it, and keeps its own locale among formats of other
// locales made in turn.
TEST_F(NumberFormat, EachFormatIsItsOwnWhateverWasMadeBefore) {
  static constexpr struct {
    const char* locale;
    const char* grouped;
  } kLocales[] = {{"en_US", "1,234,567"}, {"de_DE", "1.234.567"}, {"de_CH", "1’234’567"}, {"en_US", "1,234,567"}};
  for (const auto& made : kLocales) {
    ObjectHeapOwner<CNumberFormat> first = numberFormat(made.locale);
    ObjectHeapOwner<CNumberFormat> second = numberFormat(made.locale);
    first.reset();
    EXPECT_EQ(made.grouped, formatted(*second, 1234567)) << made.locale;
    EXPECT_EQ(made.grouped, formatted(*numberFormat(made.locale), 1234567)) << made.locale;
  }
  EXPECT_EQ("1,234,567", formatted(*english, 1234567));
  EXPECT_EQ("1.234.567", formatted(*german, 1234567));
}

// Threads making and using formats of the same locales at once, as the
// cataloging threads do for every archive member's size.
TEST_F(NumberFormat, ThreadsMakeAndUseFormatsAtOnce) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (size_t thread = 0; thread < wrong.size(); ++thread) {
    threads.emplace_back([thread, &wrong] {
      const char* const locale = thread % 2 ? "de_DE" : "en_US";
      const std::string expected = thread % 2 ? "1.234.567" : "1,234,567";
      for (int round = 0; round < 200; ++round) {
        ObjectHeapOwner<CNumberFormat> format = numberFormat(locale);
        if (!format.get() || formatted(*format, 1234567) != expected) ++wrong[thread];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t thread = 0; thread < wrong.size(); ++thread) EXPECT_EQ(0, wrong[thread]) << "thread " << thread;
}

ObjectHeapOwner<CCollator> collator(const char* locale, tStringComparisonMode mode) {
  const auto descriptor = localeDescriptor(locale);
  CCollator* made = nullptr;
  EXPECT_EQ(1, CCollator::newObject(descriptor.get(), mode, &made));
  return ObjectHeapOwner<CCollator>(made);
}

TEST(Collator, StrengthFollowsTheMode) {
  const auto ignoringCase = collator("en", kStringCompareIgnoreCase);
  EXPECT_EQ(0, ignoringCase->compare(CXString("apple"), CXString("Apple")));
  EXPECT_NE(0, ignoringCase->compare(CXString("apple"), textOf(u"\u00e4pple")));
  const auto exact = collator("en", kStringCompareExact);
  EXPECT_NE(0, exact->compare(CXString("apple"), CXString("Apple")));
  EXPECT_EQ(-1, exact->compare(CXString("apple"), CXString("banana")));
  EXPECT_EQ(1, exact->compare(CXString("banana"), CXString("apple")));
  EXPECT_EQ(0, exact->compare(CXString("apple"), CXString("apple")));
}

TEST(Collator, OrderFollowsTheLocale) {
  // Swedish sorts ä after z; German with a.
  const auto swedish = collator("sv", kStringCompareExact);
  const auto german = collator("de", kStringCompareExact);
  EXPECT_EQ(1, swedish->compare(textOf(u"\u00e4"), CXString("z")));
  EXPECT_EQ(-1, german->compare(textOf(u"\u00e4"), CXString("z")));
}

}  // namespace

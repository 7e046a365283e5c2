#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "CXString.h"
#include "TestStrings.h"

namespace {

TEST(CXStringNumbers, DecimalText) {
  const struct {
    int value;
    const char* expected;
  } cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {1000000000, "1000000000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, utf8Of(CXString(c.value)));
    CXString assigned("old");
    assigned = c.value;
    EXPECT_EQ(c.expected, utf8Of(assigned));
  }
  EXPECT_EQ("0", utf8Of(CXString(0LL)));
  EXPECT_EQ("-9223372036854775808", utf8Of(CXString(LLONG_MIN)));
  EXPECT_EQ("18446744073709551615", utf8Of(CXString(ULLONG_MAX)));
  CXString out;
  uiuInt64ToString(-42, &out);
  EXPECT_EQ("-42", utf8Of(out));
}

TEST(CXStringNumbers, Guid) {
  const _GUID key = {0x96998188, 0xBCC3, 0x4c2a, {0xB5, 0x2F, 0x7F, 0x10, 0xC2, 0x28, 0x09, 0x5D}};
  EXPECT_EQ("{96998188-bcc3-4c2a-b52f-7f10c228095d}", utf8Of(CXString(key)));
  CXString assigned;
  assigned = _GUID{1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ("{00000001-0000-0000-0000-000000000000}", utf8Of(assigned));
}

TEST(CXStringNumbers, FloatToString) {
  const struct {
    double value;
    u32 decimals;
    const char* expected;
  } cases[] = {
      {3.14159, 2, "3.14"},
      {2.5, 2, "2.5"},
      {2.0, 2, "2"},
      {0.05, 1, "0.1"},
      {-1.25, 1, "-1.3"},
      {-0.001, 1, "-0"},
      {0.0, 0, "0"},
      {123.456, 0, "123"},
      {0.5, 0, "1"},
      {0.000123, 6, "0.000123"},
      {1e17, 5, "100000000000000000"},  // places past a double's digits are not written
      {1e-5, 300, "0.00001"},
      {1e30, 2, "1e+30"},
      {-INFINITY, 2, "-inf"},
  };
  for (const auto& c : cases) {
    CXString text("old");
    text.floatToString(c.value, c.decimals);
    EXPECT_EQ(c.expected, utf8Of(text)) << c.value << " " << c.decimals;
  }
}

TEST(CXStringNumbers, TextToNumbers) {
  const struct {
    const char* text;
    long long stopping;  // stringToInt64
    long long skipping;  // uiuStringToInt64
  } cases[] = {
      {"-12abc34", -12, -1234},
      {"12 345", 12, 12345},
      {"+7", 7, 7},
      {"", 0, 0},
      {"abc", 0, 0},
      {"- 5", 0, -5},
      {"9223372036854775807", LLONG_MAX, LLONG_MAX},
      {"-9223372036854775808", LLONG_MIN, LLONG_MIN},
  };
  for (const auto& c : cases) {
    const CXString text(c.text);
    long long value = 99;
    EXPECT_EQ(1, text.stringToInt64(&value));
    EXPECT_EQ(c.stopping, value) << c.text;
    EXPECT_EQ(c.skipping, uiuStringToInt64(&text)) << c.text;
  }

  const struct {
    const char* text;
    double expected;
  } floats[] = {{"3,5", 3.5}, {"3.5", 3.5}, {"1.234,5", 1.2345}, {"-1,50", -1.5}, {"", 0}, {"x", 0}};
  for (const auto& c : floats) {
    double value = 99;
    EXPECT_EQ(1, CXString(c.text).stringToFloat(&value));
    EXPECT_DOUBLE_EQ(c.expected, value) << c.text;
  }
}

TEST(CXStringFileName, Escape) {
  const struct {
    const char *text, *expected;
  } cases[] = {
      {"Foo Bar*(1).txt", "foo%20bar%2a(1).txt"},
      {"\xC3\xA9", "%c3%a9"},
      {"AZaz09-_.!~'()", "azaz09-_.!~'()"},
      {"a/b\\c:d", "a%2fb%5cc%3ad"},
      {"", ""},
  };
  for (const auto& c : cases) {
    CXString text(c.text);
    EXPECT_EQ(1, text.escapeForFileName());
    EXPECT_EQ(c.expected, utf8Of(text)) << c.text;
  }
}

TEST(CXStringFormat, Variants) {
  const CXString ab("ab"), x("x"), y("y"), z("z");
  struct Case {
    int result;
    std::string text;
  };
  auto run = [](auto format) {
    CXString out("unchanged");
    const int result = format(out);
    return Case{result, utf8Of(out)};
  };
  const struct {
    const char* why;
    Case actual;
    int result;
    const char* text;
  } cases[] = {
      {"string, number", run([&](CXString& o) { return o.Format(CXString("%s-%d"), ab, 7); }), 4, "ab-7"},
      {"two strings", run([&](CXString& o) { return o.Format(CXString("%s and %s"), x, y); }), 7, "x and y"},
      {"one number", run([&](CXString& o) { return o.Format(CXString("[%5d]"), 42); }), 7, "[   42]"},
      {"unsigned numbers", run([&](CXString& o) { return o.Format(CXString("%u/%X"), 4294967295u, 255u); }), 13,
       "4294967295/FF"},
      {"number, string", run([&](CXString& o) { return o.Format(CXString("%d%%%s"), -3, x); }), 4, "-3%x"},
      {"string, number, string", run([&](CXString& o) { return o.Format(CXString("%s%d%s"), x, 1, y); }), 3, "x1y"},
      {"four", run([&](CXString& o) { return o.Format(CXString("%d%s%d%s"), 1, x, 2, y); }), 4, "1x2y"},
      {"six", run([&](CXString& o) { return o.Format(CXString("%d%s %d%s %d%s"), 1, x, 2, y, 3, z); }), 8, "1x 2y 3z"},
      {"flags and width", run([&](CXString& o) { return o.Format(CXString("%-4x|%04i"), 255u, 7u); }), 9, "ff  |0007"},
      {"modifiers ignored", run([&](CXString& o) { return o.Format(CXString("%ld|%.3s"), 5, ab); }), 4, "5|ab"},
      {"UTF-8 length", run([&](CXString& o) { return o.Format(CXString("%s!"), CXString("\xC3\xA9")); }), 3,
       "\xC3\xA9!"},
      {"line ends", run([&](CXString& o) { return o.Format(CXString("a\n%s"), x); }), 3, "a\rx"},
      {"output cut, length counted", run([&](CXString& o) { return o.Format(CXString("%30d"), 1); }), 30,
       "               "},  // room for 4 + 11 bytes
      {"too few arguments", run([&](CXString& o) { return o.Format(CXString("%s %s"), x); }), -1, "unchanged"},
      {"number for a string", run([&](CXString& o) { return o.Format(CXString("%s"), 1); }), -1, "unchanged"},
      {"string for a number", run([&](CXString& o) { return o.Format(CXString("%d"), x); }), -1, "unchanged"},
      {"writing conversion", run([&](CXString& o) { return o.Format(CXString("%n"), 1); }), -1, "unchanged"},
      {"floating conversion", run([&](CXString& o) { return o.Format(CXString("%f"), 1); }), -1, "unchanged"},
      {"width from an argument", run([&](CXString& o) { return o.Format(CXString("%*d"), 1u, 2u); }), -1, "unchanged"},
      {"lone percent", run([&](CXString& o) { return o.Format(CXString("100%"), 1); }), -1, "unchanged"},
      {"huge width", run([&](CXString& o) { return o.Format(CXString("%99999999999d"), 1); }), -1, "unchanged"},
      {"unused arguments", run([&](CXString& o) { return o.Format(CXString("plain"), x, y); }), 5, "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, c.actual.result) << c.why;
    EXPECT_EQ(c.text, c.actual.text) << c.why;
  }
}

}  // namespace

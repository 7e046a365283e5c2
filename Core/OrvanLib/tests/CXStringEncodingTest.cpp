#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CXString.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "runtime/CXStringUTF8.h"

namespace {

// ---- UTF-8 decoding

// Decodes from a heap block of exactly the input's size, so that reading
// past the input is an address-sanitizer fault.
std::u16string decodeExact(const std::string& bytes) {
  auto input = std::make_unique<unsigned char[]>(bytes.size());
  std::memcpy(input.get(), bytes.data(), bytes.size());
  auto units = std::make_unique<u16[]>(bytes.size());
  const u32 count = utf8Decode(input.get(), u32(bytes.size()), units.get());
  return std::u16string(reinterpret_cast<const char16_t*>(units.get()), count);
}

TEST(UTF8Decode, LenientRules) {
  const struct {
    const char* why;
    std::string bytes;
    std::u16string expected;
  } cases[] = {
      {"byte-order mark skipped",
       "\xEF\xBB\xBF"
       "A",
       u"A"},
      {"mark alone", "\xEF\xBB\xBF", u""},
      {"two bytes are no mark", "\xEF\xBB", u""},
      {"truncated sequence dropped", "A\xC3", u"A"},
      {"lead alone", "\xC3", u""},
      {"truncated four-byte form", "ab\xF0\x9F\x98", u"ab"},
      {"stray trail byte", "\x93", u"\u0093"},
      {"stray trail bytes", "\x80\xBF", u"\u0080\u00BF"},
      {"two bytes", "\xC3\xA4", u"\u00E4"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes to a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"encoded surrogate kept", "\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},
      {"overlong NUL", std::string("\xC0\x80", 2), std::u16string(1, char16_t(0))},
      {"overlong letter", "\xC1\x81", u"A"},
      {"trail bytes not checked",
       "\xC3"
       "A",
       u"\u0081"},
      {"largest three-byte form", "\xEF\xBF\xBF", u"\uFFFF"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
      {"five bytes", "\xF8\x88\x80\x80\x80", u"\uFFFD"},
      {"six bytes", "\xFC\x80\x80\x80\x80\x80", std::u16string(1, char16_t(0))},
      {"six bytes cut", "\xFC\x80\x80\x80\x80", u""},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"a word of ASCII", "abcdefgh", u"abcdefgh"},
      {"a word and a byte", "abcdefghi", u"abcdefghi"},
      {"two words", "abcdefghijklmnop", u"abcdefghijklmnop"},
      {"a sequence ending a word", "abcdef\xC3\xA4", u"abcdef\u00E4"},
      {"a sequence inside a word", "abc\xC3\xA4" "defghijkl", u"abc\u00E4defghijkl"},
      {"a sequence behind a word", "abcdefgh\xE2\x82\xACijklmnopq", u"abcdefgh\u20ACijklmnopq"},
      {"a cut sequence behind a word", "abcdefgh\xE2\x82", u"abcdefgh"},
      {"a mark before a word", "\xEF\xBB\xBF"
                               "abcdefgh",
       u"abcdefgh"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, decodeExact(c.bytes)) << c.why;
    CXString text;
    text.setChars(c.bytes.data(), u32(c.bytes.size()), "utf-8");
    EXPECT_EQ(c.expected, unitsOf(text)) << c.why;
  }
}

TEST(UTF8Decode, NotesWhetherALineFeedWasWritten) {
  const struct {
    std::string bytes;
    bool lineFeed;
  } cases[] = {
      {"", false},
      {"abcdefghijklmnop", false},
      {"\n", true},
      {"abcdefgh\n", true},
      {"abcdefg\nijklmnop", true},
      {"\rabc\x0B\x09", false},
      {"\xC0\x8A", true},                // an overlong LF
      {"\xC3\n", false},                 // an LF taken as a trail byte
      {"\xE2\x82\xAC\n", true},          // behind a sequence
      {"\xE2\x82", false},               // a cut sequence
      {std::string("\x8A\x0A\x8A", 3), true},
  };
  for (const auto& c : cases) {
    std::vector<u16> units(c.bytes.size() + 1);
    bool lineFeed = !c.lineFeed;
    const u32 count =
        utf8Decode(reinterpret_cast<const unsigned char*>(c.bytes.data()), u32(c.bytes.size()), units.data(), &lineFeed);
    EXPECT_EQ(c.lineFeed, lineFeed) << c.bytes;
    EXPECT_EQ(decodeExact(c.bytes), std::u16string(reinterpret_cast<const char16_t*>(units.data()), count)) << c.bytes;
  }
}

TEST(UTF8Decode, EveryTruncationStaysInside) {
  const std::string full =
      "\xEF\xBB\xBF"
      "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xF8\x88\x80\x80\x80\xFC\x80\x80\x80\x80\x80";
  for (size_t length = 0; length <= full.size(); ++length) decodeExact(full.substr(0, length));
}

// ---- UTF-8 encoding

std::string bytesOfUnits(std::u16string_view units, u32 size) {
  std::string buffer(size + 4, '\x55');
  textOf(units).getChars(buffer.data(), size);
  return buffer.substr(0, size);
}

TEST(UTF8Encode, UnitsAndRoom) {
  const struct {
    std::u16string_view units;
    u32 size;
    std::string expected;  // the whole buffer, NUL included
  } cases[] = {
      {u"\U0001F600", 5, std::string("\xF0\x9F\x98\x80\0", 5)},
      {u"\U0001F600", 4, std::string("\0\x55\x55\x55", 4)},  // a pair is never split
      {std::u16string_view(u"\xDC00", 1), 4, std::string("\xEF\xBF\xBD\0", 4)},
      {std::u16string_view(u"\xD83Dx", 2), 5, std::string("\xEF\xBF\xBDx\0", 5)},  // lone high surrogate
      {u"\u00E4bc", 4,
       std::string("\xC3\xA4"
                   "b\0",
                   4)},
      {u"\u00E4", 2, std::string("\0\x55", 2)},
      {u"\u007F\u0080", 4, std::string("\x7F\xC2\x80\0", 4)},
      {u"\u07FF\u0800", 6, std::string("\xDF\xBF\xE0\xA0\x80\0", 6)},
      {u"abc", 1, std::string("\0", 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, bytesOfUnits(c.units, c.size)) << c.size;

  // Characters outside the Basic Multilingual Plane survive a round trip.
  EXPECT_STREQ("\xF0\x9F\x98\x80", textOf(u"\U0001F600").getCharBuf());
  EXPECT_EQ(u"\U0001F600", unitsOf(CXString("\xF0\x9F\x98\x80")));
  const u16 units[] = {'a', 0x7FF, 0xFFFF, 0xD800, 0xD83D, 0xDE00};
  EXPECT_EQ(13u, utf8EncodedLength(units, 6));
  char untouched = '\x55';
  textOf(u"abc").getChars(&untouched, 0);
  EXPECT_EQ('\x55', untouched);
}

// ---- Named encodings

TEST(Encodings, EveryRowOpensAndConverts) {
  const struct {
    tMultiByteEncoding code;
    const char* name;
    std::u16string_view text;
    std::string bytes;
  } rows[] = {
      {20200, "", u"\u00E9", "\xC3\xA9"},          {20100, "UTF-8", u"\u00E9", "\xC3\xA9"},
      {0, "MacRoman", u"\u00E9", "\x8E"},          {1, "Shift_JIS", u"\u3042", "\x82\xA0"},
      {7, "mac-cyrillic", u"\u0416", "\x86"},      {29, "maccentraleurope", u"\u010C", "\x89"},
      {10437, "cp437", u"\u00E9", "\x82"},         {10850, "cp850", u"\u00E9", "\x82"},
      {10852, "cp1250", u"\u010C", "\xC8"},        {11250, "cp1250", u"\u010C", "\xC8"},
      {11251, "cp866", u"\u0416", "\x86"},         {11252, "cp1252", u"\u20AC", "\x80"},
      {11253, "cp1253", u"\u03A9", "\xD9"},        {11254, "cp1254", u"\u011F", "\xF0"},
      {11255, "cp1255", u"\u05D0", "\xE0"},        {11256, "cp1256", u"\u0639", "\xDA"},
      {11257, "cp1257", u"\u0105", "\xE0"},        {11258, "cp1258", u"\u20AB", "\xFE"},
      {10932, "Shift_JIS", u"\u3042", "\x82\xA0"}, {20001, "ISO-8859-1", u"\u00E9", "\xE9"},
      {20002, "ISO-8859-2", u"\u010C", "\xC8"},    {20015, "ISO-8859-15", u"\u20AC", "\xA4"},
      {20866, "cp866", u"\u0416", "\x86"},         {20874, "cp874", u"\u0E01", "\xA1"},
      {40866, "cp878", u"\u0416", "\xF6"},         {48594, "ISO-8859-4", u"\u0101", "\xE0"},
      {48595, "ISO-8859-5", u"\u0416", "\xB6"},    {48597, "ISO-8859-7", u"\u03A9", "\xD9"},
      {48599, "ISO-8859-9", u"\u011F", "\xF0"},
  };
  static_assert(std::size(rows) == 29);
  for (const auto& row : rows) {
    char name[32];
    ASSERT_EQ(1, CXString::getEncodingAlias(row.code, name, sizeof name));
    EXPECT_STREQ(row.name, name);

    const std::string text = "a" + row.bytes + "\r\n";
    char out[16];
    ASSERT_EQ(1, (textOf(u"a") + textOf(row.text) + textOf(u"\r")).getChars(out, sizeof out, row.code)) << row.name;
    EXPECT_EQ("a" + row.bytes + "\r", std::string(out)) << row.name;

    CXString decoded;
    decoded.setChars(text.data(), u32(text.size()), row.code);
    EXPECT_EQ(u"a" + std::u16string(row.text) + u"\r", unitsOf(decoded)) << row.name;
    EXPECT_EQ(0u, takeError()) << row.name;
  }
}

TEST(Encodings, Aliases) {
  const struct {
    const char* name;
    int found;
    tMultiByteEncoding code;
  } cases[] = {{"CP866", 1, 11251}, {"Shift_JIS", 1, 1}, {"shift_jis", 1, 1}, {"cp1250", 1, 10852},
               {"", 1, 20200},      {"utf-8", 1, 20100}, {"cp852", 0, -1},    {"ISO-8859-15", 1, 20015}};
  for (const auto& c : cases) {
    tMultiByteEncoding code = -1;
    EXPECT_EQ(c.found, CXString::getMultiByteEncodingForAlias(c.name, &code)) << c.name;
    EXPECT_EQ(c.code, code) << c.name;
  }
  char small[6];
  EXPECT_EQ(1, CXString::getEncodingAlias(29, small, sizeof small));
  EXPECT_STREQ("macce", small);  // cut and terminated
  EXPECT_EQ(0, CXString::getEncodingAlias(12345, small, sizeof small));
}

TEST(Encodings, UnmappableAndCutOutput) {
  char out[8];
  ASSERT_EQ(1, textOf(u"a\u20AC").getChars(out, sizeof out, "ISO-8859-1"));
  EXPECT_STREQ("a_", out);
  ASSERT_EQ(1, textOf(u"\u3042\u00E9").getChars(out, sizeof out, 1));
  EXPECT_STREQ("\x82\xA0_", out);

  EXPECT_EQ(0, textOf(u"abcdefghij").getChars(out, 4, "cp1252"));
  EXPECT_STREQ("abc", out);
  EXPECT_EQ(2u, takeError());

  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(0, textOf(u"abc").getChars(out, sizeof out, "no-such-encoding"));
  EXPECT_STREQ("", out);
  EXPECT_EQ(2u, takeError());

  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(0, textOf(u"abc").getChars(out, sizeof out, tMultiByteEncoding(4711)));
  EXPECT_EQ('x', out[0]);
  EXPECT_EQ(0u, takeError());
}

TEST(Encodings, InputByName) {
  CXString text("kept");
  text.setChars("\xE9", 1, tMultiByteEncoding(4711));  // not listed: nothing changes
  EXPECT_EQ(u"kept", unitsOf(text));

  text.setChars("x\xE9\n", 3, "latin1");  // any ICU name or alias
  EXPECT_EQ(u"x\u00E9\r", unitsOf(text));

  text.setChars("x", 1, "no-such-encoding");
  EXPECT_EQ(2u, takeError());
  EXPECT_TRUE(text.isEmpty());
  u32 count = 0;
  EXPECT_EQ(nullptr, text.getUCharPtrReadOnly(&count));  // invalid until set again
  text = "back";
  EXPECT_EQ(u"back", unitsOf(text));

  text.setChars(nullptr, 5, "cp1252");
  EXPECT_TRUE(text.isEmpty());
}

}  // namespace

// The tag values of Zeiss microscope images over values laid down byte by
// byte: every value type read or skipped, counts beyond their stream, the
// getters' conversions, dates that fit the field's seconds and dates that
// do not, picture values holding bitmaps of the bitmap tests' builder, and
// the tag map.

#include "ZeissTags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "BitmapFileBuilder.h"
#include "CByteReader.h"
#include "FieldIdentifiers.h"
#include "PropertySetBuilder.h"
#include "ZeissFileBuilder.h"
#include "oiuTime.h"

namespace {

using zeiss_test::counted;
using zeiss_test::int32Value;
using zeiss_test::kPictureClass;
using zeiss_test::real64;
using zeiss_test::utf16;
using zeiss_test::value;

// A bitmap file of `width` x `height` grey pixels of 24 bits.
std::string bitmapOf(int width, int height) {
  bitmap_test::tBitmapLayout layout;
  layout.width = width;
  layout.height = height;
  // Bitmap rows are padded to a multiple of 4 bytes. A width of 5 takes 15 bytes, rounded up to
  // 16, so 3 rows make 48.
  layout.pixels = std::string(size_t((width * 3 + 3) / 4 * 4 * height), '\x80');
  return bitmap_test::bitmapFile(layout);
}

// The flag atEnd tells whether reading used up exactly the bytes laid down, which a correct id
// alone would not show.
struct ReadTag {
  bool read = false;
  bool atEnd = false;
  CTagEntry entry;
};

// The tag of `valueBytes`, then tag id 0x0601 and attribute 7.
ReadTag readTag(const std::string& valueBytes) {
  // The id and attribute behind the value act as a check on its length: a payload read too short
  // or too long would put the reader at the wrong place for them.
  const std::string bytes = valueBytes + int32Value(0x0601) + int32Value(7);
  // The reader works on the local string, which ends with this function. Tests use the returned
  // entry afterwards, so the entry has to hold its own data.
  CByteReader reader(bytes.data(), bytes.size());
  ReadTag tag;
  tag.read = tag.entry.readNextTagEntry(reader);
  tag.atEnd = reader.atEnd();
  return tag;
}

TEST(ZeissTags, ReadsOrSkipsEveryValueType) {
  // The payload lengths are the point of this table: none, 1, 2, 4, 8 or 16 bytes by type, and for
  // types 8, 65, 69 and 8192 a 32-bit count with that many bytes behind it. The 16 bytes of type 9
  // are not the picture class, so the value is passed over without a picture.
  const struct {
    u16 type;
    std::string payload;
  } rows[] = {
      {0, ""},
      {1, ""},
      {2, "ab"},
      {11, "ab"},
      {18, "ab"},
      {3, "abcd"},
      {4, "abcd"},
      {10, "abcd"},
      {19, "abcd"},
      {22, "abcd"},
      {23, "abcd"},
      {5, "abcdefgh"},
      {6, "abcdefgh"},
      {7, "abcdefgh"},
      {8, counted(utf16(u"text"))},
      {65, counted("blob")},
      {69, counted("")},
      {8192, counted("array")},
      {9, "0123456789ABCDEF"},
      {13, "0123456789abcdef"},
      {14, "0123456789ABCDEF"},
      {16, "a"},
      {17, "b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    const ReadTag tag = readTag(value(row.type, row.payload));
    ASSERT_TRUE(tag.read);
    EXPECT_TRUE(tag.atEnd);
    EXPECT_EQ(row.type, tag.entry.getValueType());
    EXPECT_EQ(0x0601u, tag.entry.getTagId());
    EXPECT_EQ(7u, tag.entry.getAttribute());
  }
}

TEST(ZeissTags, RefusesValuesTheBytesDoNotHold) {
  // The count 0xFFFFFFF0 is close to the 32-bit limit, so a check that adds it to a position could
  // wrap around and accept it. The single byte of the last row is half of a 16-bit type.
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"an unknown type", value(12, "abcd")},
      {"a text whose count passes the stream", value(8, propertyset::le32(0xFFFFFFF0) + "ab")},
      {"a blob one byte short", value(65, propertyset::le32(5) + "abcd")},
      {"a class id cut short", value(9, "0123456789")},
      {"a real cut short", value(5, "abcd")},
      {"a type cut short", "\x03"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CTagEntry entry;
    CByteReader reader(row.bytes.data(), row.bytes.size());
    EXPECT_FALSE(entry.readNextTagEntry(reader));
    // After a failed read the id is 0xFFFFFFFF, so a caller cannot mistake the entry for a real
    // tag.
    EXPECT_EQ(0xFFFFFFFFu, entry.getTagId());
  }
  // The tag id must be a 32-bit integer value.
  const std::string wrongId = value(0, "") + value(2, "ab") + int32Value(0);
  // The empty value of type 0 is read first. The id then comes as type 2, a 16-bit value, and is
  // refused although its own bytes are complete.
  CByteReader reader(wrongId.data(), wrongId.size());
  CTagEntry entry;
  EXPECT_FALSE(entry.readNextTagEntry(reader));
}

TEST(ZeissTags, ConvertsValuesForTheirFields) {
  // Integers convert to reals and to text, but reals are not cut down to integers. Type 18 is
  // unsigned, yet FF FF gives -1. The bytes 00 00 34 44 are the float 0x44340000, which is 720,
  // and reals are written with six decimals. A text stops at its first zero, so "xy" behind it is
  // dropped.
  const struct {
    const char* name;
    std::string bytes;
    bool isInteger;
    int integer;
    double real;
    std::string text;
  } rows[] = {
      {"a 32-bit integer", int32Value(0xFFFFFFFE), true, -2, -2, "-2"},
      {"a 16-bit unsigned taken as signed", value(18, "\xFF\xFF"), true, -1, -1, "-1"},
      {"an 8-bit integer", value(17, "\x7F"), true, 127, 127, "127"},
      {"a 32-bit real", value(4, std::string("\x00\x00\x34\x44", 4)), false, 0, 720.0, "720.000000"},
      {"a 64-bit real", value(5, real64(0.25)), false, 0, 0.25, "0.250000"},
      {"a text up to its zero", value(8, counted(utf16(u"Zeiss") + std::string(2, '\0') + "xy")), false, 0, 0, "Zeiss"},
      {"a text without zero", value(8, counted(utf16(u"Axio"))), false, 0, 0, "Axio"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ReadTag tag = readTag(row.bytes);
    ASSERT_TRUE(tag.read);
    int integer = 0;
    double real = 0;
    CXString text;
    // The value of integer is compared only for rows that convert, as the getter is not expected
    // to set it otherwise.
    EXPECT_EQ(row.isInteger, tag.entry.getInt32Value(&integer));
    if (row.isInteger) {
      EXPECT_EQ(row.integer, integer);
    }
    // A row counts as text when its expected string has a character that numbers here do not use.
    // A new row with a text of digits alone would be taken for a number.
    const bool isText = row.text.find_first_not_of("-0123456789.") != std::string::npos;
    EXPECT_EQ(!isText, tag.entry.getFloat64Value(&real));
    if (!isText) {
      EXPECT_DOUBLE_EQ(row.real, real);
    }
    ASSERT_TRUE(tag.entry.getStringValue(&text));
    EXPECT_EQ(row.text, text.getUTF8String());
  }
  int flag = 0;
  // The two bytes make 0x0100, whose low byte is 0. The getter must look at both bytes and answer
  // 1, not 256.
  EXPECT_TRUE(readTag(value(11, std::string("\x00\x01", 2))).entry.getBoolValue(&flag));
  EXPECT_EQ(1, flag);
  CXString text;
  // A blob has no text form, so the string getter refuses it.
  EXPECT_FALSE(readTag(value(65, counted("blob"))).entry.getStringValue(&text));
}

// Local seconds since 1970 of a broken-down local time.
unsigned localSeconds(int year, int month, int day, int hour, int minute, int second) {
  // A struct tm counts years from 1900 and months from 0, hence the subtractions below. Fields
  // that are not set start at zero.
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value leaves it to the conversion to find out whether daylight saving time applies
  // on that date.
  local.tm_isdst = -1;
  return oiuTMToTime(&local);
}

TEST(ZeissTags, SetsOnlyDatesThatFitTheFieldsSeconds) {
  // Dates are days since 1899-12-30 with the time as a fraction, so .75 is 18:00. Seconds are
  // rounded and not cut: 59.6 seconds become the full minute 00:01:00. The field holds unsigned
  // 32-bit seconds since 1970, so dates before 1970 or after 2106 are refused, as are numbers that
  // are not finite.
  const struct {
    const char* name;
    double date;
    bool set;
    unsigned seconds;
  } rows[] = {
      {"2002-07-15 18:00", 37452.75, true, localSeconds(2002, 7, 15, 18, 0, 0)},
      {"half a second before a minute", 37452.0 + (59.6 / 86400.0), true, localSeconds(2002, 7, 15, 0, 1, 0)},
      {"1980-01-01 00:00:30", 29221.0 + 30.0 / 86400.0, true, localSeconds(1980, 1, 1, 0, 0, 30)},
      {"1899-12-30, before 1970", 0.0, false, 0},
      {"2200-01-01, after 2106", 109575.0, false, 0},
      {"a huge value", 1e300, false, 0},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false, 0},
      {"an infinity", -std::numeric_limits<double>::infinity(), false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ReadTag tag = readTag(value(7, real64(row.date)));
    ASSERT_TRUE(tag.read);
    // A mark that a refused date must leave as it is.
    unsigned seconds = 12345;
    ASSERT_EQ(row.set, tag.entry.getDateValue(&seconds));
    EXPECT_EQ(row.set ? row.seconds : 12345u, seconds);
  }
  unsigned seconds = 0;
  // The same number stored as a plain real is no date; the type decides and not the value.
  EXPECT_FALSE(readTag(value(5, real64(37452.75))).entry.getDateValue(&seconds));
}

TEST(ZeissTags, DecodesTheBitmapOfAPictureValue) {
  // The bitmap is found by its "BM" mark, so other bytes may stand between the class id and the
  // bitmap. In the last row the headers are intact, but just two bytes of pixel data are left.
  const struct {
    const char* name;
    std::string payload;
    bool picture;
  } rows[] = {
      {"a bitmap behind other bytes", kPictureClass + "xyz" + bitmapOf(5, 3), true},
      {"no bitmap mark", kPictureClass + "no bitmap here", false},
      {"a damaged bitmap", kPictureClass + "BM" + std::string(30, '\xFF'), false},
      {"a bitmap declaring more than it holds", kPictureClass + bitmapOf(5, 3).substr(0, 54) + "ab", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = value(9, row.payload);
    CByteReader reader(bytes.data(), bytes.size());
    std::vector<u8> data;
    CInterfacePtr<IPixmap> picture;
    u16 type = 0;
    // The value counts as read even when its bitmap cannot be decoded, so a bad picture alone does
    // not end the reading.
    ASSERT_TRUE(readValue(reader, &type, &data, &picture));
    // A picture is handed over as a pixmap and never as raw bytes.
    EXPECT_TRUE(data.empty());
    ASSERT_EQ(row.picture, picture != nullptr);
    if (!picture) continue;
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, picture->getInfo(&bits, &width, &height));
    EXPECT_EQ(5u, width);
    EXPECT_EQ(3u, height);
  }
}

TEST(ZeissTags, KeepsPicturesOfTheAskedSize) {
  const std::string stored = kPictureClass + bitmapOf(160, 120);
  // The stored picture is 160 x 120, so 160 is the largest size it can satisfy. It passes there
  // although its height is smaller, so not both sides have to reach the asked size.
  for (int minSize : {0, 160, 161, 256}) {
    SCOPED_TRACE(minSize);
    // Reading moves the reader forward, so each size starts with a new one.
    CByteReader reader(stored.data(), stored.size());
    CInterfacePtr<IPixmap> pixmap;
    EXPECT_EQ(minSize <= 160, getPixmapFromStream(reader, minSize, &pixmap));
    EXPECT_EQ(minSize <= 160, pixmap != nullptr);
  }
  // The bitmap is sound and no least size is asked for, so the other class id is the one reason to
  // refuse it.
  const std::string otherClass = std::string(16, '\0') + bitmapOf(4, 4);
  CByteReader reader(otherClass.data(), otherClass.size());
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_FALSE(getPixmapFromStream(reader, 0, &pixmap));
}

TEST(ZeissTags, ReadsValuesOfTheAskedType) {
  const std::string bytes = int32Value(0x20001000) + value(65, counted("abcdef")) + value(65, counted("abc"));
  CByteReader reader(bytes.data(), bytes.size());
  u32 version = 0;
  ASSERT_TRUE(readNextValue(reader, 3, &version, sizeof(version)));
  EXPECT_EQ(kZeissTagsVersion, version);
  char blob[4] = {};
  // The blob holds 6 bytes and the buffer 4. It is refused, not cut to fit.
  EXPECT_FALSE(readNextValue(reader, 65, blob, sizeof(blob)));
  // Starts at the second blob: 6 bytes for the integer value, then 2 for the type, 4 for the count
  // and 6 of data for the first blob, 18 in all.
  CByteReader second(bytes.data() + 6 + 12, bytes.size() - 18);
  ASSERT_TRUE(readNextValue(second, 65, blob, sizeof(blob)));
  // A blob shorter than the buffer is accepted, so just its 3 bytes are compared.
  EXPECT_EQ(0, std::memcmp(blob, "abc", 3));
  CByteReader wrongType(bytes.data(), bytes.size());
  // Types 3 and 19 both hold 4 bytes, so the data would fit; the type has to match as well.
  EXPECT_FALSE(readNextValue(wrongType, 19, &version, sizeof(version)));
  CByteReader small(bytes.data(), bytes.size());
  // Two bytes of room for a value of four.
  u16 tooSmall = 0;
  EXPECT_FALSE(readNextValue(small, 3, &tooSmall, sizeof(tooSmall)));
}

TEST(ZeissTags, MapsTagsToTheirFields) {
  const _GUID userField8 = {0x8118AC16, 0xAB62, 0x11D6, {0xB6, 0x8E, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};
  // Comparing addresses shows that the map hands out the shared field identifiers themselves and
  // not copies of them.
  EXPECT_EQ(&g_fidWidth, zeissFieldOfTag(0x0203));
  EXPECT_EQ(&g_fidKeywords, zeissFieldOfTag(0x0603));
  EXPECT_EQ(&g_fidUserCity, zeissFieldOfTag(0x070A));
  EXPECT_EQ(&g_fidUser10, zeissFieldOfTag(0x0E0A));
  ASSERT_NE(nullptr, zeissFieldOfTag(0x0E08));
  // This field is compared by its bytes, against the identifier written out above.
  EXPECT_EQ(0, std::memcmp(&userField8, zeissFieldOfTag(0x0E08), sizeof(_GUID)));
  EXPECT_EQ(nullptr, zeissFieldOfTag(0x0207));
  // This is also the id of an entry that was not read, so such an entry leads to no field.
  EXPECT_EQ(nullptr, zeissFieldOfTag(0xFFFFFFFF));
}

}  // namespace

// Numbers, dates, text strings and the information object of the PDF
// plug-in. Dates and text strings come from the files read: the parsers
// below never look past the value's length and answer 0 or "." for what
// they cannot use.

#include "PDFUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CXString.h"
#include "IDataStream.h"
#include "PDFText.h"
#include "StringMaps.h"
#include "oiuTime.h"
#include "uisString.h"

namespace {

constexpr u32 kUStrUnits = 255;

// Dropping the character when no room is left keeps cursor and room in step, so double2CStr can
// still put its terminator at the cursor.
void putChar(char c, char** cursor, u32* room) {
  if (*room == 0) return;
  *(*cursor)++ = c;
  --*room;
}

// The digits come out lowest first and are then written in reverse. Twenty places hold the largest
// 64-bit value, and the do loop makes zero come out as "0".
void uint64ToCStr(u64 value, char** cursor, u32* room) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value);
  while (count > 0) putChar(digits[--count], cursor, room);
}

// A rounded magnitude that still fits 64 bits unsigned.
u64 roundedMagnitude(double value) {
  const double rounded = std::floor(value + 0.5);
  // The negated test also sends a NaN to 0. The constant below is 2 to the 64th as a double, so
  // anything at or above it, infinity included, saturates before the cast could leave the range of
  // u64.
  if (!(rounded > 0)) return 0;
  return rounded >= 18446744073709551615.0 ? ~u64(0) : u64(rounded);
}

// Reads `width` digits at *position of bytes[0, length); false when a byte
// is no digit or the field runs past the end.
bool readField(const unsigned char* bytes, u32 length, u32* position, u32 width, int* out) {
  // The sum is taken in 64 bits so that it cannot wrap. Position and result are set only after the
  // last digit has passed, so a failed field leaves both as they were.
  if (u64(*position) + width > length) return false;
  int value = 0;
  for (u32 i = 0; i < width; ++i) {
    const unsigned char c = bytes[*position + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *position += width;
  *out = value;
  return true;
}

bool isZoneStart(unsigned char c) { return c == 'Z' || c == '+' || c == '-' || c == '\''; }

// The offset of the default time zone from UTC at `seconds`, in seconds.
long zoneOffset(unsigned int seconds) {
  const time_t instant = time_t(seconds);
  struct tm local;
  if (!localtime_r(&instant, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

void int64_to_CStr(long long value, char** cursor, u32* room) {
  uint64ToCStr(value < 0 ? 0 : u64(value), cursor, room);
}

// Works on one scaled integer. For -12.34 with 4 digits, scaled is 123400 and unit 10000, which
// gives 12 and the fraction 3400; stripping zeros leaves 34 with 2 places kept, written as
// "-12.34".
char* double2CStr(double value, u32 digits, char* buffer, u32 size) {
  if (size == 0) return buffer;
  char* cursor = buffer;
  u32 room = size - 1;
  if (!std::isfinite(value)) value = 0;
  if (digits > 15) digits = 15;
  const double scale = std::pow(10.0, double(digits));
  const u64 scaled = roundedMagnitude(std::fabs(value) * scale);
  // The sign depends on the rounded magnitude, so -0.00001 with 4 digits is written as "0" and not
  // as "-0".
  if (value < 0 && scaled != 0) putChar('-', &cursor, &room);
  const u64 unit = u64(scale);
  uint64ToCStr(scaled / unit, &cursor, &room);
  u64 fraction = scaled % unit;
  if (fraction != 0) {
    u32 kept = digits;
    while (fraction % 10 == 0) fraction /= 10, --kept;
    char text[16];
    // Filling from the right keeps the leading zeros of the fraction: 1.05 with 2 digits has the
    // fraction 5 and 2 places, which gives "05".
    for (u32 i = kept; i > 0; --i) text[i - 1] = char('0' + fraction % 10), fraction /= 10;
    putChar('.', &cursor, &room);
    for (u32 i = 0; i < kept; ++i) putChar(text[i], &cursor, &room);
  }
  *cursor = 0;
  return buffer;
}

int CPDFUtils::getCurrentDatePDF(char* buffer, u32 size) {
  if (size < kPDFDateSize) return 0;
  const unsigned int now = oiuCurrentTime();
  struct tm local;
  if (!oiuTimeToTM(now, &local)) return 0;
  const long offset = zoneOffset(now);
  const long magnitude = offset < 0 ? -offset : offset;
  char text[64];
  const int length = snprintf(text, sizeof text, "D:%.4d%.2d%.2d%.2d%.2d%.2d%s%.2d'%.2d'", local.tm_year + 1900,
                              local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                              offset < 0 ? "-" : "+", int(magnitude / 3600), int((magnitude % 3600 + 30) / 60));
  // The usual form takes 23 characters and the terminator. A longer one, such as a year of five
  // digits, is refused instead of being cut short.
  if (length < 0 || u32(length) >= size) return 0;
  memcpy(buffer, text, u32(length) + 1);
  return 1;
}

int CPDFUtils::dateStringToDate(const CPDFText& text, u32* time) {
  *time = 0;
  const unsigned char* bytes = text.getDataPtr();
  const u32 length = text.getLength();
  u32 position = length >= 2 && bytes[0] == 'D' && bytes[1] == ':' ? 2 : 0;
  int year = 0;
  if (!readField(bytes, length, &position, 4, &year)) return 0;
  // Month, day, hour, minute, second, each optional from the first that
  // is missing on.
  int fields[5] = {1, 1, 0, 0, 0};
  // Fields that are not reached keep their defaults: "D:202403" gives March 1, 2024, at 00:00:00.
  // A zone mark ends the walk just as the end of the text does, while any other byte that is no
  // digit fails the whole date.
  for (int& field : fields) {
    if (position >= length || isZoneStart(bytes[position])) break;
    if (!readField(bytes, length, &position, 2, &field)) return 0;
  }
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = fields[0] - 1;
  local.tm_mday = fields[1];
  local.tm_hour = fields[2];
  local.tm_min = fields[3];
  local.tm_sec = fields[4];
  local.tm_isdst = -1;
  *time = oiuTMToTime(&local);
  return 1;
}

void CPDFUtils::appendUStr(uisString255* buffer, const u16* units, u32 count, CXString* out, u16 offset) {
  if (count == 0) return;
  // Flushing first keeps the order of the text, also when the new units then bypass the buffer.
  // With 250 units waiting, 10 more would make 260, so the 250 go out and the 10 start a fresh
  // buffer.
  if (buffer->count + count > kUStrUnits) {
    out->append(buffer);
    buffer->count = 0;
  }
  if (count >= kUStrUnits) {
    if (offset == 0) {
      out->append(units, count);
    } else {
      // The caller's units are constant, so the last one is shifted in a copy and appended by
      // itself.
      out->append(units, count - 1);
      const u16 last = u16(units[count - 1] + offset);
      out->append(&last, 1);
    }
    return;
  }
  memcpy(buffer->units + buffer->count, units, count * sizeof(u16));
  buffer->count += count;
  buffer->units[buffer->count - 1] = u16(buffer->units[buffer->count - 1] + offset);
}

int CPDFUtils::mapStringToUnicode(const CPDFText& text, tFontEncoding encoding, const CStringMap* stringMap,
                                  const CCMapCustom* customMap, CXString* out) {
  static const u16 kDot = '.';
  const tEncodingEntry* table = pdfEncodingTable(encoding);
  uisString255 buffer;
  buffer.count = 0;
  const unsigned char* bytes = text.getDataPtr();
  for (u32 i = 0; i < text.getLength(); ++i) {
    const unsigned char code = bytes[i];
    const tUTF16Text* mapped = customMap ? customMap->get(code) : nullptr;
    // The string map is asked only when the custom map has no entry. An entry that exists but
    // holds no units is not passed on to the encoding table; it becomes "." below.
    if (!mapped && stringMap) mapped = stringMap->get(code);
    const u16* units = mapped ? mapped->data() : table[code].units;
    u32 count = mapped ? u32(mapped->size()) : table[code].count;
    if (count == 0) units = &kDot, count = 1;
    appendUStr(&buffer, units, count, out, 0);
  }
  // Without this last flush the units still waiting in the buffer would be missing from the
  // result.
  if (buffer.count) out->append(&buffer);
  return 1;
}

int CPDFUtils::writeOrvanInfoObject(u64 objectID, IDataStream* stream) {
  char header[48];
  snprintf(header, sizeof header, "%d %d obj\r<<\r", int(pdfObjectNumber(objectID)), int(pdfGeneration(objectID)));
  if (!CPDFObject::writeChars(stream, header)) return 0;
  CPDFText producer("Orvan\xAE Velmora\xAE");
  producer.setType(kPDFTextLiteral);
  if (!producer.writeDictEntry("Producer", 1, stream)) return 0;
  char date[kPDFDateSize];
  // The dates are optional: when the time cannot be had, the object is written with Producer
  // alone. A failed write, in contrast, fails the whole object.
  if (getCurrentDatePDF(date, sizeof date)) {
    CPDFText value(date);
    value.setType(kPDFTextLiteral);
    if (!value.writeDictEntry("CreationDate", 1, stream) || !value.writeDictEntry("ModDate", 1, stream)) return 0;
  }
  return CPDFObject::writeChars(stream, ">>\rendobj\r");
}

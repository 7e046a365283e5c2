// Number formatting for every number the plug-in writes, the PDF date
// form, the conversion of PDF text strings to Unicode, and the document
// information object that names the producer.

#ifndef PDF_UTILS_H
#define PDF_UTILS_H

#include "OrvanTypes.h"
#include "PDFEncodings.h"

class CCMapCustom;
class CPDFText;
class CStringMap;
class CXString;
class IDataStream;
struct uisString255;

// Room that any number double2CStr writes needs, terminator included.
constexpr u32 kPDFNumberSize = 32;
// "D:YYYYMMDDHHMMSS+HH'MM'" and its terminator.
constexpr u32 kPDFDateSize = 24;

// Writes the decimal digits of a non-negative value at *cursor (no leading
// zeros, "0" for zero), advancing the cursor and counting *room down per
// digit; digits beyond the room are not written. No terminator.
void int64_to_CStr(long long value, char** cursor, u32* room);

// The PDF real form of `value` with at most `digits` fraction digits, no
// trailing zeros and no point for a whole number, into `buffer` of `size`
// bytes, always terminated (size > 0); digits beyond the room are dropped.
// Returns the buffer.
char* double2CStr(double value, u32 digits, char* buffer, u32 size);

class CPDFUtils {
 public:
  // The current local time as "D:YYYYMMDDHHMMSS+HH'MM'"; 0 and nothing
  // written when size is below 24.
  static int getCurrentDatePDF(char* buffer, u32 size);
  // A PDF date (the "D:" prefix optional, fields after the year optional,
  // a time-zone suffix ignored) as local time in the base library's time
  // value; *time 0 and 0 returned when a field holds anything but digits.
  static int dateStringToDate(const CPDFText& text, u32* time);
  // Appends the Unicode form of the bytes of `text` to *out: each code
  // through the custom map, else the string map, else the table of
  // `encoding`; a code that none gives a character becomes ".". Either map
  // may be null.
  static int mapStringToUnicode(const CPDFText& text, tFontEncoding encoding, const CStringMap* stringMap,
                                const CCMapCustom* customMap, CXString* out);
  // Appends `count` units through `buffer` (flushed into *out when the
  // units would not fit; 255 units or more go to *out directly), adding
  // `offset` to the last unit appended.
  static void appendUStr(uisString255* buffer, const u16* units, u32 count, CXString* out, u16 offset);
  // "N G obj" << /Producer, /CreationDate, /ModDate >> "endobj".
  static int writeOrvanInfoObject(u64 objectID, IDataStream* stream);
};

#endif  // PDF_UTILS_H

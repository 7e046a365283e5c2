// CToken: a window on a byte text that a CStringParser cut out of it, with
// the readers of numbers, times and the dates that HTTP, WebDAV and FTP
// servers send. A token never copies or owns its text.
//
// A token covers the bytes from `start` to `end` inclusive: its length is
// end - start + 1, so end == start - 1 is a token of no bytes. The empty
// token (the default) points at one shared empty text with start and end
// 0; only it answers isEmpty(), and its length is 0.
//
// The value readers answer 1 when the token has the form and 0 otherwise;
// a reader that fails leaves its outputs unspecified.

#ifndef C_TOKEN_H
#define C_TOKEN_H

#include "OrvanTypes.h"

class CXString;

enum tComparisonMode : int {
  kTokenCompareExact = 0,
  // Two bytes also match when they differ by exactly 0x20: ASCII letters
  // without regard to case.
  kTokenCompareIgnoreCase = 1,
};

class CToken {
 public:
  static constexpr unsigned kNotFound = 0xFFFFFFFFu;
  static constexpr unsigned kToTheEnd = 0xFFFFFFFFu;

  CToken();
  // REQUIRES: the bytes start..end of `text` exist (end == start - 1 for no
  // bytes).
  CToken(unsigned start, unsigned end, const char* text);

  unsigned getStart() const { return m_start; }
  unsigned getEnd() const { return m_end; }
  const char* getText() const { return m_text; }
  unsigned getLength() const;
  bool isEmpty() const;
  // The byte `i` of the token; 0 at or past its length.
  char operator[](unsigned i) const;
  // The bytes as UTF-8 text; empty for a token without bytes.
  CXString toString() const;

  bool equals(const char* text, tComparisonMode mode) const;
  bool operator==(const char* text) const { return equals(text, kTokenCompareExact); }
  bool startsWith(const char* text, tComparisonMode mode) const;
  // Where `text` first lies wholly inside the token, from its start;
  // kNotFound when nowhere. An empty text is found at 0.
  unsigned indexOf(const char* text) const;
  // The `count` bytes from `from`; kToTheEnd takes the rest. A start past
  // the token's end, or a count running past it, gives the whole token.
  CToken subtoken(unsigned from, unsigned count) const;

  // 1 to maxDigits (and fewer than 16) decimal digits whose value fits 32
  // bits.
  int isANumber(unsigned* value, unsigned maxDigits) const;
  // At most 8 hexadecimal digits of either case; no bytes read as 0.
  int isHex(unsigned* value) const;
  // Digits, ".", digits (1 to 15 on each side of the first ".").
  int isAFloat(double* value) const;
  // A number of at most 15 digits: 0-70 are 2000-2070, 71-99 1971-1999,
  // others as written (up to 65535).
  int isAYear(unsigned short* year) const;
  // At most 2 digits, 1 to 31.
  int isADay(unsigned char* day) const;
  // "Jan" to "Dec", exact case; 1 to 12.
  int isAMonth(unsigned char* month) const;
  // h:m or h:m:s of 1 or 2 digits each; hours and minutes up to 59 (hours
  // are not limited to 23), seconds up to 59; no seconds reads as 0.
  int isATime(unsigned char* hour, unsigned char* minute, unsigned char* second) const;
  // day-Mon-year, as in 06-Nov-94.
  int isRFC1036Date(unsigned short* year, unsigned char* month, unsigned char* day) const;
  // The three HTTP date forms: "Sun, 06 Nov 1994 08:49:37 GMT",
  // "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994". The
  // weekday is not checked and what follows the time (the year of the
  // last form excepted) is ignored.
  int isADate(unsigned short* year, unsigned char* month, unsigned char* day, unsigned char* hour,
              unsigned char* minute, unsigned char* second) const;
  // WebDAV's form, as in 2010-05-01T12:30:00Z, 2010-05-01T12:30:00.25Z or
  // 2010-05-01T12:30:00+02:00; a fraction is dropped (and accepted only
  // before "Z"). An offset is taken off, so that the fields are those of
  // UTC, the day changing with them where it must.
  int isISO8601Date(unsigned short* year, unsigned char* month, unsigned char* day, unsigned char* hour,
                    unsigned char* minute, unsigned char* second) const;

 private:
  // Whether every byte is a decimal digit and the length is minDigits to
  // maxDigits; the value (wrapped past 32 bits is refused by isANumber).
  bool digitsOf(unsigned minDigits, unsigned maxDigits, u64* value) const;
  // The part before the first `separator` and the rest after it; false
  // when the separator is not in the token.
  bool splitAt(const char* separator, CToken* before, CToken* after) const;

  unsigned m_start;
  unsigned m_end;
  const char* m_text;
};

#endif  // C_TOKEN_H

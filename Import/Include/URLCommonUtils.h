// The small text utilities of the URL store's client stack: the calendar
// time of the date readers, bounded formatting, hexadecimal digits, MD5 as
// text (the Digest login), Base64 (the Basic login) and CRC-32 (the
// identifiers of URLs and of downloaded data). MD5 and CRC-32 are the base
// library's and the ZIP format's (MD5.h, ZipCrypt.h): the system keeps one
// implementation of each.

#ifndef URL_COMMON_UTILS_H
#define URL_COMMON_UTILS_H

#include "CXString.h"
#include "OrvanTypes.h"

// Seconds since 1970 (wrapped into 32 bits) of a calendar time read as
// local time of the default time zone, month 1 to 12; years below 70 are
// 2000 onward, years below 1900 count from 1900. Daylight saving is left to
// the conversion.
unsigned int createTime(int year, int month, int day, int hour, int minute, int second);
// The same for a calendar time read as UTC: the dates of HTTP headers and
// WebDAV properties are Greenwich time by their standards.
unsigned int createUniversalTime(int year, int month, int day, int hour, int minute, int second);

// printf-style formatting into `out`, at most 4095 bytes of output (longer
// output is cut there). Returns 1.
int XSprintf(CXString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// 32 lower-case hexadecimal digits of `sixteenBytes` and a NUL into `out`
// (at least 33 bytes).
void toHex(const char* sixteenBytes, char* out);

// The MD5 digest (RFC 1321) of the text's UTF-8 bytes as 32 lower-case
// hexadecimal digits.
CXString MD5(const CXString& text);

// 1 and the value of a hexadecimal digit of either case; 0 for any other
// character.
int getHexVal(char digit, unsigned char* value);

// The Base64 encoding (RFC 4648 alphabet, "=" padding) of the bytes of a
// NUL-terminated text.
CXString base64_encode(const char* text);

// The standard CRC-32 (the checksum of zlib and ZIP) of `length` bytes.
u32 CRC32(const char* data, unsigned length);
// Continues a running value by the same table, without the initial value
// and the final inversion: CRC32(d) == ~CRC32(0xFFFFFFFF, d).
u32 CRC32(u32 crc, const char* data, unsigned length);

#endif  // URL_COMMON_UTILS_H

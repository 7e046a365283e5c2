// Pascal strings: a length byte followed by that many bytes (at most 255).
//
// Operations that write a Pascal string take the destination size in bytes,
// the length byte included, and store at most size - 1 bytes (never more
// than 255); a size of 0 leaves the destination untouched. Positions are
// 1-based. Decimal text uses the decimal point of the C library's numeric
// locale.

#ifndef UPS_STRING_H
#define UPS_STRING_H

#include "OrvanTypes.h"

// The size of a full Pascal string buffer, the length byte included.
constexpr u32 kupsStr255Size = 256;

extern "C" {

void upsCopy(const unsigned char* source, unsigned char* destination, u32 size);
// Copies `count` bytes from `start`; start is limited to 1 ... length + 1,
// count to the bytes that are left.
void upsCopyPart(const unsigned char* source, int start, int count, unsigned char* destination, u32 size);
// Removes `count` bytes from `start` (limited to 1 ... length, count to what
// is left); returns the new length.
int upsDelete(unsigned char* string, int start, int count);
void upsAppend(const unsigned char* source, unsigned char* destination, u32 size);
// Inserts `source` before `position` (limited to 1 ... length + 1); what does
// not fit is cut from the end.
void upsInsert(const unsigned char* source, unsigned char* destination, int position, u32 size);
// Concatenates the null-terminated list (at most 255 bytes) into
// `destination`, which may be one of them.
void upsConcat(unsigned char* destination, u32 size, ...);

// -1, 0 or 1 by unsigned byte values, the shorter first on equal bytes.
int upsCompare(const unsigned char* a, const unsigned char* b);
// 0 for equal bytes; otherwise upsCompare of both upper-cased with
// oiuUpperString.
int upsCompareUpper(const unsigned char* a, const unsigned char* b);
// The first 1-based position of `pattern`, 0 when absent; an empty pattern
// is found at 1. upsPosUpper compares upper-cased copies.
int upsPos(const unsigned char* pattern, const unsigned char* string);
int upsPosUpper(const unsigned char* pattern, const unsigned char* string);

// Decimal text: an optional "-", no leading zeros.
void upsNum2PStr(int value, unsigned char* destination, u32 size);
void int64_to_PStr(long long value, unsigned char* destination, u32 size);
// `value` with at most `decimals` decimal places (250 at most), rounded
// half away from zero, trailing fractional zeros and a bare decimal point
// removed, into a buffer of kupsStr255Size bytes. Digits beyond what a
// double holds are not written: the places shrink until the scaled value
// fits 63 bits, and a value that does not fit even without places (or is
// not finite) is written with 17 significant digits ("%.17g").
void upsDouble2PStr(int decimals, unsigned char* destination, double value);
// The same for a 16.16 fixed-point value.
void upsFixed2PStr(int fixed, int decimals, unsigned char* destination);

// Optional sign, then digits up to the first non-digit; wraps at 32 bits.
int ups2Long(const unsigned char* pascal);
// Optional sign, digits of the integer part, "." or "," starting the
// fraction, every other byte skipped ("1.2.3" gives 1.23).
double ups2Double(const unsigned char* pascal);

// The first four bytes as a code, the first byte most significant; bytes
// missing from a shorter string count as 0.
u32 ups2Type(const unsigned char* pascal);
// A Pascal string of the code's four bytes, most significant first,
// respectively of the one character. Each returns one of four buffers of the
// calling thread used in turn, so four results stay valid at a time.
const unsigned char* upsType2PStr(u32 code);
const unsigned char* upsChar2PStr(char c);

// Copies the handle's bytes (at most size - 1 and 255); the handle's lock
// state is kept.
void upsHandle2PStr(unsigned char** handle, unsigned char* destination, u32 size);
// Bytes up to the NUL, at most size - 1.
void upsCStr2PStr(const char* text, u32 size, unsigned char* destination);
// The bytes, at most size - 1, then a NUL; nothing for a size of 0.
void upsPStr2CStr(const unsigned char* pascal, u32 size, char* text);

// Shortens a string longer than `maxLength` to `maxLength` bytes: the
// middle goes and `marker` takes the place in front of the kept last 10
// bytes ("ABCDEFGHIJKLMNOPQRSTUVWXYZ" to 20 with "*" gives
// "ABCDEFGHO*QRSTUVWXYZ"). When maxLength leaves no room for that, the last
// maxLength bytes stay, with what fits of the marker in front of the last 10.
void upsShortenString(unsigned char* string, int maxLength, const unsigned char* marker);

// Each byte upper-cased with the C library's toupper under a process-wide
// lock, at most size - 1 bytes. Returns 1 (0 when the lock cannot be had).
int oiuUpperString(const unsigned char* source, u32 size, unsigned char* destination);
// The first byte of the C library's current decimal point (localeconv),
// read under a process-wide lock; 0 when the lock cannot be had.
char oiuGetDecimalPtChar();

}  // extern "C"

#endif  // UPS_STRING_H

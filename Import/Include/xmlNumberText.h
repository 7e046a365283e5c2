// Number and token text of the pack XML form: decimal text of 64-bit
// integers in both directions, words of a value text, and hexadecimal text
// to bytes. None of them depends on the locale, so integers always read and
// write the same way.
//
// White space here is exactly blank, line feed, carriage return and tab;
// character 30 (the line-break marker of CXMLOutput.h) is not white space.

#ifndef XML_NUMBER_TEXT_H
#define XML_NUMBER_TEXT_H

#include "OrvanTypes.h"

class CXString;

// Whether `unit` is white space.
inline bool xmlIsWhiteSpace(unsigned short unit) { return unit == ' ' || unit == '\n' || unit == '\r' || unit == '\t'; }

// Bytes int64ToCString needs, the terminator included.
constexpr u32 kxmlInt64TextSize = 21;

// "-" for a negative value, then the digits of the magnitude without
// leading zeros ("0" for zero; the most negative value gives
// "-9223372036854775808").
CXString int64ToString(int64 value);
// The same into `buffer` of at least kxmlInt64TextSize bytes, NUL-terminated.
void int64ToCString(int64 value, char* buffer);
// An optional "-" or "+" at the first character, then decimal digits up to
// the first other character; no digits give 0, and so does leading white
// space. Wraps on overflow (64-bit two's complement).
int64 stringToInt64(const CXString& text);
// The index of the first white-space character of `text`, or -1.
int32 indexOfWhiteSpace(const CXString& text);
// Takes the next word off the front of `text`: the characters after any
// leading white space up to the next white space or the end. The word and
// the white space around it are removed from `text`.
CXString getNextSubString(CXString* text);
// Makes `handle` hold the bytes of the hexadecimal digits of `text` (other
// characters are skipped), two digits a byte, the first the high half; an
// odd last digit is dropped. Fails only when the handle cannot be resized
// (error 1000 or 1004).
int stringToHexHandle(const CXString& text, unsigned char** handle);

#endif  // XML_NUMBER_TEXT_H

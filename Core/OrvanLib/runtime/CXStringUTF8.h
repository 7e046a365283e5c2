// The UTF-8 codec of CXString: a lenient decoder that accepts any bytes and
// never reads past its input, and an encoder that writes each UTF-16 unit on
// character by character. Both are part of what stored and exchanged text
// looks like, so they keep their exact behaviour rather than follow a
// stricter converter.

#ifndef CX_STRING_UTF8_H
#define CX_STRING_UTF8_H

#include "OrvanTypes.h"

// Decodes `count` bytes into `units`, which has room for `count` units;
// returns the number of units written.
//
// A leading byte-order mark (EF BB BF, in an input of 3 bytes or more) is
// skipped. Each sequence is read by its lead byte alone: 00-BF have no trail
// bytes, C0-DF one, E0-EF two, F0-F7 three, F8-FB four, FC-FF five; trail
// bytes are not checked. The value is the bytes accumulated six bits apart
// (wrapping at 32 bits) minus the offset of the length's marker, so a stray
// trail byte 80-BF gives U+0080-U+00BF and overlong forms give their value. A
// sequence cut off by the end of the input is dropped. Values up to U+FFFF
// (surrogates included) give one unit, values up to U+10FFFF a surrogate
// pair, larger values U+FFFD.
u32 utf8Decode(const unsigned char* bytes, u32 count, u16* units);
// The same, and sets *lineFeed to whether any unit written is an LF.
u32 utf8Decode(const unsigned char* bytes, u32 count, u16* units, bool* lineFeed);

// The bytes the encoder writes for `count` units: 1 below 0x80, 2 below
// 0x800, 4 for a surrogate pair (a character outside the Basic Multilingual
// Plane), 3 for every other unit; a lone surrogate becomes EF BF BD.
u64 utf8EncodedLength(const u16* units, u32 count);

// Encodes into `buffer` of `size` bytes, stopping before the first character
// whose bytes would leave no room for the terminating NUL, and writes the
// NUL. Returns the bytes written before the NUL. REQUIRES: size > 0.
u32 utf8Encode(const u16* units, u32 count, char* buffer, u32 size);

#endif  // CX_STRING_UTF8_H

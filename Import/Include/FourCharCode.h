// Four-character codes: 32-bit values written as four characters, the first
// character in the most significant byte ("reco"_4cc is 0x7265636F). They
// name pack types, item types, record keys, message codes and file types;
// in big-endian order their four bytes spell the code.
//
// A multi-character literal such as 'reco' has an implementation-defined
// value, so codes are written with the literal operator below, which is
// evaluated at compile time and refuses a text of other than four characters.

#ifndef FOUR_CHAR_CODE_H
#define FOUR_CHAR_CODE_H

#include <cstddef>

#include "OrvanTypes.h"

// The code whose bytes, from the most significant, are the four given.
constexpr u32 fourCharCode(u8 first, u8 second, u8 third, u8 fourth) {
  return u32(first) << 24 | u32(second) << 16 | u32(third) << 8 | u32(fourth);
}

// "reco"_4cc: the code of a four-character literal (bytes taken as they are,
// so the literal must be plain ASCII or written with \x escapes).
consteval u32 operator""_4cc(const char* text, std::size_t length) {
  if (length != 4) throw "a four-character code has exactly four characters";
  return fourCharCode(u8(text[0]), u8(text[1]), u8(text[2]), u8(text[3]));
}

#endif  // FOUR_CHAR_CODE_H

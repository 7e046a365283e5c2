// Texts of IIM datasets as bytes in a configured encoding and back, by the
// base library's converters (CXString.h). An encoding is given by its
// converter name; an empty name is UTF-8.

#ifndef IPTC_TEXT_ENCODING_H
#define IPTC_TEXT_ENCODING_H

#include <string>

#include "CXString.h"

// The text's bytes in the encoding, without a terminator; false when the
// conversion fails. What the encoding cannot hold becomes "_".
bool encodeText(const CXString& text, const char* encodingName, std::string* bytes);
// As encodeText, in a new handle (ommMemory.h) that the caller frees; 1 or
// 0.
int getEncodedStringHdl(const CXString& text, const char* encodingName, unsigned char*** handle);
// The bytes of the longest start of the text, in whole characters, whose
// encoding fits `maxBytes`.
bool encodeWithin(const CXString& text, const char* encodingName, u32 maxBytes, std::string* bytes);
CXString decodeText(const std::string& bytes, const char* encodingName);
// The first `count` characters of the text; a surrogate pair is kept or
// dropped whole.
CXString leadingCharacters(const CXString& text, u32 count);

#endif  // IPTC_TEXT_ENCODING_H

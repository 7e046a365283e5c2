// The text of ID3 tags: the four text encodings a version 2 frame names in
// its first byte, and the blank-padded fields of a version 1 tag.

#ifndef ID3_TEXT_H
#define ID3_TEXT_H

#include "CXString.h"
#include "OrvanTypes.h"

// The encodings of version 2 text frames.
enum tID3Encoding : u8 {
  kID3Latin1 = 0,
  kID3UTF16WithMark = 1,
  kID3UTF16NoMark = 2,
  kID3UTF8 = 3,
};

// Decodes `length` bytes in `encoding` into `text`, up to the first
// terminator (a zero byte, or a zero unit in the UTF-16 forms). UTF-16 with
// a mark needs an even length above 2 and the mark first; UTF-16 without a
// mark an even length above 0, taken in little-endian order unless its
// first units look byte-swapped (their high bytes set, their low bytes
// zero). 0 for an encoding that is not listed or bytes it refuses.
int getUStringFromData(const u8* data, u64 length, u8 encoding, CXString* text);

// A field of a version 1 tag: ISO 8859-1 up to the first zero byte, with
// trailing blanks (spaces, tabs, line ends) cut; a blank field gives "".
CXString id3Version1Text(const u8* data, u64 length);

#endif  // ID3_TEXT_H

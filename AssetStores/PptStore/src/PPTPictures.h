// The pictures of binary PowerPoint documents: the kinds of BLIP records
// in the "Pictures" stream, and the picture entries that name a picture of
// a slide. An entry is the picture's offset in "Pictures" in decimal, a
// colon and its BLIP reference number (from 1), and, when the shape names
// a file, a colon and that name without its folders: "4096:3" or
// "4096:3:logo.png". CMSPowerPointReader lists and serves the pictures
// (its members in PPTPictures.cpp).

#ifndef PPT_PICTURES_H
#define PPT_PICTURES_H

#include "CXString.h"

// The BLIP kinds (record instances) that are served in a form of their
// own; every other kind is the data after the UID.
enum : unsigned short {
  kPPTBlipWMF = 0x216,
  kPPTBlipEMF = 0x3D4,
  kPPTBlipJPEG = 0x46A,
  kPPTBlipPICT = 0x542,
  kPPTBlipPNG = 0x6E0,
  kPPTBlipDIB = 0x7A8,
};

// The picture's offset: the number before the first colon, or the whole
// text when it has none after its first unit.
unsigned getOffsetFromEntry(const CXString& entry);
// The text read as a decimal number and rounded half up; 0 for a text that
// is no number or a negative one, 0xFFFFFFFF above it.
unsigned strToUInt(const CXString& text);

#endif  // PPT_PICTURES_H

// The field values of XMP texts that need more than a copy.

#ifndef XMP_FIELD_TEXTS_H
#define XMP_FIELD_TEXTS_H

#include <string>

#include "CXString.h"

// A GPS coordinate "D,M.mm" (decimal minutes) or "D,M,S", negative when
// the last character marks south or west; 0 for any other text.
int xmpCoordinateValue(const std::string& text, double* value);

// The text "DDD,MM.mmmmk" of a coordinate: whole degrees of the absolute
// value, then minutes with four decimals (rounded, carrying into the
// degrees), then `positive` or, for a negative value, `negative`. Empty for
// a value that is no number or beyond 360 degrees.
std::string xmpCoordinateText(double value, char positive, char negative);

// The rational "N/1" of the whole part of the absolute value; empty for a
// value that is no number or does not fit 32 bits.
std::string xmpWholeRationalText(double value);

// The colour "#RRGGBB" of the low 24 bits of the decimal number a label
// text starts with ("-65536" gives "#FF0000"; a text that is no number
// gives "#000000").
std::string xmpLabelColour(const CXString& text);

// The decimal text of the colour "#RRGGBB" as an opaque ARGB value taken
// as a signed 32-bit number ("#FF0000" gives "-65536"); the empty text for
// any other label.
CXString xmpLabelText(const std::string& label);

#endif  // XMP_FIELD_TEXTS_H

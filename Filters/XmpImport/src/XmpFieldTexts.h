// The field values of XMP texts that need more than a copy.

#ifndef XMP_FIELD_TEXTS_H
#define XMP_FIELD_TEXTS_H

#include <string>

#include "CXString.h"

// A GPS coordinate "D,M.mm" (decimal minutes) or "D,M,S", negative when
// the last character marks south or west; 0 for any other text.
int xmpCoordinateValue(const std::string& text, double* value);

// The decimal text of the colour "#RRGGBB" as an opaque ARGB value taken
// as a signed 32-bit number ("#FF0000" gives "-65536"); the empty text for
// any other label.
CXString xmpLabelText(const std::string& label);

#endif  // XMP_FIELD_TEXTS_H

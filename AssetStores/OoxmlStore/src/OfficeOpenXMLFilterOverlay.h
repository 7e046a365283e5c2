// The Office Open XML filter's pictures from JPEG data: the thumbnail or
// built-in icon decoded at its own size into a drawing-context pixmap
// (CCGContextPixmap.h), with the number of a sheet, slide or XPS page drawn
// over it in the font found for "Helvetica" (FontFaceLookup.h).
//
// The number is filled in the colour of the page kind at opacity 170/255
// and outlined in white at the same opacity, centred across the picture
// with its baseline (height - 0.8 x size) / 2 above the bottom edge.

#ifndef OFFICE_OPEN_XML_FILTER_OVERLAY_H
#define OFFICE_OPEN_XML_FILTER_OVERLAY_H

#include "OrvanTypes.h"

class CCGContextPixmap;
class CFreeTypeUtilities;

struct tOOXMLNumberColour {
  u8 red, green, blue;
};

constexpr u8 kOOXMLNumberOpacity = 170;

// The fill of a format's number: orange-red for slides, green for sheets,
// blue for XPS pages, 70 % grey for every other format.
tOOXMLNumberColour pageNumberColour(u32 format);

// The font size of a number over a picture: from 10 up in steps of 10, the
// first size at which the probe ("444" for numbers up to 999, else the
// number) is at least `width` wide or the size reaches `height`. A probe
// that cannot be measured ends the search at the size reached.
// REQUIRES: `face` has a face open.
u32 pageNumberFontSize(CFreeTypeUtilities* face, u32 width, u32 height, u32 pageNumber);

// The picture of `size` bytes of JPEG data, with `pageNumber` drawn over
// it when not 0 (a face that cannot be found leaves the picture without
// number). 0 for data that do not decode or a picture that cannot be made;
// on success *out holds the pixmap with one reference.
int pictureFromJPEG(const void* jpeg, u32 size, u32 format, u32 pageNumber, CCGContextPixmap** out);

#endif  // OFFICE_OPEN_XML_FILTER_OVERLAY_H

// CFontProperties: the texts and few numbers a font file carries about
// itself, as the font readers (CFontReader.h) find them. The filter copies
// some of them into catalog fields (FontImport.h); the rest are kept for
// the readers' callers. Every member starts empty or zero.

#ifndef C_FONT_PROPERTIES_H
#define C_FONT_PROPERTIES_H

#include "CXString.h"

struct CFontProperties {
  CXString fontName;
  CXString formatName;
  CXString copyright;
  int fixedPitch = 0;
  int italic = 0;
  int ascent = 0;
  int descent = 0;
  CXString family;
  CXString subfamily;
  // Type 1 and metrics files: "Weight".
  CXString weight;
  CXString uniqueIdentifier;
  CXString fullName;
  CXString version;
  CXString postScriptName;
  CXString manufacturer;
  CXString designer;
  CXString description;
  CXString vendorURL;
  CXString designerURL;
  CXString licenceDescription;
  CXString licenceURL;
  CXString notice;
  CXString sampleText;

  // The style as font lists name it: the sfnt subfamily; for a font
  // without one what its full name adds to its family ("Bold Italic" of
  // "P052 Bold Italic"), else its weight, else "Regular" (or "Italic" for
  // a slanted font).
  CXString style() const;
};

#endif  // C_FONT_PROPERTIES_H

// CRTFProperties: what the RTF parser (CRTFParser.h) collects from a
// document: the texts of the information group, its counters and dates,
// the page and margin sizes, the fonts the document uses and its plain
// text.

#ifndef CRTF_PROPERTIES_H
#define CRTF_PROPERTIES_H

#include <set>

#include "CXString.h"
#include "OrvanTypes.h"

// A date as the information group gives it: year, month, day, hour,
// minute. Year 0: the document has no such date.
struct tRTFDate {
  u32 year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

class CRTFProperties {
 public:
  CRTFProperties() { reset(); }

  // Empties every text but the side text, zeroes the numbers, sizes and
  // dates and empties the used-font set.
  void reset();
  // The sizes of a document that names none: margins of 1.25 inches left
  // and right and 1.0 inch top and bottom, a letter page (8.5 x 11
  // inches), and a view of the page within its margins.
  void fixDimensions();

  CXString title, subject, author, manager, company, op, category, keywords, comment, generator;
  // The used fonts joined by ", " (CRTFParser::getProperties fills it).
  CXString fontNames;
  // The body text, then the side text (CRTFParser::getProperties).
  CXString documentText;
  // Footnotes and right-page headers and footers, each after a line break.
  CXString sideText;
  u32 rtfVersion, infoVersion;
  u32 pageCount, wordCount, charCount, charCountWithSpaces;
  u32 internalID, editingMinutes;
  // Inches.
  double paperWidth, paperHeight, viewWidth, viewHeight;
  double marginLeft, marginRight, marginTop, marginBottom;
  tRTFDate creationDate, revisionDate, printDate, backupDate;
  // Names of the fonts the document selects, in ascending order.
  std::set<CXString> usedFonts;
};

#endif  // CRTF_PROPERTIES_H

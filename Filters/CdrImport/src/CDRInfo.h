// CCDRInfo: what the CorelDRAW readers (CDRReader.h, CDRPKReader.h) gather
// from a drawing, as texts, before the filter sets its fields.

#ifndef CDR_INFO_H
#define CDR_INFO_H

#include "CXString.h"

struct CCDRInfo {
  CXString formatVersion, keywords, comments, title, author, lastAuthor, subject, copyright, revision,
      programVersion, creatingSoftware, documentID, pageCount, layerCount, pageWidth, pageHeight, pageSizeName,
      pageOrientation, horizontalResolution, verticalResolution, fontNames, documentText, locale;

  // Lists become one value a line (";" and "," in keywords, author and
  // last author become CR); the program version loses its last two
  // characters (the build); page width and height turn from tenths of a
  // micrometre into inches, with four decimals.
  void makeReadable();
};

#endif  // CDR_INFO_H

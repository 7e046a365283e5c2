// The texts that the Office Open XML filter sets from a document's page
// records: the document text and the notes (the pages' texts joined by
// carriage returns) and the font names (each name once, CR-separated).

#ifndef OFFICE_OPEN_XML_FILTER_TEXTS_H
#define OFFICE_OPEN_XML_FILTER_TEXTS_H

#include "CXString.h"
#include "OfficeOpenXMLProperties.h"

struct tOOXMLTexts {
  CXString documentText;
  CXString notes;
  CXString fontNames;
};

// The texts of `pages` in order. A CR goes before a page's text (or
// notes, even an empty one) only when what was gathered before is not
// empty; a font name already in the list, or empty, is not added. With a
// positive `budget` the document text is cut to budget + the number of
// pages characters, room for the separators.
tOOXMLTexts gatherDocumentTexts(const CListOf<COpenXMLPageProperties>& pages, int32 budget);

#endif  // OFFICE_OPEN_XML_FILTER_TEXTS_H

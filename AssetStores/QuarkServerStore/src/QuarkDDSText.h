// The readers of the document server's structural answers, which give the
// text of a project's text boxes: "/xml/" answers (root "PROJECT", servers
// of version 7.2 and later) and "/deconstruct/" answers (root "QXP").
//
// Layout n (from 1) selects the n-th "LAYOUT" element only, 0 every one;
// page p selects the boxes on that page, 0 every box. Pieces of text are
// joined by one carriage return; an empty piece brings no separator.

#ifndef QUARK_SERVER_STORE_QUARK_DDS_TEXT_H
#define QUARK_SERVER_STORE_QUARK_DDS_TEXT_H

#include "CXString.h"

class IDOMDocument;

// An "/xml/" answer: 1 when its root is there (also with no text found),
// else 0; `text` is emptied first.
int getTextFromDOM(IDOMDocument* answer, unsigned layout, unsigned page, CXString* text);
// A "/deconstruct/" answer, the same way.
int getTextFromDeconstructDOM(IDOMDocument* answer, unsigned layout, unsigned page, CXString* text);

#endif  // QUARK_SERVER_STORE_QUARK_DDS_TEXT_H

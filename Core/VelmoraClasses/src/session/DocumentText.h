// The system's own XML forms as the UTF-16 texts that callers exchange.

#ifndef DOCUMENT_TEXT_H
#define DOCUMENT_TEXT_H

class CXString;
class IDOMDocument;

// `document` written as UTF-16 with its header (a leading byte-order mark
// included). Returns 1 or 0.
int documentText(IDOMDocument* document, CXString* text);

#endif  // DOCUMENT_TEXT_H

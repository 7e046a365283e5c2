// The reader of XPS packages: one page record per page content of every
// fixed document of the sequence, in order, with an empty id, the page's
// size (1/96 inch) and its text rebuilt in reading order from its glyph
// runs; the images its brushes paint become media of the page.

#ifndef OFFICE_OPEN_XML_XPS_H
#define OFFICE_OPEN_XML_XPS_H

#include <expat.h>

class COXMLInfo;
class IAssetAccess;

// The start elements of fixed-document sequences, fixed documents and
// fixed pages, every name compared exactly.
void XMLCALL ParseXPSHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);
// Removes one level.
void XMLCALL ParseXPSHandlerEnd(void* user, const XML_Char* name);

// The sequence (the main part), each of its documents, each of their pages.
void parseXPSDocument(IAssetAccess* package, COXMLInfo* info);

#endif  // OFFICE_OPEN_XML_XPS_H

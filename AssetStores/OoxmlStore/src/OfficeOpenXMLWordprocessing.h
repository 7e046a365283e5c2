// The reader of word-processing documents and templates: one page record
// holding the document's text (paragraphs end with CR, tabs are TABs, text
// in structured document tags is left out), its page size from the
// section's pgSz (twips), the fonts of its font table and the media of the
// document and of its headers. Pictures get their drawing's name as media
// name; the image data of embedded objects is left out of the media.

#ifndef OFFICE_OPEN_XML_WORDPROCESSING_H
#define OFFICE_OPEN_XML_WORDPROCESSING_H

#include <expat.h>

class COXMLInfo;
class IAssetAccess;

// The start elements of document, header and font-table parts.
void XMLCALL ParseWordDocHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);

// The media of every header of the main part join the page's media. A
// header's root is neither a document nor a font table, so it gives no
// text (what its parse collected would join the page text).
void parseWordprocHeadline(IAssetAccess* package, COXMLInfo* info);
// The whole document, after the main part's relationships are read: the
// headers, the main part (its text only when the read collects text), its
// media, the font table, then the one page record with an empty id.
void readWordprocessing(IAssetAccess* package, COXMLInfo* info);

#endif  // OFFICE_OPEN_XML_WORDPROCESSING_H

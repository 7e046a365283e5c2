// The expat handlers of the package reader's own parts, each called with the
// read's COXMLInfo as user data:
// - "[Content_Types].xml": the document kind, from the Override entry of
//   the main part or a Default entry whose extension ends its path;
// - core and extended properties: every element below the properties
//   element that has a field of COpenXMLProperties, matched by the end of
//   its name below core properties and by its exact name below extended
//   ones;
// - the character data of document text nodes (kOXMLNodeText), within the
//   read's character budget, and the end elements that the document part
//   kinds share.


#ifndef OFFICE_OPEN_XML_HANDLERS_H
#define OFFICE_OPEN_XML_HANDLERS_H

#include <expat.h>

#include "OfficeOpenXMLInfo.h"
#include "OrvanTypes.h"

// Node codes that several document families share.
enum : u32 {
  kOXMLNodeParagraph = 102,
  kOXMLNodeFontList = 104,
  kOXMLNodeRunProperties = 150,
  kOXMLNodeMedia = 207,  // a picture or sound
  kOXMLNodeSharedString = 351,
};

// The node an element pushes in the element tables of the document parts:
// `code` when its name ends with `suffix` (nodeIfNameEnds) or equals
// `wanted` (nodeIfNamed), else `otherwise`.
u32 nodeIfNameEnds(const XML_Char* name, const char* suffix, u32 code, u32 otherwise = kOXMLNodeUnknown);
u32 nodeIfNamed(const XML_Char* name, const char* wanted, u32 code, u32 otherwise = kOXMLNodeUnknown);

void XMLCALL ParseContentTypesHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);

void XMLCALL ParsePropertiesHandlerStart(void* user, const XML_Char* name, const XML_Char** attributes);
// At every end element, whatever the depth: the text collected goes to the
// field of the top node (texts as they are, dates through stringToDate and
// counts rounded from decimal numbers, each left unchanged when the text
// does not read), the text is emptied and one level removed.
void XMLCALL ParsePropertiesHandlerEnd(void* user, const XML_Char* name);
void XMLCALL ParsePropertiesHandlerData(void* user, const XML_Char* text, int length);

void XMLCALL ParseGeneralHandlerData(void* user, const XML_Char* text, int length);
// The end of an element of a word-processing, workbook, shared-string,
// style or presentation part. When the recognised element ends: a picture
// or sound names its relationship of the current part (media Id and name,
// both non-empty) and empties both; a shared-string item becomes the next
// entry of the table; a paragraph writes a CR. One level is removed.
void XMLCALL ParseGeneralHandlerEnd(void* user, const XML_Char* name);

#endif  // OFFICE_OPEN_XML_HANDLERS_H

// Reading the small XML files that describe records and maps by hand: the
// user-record files and the XMP filter's custom field map. Compiled into
// each deliverable that reads them, each its own hidden copy.

#ifndef USER_RECORD_UTILS_H
#define USER_RECORD_UTILS_H

#include "OrvanGUID.h"

class CXString;
class IAssetAccess;
class IDataStream;
class IDOMElement;
class IDOMNode;

// 1 when the stream holds more than 5 bytes and begins with "<?" and the
// letters x, m and l in either case (no byte-order mark or white space
// before them); the stream is left after the bytes read.
int xusrQuickTest(IDataStream* stream);

// The values of all child nodes of `node` joined in order (the empty text
// when it has none): the element's text, whatever mix of text, CDATA and
// entity pieces the parser made of it. 1, or 0 when a child cannot be read
// (*text is then unchanged).
int xusrGetChildText(IDOMNode* node, CXString* text);

// The document element of the asset's data when it is a user record: the
// data passes xusrQuickTest, parses whole, and its document element is
// named "VelmoraUserRecord" in any letter case. With `compact` set the
// document is compacted first (xmlCompactNode, xmlDOMUtils.h). 1 with one
// reference in *root, or 0.
int xusrGetRecordRoot(IAssetAccess* asset, int compact, IDOMElement** root);

// The person's field that a user record's element of this name fills
// (LoginName, FirstName, ... Description; compared ignoring case), or null
// for any other name.
const _GUID* xusrFieldOfElement(const CXString& name);

#endif  // USER_RECORD_UTILS_H

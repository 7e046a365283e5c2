// Macintosh file type and creator codes for a MIME type or a file-name
// extension.

#ifndef UTL_MAC_TYPES_H
#define UTL_MAC_TYPES_H

class CXString;

extern "C" {

// Looks the MIME type up first, then the extension (without the dot), each
// ignoring ASCII letter case; an empty text is not looked up. On a match
// sets `type` and `creator` to the row's four-character codes (trailing
// blanks kept: "ZIP ") and returns 1; else returns 0 and leaves them.
int utlGetMacTypeAndCreator(const CXString& mimeType, const CXString& extension, CXString* type, CXString* creator);

}  // extern "C"

#endif  // UTL_MAC_TYPES_H

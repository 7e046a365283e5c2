// The installation's versions file, as the base library reads it for the
// components that report it (the server root's answer to a client).

#ifndef VERSIONS_TEXT_H
#define VERSIONS_TEXT_H

class CXString;

// The text of the installation's versions file ("versions.txt" in the parent
// of the base library's folder), at most 16000 bytes, CR LF made CR; when it
// cannot be read, "versions.txt: " and the base library's string 2008.
// Returns 1.
int getContentOfVersionsTxt(CXString* text);

#endif  // VERSIONS_TEXT_H

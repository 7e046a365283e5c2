// The presentation builder's path rules and small shared helpers: where a
// part's relationships part lies, how a relationship target turns into a
// part name and back, the content types of media files by extension, lists
// of texts without duplicates, and the byte comparison of two parts. Part
// names never begin with "/". Every function answers 1 for success and 0
// for failure and records no error.

#ifndef OPEN_XML_PACKAGE_PATHS_H
#define OPEN_XML_PACKAGE_PATHS_H

#include <string>

#include "CListOf.h"
#include "CXString.h"

class IDataStream;

// Replaces a part name by the name of its relationships part: "_rels/"
// after the last "/" and ".rels" behind ("ppt/presentation.xml" gives
// "ppt/_rels/presentation.xml.rels"; "" gives "_rels/.rels"). 0 only for a
// null argument.
int buildRelationsPath(CXString* path);
// *target, written relative to the folder of the part `source`, becomes a
// part name. Each leading "../" takes one folder off; a target that would
// climb above the first folder level fails and is left as the climb made
// it. A target beginning with "/" is package-absolute: it loses the "/" and
// is not resolved. A source in no folder leaves the target as it is.
int buildFullTargetPath(const CXString& source, CXString* target);
// *target, a part name, becomes the target that the relationships of the
// part `source` hold to reach it. Targets beginning with "file:" or ".."
// stay as they are. 0 for an empty source or a null target.
int buildRelativeTargetPath(const CXString& source, CXString* target);

// *path, a file path, becomes relative to the folder of the file
// `basePath` (a backslash read as "/" in both): the folders the two share are
// dropped and every folder left in the base climbs one "../". 0, with the
// path unchanged, when they share no folder below the root.
int buildRelativePath(const CXString& basePath, CXString* path);

// The media content type of an extension, compared exactly ("JPG" is not
// "jpg"): 1 and the type, or 0 and the empty text.
int getContentTypeByExtension(const CXString& extension, CXString* contentType);

// Exact membership.
int isInStringList(const CXString& text, const CListOf<CXString>& list);
// Appends unless an equal text is there already (1 in both cases); 0 for a
// null list or when memory runs out.
int appendStringAtList(const CXString& text, CListOf<CXString>* list);
// Removes from *list every text that `remove` holds.
int substractStringLists(CListOf<CXString>* list, const CListOf<CXString>& remove);

// The whole stream as bytes (a part read as text must stay below 4 GiB),
// and a stream's contents replaced by bytes, left at position 0.
int readPartText(IDataStream* stream, std::string* text);
int writePartText(const std::string& text, IDataStream* stream);

// 1 when both streams are non-null and hold the same bytes; they are read
// from position 0 in blocks.
int streamsAreEqual(IDataStream* first, IDataStream* second);

#endif  // OPEN_XML_PACKAGE_PATHS_H

// The files a Word document or PowerPoint presentation links to, found
// from the path texts written on the machine that made the document:
// relative paths in Windows form ("..\" steps, "\" separators) or in
// classic Macintosh form (a leading ":", "::" steps, ":" separators), with
// URL escapes; absolute drive, volume and UNC paths. Each function answers
// true with the asset (one reference) or false with nothing handed out,
// and records no error.

#ifndef LINKED_FILES_H
#define LINKED_FILES_H

#include "CXString.h"

class IAssetAccess;
class IAssetStoreMgr;
class IReferencedAssets;
template <typename T>
class CListOf;

// The path with its URL escapes undone: "%" and the two characters after
// it are one byte (hexadecimal digits of either case; any other character,
// or a missing one, counts 0). A run of escapes that is valid UTF-8 is
// read as UTF-8 together; else each byte of it is a text of its own in
// UTF-8 (so a lone byte above 0x7F is no character of a name). A byte 0
// names nothing and is dropped.
CXString undoURLEscapes(const CXString& path);

// The path walked from the folder of `document`, by the form its first
// character gives, each folder looked up by name in the one before.
bool resolveRelativePath(IAssetAccess* document, const CXString& path, IAssetAccess** asset);
// A path beginning with a backslash as a native file of `manager`; a UNC
// path ("\\server\share\...") has each pair of backslashes made one first.
// Any other path fails.
bool resolveAbsolutePath(IAssetStoreMgr* manager, const CXString& path, IAssetAccess** asset);
// The path's file name (after its last "\" or ":") beside `document`.
bool relativelyResolveAbsolutePath(IAssetAccess* document, const CXString& path, IAssetAccess** asset);

// The asset `path` names, as written in `document`: a relative path
// (no ":" past the first character, no leading "\\") from the document's
// folder; any other as a native file, else by its file name beside the
// document.
bool resolveLinkedPath(IAssetStoreMgr* manager, IAssetAccess* document, const CXString& path, IAssetAccess** asset);
// Adds the asset each path of the list resolves to, in order, to `sink`;
// empty and unresolved paths are passed over. False, and the rest of the
// list left, when the sink refuses one.
bool addResolvedAssets(IAssetStoreMgr* manager, IAssetAccess* document, IReferencedAssets* sink,
                       CListOf<CXString>* paths);

#endif  // LINKED_FILES_H

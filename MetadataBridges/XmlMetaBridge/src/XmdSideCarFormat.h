// The XML side-car document of the XML metadata bridge (XmlMetaBridge.h):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <?xml-stylesheet type="text/xsl" href="file:///<style-sheet path>"?>
//   <the metadata pack in the XML form of packs, indented>
//
// The href is the path percent-encoded (every byte but letters, digits and
// "-._~/" as %XX of its UTF-8), so that blanks, quotation marks and "?>"
// in a path keep the instruction well formed. Reading parses through the
// base library's DOM builder (no DTD, no external entity, bounded nesting)
// and takes the pack from the document element; the instruction, or any
// other, is ignored. A zero-byte side-car reads as an empty record pack.
//
// Every function returns 1 on success and 0 on failure.

#ifndef XMD_SIDE_CAR_FORMAT_H
#define XMD_SIDE_CAR_FORMAT_H

#include "CXString.h"

class IAssetAccess;
class IDataStream;
class IPack;

// The href of the style-sheet instruction for `path` (UTF-8, may be empty).
CXString xmdStyleSheetHref(const CXString& path);

// A new record pack (one reference for the caller) of the side-car in
// `stream`, read from position 0; *pack is null on failure. Fails when the
// text does not parse or holds no record pack.
int xmdReadPack(IDataStream* stream, IPack** pack);
// The side-car's pack as xmdReadPack reads it from the asset's data stream.
int xmdReadSideCar(IAssetAccess* sideCar, IPack** pack);

// The whole document of `pack` in a new memory handle for the caller
// (ommDisposeHdl); nothing is handed out on failure.
int xmdBuildDocument(IPack* pack, const CXString& styleSheetPath, unsigned char*** document);

// Replaces the content of `stream` with the document: the stream is
// emptied only once the document is complete in memory.
int xmdWriteStream(IPack* pack, const CXString& styleSheetPath, IDataStream* stream);
// Replaces the side-car's content with the document whole, once it is
// complete in memory (replaceSideCarContent, SideCarAssets.h), so a crash
// leaves the old or the new document.
int xmdWriteSideCar(IPack* pack, const CXString& styleSheetPath, IAssetAccess* sideCar);

#endif  // XMD_SIDE_CAR_FORMAT_H

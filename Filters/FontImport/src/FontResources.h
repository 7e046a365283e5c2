// Fonts kept in Macintosh resources: TrueType fonts as 'sfnt' resources
// (in a resource fork, or in the data fork of a resource file such as a
// .dfont) and PostScript Type 1 fonts as 'POST' resources of an LWFN
// file's resource fork. Each function gathers the font's bytes into one
// buffer, in resource order, for the readers (CFontReader.h) to parse and
// FreeType to draw. None records errors: a file without such resources is
// the usual case.

#ifndef FONT_RESOURCES_H
#define FONT_RESOURCES_H

#include <vector>

#include "OrvanTypes.h"

class IAssetAccess;

// The size of the asset's data stream; 0 when it has none.
u64 dataForkSize(IAssetAccess* asset);

// Every 'sfnt' resource, by index from 0, appended: from the data fork
// read as a resource file when it is not empty, else from the resource
// fork. 1, or 0 when there is none or they exceed `limit` bytes together.
int sfntResourceBytes(IAssetAccess* asset, u64 limit, std::vector<u8>* out);

// The number of 'POST' resources of the asset's resource fork; 0 when it
// has none or no fork.
int postResourceCount(IAssetAccess* asset);
// The 'POST' resources 501, 502, ... (as many as there are), each without
// its two-byte header (the segment kind and a zero byte), appended. 1, or
// 0 when one is missing or they exceed `limit` bytes together.
int postResourceBytes(IAssetAccess* asset, u64 limit, std::vector<u8>* out);

#endif  // FONT_RESOURCES_H

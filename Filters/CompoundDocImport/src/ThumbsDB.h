// The folder thumbnail cache "Thumbs.db": a compound file beside the files
// of a folder that keeps a small JPEG picture of each. Its stream "Catalog"
// lists the files (a 16-byte header with the entry count at offset 4, then
// per entry: its length counted from its start, its id, 8 bytes not used,
// the file name in UTF-16 with a zero unit after it); the picture of entry
// id N is the stream named by N's decimal digits in reverse order, a
// 12-byte header this reader does not use and the JPEG data.

#ifndef THUMBS_DB_H
#define THUMBS_DB_H

#include <string>

#include "CXString.h"
#include "IUnknown.h"
#include "OrvanTypes.h"

class IAssetAccess;
class IPixmap;
class IStructStorage;

// The picture the cache of the asset's folder keeps for the asset: 0 with
// it (one reference), or 0x80000008. Nothing is written to the cache.
tResultCode readThumbnailOfAsset(IAssetAccess* asset, IPixmap** thumbnail);
// The picture `cache` keeps for the file `name`, compared exactly: 0 with
// it, or 0x80000008; only the first 256 units of a listed name are read,
// so a longer name is never found. A catalog that ends or runs past its
// stream, or a picture declared larger than 2048 pixels a side (the
// caches keep pictures of at most 256), records error 51012.
tResultCode readThumbnailOfName(IStructStorage* cache, const CXString& name, IPixmap** thumbnail);
// The picture stream's name of entry `id`: 123 gives "321", 100 "001".
std::u16string thumbnailStreamName(u32 id);

#endif  // THUMBS_DB_H

// The thumbnail files an installation offers filters for files without a
// picture of their own, in the etc folder's "ConfigurableImport_Thumbnails":
// "Extensions/<EXT>.jpg" by name extension and "MacFileTypes/<TYPE>.jpg"
// by Macintosh file type, the name upper-cased with each blank as "%20".
// Compiled into the filters that show them (object library EtcThumbnails).

#ifndef ETC_THUMBNAILS_H
#define ETC_THUMBNAILS_H

#include <string>

#include "CXString.h"

class IAssetAccess;
class IPixmap;

// The names a thumbnail is looked up by: the asset's name extension and its
// Macintosh file type, asked with the thread's errors silenced; empty when
// the asset has none or cannot be asked.
CXString etcThumbnailExtension(IAssetAccess* asset);
CXString etcThumbnailMacType(IAssetAccess* asset);

// The path of `name` in the thumbnails folder.
std::string etcThumbnailPath(const std::string& name);
// The file name of an extension's or a type's thumbnail: upper case, each
// blank as "%20", ".jpg" appended.
std::string etcThumbnailName(CXString text);
// The JPEG file `path` decoded: 1, or 0 (silently) when it is not a regular
// file of at least one byte, cannot be read whole or does not decode.
int etcThumbnailFile(const std::string& path, IPixmap** pixmap);

#endif  // ETC_THUMBNAILS_H

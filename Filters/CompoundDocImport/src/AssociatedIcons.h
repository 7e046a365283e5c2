// The icons of compound files that give no thumbnail of their own: the
// installation's icon of the asset's extension, else of its Mac file type
// (EtcThumbnails.h), else the built-in icon g_officeIcon. The extension
// and the type come from the file being cataloged (an attachment or an
// archive entry names its own), so one holding "/", "\" or ".." is not
// looked up at all: no name from a file reaches outside the icon folders.

#ifndef ASSOCIATED_ICONS_H
#define ASSOCIATED_ICONS_H

#include <string>

class IAssetAccess;
class IPixmap;

// A JPEG image made by tools/make_compound_doc_icons.py.
extern const unsigned char g_officeIcon[];
extern const unsigned g_officeIconSize;

// The icon file of the asset's extension or Mac file type, decoded: 1, or 0.
int getAssociatedIconU(IAssetAccess* asset, IPixmap** icon);
// A JPEG file, when it is a regular file of at least one byte that reads
// whole and decodes.
int getPixmapFromJPEGFile(const std::string& path, IPixmap** pixmap);
int getPixmapFromBuiltInIcon(IPixmap** pixmap);

#endif  // ASSOCIATED_ICONS_H

// The font that the plain-text filter draws its thumbnails with.

#ifndef TEXT_THUMBNAIL_FONT_H
#define TEXT_THUMBNAIL_FONT_H

class CFreeTypeUtilities;

// Opens the first font file that loads into `face`: the two system font
// files of the platform the catalogs come from (LucidaGrande.ttc, then
// LucidaGrande.dfont, in /System/Library/Fonts), then the file fontconfig
// matches for "DejaVu Sans", then Debian's DejaVuSans.ttf
// (fonts-dejavu-core). 1, or 0 without a face and without an error
// recorded when none loads.
int loadThumbnailFace(CFreeTypeUtilities* face);

#endif  // TEXT_THUMBNAIL_FONT_H

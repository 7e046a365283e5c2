// The font that the plain-text filter draws its thumbnails with.

#ifndef TEXT_THUMBNAIL_FONT_H
#define TEXT_THUMBNAIL_FONT_H

#include <memory>

class CFreeTypeUtilities;

// Opens the first font file that loads into `face`: the two system font
// files of the platform the catalogs come from (LucidaGrande.ttc, then
// LucidaGrande.dfont, in /System/Library/Fonts), then the file fontconfig
// matches for "DejaVu Sans", then Debian's DejaVuSans.ttf
// (fonts-dejavu-core). 1, or 0 without a face and without an error
// recorded when none loads.
int loadThumbnailFace(CFreeTypeUtilities* face);

// A thumbnail face (loadThumbnailFace) lent for one drawing from the faces
// the plug-in keeps, one for each thread that draws at the same time:
// opening the font file and hinting its glyphs anew took a third of a
// plain-text thumbnail, and a kept face keeps the glyphs it has rendered
// (CFreeTypeUtilities.h). The face goes back to the plug-in's faces with
// the lease; its user draws with it alone while it holds it.
class CThumbnailFaceLease {
 public:
  CThumbnailFaceLease();
  ~CThumbnailFaceLease();
  CThumbnailFaceLease(const CThumbnailFaceLease&) = delete;
  CThumbnailFaceLease& operator=(const CThumbnailFaceLease&) = delete;

  // The face; null when no font loads (no error recorded).
  CFreeTypeUtilities* face() const { return m_face.get(); }

 private:
  std::unique_ptr<CFreeTypeUtilities> m_face;
};

#endif  // TEXT_THUMBNAIL_FONT_H

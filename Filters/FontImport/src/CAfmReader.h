// CAfmReader: reads Adobe Font Metrics files, the text that describes a
// PostScript font's metrics beside the font itself: a first line
// "StartFontMetrics <version>", then one "<key> <value>" a line, of which
// the global keys before "StartCharMetrics" name the font (FontName,
// FullName, FamilyName, Weight, Version, Notice, ItalicAngle and
// IsFixedPitch are read). A metrics file holds no glyphs, so
// FreeType draws nothing from it.

#ifndef C_AFM_READER_H
#define C_AFM_READER_H

#include "CFontReader.h"

class CAfmReader : public CFontReader {
 public:
  // Whether the bytes begin a metrics file: "StartFontMetrics" and a blank.
  static int isAfmBytes(const u8* bytes, u64 size);
  // isAfmBytes over the first bytes of the asset's data stream.
  static int isAfm(IAssetAccess* asset);

  // 1, or 0 when the asset's bytes are no metrics file.
  int initialize(IAssetAccess* asset) override;
  // The global keys: 1 when at least one of them names the font.
  int getFontProperties(CFontProperties* out) override;
};

#endif  // C_AFM_READER_H

// Illustrator thumbnails as the comment's bytes: a palette, "RLE" and
// run-length code, for the thumbnail pixmap's tests and its fuzz target's
// seeds.

#ifndef AI_THUMBNAIL_BUILDER_H
#define AI_THUMBNAIL_BUILDER_H

#include <string>

// Entry i of the palette is (i, 255 - i, i * 7 mod 256): every entry is
// told apart from its neighbours in each channel.
inline std::string aiThumbnailPalette() {
  std::string palette;
  for (int i = 0; i < 256; ++i) {
    palette += char(i);
    palette += char(255 - i);
    palette += char(i * 7);
  }
  return palette;
}

// The thumbnail bytes of `code`, the run-length code after "RLE".
inline std::string aiThumbnail(const std::string& code) { return aiThumbnailPalette() + "RLE" + code; }

#endif  // AI_THUMBNAIL_BUILDER_H
